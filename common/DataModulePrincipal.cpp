/*
 * Sets up the general database connection and runs single statements over it. Each connect first
 * passes through a hook, which hands the server control its start flag and then copies the
 * settings into the connection. Statements go through RunSQL, which turns error rows of table
 * maintenance into the same exception a failing statement gives. Table versions are written to the
 * settings and need no connection.
 */
#include "common/DataModulePrincipal.h"

#include "common/ConfigSettings.h"
#include "common/MySQLTools.h"
#include "common/VelmTools.h"
#include "common/controls/MySqlManagerImpl.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlDataset.h"

#include <QCoreApplication>

TDMPrincipal *DMPrincipal = nullptr;

namespace {

// Table maintenance (OPTIMIZE, CHECK, REPAIR TABLE) reports a failure as a result row rather
// than as an error of the statement.
QString maintenanceErrors(Dataset &result)
{
    // An ordinary result set has no such column, so its rows are never searched for errors.
    if (result.fieldIndex(QStringLiteral("Msg_type")) < 0)
        return {};
    QStringList errors;
    for (result.first(); !result.eof(); result.next()) {
        // Rows of other types, such as status or note, are passed over. A table x with the text
        // "corrupt" gives the line "x: corrupt".
        if (result.field(QStringLiteral("Msg_type"))
                .asString()
                .compare(QLatin1String("error"), Qt::CaseInsensitive) == 0)
            errors << result.field(QStringLiteral("Table")).asString() + QStringLiteral(": ") +
                          result.field(QStringLiteral("Msg_text")).asString();
    }
    return errors.join(QLatin1Char('\n'));
}

} // namespace

void ConfiguraConexao(Connection &connection)
{
    connection.setHostName(ConfigSettings::HostBanco());
    connection.setPort(ConfigSettings::PortaBanco());
    connection.setDatabaseName(ConfigSettings::BaseBanco());
    connection.setUserName(ConfigSettings::UsuarioBanco());
    connection.setPassword(ConfigSettings::SenhaBanco());
    // A port that takes the connection and never answers fails in a while, not never.
    connection.setConnectOptions(
        QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(kConnectTimeoutS));
}

bool BaseChamada(Connection &connection, const QString &nome)
{
    return connection.databaseName().compare(nome, Qt::CaseInsensitive) == 0;
}

// Members are built in the order the class declares them: the query needs the connection to exist
// first, and is destroyed before it.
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
    // The name is compared once, so the returned function keeps only the answer and can outlive
    // the argument.
    const bool inPellaro = programName == GetPellaroAppName();
    return [inPellaro](bool start) {
        if (!inPellaro) {
            StartMySql(start);
        } else if (start) {
            // Pellaro runs the server itself: waiting for it to be started by Pellaro would
            // wait for nothing.
            TMySqlManager &manager = TMySqlManager::GetInstancia();
            // The path is joined without a separator, so the folder must end in one.
            manager.SetMySqlFile(GetTecFolder() + QStringLiteral("mysql/bin/mysqld-opt"));
            manager.Start();
        }
    };
}

void TDMPrincipal::velmdbBeforeConnect(Connection &connection)
{
    // A missing key means the installation's own server, as in the other programs.
    m_serverControl(ConfigSettings::UsaServidorLocal());

    ConfiguraConexao(connection);
}

void TDMPrincipal::RunSQL(const QString &sql, bool open)
{
    m_query->close();
    if (open) {
        m_query->setSql(sql);
        m_query->open();
        // The rows are read before the close discards them, but the exception waits until the
        // query is closed and pending events have run.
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
        // This skips a line with no "=" (-1) and one with an empty name (0). "a=b=c" records "b=c"
        // under "a", and "a=" records an empty value.
        if (at > 0)
            ConfigSettings::GravaVersaoTabela(line.left(at), line.mid(at + 1));
    }
}
