/*
 * Connects to the tariff database, opens the tariff query and looks up convergence rates by code
 * and year. Constructing the module only wires its parts together; DataModuleCreate must run
 * before QTEC can be positioned, and it reports its steps on the splash window when there is one.
 * A failed connection reaches the caller as an error, while a failure to add columns or open the
 * query is absorbed, leaving the module usable with less. The lookups run their own prepared
 * queries on the same connection and don't move QTEC.
 */
#include "calculator/DataForm.h"

#include "common/ConfigSettings.h"
#include "common/DataModulePrincipal.h"
#include "common/UnitSplashForm.h"
#include "common/VelmTools.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlDataset.h"

#include <QSqlQuery>

namespace dravik {

Tdm1 *dm1 = nullptr;

namespace {

// The fields the worksheet windows and the notes window read, in the order they were declared.
const QString kQTEC = QStringLiteral(
    "SELECT posicao, tipo, ant, c, cod, descricao, ii, obsii, ipi, obsipi, icms, obsicms, "
    "dumping, obsdumping, gatt, obsgatt, sgpc, obssgpc, secex, obssecex, nve, obsnve, aladi, "
    "obsaladi, obsex, mercosul, obsmercosul, datainc, conv, bk, um, obstau, pis, obspis, cide, "
    "obscide, confins, nex, naladi, TSiscomex, TOBSSISCOMEX, TOBSMAPA, TOBSANVISA "
    "FROM tec WHERE posicao LIKE :param_posic ORDER BY posicao, tipo, ant, nex");

void progresso(const QString &texto)
{
    // Without a current splash window the message is simply dropped.
    if (TSplashForm *splash = TSplashForm::Current())
        splash->SetTexto(texto);
}

} // namespace

Tdm1::Tdm1(QObject *parent, ServerControl serverControl)
    : QObject(parent),
      m_serverControl(serverControl ? std::move(serverControl)
                                    : TDMPrincipal::serverControlFor(GetAppName())),
      m_connection(std::make_unique<Connection>()),
      m_qtec(std::make_unique<SqlDataset>(*m_connection)),
      m_query1(std::make_unique<SqlDataset>(*m_connection))
{
    // The hook runs as part of connecting, so the server is started or not, by the local-server
    // setting, before the connection receives its parameters.
    m_connection->setBeforeConnect([this](Connection &c) {
        m_serverControl(ConfigSettings::UsaServidorLocal());
        ConfiguraConexao(c);
    });
    m_qtec->setSql(kQTEC);
    // The first instance holds the global pointer; a later one leaves it alone, which is why the
    // destructor clears it only when it points to itself.
    if (!dm1)
        dm1 = this;
}

Tdm1::~Tdm1()
{
    if (dm1 == this)
        dm1 = nullptr;
}

void Tdm1::DataModuleCreate()
{
    progresso(QStringLiteral("Conectando ao banco de dados..."));
    try {
        m_connection->connect();
    } catch (const TecError &e) {
        throw TecError(QStringLiteral("Não foi possível estabelecer conexão com o Servidor. A "
                                      "mensagem do servidor foi - ") +
                       e.message());
    }
    progresso(QStringLiteral("Abrindo a tabela da TEC..."));
    AdicionaColunas();
    // A lone % matches any position, so QTEC covers the whole tariff and LocalizaPosicao only
    // moves within it.
    m_qtec->setParam(QStringLiteral("param_posic"), QStringLiteral("%"));
    try {
        m_qtec->open();
    } catch (const TecError &) {
        // The worksheet windows then find nothing in the tariff; they say so themselves.
    }
}

// Current installations carry the combined PIS/COFINS columns; older ones get them here. The
// columns are looked up first, so a present column is never added again.
void Tdm1::AdicionaColunas()
{
    static const std::pair<const char *, const char *> kColunas[] = {
        {"PISCONFINS", "ALTER TABLE `tec` ADD `PISCONFINS` VARCHAR(17)"},
        {"OBSPISCONFINS", "ALTER TABLE `tec` ADD `OBSPISCONFINS` MEDIUMTEXT"},
    };
    // One try covers both columns: if the first fails, the second is not attempted and opening
    // continues.
    try {
        for (const auto &[coluna, alter] : kColunas) {
            QSqlQuery q = m_connection->prepare(QStringLiteral(
                "SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                "AND TABLE_NAME = 'tec' AND COLUMN_NAME = ?"));
            q.addBindValue(QLatin1String(coluna));
            m_connection->exec(q);
            if (q.next() && q.value(0).toInt() == 0)
                m_connection->execute(QLatin1String(alter));
        }
    } catch (const TecError &) {
        // Dravik never reads these columns; a table that refuses them still serves.
    }
}

void Tdm1::LocalizaPosicao(const QString &posicao)
{
    // QTEC may be closed here, since DataModuleCreate carries on when opening it fails.
    if (m_qtec->isActive())
        m_qtec->locate(QStringLiteral("Posicao"), posicao, Dataset::PartialKey);
}

} // namespace dravik

namespace dravik {

std::optional<QString> Tdm1::ValorConvergencia(const QString &conv) const
{
    return ValorConvergencia(conv, QDate::currentDate());
}

std::optional<QString> Tdm1::ValorConvergencia(const QString &conv, const QDate &hoje) const
{
    // The year modulo 1000 is padded to three digits: 2026 gives 26, then x026.
    const QString coluna = QStringLiteral("x%1").arg(hoje.year() % 1000, 3, 10, QLatin1Char('0'));
    QSqlQuery existe = m_connection->prepare(
        QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                       "DATABASE() AND TABLE_NAME = 'convergencia' AND COLUMN_NAME = ?"));
    existe.addBindValue(coluna);
    m_connection->exec(existe);
    // A year the publisher has not shipped yet counts as no rate.
    const bool temColuna = existe.next() && existe.value(0).toInt() > 0;
    // A column name can't be a bound value, so it goes into the SQL text, built only from x and
    // digits. Without the column the query selects an empty literal instead, so a known code still
    // returns a row and stays distinct from an unknown one.
    QSqlQuery q = m_connection->prepare(
        QStringLiteral("SELECT %1 FROM convergencia WHERE cod = ? LIMIT 1")
            .arg(temColuna ? QLatin1Char('`') + coluna + QLatin1Char('`') : QStringLiteral("''")));
    q.addBindValue(conv.trimmed());
    m_connection->exec(q);
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

} // namespace dravik
