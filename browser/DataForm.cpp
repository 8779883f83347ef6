#include "browser/DataForm.h"

#include "browser/GradeTEC.h"
#include "browser/PosicaoTEC.h"
#include "common/ConfigSettings.h"
#include "common/DataModulePrincipal.h"
#include "common/MySQLTools.h"
#include "common/UnitConfig.h"
#include "common/UnitSplashForm.h"
#include "common/VelmTools.h"
#include "common/controls/MySqlManagerImpl.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/BackgroundRead.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlDataset.h"

#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

Tdm1 *dm1 = nullptr;

namespace {

const QString kSqlTEC = QStringLiteral(
    "SELECT posicao, tipo, ant, c, cod, naladi, descricao, ii, obsii, ipi, obsipi, icms, "
    "obsicms, dumping, obsdumping, gatt, obsgatt, sgpc, obssgpc, secex, obssecex, nve, obsnve, "
    "aladi, obsaladi, obsex, mercosul, obsmercosul, datainc, conv, bk, um, obstau, pis, obspis, "
    "confins, obsconfins, cide, obscide, nex, tsiscomex, tobssiscomex, tobsanvisa, tobsmapa "
    "FROM tec WHERE posicao like :param_posic");

Tdm1::Configurador &configurador()
{
    static Tdm1::Configurador c;
    return c;
}

QString titulo()
{
    return QApplication::applicationDisplayName().isEmpty()
               ? QStringLiteral("Velmora")
               : QApplication::applicationDisplayName();
}

// Whether the positions, as the server ordered them, are also in text order, so that a binary
// search finds what a scan would. Positions hold digits and dots, where both orders agree; a
// table with anything else falls back to the scan.
bool posicoesEmOrdem(const Dataset &ds)
{
    const int coluna = ds.fieldIndex(QStringLiteral("posicao"));
    if (coluna < 0)
        return false;
    QString anterior;
    for (int row = 0; row < ds.recordCount(); ++row) {
        const QVariant v = ds.valueAt(row, coluna);
        if (v.isNull())
            return false;
        const QString atual = v.toString();
        if (atual < anterior)
            return false;
        anterior = atual;
    }
    return true;
}

} // namespace

void ControleServidor(bool iniciar)
{
    if (iniciar && !QFileInfo(GetPellaroApp()).isExecutable()) {
        // Without its manager program the installation's own server is started here; Pellaro
        // takes over once it is installed.
        TMySqlManager &manager = TMySqlManager::GetInstancia();
        manager.SetMySqlFile(GetTecFolder() + QStringLiteral("mysql/bin/mysqld-opt"));
        manager.Start();
        return;
    }
    // Once the server has been up in this run, a connection opened again does not wait for a
    // server stopped meanwhile: the user hears it at once, on the key that needed it.
    static bool jaEsteveNoAr = false;
    // The splash counts the wait down, so that a server that does not come up shows as such.
    StartMySql(
        iniciar, kServerStartTimeoutMs,
        [](int restam) {
            if (TSplashForm *splash = TSplashForm::Current(); splash && splash->isVisible())
                splash->SetTexto(
                    QStringLiteral("Aguardando o servidor de banco de dados... %1 s").arg(restam));
        },
        jaEsteveNoAr ? ServerAbsent::Fail : ServerAbsent::Wait);
    jaEsteveNoAr = iniciar;
}

Tdm1::Tdm1(QObject *parent, ServerControl serverControl)
    : QObject(parent),
      m_serverControl(serverControl ? std::move(serverControl) : ServerControl(ControleServidor)),
      m_dbt_tec(std::make_unique<Connection>()), m_QTEC(std::make_unique<SqlDataset>(*m_dbt_tec)),
      m_Query1(std::make_unique<SqlDataset>(*m_dbt_tec)),
      m_Query2(std::make_unique<SqlDataset>(*m_dbt_tec))
{
    m_dbt_tec->setBeforeConnect([this](Connection &c) { dbt_tecBeforeConnect(c); });
    m_QTEC->setSql(kSqlTEC);
    // Read in the order of position, kind and line; sorted here rather than by the server,
    // which sorts rows that carry long texts slowly.
    m_QTEC->setOrder({QStringLiteral("posicao"), QStringLiteral("tipo"), QStringLiteral("ant")});
    m_QTEC->setParam(QStringLiteral("param_posic"), QStringLiteral("01%"));
    connect(m_QTEC.get(), &Dataset::afterScroll, this, &Tdm1::QTECAfterScroll);
    if (!dm1)
        dm1 = this;
}

Tdm1::~Tdm1()
{
    // The datasets go before the connection they run on, a read of QTEC before QTEC.
    m_descricoes.limpa();
    m_linhasDescricoes.reset();
    m_leituraTEC.reset();
    m_QTEC.reset();
    m_Query1.reset();
    m_Query2.reset();
    if (dm1 == this)
        dm1 = nullptr;
}

QString Tdm1::ChaveDaLinhaDeComando(const QStringList &arguments)
{
    const QString chave = arguments.value(3);
    return chave.trimmed().isEmpty() ? QStringLiteral("0.0.0.0") : chave;
}

void Tdm1::SetConfigurador(Configurador c)
{
    configurador() = std::move(c);
}

bool Tdm1::ConfiguraTEC()
{
    if (configurador())
        return configurador()();
    TFormConfig form;
    form.SetActiveTabIndex(0);
    return form.exec() == TFormConfig::mrRetry;
}

void Tdm1::progresso(int passo, const QString &texto)
{
    if (TSplashForm *splash = TSplashForm::Current())
        splash->Progress(9, passo, texto);
}

void Tdm1::dbt_tecBeforeConnect(Connection &connection)
{
    // A new connection may reach a server whose tables were replaced meanwhile.
    m_assinaturaTEC.clear();
    // A missing key means the installation's own server, as in every program.
    m_serverControl(ConfigSettings::UsaServidorLocal());
    ConfiguraConexao(connection);
}

bool Tdm1::ConectaComTentativas()
{
    for (;;) {
        // Each try reads the settings anew: the dialog may have changed the host.
        const QString conectando = QStringLiteral("Conectando ao Servidor ") +
                                   ConfigSettings::HostBanco() + QStringLiteral(" ...");
        progresso(1, conectando);
        QString motivo;
        try {
            m_dbt_tec->connect();
            return true;
        } catch (const TecError &e) {
            motivo = e.message();
        }
        progresso(1, conectando); // no longer waiting for the server
        QApplication::restoreOverrideCursor();
        Dialogs::information(
            nullptr, titulo(),
            QStringLiteral("Não foi possível estabelecer conexão com o Servidor.\n"
                           "Verifique se as configurações estão corretas e o PELLARO está ativo.") +
                QStringLiteral("\n\n") + motivo);
        if (!ConfiguraTEC())
            return false;
    }
}

bool Tdm1::DataModuleCreate(const QStringList &arguments)
{
    return Conecta(arguments) && AbreTEC();
}

bool Tdm1::Conecta(const QStringList &arguments)
{
    ModoEmail = false;
    ChaveEstacao = ChaveDaLinhaDeComando(arguments);
    CodigoCliente = ConfigSettings::CodigoCliente();

    progresso(0, {});
    // A user who closed the settings dialog has given up: the program ends without another
    // try, which would keep them waiting for the same failure.
    if (!ConectaComTentativas())
        return false;
    // The sooner the tariff is under way, the sooner the grid is filled.
    if (m_leAoConectar)
        IniciaLeituraTEC();
    progresso(2, QStringLiteral("Abrindo Tabelas do Sistema, aguarde..."));
    progresso(7, QStringLiteral("ZEV - Ovudid Aruruze Varod"));
    try {
        AbreConvergencia();
    } catch (const TecError &e) {
        falhaAoAbrir(e);
        return false;
    }
    progresso(8, QStringLiteral("Iniciando o Sistema TEC "));
    return true;
}

QString Tdm1::EscopoInicial()
{
    const int exibe = ConfigSettings::Exibe();
    return exibe >= 0 && exibe <= 2 ? ParametroInicial(exibe)
                                    : m_QTEC->param(QStringLiteral("param_posic")).toString();
}

bool Tdm1::AbreTEC()
{
    try {
        if (m_leituraTEC)
            ConcluiLeituraTEC();
        else
            RecarregaEscopo(EscopoInicial());
        return true;
    } catch (const TecError &e) {
        falhaAoAbrir(e);
        return false;
    }
}

void Tdm1::IniciaLeituraTEC()
{
    m_leituraTEC.reset();
    // Taken before the rows, as a reload does.
    m_assinaturaLeitura = AssinaturaTEC();
    m_QTEC->close();
    m_QTEC->setParam(QStringLiteral("param_posic"), EscopoInicial());
    try {
        m_leituraTEC = std::make_unique<BackgroundRead>(*m_QTEC, BackgroundRead::Connections::Two);
    } catch (const TecError &) {
        return; // AbreTEC reads the rows itself and says what fails
    }
    connect(m_leituraTEC.get(), &BackgroundRead::finished, this, &Tdm1::leituraTECConcluida);
}

bool Tdm1::LendoTEC() const
{
    return m_leituraTEC && !m_leituraTEC->isFinished();
}

bool Tdm1::LeituraTECPronta() const
{
    return m_leituraTEC && m_leituraTEC->isFinished();
}

void Tdm1::ConcluiLeituraTEC()
{
    if (!m_leituraTEC)
        return;
    const std::unique_ptr<BackgroundRead> leitura = std::move(m_leituraTEC);
    m_rolagemDesligada = true;
    const auto religa = qScopeGuard([this] { m_rolagemDesligada = false; });
    m_assinaturaTEC.clear();
    leitura->deliver();
    // A large tariff is read in two parts: when table tec changed meanwhile (an update replaced
    // it), they may not belong together, and it is read again.
    const QString assinatura = AssinaturaTEC();
    if (assinatura.isEmpty() || assinatura != m_assinaturaLeitura) {
        m_QTEC->close();
        m_QTEC->open();
    }
    m_posicaoOrdenada.reset();
    // Noted once the window is painted with the rows, before the user types a code.
    QTimer::singleShot(0, this, &Tdm1::PosicaoOrdenada);
    m_assinaturaTEC = assinatura;
    NotaDescricoesDaGrade();
}

void Tdm1::falhaAoAbrir(const TecError &e)
{
    QApplication::restoreOverrideCursor();
    Dialogs::critical(nullptr, titulo(),
                      QStringLiteral("Não foi possível abrir as tabelas do sistema.\n") +
                          e.message());
}

void Tdm1::AbreConvergencia()
{
    // One small table, read whole: the current year's column is taken by its name, and a year
    // without its column counts as empty rates.
    QSqlQuery q = m_dbt_tec->prepare(QStringLiteral("SELECT * FROM convergencia"));
    m_dbt_tec->exec(q);
    const int cod = q.record().indexOf(QStringLiteral("cod"));
    const int ano = q.record().indexOf(ColunaAnoConv(QDate::currentDate()));
    m_convergencia.clear();
    while (q.next())
        m_convergencia.insert(q.value(cod).toInt(), ano < 0 ? QString() : q.value(ano).toString());
}

std::optional<QString> Tdm1::ValorConvergencia(const QString &conv) const
{
    bool ok = false;
    const int cod = conv.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    const auto it = m_convergencia.constFind(cod);
    if (it == m_convergencia.constEnd())
        return std::nullopt;
    return *it;
}

// What changes whenever table tec does: its files' times, its rows and its size. Empty when
// the server does not say, so that the rows are read again. The times count whole seconds:
// `recente`, when given, tells whether the last change is so recent that another one may
// still come under the same signature.
QString Tdm1::AssinaturaTEC(bool *recente)
{
    try {
        QSqlQuery q = m_dbt_tec->select(QStringLiteral(
            "SELECT CONCAT_WS('/', create_time, update_time, table_rows, data_length, checksum), "
            "GREATEST(create_time, COALESCE(update_time, create_time)) >= NOW() - INTERVAL 1 "
            "SECOND FROM information_schema.tables WHERE table_schema = DATABASE() AND "
            "table_name = 'tec'"));
        if (!q.next())
            return {};
        if (recente)
            *recente = q.value(1).toBool();
        return q.value(0).toString();
    } catch (const TecError &) {
        return {};
    }
}

void Tdm1::RecarregaEscopo(const QString &param)
{
    ConcluiLeituraTEC();
    m_rolagemDesligada = true;
    try {
        // Read before it is compared: asking may connect again, which forgets the signature.
        const bool mesmoEscopo =
            m_QTEC->isActive() && m_QTEC->param(QStringLiteral("param_posic")).toString() == param;
        const QString atual = mesmoEscopo ? AssinaturaTEC() : QString();
        if (!atual.isEmpty() && atual == m_assinaturaTEC) {
            // Typing within the scope on screen: the rows are the same.
            m_QTEC->first();
        } else {
            m_assinaturaTEC.clear();
            // Taken before the rows, so that a change while they are read shows next time.
            const QString assinatura = AssinaturaTEC();
            const QVariant anterior = m_QTEC->param(QStringLiteral("param_posic"));
            m_QTEC->setParam(QStringLiteral("param_posic"), param);
            try {
                // The rows on screen give way only to the new ones: when these cannot be read
                // (the server out of reach), the user keeps what was there.
                if (m_QTEC->isActive())
                    m_QTEC->refresh();
                else
                    m_QTEC->open();
            } catch (...) {
                m_QTEC->setParam(QStringLiteral("param_posic"), anterior);
                throw;
            }
            m_QTEC->first();
            m_posicaoOrdenada.reset();
            m_assinaturaTEC = assinatura;
            NotaDescricoesDaGrade();
        }
    } catch (...) {
        m_rolagemDesligada = false;
        throw;
    }
    m_rolagemDesligada = false;
}

void Tdm1::NotaDescricoesDaGrade()
{
    // The grid holding the whole tariff, the search gets ready on its rows while the program is
    // idle, before the user asks for it.
    if (m_QTEC->isActive() &&
        m_QTEC->param(QStringLiteral("param_posic")).toString() == QLatin1String("%"))
        m_descricoes.usa(*m_QTEC);
}

void Tdm1::CarregaDescricoes()
{
    ConcluiLeituraTEC();
    bool recente = false;
    const QString assinatura = AssinaturaTEC(&recente);
    // The grid's own rows, when they are the whole tariff as the table holds it now.
    if (!recente && !assinatura.isEmpty() && assinatura == m_assinaturaTEC && m_QTEC->isActive() &&
        m_QTEC->param(QStringLiteral("param_posic")).toString() == QLatin1String("%")) {
        m_descricoes.usa(*m_QTEC);
        m_linhasDescricoes.reset();
        return;
    }
    if (m_linhasDescricoes && !assinatura.isEmpty() && assinatura == m_assinaturaDescricoes) {
        m_descricoes.usa(*m_linhasDescricoes);
        return;
    }
    // Otherwise every line's description, read for the search and kept while the table does
    // not change.
    m_descricoes.limpa();
    m_linhasDescricoes.reset();
    auto linhas = std::make_unique<SqlDataset>(*m_dbt_tec);
    linhas->setSql(QStringLiteral("SELECT c, cod, posicao, tipo, ant, descricao FROM tec"));
    linhas->setOrder({QStringLiteral("posicao"), QStringLiteral("tipo"), QStringLiteral("ant")});
    linhas->open();
    m_linhasDescricoes = std::move(linhas);
    m_descricoes.usa(*m_linhasDescricoes);
    // Read while the table was changing, they are read again at the next search.
    m_assinaturaDescricoes = recente ? QString() : assinatura;
}

std::vector<LinhaTEC> Tdm1::BuscaDescricao(const QString &texto, bool inteira)
{
    CarregaDescricoes();
    return BuscaPorDescricao(*m_dbt_tec, texto, inteira, &m_descricoes);
}

bool Tdm1::LocalizaLinha(const LinhaTEC &linha)
{
    if (m_QTEC->isActive() && m_descricoes.primeiraComCod(*m_QTEC, linha.linha, linha.cod)) {
        m_QTEC->setRecNo(linha.linha + 1);
        return true;
    }
    return m_QTEC->locate(QStringLiteral("cod"), linha.cod);
}

bool Tdm1::LocalizaPosicao(const QString &prefixo, bool exata)
{
    ConcluiLeituraTEC();
    if (!m_QTEC->isActive())
        return false;
    if (PosicaoOrdenada()) {
        // The rows come ordered by position: the first one starting with the text is where the
        // text itself would go.
        const int coluna = m_QTEC->fieldIndex(QStringLiteral("posicao"));
        int primeira = 0;
        int fim = m_QTEC->recordCount();
        while (primeira < fim) {
            const int meio = primeira + (fim - primeira) / 2;
            if (m_QTEC->valueAt(meio, coluna).toString() < prefixo)
                primeira = meio + 1;
            else
                fim = meio;
        }
        if (primeira == m_QTEC->recordCount())
            return false;
        const QString achada = m_QTEC->valueAt(primeira, coluna).toString();
        if (exata ? achada != prefixo : !achada.startsWith(prefixo))
            return false;
        m_QTEC->setRecNo(primeira + 1);
        return true;
    }
    return m_QTEC->locate(QStringLiteral("posicao"), prefixo,
                          exata ? Dataset::LocateOptions() : Dataset::PartialKey);
}

bool Tdm1::PosicaoOrdenada()
{
    if (!m_posicaoOrdenada)
        m_posicaoOrdenada = posicoesEmOrdem(*m_QTEC);
    return *m_posicaoOrdenada;
}

void Tdm1::QTECAfterScroll()
{
    if (m_rolagemDesligada || m_QTEC->state() == Dataset::State::Edit ||
        m_QTEC->state() == Dataset::State::Insert)
        return;
    // The grid follows the current row and repaints the rows it left and reached by itself.
    RedrawBotoes();
}

void Tdm1::RedrawBotoes()
{
    emit redesenhaBotoes();
}

bool Tdm1::ConexaoAtiva()
{
    if (!m_dbt_tec->isConnected())
        return false;
    try {
        m_dbt_tec->value(QStringLiteral("SELECT 1"));
        return true;
    } catch (const TecError &) {
        return false;
    }
}

void Tdm1::AtualizaUsuarioMail(const QString &column, const QString &value)
{
    // Only these two names ever reach the statement text.
    if (column != QLatin1String("moeda") && column != QLatin1String("ricms"))
        return;
    try {
        if (!BaseChamada(*m_dbt_tec, QStringLiteral("sardivadb")))
            return;
        m_dbt_tec->execute(
            QStringLiteral("UPDATE usuariomail SET %1 = ? WHERE usuario = ?").arg(column),
            {value, ChaveEstacao});
    } catch (const TecError &) {
        // A station without its row, or a table that is not there, changes nothing.
    }
}
