/*
 * Holds the database side of the calculator: it connects, brings older tables up to date, hands
 * out numbers, and moves a worksheet from the saved tables (planilha, item, debito) to the working
 * ones (planilhatual, itematual, debitoatual). The constructor only builds and links the datasets;
 * DataModuleCreate must run next, since it sets the client and station, connects and opens the
 * tables. That client and station pair keys the working rows, so several stations can share one
 * database. Numbers come from a single row of ids, remembered in m_contadorId. After the working
 * tables are changed by direct SQL, ReabreTrabalho makes the datasets read them again.
 */
#include "calculator/uDMCalculo.h"

#include "calculator/Ampulheta.h"
#include "calculator/GravacaoPlanilha.h"
#include "calculator/NetworkTools.h"
#include "calculator/Numeracao.h"
#include "calculator/TabelasPlanilha.h"
#include "calculator/TravaPlanilha.h"
#include "common/ConfigSettings.h"
#include "common/DataModulePrincipal.h"
#include "common/VelmTools.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlDataset.h"

#include <QSet>
#include <QSqlQuery>
#include <QTime>
#include <limits>

// Points at the first module constructed; later ones leave it alone, and the destructor clears it
// only when the module being destroyed is the one registered.
TdmCalculo *dmCalculo = nullptr;

namespace {

// Columns that older installations lack, added at start where the table exists without them.
struct Atualizacao
{
    const char *tabela;
    const char *coluna;
    // Runs exactly as written, so it has to name the same table and column as the two fields
    // above: the check for a missing column uses those fields, not this text.
    const char *alter;
    const char *erro; // text of a failed ALTER; empty: the database's own text
    bool clienteZero; // rows that existed before the column belong to client "0"
};

// Atualiza works through these in order, and a failed ALTER ends the start, so later entries are
// then not tried. The added columns accept null, which is what existing rows hold in OutrasAFRMM
// afterwards.
const Atualizacao kAtualizacoes[] = {
    {"planilha", "OutrasAFRMM", "ALTER TABLE `planilha` ADD `OutrasAFRMM` DOUBLE NULL;",
     "Erro ao atualizar Tabela PLANILHA", false},
    // A table of earlier installations that nothing else uses; absent from newer ones.
    {"planilhaatual", "OutrasAFRMM", "ALTER TABLE `planilhaatual` ADD `OutrasAFRMM` DOUBLE;",
     "Erro ao atualizar Tabela PLANILHAATUAL", false},
    {"planilhatual", "OutrasAFRMM", "ALTER TABLE `planilhatual` ADD `OutrasAFRMM` DOUBLE;",
     "Erro ao atualizar Tabela PLANILHATUAL", false},
    {"item", "OutrasAFRMM", "ALTER TABLE `item` ADD `OutrasAFRMM` DOUBLE;",
     "Erro ao atualizar Tabela ITEM", false},
    {"itematual", "OutrasAFRMM", "ALTER TABLE `itematual` ADD `OutrasAFRMM` DOUBLE;",
     "Erro ao atualizar Tabela ITEMATUAL", false},
    {"debito", "CLIENTE", "ALTER TABLE `debito` ADD `CLIENTE` VARCHAR(10) ;", "", true},
    {"debitoatual", "CLIENTE", "ALTER TABLE `debitoatual` ADD `CLIENTE` VARCHAR(10) ;", "", true},
    {"ids", "CLIENTE", "ALTER TABLE `ids` ADD `CLIENTE` VARCHAR(10) ;", "", true},
    {"planilhacfg", "CLIENTE", "ALTER TABLE `planilhacfg` ADD `CLIENTE` VARCHAR(10) ;", "", true},
};

// The keys that reach one row of the tables written a row at a time (by station, worksheet and
// row number); older installations have one that stops at the worksheet, so each of those
// writes read every row of the worksheet.
struct Chave
{
    const char *tabela;
    const char *nome;
    // Dropped in the same ALTER that adds the new key.
    const char *antiga;
    const char *colunas;
};

// Table and key names are written in lower case because AtualizaChaves compares them with server
// names it has lowered; a capital here would make the key look missing at each start. Client and
// station lead the column list, so a delete of all of a station's rows can use the same key.
const Chave kChaves[] = {
    {"item", "item_linha", "item_estacao", "`CLIENTE`, `IP`, `PLANILHA`, `ID`"},
    {"itematual", "item_linha", "item_estacao", "`CLIENTE`, `IP`, `PLANILHA`, `ID`"},
    {"debito", "debito_linha", "debito_estacao", "`CLIENTE`, `ip`, `Planilha`, `id`"},
    {"debitoatual", "debito_linha", "debito_estacao", "`CLIENTE`, `ip`, `Planilha`, `id`"},
};

// Describes one counter of the ids table: its column, its ceiling and, for row numbers, the
// working table in which ProximoContadorLivre looks for a clash.
struct ColunaContador
{
    const char *nome;
    qint64 limite;        // the last value that may be handed out
    const char *trabalho; // the working rows it numbers; nullptr for worksheets
};

ColunaContador colunaDe(TdmCalculo::Contador c)
{
    switch (c) {
    case TdmCalculo::Contador::Planilha:
        return {"idPlanilha", kMaiorContadorPlanilha, nullptr};
    case TdmCalculo::Contador::Item:
        // One below the largest int, because the counter stores the next value: after 2147483646
        // is handed out the column holds 2147483647, which still fits.
        return {"idItem", std::numeric_limits<int>::max() - 1, "itematual"};
    case TdmCalculo::Contador::Diversos:
        break;
    }
    return {"idDiversos", std::numeric_limits<int>::max() - 1, "debitoatual"};
}

// Quotes each name and joins them with commas for use in an INSERT or SELECT list; an empty list
// gives an empty string.
QString lista(const QStringList &colunas)
{
    QStringList quoted;
    for (const QString &c : colunas)
        quoted << QLatin1Char('`') + c + QLatin1Char('`');
    return quoted.join(QStringLiteral(", "));
}

} // namespace

// Builds everything without touching the database. The client and station are still empty here, so
// the handlers below read m_cliente and m_ip when a row is posted, not now. An empty serverControl
// is replaced by the one TDMPrincipal supplies for this application.
TdmCalculo::TdmCalculo(const QStringList &arguments, QObject *parent, ServerControl serverControl)
    : QObject(parent), m_arguments(arguments),
      m_serverControl(serverControl ? std::move(serverControl)
                                    : TDMPrincipal::serverControlFor(GetAppName())),
      m_connection(std::make_unique<Connection>())
{
    // The settings are applied through this hook, so DataModuleCreate can call connect without
    // passing any. The hook captures this object, which also owns the connection.
    m_connection->setBeforeConnect([this](Connection &c) { ConectaConfiguracao(c); });
    // An empty text leaves the dataset without a statement: m_planilha gets its own in
    // AbreConjuntos, once the database is known, and m_qryANOCONV in AbreqryANOCONV, once the year
    // is known.
    auto make = [this](const QString &sql) {
        auto d = std::make_unique<SqlDataset>(*m_connection);
        if (!sql.isEmpty())
            d->setSql(sql);
        return d;
    };
    m_planilha = make({});
    m_items = make(QStringLiteral("SELECT * FROM item WHERE planilha = :id"));
    // Only this station's working worksheet: at most one per client and station.
    m_tbPlanilhaAtu = make(QStringLiteral(
        "SELECT * FROM planilhatual WHERE cliente = :cliente AND ip = :ip ORDER BY id"));
    m_diversos = make(QStringLiteral("SELECT * FROM debito WHERE planilha = :id"));
    // The parameters bear the names of header columns on purpose: ReabreTrabalho fills each one
    // from the header field of the same name. A parameter with another name would have no field to
    // come from.
    m_tbItensAtu = make(QStringLiteral("SELECT * FROM itematual WHERE ip = :ip AND planilha = :id "
                                       "AND cliente = :cliente ORDER BY ncm"));
    m_tbDiversosAtu =
        make(QStringLiteral("SELECT * FROM debitoatual WHERE ip = :ip AND planilha = :id AND "
                            "cliente = :cliente ORDER BY descricao"));
    m_planilhaCFG =
        make(QStringLiteral("SELECT * FROM planilhacfg WHERE cliente = :cliente AND ip = :ip"));
    // The order matters to LocalizaContador, which takes the first row, the one with the lowest
    // id, when a row is shared or the client is 0.
    m_ids = make(QStringLiteral("SELECT * FROM ids ORDER BY id"));
    m_qTec = make(QStringLiteral("SELECT * FROM tec WHERE tipo <> 5 ORDER BY posicao, tipo, ant"));
    m_qTec->addCalculatedField(QStringLiteral("_TipoEx"), &TdmCalculo::TipoEx);
    m_qryANOCONV = make({});
    m_query1 = make({});

    m_planilha->setUpdateTable(
        QStringLiteral("planilha"),
        {QStringLiteral("CLIENTE"), QStringLiteral("IP"), QStringLiteral("ID")});
    // The same four columns as the item_linha key in kChaves, so writing one row can go through
    // that index.
    m_items->setUpdateTable(QStringLiteral("item"),
                            {QStringLiteral("CLIENTE"), QStringLiteral("IP"),
                             QStringLiteral("PLANILHA"), QStringLiteral("ID")});
    m_tbPlanilhaAtu->setUpdateTable(
        QStringLiteral("planilhatual"),
        {QStringLiteral("CLIENTE"), QStringLiteral("IP"), QStringLiteral("ID")});
    m_tbItensAtu->setUpdateTable(QStringLiteral("itematual"),
                                 {QStringLiteral("CLIENTE"), QStringLiteral("IP"),
                                  QStringLiteral("PLANILHA"), QStringLiteral("ID")});
    m_tbDiversosAtu->setUpdateTable(QStringLiteral("debitoatual"),
                                    {QStringLiteral("CLIENTE"), QStringLiteral("ip"),
                                     QStringLiteral("Planilha"), QStringLiteral("id")});
    m_planilhaCFG->setUpdateTable(QStringLiteral("planilhacfg"),
                                  {QStringLiteral("CLIENTE"), QStringLiteral("IP")});

    // The saved items follow the saved header, while m_diversos, which also reads a saved table,
    // follows the working header together with the two working details. ReabreTrabalho therefore
    // handles m_diversos but not m_items.
    m_items->setMaster(m_planilha.get());
    m_diversos->setMaster(m_tbPlanilhaAtu.get());
    m_tbItensAtu->setMaster(m_tbPlanilhaAtu.get());
    m_tbDiversosAtu->setMaster(m_tbPlanilhaAtu.get());

    // New rows belong to this station and client, and the working ones to the open worksheet;
    // what the caller set itself is kept.
    auto padroes = [this](SqlDataset *d, bool cliente, const char *planilha) {
        connect(d, &Dataset::beforePost, this, [this, d, cliente, planilha] {
            // An edited row keeps the station, client and worksheet it was read with; the defaults
            // are for inserts alone.
            if (d->state() != Dataset::State::Insert)
                return;
            auto preenche = [d](const QString &coluna, const QVariant &valor) {
                // A column the table does not have is skipped, so one handler serves tables with
                // different columns.
                if (d->fieldIndex(coluna) >= 0 && d->field(coluna).isNull())
                    d->setValue(coluna, valor);
            };
            preenche(QStringLiteral("IP"), m_ip);
            if (cliente)
                preenche(QStringLiteral("CLIENTE"), m_cliente);
            // Without an open header row there is no worksheet to refer to, and the column stays
            // null.
            if (planilha && m_tbPlanilhaAtu->isActive() && !m_tbPlanilhaAtu->isEmpty())
                preenche(QLatin1String(planilha),
                         m_tbPlanilhaAtu->field(QStringLiteral("ID")).value());
        });
    };
    // For the saved tables the flag is false: a missing client is not filled in, and the row is
    // posted with whatever CLIENTE the caller gave.
    padroes(m_planilha.get(), false, nullptr);
    padroes(m_items.get(), false, "PLANILHA");
    padroes(m_tbPlanilhaAtu.get(), true, nullptr);
    padroes(m_tbItensAtu.get(), true, "PLANILHA");
    padroes(m_tbDiversosAtu.get(), true, "Planilha");

    if (!dmCalculo)
        dmCalculo = this;
}

// Derives _TipoEx from the row's Tipo alone, with no query. Types other than 40, 41 and 42 are
// normal and give an empty text, not an error.
QVariant TdmCalculo::TipoEx(const Record &linha)
{
    switch (linha.field(QStringLiteral("Tipo")).asInteger()) {
    case 40:
        return QStringLiteral("EX DE GATT");
    case 41:
        return QStringLiteral("EX DE IPI");
    case 42:
        return QStringLiteral("EX DE II");
    default:
        return QString();
    }
}

TdmCalculo::~TdmCalculo()
{
    if (dmCalculo == this)
        dmCalculo = nullptr;
}

// Called by the connection before it opens. The server control runs first, told whether the local
// server is in use, and only then does the connection receive its settings.
void TdmCalculo::ConectaConfiguracao(Connection &connection)
{
    m_serverControl(ConfigSettings::UsaServidorLocal());
    ConfiguraConexao(connection);
}

// The rate column is chosen by year: the last three digits, padded with zeros, follow an x, so
// 2024 gives 24, then 024, and the query reads x024. A column name cannot be a bound parameter,
// hence the text substitution. A year with no column in convergencia makes the open fail.
void TdmCalculo::AbreqryANOCONV(const QDate &hoje)
{
    m_qryANOCONV->setSql(QStringLiteral("select c,cod,x%1 from convergencia ")
                             .arg(hoje.year() % 1000, 3, 10, QLatin1Char('0')));
    m_qryANOCONV->open();
}

// Decides whether saved worksheets are limited to this client. AbreConjuntos, EmUsoCondicao and
// LocalizaPlanilha all ask here, so the list, the in-use check and the lookup agree on which
// worksheets exist.
bool TdmCalculo::FiltraCliente() const
{
    return !BaseChamada(*m_connection, ConfigSettings::kBaseInstalacao);
}

// Replaces the database's message with the table's name, and the original text is lost. During the
// start DataModuleCreate wraps this message in its own, so the user sees which table failed.
void TdmCalculo::AbreTabela(SqlDataset &dataset, const QString &name)
{
    try {
        dataset.open();
    } catch (const TecError &) {
        throw TecError(QStringLiteral("Erro ao abrir Tabela ") + name);
    }
}

// The order is fixed: identity first, because the queries are bound to it, then the connection,
// then the table updates, and the datasets last. Any failure leaves as a TecError and the module
// is then not ready for use.
void TdmCalculo::DataModuleCreate()
{
    Ampulheta ampulheta;
    ConfigSettings::GravaVersaoPrograma(GetAppName() + QStringLiteral(".exe"), GetAppVersion());

    // An absent argument reads as an empty string here, so ValidaCliente receives that for a
    // missing client, and a missing or blank station falls back to the local IP.
    m_cliente = ValidaCliente(m_arguments.value(0));
    m_ip = m_arguments.value(1).trimmed();
    if (m_ip.isEmpty())
        m_ip = GetLocalIP();
    // The key is stored in 20-character columns; a longer one would never match its rows again.
    if (m_ip.size() > 20)
        throw TecError(
            QStringLiteral("A identificação da estação \"%1\" tem mais de 20 caracteres.")
                .arg(m_ip));

    // Kept apart from the next block so that a failed connection is reported with the host, while
    // a failed update or open is reported with its own message.
    try {
        m_connection->connect();
    } catch (const TecError &) {
        throw TecError(QStringLiteral("Ocorreu um erro ao tentar conectar ao servidor :") +
                       ConfigSettings::HostBanco() +
                       QStringLiteral("\nEntre em contato com o suporte técnico."));
    }

    // Updates come before opens because some opens filter on columns that an update may just have
    // added, such as cliente in debitoatual and planilhacfg.
    try {
        Atualiza();
        AbreConjuntos();
    } catch (const TecError &e) {
        throw TecError(
            QStringLiteral("Houve um problema na abertura do calculo. A messagem de erro é: %1")
                .arg(e.message()));
    }
}

// Returns the columns in table order, looking only in the connected database. An empty list means
// that the table does not exist, and Atualiza relies on this to tell a missing table from a
// missing column.
QStringList TdmCalculo::ColunasDe(const QString &tabela)
{
    QSqlQuery q = m_connection->prepare(
        QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                       "DATABASE() AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION"));
    q.addBindValue(tabela);
    m_connection->exec(q);
    QStringList colunas;
    while (q.next())
        colunas << q.value(0).toString();
    return colunas;
}

// The columns are looked up rather than found missing by a failing open, so a table that does
// not exist (the legacy planilhaatual) is skipped instead of stopping the start.
void TdmCalculo::Atualiza()
{
    // The mark of unfinished saves: installations set up before it get it here when the login
    // may create tables; the set-up adds it otherwise.
    if (ColunasDe(QStringLiteral("gravacaopendente")).isEmpty()) {
        try {
            m_connection->execute(GravacaoPlanilha::sqlTabela());
        } catch (const TecError &) {
        }
    }
    for (const Atualizacao &a : kAtualizacoes) {
        const QStringList colunas = ColunasDe(QLatin1String(a.tabela));
        if (colunas.isEmpty() || colunas.contains(QLatin1String(a.coluna), Qt::CaseInsensitive))
            continue;
        // The UPDATE runs only in the start that has just added the column, when no row has a
        // client yet, so it needs no condition. At later starts the column is found and the entry
        // is skipped, leaving clients stored since then untouched.
        try {
            m_connection->execute(QLatin1String(a.alter));
            if (a.clienteZero)
                m_connection->execute(
                    QStringLiteral("UPDATE `%1` SET cliente = '0'").arg(QLatin1String(a.tabela)));
        } catch (const TecError &e) {
            // Tests the first character: an empty text in the table of updates lets the server's
            // own message through.
            throw TecError(*a.erro ? QString::fromUtf8(a.erro) : e.message());
        }
    }
    // Has to follow the loop: the new keys include CLIENTE, which debito and debitoatual may have
    // received only a moment ago.
    AtualizaChaves();
}

void TdmCalculo::AtualizaChaves()
{
    // DISTINCT is needed because STATISTICS has one row for each column of a key, and a key here
    // spans four. One query covers the four tables instead of one per key.
    QSqlQuery q = m_connection->select(QStringLiteral(
        "SELECT DISTINCT TABLE_NAME, INDEX_NAME FROM information_schema.STATISTICS WHERE "
        "TABLE_SCHEMA = DATABASE() AND TABLE_NAME IN ('item', 'itematual', 'debito', "
        "'debitoatual')"));
    QSet<QString> existentes;
    while (q.next())
        existentes << q.value(0).toString().toLower() + QLatin1Char('.') +
                          q.value(1).toString().toLower();
    for (const Chave &c : kChaves) {
        if (existentes.contains(QLatin1String(c.tabela) + QLatin1Char('.') + QLatin1String(c.nome)))
            continue;
        // Without the key the worksheets still work, only slower: a failure does not stop the
        // start.
        try {
            // Old and new key change in one statement. IF EXISTS keeps an installation that never
            // had the old key from failing on the DROP and so missing the ADD.
            m_connection->execute(QStringLiteral("ALTER TABLE `%1` DROP KEY IF EXISTS `%2`, ADD "
                                                 "KEY `%3` (%4)")
                                      .arg(QLatin1String(c.tabela), QLatin1String(c.antiga),
                                           QLatin1String(c.nome), QLatin1String(c.colunas)));
        } catch (const TecError &) {
        }
    }
}

// Masters open before their details, so that a detail finds a current row to take its parameters
// from. The counter row is located once ids is open and raised once m_contadorId is known.
void TdmCalculo::AbreConjuntos()
{
    if (FiltraCliente()) {
        m_planilha->setSql(QStringLiteral("SELECT * FROM planilha WHERE cliente = :cliente"));
        m_planilha->setParam(QStringLiteral("cliente"), m_cliente);
    } else {
        m_planilha->setSql(QStringLiteral("SELECT * FROM planilha"));
    }
    AbreTabela(*m_planilha, QStringLiteral("Planilha"));
    m_tbPlanilhaAtu->setParam(QStringLiteral("cliente"), m_cliente);
    m_tbPlanilhaAtu->setParam(QStringLiteral("ip"), m_ip);
    AbreTabela(*m_tbPlanilhaAtu, QStringLiteral("tbPlanilhaAtu"));
    AbreTabela(*m_items, QStringLiteral("Items"));
    AbreTabela(*m_tbItensAtu, QStringLiteral("tbItensAtu"));
    AbreTabela(*m_diversos, QStringLiteral("Diversos"));
    AbreTabela(*m_tbDiversosAtu, QStringLiteral("tbDiversosAtu"));
    AbreTabela(*m_ids, QStringLiteral("IDS"));
    LocalizaContador();
    ElevaContadores();
    // This may open with no row for a new station; CarregaPadroesEstacao adds one when the
    // defaults are first read.
    m_planilhaCFG->setParam(QStringLiteral("cliente"), m_cliente);
    m_planilhaCFG->setParam(QStringLiteral("ip"), m_ip);
    AbreTabela(*m_planilhaCFG, QStringLiteral("PlanilhaCFG"));
}

// The client's counter row: for a client above 0 its own row, added when missing (unless the
// table holds a single row, which then serves every client); for client 0 the first row. An
// empty table gets a row, so the first worksheet has a counter to take.
void TdmCalculo::LocalizaContador()
{
    // The locate inside this condition also does work: when it finds the client it leaves the
    // cursor on that row, and the last branch reads the id from there. With rows for clients 1 and
    // 7, client 7 lands on its own row, while client 9 is not found and gets a new one.
    if (m_ids->isEmpty() || (m_cliente.toLongLong() > 0 && m_ids->recordCount() >= 2 &&
                             !m_ids->locate(QStringLiteral("cliente"), m_cliente))) {
        m_connection->execute(QStringLiteral("INSERT INTO ids (idPlanilha, idItem, idDiversos, "
                                             "cliente) VALUES (1, 1, 1, ?)"),
                              {m_cliente});
        // The server keeps this value per connection, so a row inserted by another station at the
        // same moment cannot be mistaken for this one.
        QSqlQuery q = m_connection->prepare(QStringLiteral("SELECT LAST_INSERT_ID()"));
        m_connection->exec(q);
        m_contadorId = q.next() ? q.value(0).toInt() : 0;
        // The dataset was read before the INSERT and does not hold the new row until it is opened
        // again.
        m_ids->close();
        AbreTabela(*m_ids, QStringLiteral("IDS"));
    } else if (m_cliente.toLongLong() <= 0 || m_ids->recordCount() < 2) {
        m_ids->first();
        m_contadorId = int(m_ids->field(QStringLiteral("id")).asInteger());
    } else {
        m_contadorId = int(m_ids->field(QStringLiteral("id")).asInteger());
    }
    m_ids->locate(QStringLiteral("id"), m_contadorId);
}

// Lifts this client's null or low counters to 10000: a fresh row with 1, 1, 1 becomes 10000 three
// times, while 10250 stays. Rows are chosen by client and not by m_contadorId, so a shared row
// that bears another client is left as it is.
void TdmCalculo::ElevaContadores()
{
    try {
        for (const char *coluna : {"idPlanilha", "idItem", "idDiversos"})
            m_connection->execute(
                QStringLiteral("UPDATE ids SET %1 = 10000 WHERE cliente = ? AND (%1 IS NULL OR %1 "
                               "< 10000)")
                    .arg(QLatin1String(coluna)),
                {m_cliente});
        m_ids->close();
        m_ids->open();
        m_ids->locate(QStringLiteral("id"), m_contadorId);
    } catch (const TecError &) {
        // Numbers below 10000 still work; the raise only keeps codes of one width.
    }
}

qint64 TdmCalculo::ProximoContador(Contador contador)
{
    return ReservaContadores(contador, 1);
}

// Draws numbers until one is not used by this station's working rows of the given worksheet. If
// the counter stands at 10004 and rows 10004 and 10005 exist, both are drawn and dropped and 10006
// is returned. Dropped numbers are not given back. Worksheet numbers have no working table, so the
// first one drawn is returned without a query.
qint64 TdmCalculo::ProximoContadorLivre(Contador contador, int planilha)
{
    const char *trabalho = colunaDe(contador).trabalho;
    for (;;) {
        // Ends: a counter at its limit is refused.
        const qint64 id = ProximoContador(contador);
        if (!trabalho ||
            m_connection
                    ->value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE cliente = ? AND ip = ? "
                                           "AND planilha = ? AND id = ?")
                                .arg(QLatin1String(trabalho)),
                            {m_cliente, m_ip, planilha, id})
                    .toInt() == 0)
            return id;
    }
}

// Reserves a run of consecutive numbers and returns the first. With the counter at 10000 and a
// quantity of 3, the result is 10000, the caller owns 10000 to 10002, and 10003 is stored. A
// quantity below 1 counts as 1.
qint64 TdmCalculo::ReservaContadores(Contador contador, int quantidade)
{
    // The whole run must fit under the limit, so the highest allowed start is limit minus quantity
    // plus 1. With a limit of 2147483646 and a quantity of 5, a start of 2147483642 is accepted
    // and its last number is exactly the limit; one higher is refused and nothing changes.
    const ColunaContador c = colunaDe(contador);
    const QString coluna = QLatin1String(c.nome);
    quantidade = std::max(quantidade, 1);
    // The second pass exists for the repairs below: a missing row or a null counter is put right
    // once and the draw is tried again. If that fails too, the errors after the loop are raised.
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        // One statement reads and advances the counter, so two stations never share a number;
        // LAST_INSERT_ID keeps the value taken for this connection alone.
        const int changed = m_connection->execute(
            QStringLiteral("UPDATE ids SET %1 = LAST_INSERT_ID(%1) + ? WHERE id = ? AND %1 IS NOT "
                           "NULL AND %1 BETWEEN 0 AND ?")
                .arg(coluna),
            {quantidade, m_contadorId, c.limite - quantidade + 1});
        if (changed == 1) {
            QSqlQuery q = m_connection->prepare(QStringLiteral("SELECT LAST_INSERT_ID()"));
            m_connection->exec(q);
            if (!q.next())
                m_connection->fail(q);
            const qint64 valor = q.value(0).toLongLong();
            // The UPDATE went past the dataset, which would otherwise go on showing the old
            // counter.
            if (m_ids->isActive())
                m_ids->refresh();
            return valor;
        }
        // No row changed, which has several possible causes; reading the counter back tells a
        // missing row, a null value and a value out of range apart.
        QSqlQuery q =
            m_connection->prepare(QStringLiteral("SELECT %1 FROM ids WHERE id = ?").arg(coluna));
        q.addBindValue(m_contadorId);
        m_connection->exec(q);
        if (!q.next()) {
            // The row went away (a restored or emptied table): take a new one.
            m_ids->close();
            AbreTabela(*m_ids, QStringLiteral("IDS"));
            // Stores the new row's id in m_contadorId, which the next pass then uses.
            LocalizaContador();
            ElevaContadores();
            continue;
        }
        if (q.value(0).isNull()) {
            // Repairs by row id, which also reaches a shared row that ElevaContadores passes over.
            // The repeated null test matters: if another station has meanwhile repaired the
            // counter and drawn from it, this must not set it back to 10000 and repeat its
            // numbers.
            m_connection->execute(
                QStringLiteral("UPDATE ids SET %1 = 10000 WHERE id = ? AND %1 IS NULL").arg(coluna),
                {m_contadorId});
            continue;
        }
        // The counter has a value, but outside the accepted range, and another try would not
        // change that.
        break;
    }
    if (contador == Contador::Planilha)
        throw TecError(QStringLiteral("A numeração de planilhas deste cliente chegou ao fim "
                                      "(%1): uma nova planilha repetiria o número de outra.")
                           .arg(kMaiorContadorPlanilha));
    throw TecError(QStringLiteral("O contador %1 deste cliente chegou ao limite e não pode mais "
                                  "numerar registros.")
                       .arg(coluna));
}

// Finds a currency's rate and leaves it in m_cotacao, with the name in m_descMoeda. A real date
// looks the rate up in codfator; 99/99/9999 means the rates stored in the open worksheet. Use
// m_cotacao only after a true result, since a false one leaves the previous rate there. Database
// errors also come back as false.
bool TdmCalculo::BuscaCotacao(const QString &codigo, const QString &data)
{
    if (codigo.trimmed().size() < 3)
        return false;
    try {
        if (data != QLatin1String("99/99/9999")) {
            const QDate dia = QDate::fromString(data, QStringLiteral("dd/MM/yyyy"));
            if (!dia.isValid())
                return false;
            // Of overlapping periods the latest one wins, so the rate does not depend on the
            // order the server happens to return.
            QSqlQuery q = m_connection->prepare(QStringLiteral(
                "SELECT f.fator, f.dtfim, p.codigo, p.descricao, p.simbolo, p.pais FROM codfator f "
                "JOIN codpais p ON f.codpais = p.cod WHERE p.codigo = ? AND f.dtini <= ? AND "
                "f.dtfim >= ? ORDER BY p.codigo, f.dtini DESC"));
            q.addBindValue(codigo);
            q.addBindValue(dia);
            q.addBindValue(dia);
            m_connection->exec(q);
            if (!q.next())
                return false;
            const double fator = Field(QStringLiteral("fator"), q.value(0)).asFloat();
            m_cotacao = fator;
            m_descMoeda = q.value(3).toString().toUpper();
            return true;
        }

        // The real is worth 1 against itself, so it needs neither a worksheet nor a query.
        if (codigo == QLatin1String("790")) {
            m_cotacao = 1;
            m_descMoeda = QStringLiteral("REAL");
            return true;
        }
        const bool temCabecalho = m_tbPlanilhaAtu->isActive() && !m_tbPlanilhaAtu->isEmpty();
        // Gives a null field when no worksheet is open, so the code below can read header values
        // without testing for one each time.
        auto cabecalho = [&](const char *nome) {
            return temCabecalho ? m_tbPlanilhaAtu->field(QLatin1String(nome))
                                : Field(QLatin1String(nome), QVariant());
        };
        if (codigo == QLatin1String("220")) {
            m_cotacao = cabecalho("COTACAOUSD").asFloat();
            m_descMoeda = QStringLiteral("DOLAR DOS ESTADOS UNIDOS");
            return true;
        }
        bool achou = false;
        // The header holds a rate for one currency besides the dollar, the one named in SWIFT;
        // other codes have no rate in this mode.
        if (codigo == cabecalho("SWIFT").asString()) {
            m_cotacao = cabecalho("COTACAOME").asFloat();
            achou = true;
        }
        // DISTINCT because the join yields a row for each period of the currency and only its name
        // is wanted.
        QSqlQuery q = m_connection->prepare(
            QStringLiteral("SELECT DISTINCT p.descricao FROM codfator f JOIN codpais p ON "
                           "f.codpais = p.cod WHERE p.codigo = ?"));
        q.addBindValue(codigo);
        m_connection->exec(q);
        if (!q.next())
            return false;
        m_descMoeda = q.value(0).toString().toUpper();
        // A known currency that is not the worksheet's own gives false, yet its name has already
        // been put in m_descMoeda.
        return achou;
    } catch (const TecError &) {
        return false;
    }
}

// Looks up by cod, not by the codigo that BuscaCotacao uses. An unknown code empties the caller's
// text, and a database error is passed on to the caller.
void TdmCalculo::BuscaDescMoeda(const QString &codigo, QString &descricao)
{
    QSqlQuery q = m_connection->prepare(
        QStringLiteral("SELECT descricao, codigo FROM codmoeda WHERE cod = ?"));
    q.addBindValue(codigo);
    m_connection->exec(q);
    descricao = q.next() ? q.value(0).toString() : QString();
}

// Working rows are only ever deleted with the station key, so one station never removes the
// worksheet another one is editing.
void TdmCalculo::ApagaTrabalhoEstacao()
{
    for (const char *tabela : {"planilhatual", "itematual", "debitoatual"})
        m_connection->execute(QStringLiteral("DELETE FROM %1 WHERE cliente = ? AND ip = ?")
                                  .arg(QLatin1String(tabela)),
                              {m_cliente, m_ip});
}

// Returns the tail of a query, from FROM on, and appends its values in the order of its
// placeholders. The caller's own placeholders must come before this text and their values must
// already be in the list. The null-safe comparison makes a row with no station count as another
// station's; a plain inequality would overlook it.
QString TdmCalculo::EmUsoCondicao(const QString &codigo, QVariantList &valores) const
{
    QString sql = QStringLiteral("FROM planilhatual WHERE codigo = ? AND NOT (ip <=> ?)");
    valores << codigo << m_ip;
    if (FiltraCliente()) {
        sql += QStringLiteral(" AND cliente = ?");
        valores << m_cliente;
    }
    return sql;
}

// The answer holds only for the moment of the query. For that reason CopiaSalva puts the same
// condition inside its INSERT instead of relying on an earlier call to this method.
bool TdmCalculo::EmUsoPorOutraEstacao(const QString &codigo)
{
    QVariantList valores;
    const QString sql =
        QStringLiteral("SELECT 1 ") + EmUsoCondicao(codigo, valores) + QStringLiteral(" LIMIT 1");
    return m_connection->value(sql, valores).isValid();
}

void TdmCalculo::ReabreTrabalho()
{
    // The details follow the header: they are read again as it opens and moves to its last
    // row, each once (a worksheet's additions are many).
    m_tbPlanilhaAtu->close();
    m_tbPlanilhaAtu->open();
    m_tbPlanilhaAtu->last();
    for (SqlDataset *detalhe : {m_tbItensAtu.get(), m_tbDiversosAtu.get(), m_diversos.get()}) {
        // Already opened along with the header, so reading it again would only repeat the work.
        if (detalhe->isActive())
            continue;
        // With no header the parameters become null, and a comparison with null matches nothing,
        // so the detail opens empty and does not keep an earlier worksheet's rows.
        const bool temLinha = !m_tbPlanilhaAtu->isEmpty();
        for (const QString &nome : detalhe->parameterNames())
            detalhe->setParam(nome, temLinha ? m_tbPlanilhaAtu->field(nome).value() : QVariant());
        detalhe->open();
    }
}

// Replaces this station's working worksheet with a new one and returns its number. The header is
// posted to the working table only; nothing is written to planilha. For AdicaoUnica a first item
// is also started.
int TdmCalculo::NovaPlanilha(TipoPlanilha tipo, const QDate &hoje)
{
    ApagaTrabalhoEstacao();
    const int id = NumeroPlanilha(m_cliente, ProximoContador(Contador::Planilha));

    // The quotation date follows the latest published dollar period (codpais 42).
    QSqlQuery q = m_connection->prepare(QStringLiteral(
        "SELECT dtfim, fator FROM codfator WHERE codpais = 42 ORDER BY dtfim DESC LIMIT 1"));
    m_connection->exec(q);
    QDate dtFim;
    double fator = 0;
    if (q.next()) {
        dtFim = q.value(0).toDate();
        fator = Field(QStringLiteral("fator"), q.value(1)).asFloat();
    }
    const QDate cotacao = DataCotacaoNova(hoje, dtFim);
    // Tries the rate valid on the quotation date, then falls back to that of the latest period,
    // and to 0 when no dollar period exists at all.
    const double dolar =
        BuscaCotacao(QStringLiteral("220"), cotacao.toString(QStringLiteral("dd/MM/yyyy")))
            ? m_cotacao
            : fator;

    // The rows were deleted by direct SQL, so the datasets still hold the previous worksheet until
    // this call.
    ReabreTrabalho();
    SqlDataset &h = *m_tbPlanilhaAtu;
    h.append();
    h.setValue(QStringLiteral("IP"), m_ip);
    h.setValue(QStringLiteral("CLIENTE"), m_cliente);
    h.setValue(QStringLiteral("ID"), id);
    h.setValue(QStringLiteral("TIPO"), int(tipo));
    if (tipo == TipoPlanilha::AdicaoUnica)
        h.setValue(QStringLiteral("SISCOMEX"), 214.5);
    h.setValue(QStringLiteral("CODIGO"), CodigoPlanilha(id));
    h.setValue(QStringLiteral("DATAATUAL"), hoje);
    h.setValue(QStringLiteral("HORA"), QTime::currentTime().toString(QStringLiteral("hh:mm")));
    h.setValue(QStringLiteral("MOEDA"), cotacao);
    h.setValue(QStringLiteral("COTACAOUSD"), dolar);
    // The second currency starts out with the dollar's rate.
    h.setValue(QStringLiteral("COTACAOME"), dolar);
    h.post();
    // The details must now follow the header just posted, so that the item below is appended under
    // the new worksheet.
    ReabreTrabalho();

    if (tipo == TipoPlanilha::AdicaoUnica) {
        // A plain draw is enough here: the station's working rows were deleted above, so no item
        // can hold the number already. The new row is left in insert state, and posting or
        // cancelling it is up to the caller.
        const qint64 item = ProximoContador(Contador::Item);
        SqlDataset &i = *m_tbItensAtu;
        i.append();
        i.setValue(QStringLiteral("IP"), m_ip);
        i.setValue(QStringLiteral("CLIENTE"), m_cliente);
        i.setValue(QStringLiteral("PLANILHA"), id);
        i.setValue(QStringLiteral("ID"), item);
        i.setValue(QStringLiteral("ITEM"), 1);
    }
    return id;
}

// Keeps the requested columns that both tables have, in the requested order. IP and CLIENTE are
// left out because CopiaSalva supplies them itself, and naming a column twice would make the
// INSERT fail. Names match regardless of case, since the tables spell some of them differently.
QStringList TdmCalculo::ColunasComuns(const QString &origem, const QString &destino,
                                      const QStringList &colunas)
{
    // The columns do not change while the program runs; the start-up has added what was missing.
    for (const QString &tabela : {origem, destino}) {
        if (!m_colunas.contains(tabela))
            m_colunas.insert(tabela, ColunasDe(tabela));
    }
    // Taken only after both tables are in the cache, so neither lookup has to insert an entry.
    const QStringList &deOrigem = m_colunas[origem];
    const QStringList &deDestino = m_colunas[destino];
    QStringList comuns;
    for (const QString &c : colunas) {
        if (c.compare(QLatin1String("IP"), Qt::CaseInsensitive) != 0 &&
            c.compare(QLatin1String("CLIENTE"), Qt::CaseInsensitive) != 0 &&
            deOrigem.contains(c, Qt::CaseInsensitive) && deDestino.contains(c, Qt::CaseInsensitive))
            comuns << c;
    }
    return comuns;
}

// Returns the number, type and client as stored; the client may be null or differ from m_cliente.
// CopiaSalva needs that stored value to find the same rows again.
std::optional<TdmCalculo::PlanilhaSalva> TdmCalculo::LocalizaPlanilha(const QString &codigo)
{
    QString sql = QStringLiteral("SELECT ID, TIPO, CLIENTE FROM planilha WHERE codigo = ?");
    QVariantList valores{codigo};
    if (FiltraCliente()) {
        sql += QStringLiteral(" AND cliente = ?");
        valores << m_cliente;
    }
    // Unfiltered, a code that two clients share opens this client's worksheet.
    QSqlQuery q =
        m_connection->prepare(sql + QStringLiteral(" ORDER BY (cliente <=> ?) DESC LIMIT 1"));
    for (const QVariant &v : std::as_const(valores))
        q.addBindValue(v);
    // Belongs to the ORDER BY and so is bound last, after the code and the optional client filter.
    q.addBindValue(m_cliente);
    m_connection->exec(q);
    if (!q.next())
        return std::nullopt;
    return PlanilhaSalva{q.value(0).toInt(), q.value(1).toInt(), q.value(2), codigo};
}

// Copies the header, items and debits into the working tables and returns false, with nothing
// copied, when the header is refused. It only inserts: working rows that this station already has
// remain, and clearing them first is left to the caller. Both callers hold the worksheet's lock
// around it.
bool TdmCalculo::CopiaSalva(const PlanilhaSalva &planilha)
{
    struct Copia
    {
        const char *origem;
        const char *destino;
        const QStringList &colunas;
        const char *chave; // column holding the worksheet's ID
    };
    const Copia copias[] = {
        {"planilha", "planilhatual", TabelasPlanilha::ColunasCabecalho(), "ID"},
        {"item", "itematual", TabelasPlanilha::ColunasItem(), "PLANILHA"},
        {"debito", "debitoatual", TabelasPlanilha::ColunasDebito(), "Planilha"},
    };
    // Copied on the server by column name: a column one table lacks is left out rather than
    // shifting every value after it. The header goes first and only while no other station
    // holds the worksheet.
    for (const Copia &c : copias) {
        const QString cols =
            lista(ColunasComuns(QLatin1String(c.origem), QLatin1String(c.destino), c.colunas));
        // The two values selected beside the columns are this client and station, so the copy
        // belongs to them whoever owns the original. If client 5 opens a worksheet of client 3,
        // rows are read where CLIENTE is 3 and written with 5.
        QString sql = QStringLiteral("INSERT INTO `%1` (%2, `CLIENTE`, `IP`) SELECT %2, ?, ? FROM "
                                     "`%3` WHERE `%4` = ? AND `CLIENTE` <=> ?")
                          .arg(QLatin1String(c.destino), cols, QLatin1String(c.origem),
                               QLatin1String(c.chave));
        QVariantList valores{m_cliente, m_ip, planilha.id, planilha.cliente};
        const bool cabecalho = &c == &copias[0];
        if (cabecalho)
            sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 %1)")
                       .arg(EmUsoCondicao(planilha.codigo, valores));
        // No header row means that another station holds the worksheet or that the saved one is
        // gone, and the details are not copied. Zero items or debits is normal, as a worksheet may
        // have none.
        if (m_connection->execute(sql, valores) == 0 && cabecalho)
            return false;
    }
    return true;
}

// Copies a worksheet that has already been located. The inner block ends the lock's lifetime
// before the datasets are read again, so other stations do not wait for that. On false the
// datasets are not reread.
bool TdmCalculo::CopiaParaTrabalho(const PlanilhaSalva &planilha)
{
    {
        const TravaPlanilha trava(*m_connection, planilha.codigo);
        if (!trava.obtida() || !CopiaSalva(planilha))
            return false;
    }
    ReabreTrabalho();
    return true;
}

// Looks the worksheet up and copies it under one lock. EmUso covers both a lock that could not be
// had and a refused copy. The output argument is written only on success, so on any other result
// the caller's value is unchanged.
TdmCalculo::Abertura TdmCalculo::AbrePlanilha(const QString &codigo, PlanilhaSalva &aberta)
{
    {
        // A save holds the lock while its new rows take the place of the saved ones; a
        // worksheet that is there before and after it is then found.
        const TravaPlanilha trava(*m_connection, codigo);
        if (!trava.obtida())
            return Abertura::EmUso;
        const auto salva = LocalizaPlanilha(codigo);
        if (!salva)
            return Abertura::NaoEncontrada;
        if (!CopiaSalva(*salva))
            return Abertura::EmUso;
        aberta = *salva;
    }
    ReabreTrabalho();
    return Abertura::Aberta;
}

// Deletes a worksheet's working and saved rows for this client and station. Details are matched by
// number and headers by the code as text, so a code that is not an integer is refused before
// anything is deleted.
bool TdmCalculo::ExcluiPlanilha(const QString &codigo)
{
    bool ok = false;
    const int id = codigo.toInt(&ok);
    if (!ok)
        return false;
    const QVariantList estacao{m_cliente, m_ip};
    auto apaga = [&](const char *tabela, const char *ip, const char *chave, const QVariant &valor) {
        return m_connection->execute(
            QStringLiteral("DELETE FROM `%1` WHERE cliente = ? AND `%2` = ? AND `%3` = ?")
                .arg(QLatin1String(tabela), QLatin1String(ip), QLatin1String(chave)),
            estacao + QVariantList{valor});
    };
    apaga("debitoatual", "ip", "planilha", id);
    apaga("itematual", "IP", "planilha", id);
    apaga("planilhatual", "IP", "codigo", codigo);
    apaga("debito", "ip", "planilha", id);
    apaga("item", "IP", "planilha", id);
    // The result depends on this delete alone: false means no saved header of this client and
    // station had the code, even if other rows were removed. Coming last, it leaves the header in
    // place when an earlier delete fails, and the call can be repeated.
    return apaga("planilha", "IP", "codigo", codigo) > 0;
}

// Reads the station's row afresh at each call and creates it on first use, so the caller always
// gets a complete set unless the database fails.
PadroesEstacao TdmCalculo::CarregaPadroesEstacao()
{
    SqlDataset &cfg = *m_planilhaCFG;
    cfg.close();
    cfg.open();
    if (cfg.isEmpty()) {
        m_connection->execute(
            QStringLiteral("INSERT INTO planilhacfg (IP, CLIENTE, INCIDECPT, INCIDEII, INCIDEIPI, "
                           "INCIDEPIS, INCIDECOFINS, INCIDESISCOMEX, INCIDEARM, INCIDEAFRMM, "
                           "INCIDEOUTROS) VALUES (?, ?, 1, 1, 1, 1, 1, 1, 0, 0, 0)"),
            {m_ip, m_cliente});
        cfg.close();
        cfg.open();
    }
    // Only a stored 1 counts as marked; null, 0 or another value reads as not marked.
    auto marcado = [&](const char *coluna) {
        const Field f = cfg.field(QLatin1String(coluna));
        return !f.isNull() && f.asString() == QLatin1String("1");
    };
    PadroesEstacao p;
    p.usuario = cfg.field(QStringLiteral("USUARIO")).asString();
    p.cpt = marcado("INCIDECPT");
    p.ii = marcado("INCIDEII");
    p.ipi = marcado("INCIDEIPI");
    p.pis = marcado("INCIDEPIS");
    p.cofins = marcado("INCIDECOFINS");
    p.siscomex = marcado("INCIDESISCOMEX");
    p.arm = marcado("INCIDEARM");
    p.afrmm = marcado("INCIDEAFRMM");
    p.outros = marcado("INCIDEOUTROS");
    return p;
}

void TdmCalculo::GravaPadroesEstacao(const PadroesEstacao &p)
{
    SqlDataset &cfg = *m_planilhaCFG;
    // Called for its side effect: it opens the dataset and makes sure a row exists for the edit
    // below.
    if (!cfg.isActive() || cfg.isEmpty())
        CarregaPadroesEstacao();
    cfg.edit();
    cfg.setValue(QStringLiteral("USUARIO"), p.usuario);
    const std::pair<const char *, bool> flags[] = {
        {"INCIDECPT", p.cpt}, {"INCIDEII", p.ii},         {"INCIDEIPI", p.ipi},
        {"INCIDEPIS", p.pis}, {"INCIDECOFINS", p.cofins}, {"INCIDESISCOMEX", p.siscomex},
        {"INCIDEARM", p.arm}, {"INCIDEAFRMM", p.afrmm},   {"INCIDEOUTROS", p.outros},
    };
    for (const auto &[coluna, valor] : flags)
        cfg.setValue(QLatin1String(coluna), valor ? 1 : 0);
    try {
        cfg.post();
    } catch (const TecError &) {
        // Takes the dataset out of edit state and drops the unsaved values, so a later call starts
        // clean; the error still reaches the caller.
        cfg.cancel();
        throw;
    }
}
