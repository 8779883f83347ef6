#include "common/DataModulePrincipal.h"

#include "common/Cripto.h"
#include "common/MySQLTools.h"
#include "common/VelmTools.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlDataset.h"

#include <QCoreApplication>

TDMPrincipal *DMPrincipal = nullptr;

namespace {

const QString kDatabase = QStringLiteral("DATABASE");

// Table maintenance (OPTIMIZE, CHECK, REPAIR TABLE) reports a failure as a result row rather
// than as an error of the statement.
QString maintenanceErrors(Dataset &result)
{
    if (result.fieldIndex(QStringLiteral("Msg_type")) < 0)
        return {};
    QStringList errors;
    for (result.first(); !result.eof(); result.next()) {
        if (result.field(QStringLiteral("Msg_type"))
                .asString()
                .compare(QLatin1String("error"), Qt::CaseInsensitive) == 0)
            errors << result.field(QStringLiteral("Table")).asString() + QStringLiteral(": ") +
                          result.field(QStringLiteral("Msg_text")).asString();
    }
    return errors.join(QLatin1Char('\n'));
}

} // namespace

void ConfiguraConexao(Connection &connection, const QString &defaultBase)
{
    connection.setHostName(ReadIni(kDatabase, QStringLiteral("Host"), QStringLiteral("127.0.0.1")));
    const QString port = ReadIni(kDatabase, QStringLiteral("Port"), QStringLiteral("3306"));
    bool ok = false;
    const int number = port.trimmed().toInt(&ok);
    if (!ok || number <= 0 || number > 65535)
        throw TecError(
            QStringLiteral("A porta do banco de dados (\"%1\") não é um número válido.").arg(port));
    connection.setPort(number);
    connection.setDatabaseName(
        DeCript(ReadIni(kDatabase, QStringLiteral("Base"), EnCript(defaultBase, kChaveConfig)),
                kChaveConfig));
    const InstallationLogin login = GetInstallationLogin();
    connection.setUserName(
        DeCript(ReadIni(kDatabase, QStringLiteral("User"), EnCript(login.user, kChaveConfig)),
                kChaveConfig));
    connection.setPassword(
        DeCript(ReadIni(kDatabase, QStringLiteral("Pass"), EnCript(login.password, kChaveConfig)),
                kChaveConfig));
}

TDMPrincipal::TDMPrincipal(QObject *parent, ServerControl serverControl)
    : QObject(parent),
      m_serverControl(serverControl ? std::move(serverControl) : serverControlFor(GetAppName())),
      m_velmdb(std::make_unique<Connection>()), m_query(std::make_unique<SqlDataset>(*m_velmdb))
{
    m_velmdb->setBeforeConnect([this](Connection &c) { velmdbBeforeConnect(c); });
    if (!DMPrincipal)
        DMPrincipal = this;
}

TDMPrincipal::~TDMPrincipal()
{
    if (DMPrincipal == this)
        DMPrincipal = nullptr;
}

TDMPrincipal::ServerControl TDMPrincipal::serverControlFor(const QString &programName)
{
    const bool inPellaro = programName == GetPellaroAppName();
    return [inPellaro](bool start) {
        if (start || !inPellaro)
            StartMySql(start);
    };
}

void TDMPrincipal::velmdbBeforeConnect(Connection &connection)
{
    // A missing key means the installation's own server, as in the other programs.
    m_serverControl(ReadIni(kDatabase, QStringLiteral("OpenPellaro"), QStringLiteral("1")) !=
                    QLatin1String("0"));

    ConfiguraConexao(connection);
}

void TDMPrincipal::RunSQL(const QString &sql, bool open)
{
    m_query->close();
    if (open) {
        m_query->setSql(sql);
        m_query->open();
        const QString failure = maintenanceErrors(*m_query);
        m_query->close();
        QCoreApplication::processEvents();
        if (!failure.isEmpty())
            throw TecError(failure);
    } else {
        m_velmdb->execute(sql);
        QCoreApplication::processEvents();
    }
}

void TDMPrincipal::SaveTableVersions(const QStringList &lines)
{
    for (const QString &line : lines) {
        const qsizetype at = line.indexOf(QLatin1Char('='));
        if (at > 0)
            GravaIni(QStringLiteral("TABLEVERSIONS"), line.left(at), line.mid(at + 1));
    }
}
