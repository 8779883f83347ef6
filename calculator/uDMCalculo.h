#pragma once

#include "calculator/FormasPlanilha.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class Connection;
class Record;
class SqlDataset;

// The defaults of one station and client for new worksheets (table planilhacfg).
struct PadroesEstacao
{
    QString usuario;
    bool cpt = true;
    bool ii = true, ipi = true, pis = true, cofins = true, siscomex = true;
    bool arm = false, afrmm = false, outros = false;
};

// The calculator's data module: its connection, the worksheet datasets, the client code and the
// station key of the run, the rate lookup and the counters. Every worksheet window, report and
// export works through it. Database failures are TecErrors; nothing here shows a message.
class TdmCalculo : public QObject
{
    Q_OBJECT
public:
    using ServerControl = std::function<void(bool start)>;

    // `arguments` are the command line without the program: client code, station key.
    explicit TdmCalculo(const QStringList &arguments, QObject *parent = nullptr,
                        ServerControl serverControl = {});
    ~TdmCalculo() override;

    // Reads the command line, connects, brings older tables up to date, opens the datasets and
    // raises the client's counters. Any failure is a TecError with the whole text to show
    // before the program ends.
    void DataModuleCreate();

    const QString &Cliente() const { return m_cliente; }
    const QString &IP() const { return m_ip; }
    // Lists show every client's worksheets only in the installation's own database "tec".
    bool FiltraCliente() const;

    Connection &dbt_Calc() { return *m_connection; }

    // Opens a dataset; "Erro ao abrir Tabela <name>" when it fails.
    static void AbreTabela(SqlDataset &dataset, const QString &name);

    // Rate lookup: true when a rate was found; then Cotacao and DescMoeda hold it.
    bool BuscaCotacao(const QString &codigo, const QString &data);
    double Cotacao() const { return m_cotacao; }
    const QString &DescMoeda() const { return m_descMoeda; }
    // The description of codmoeda's row `codigo`; empty when there is none.
    void BuscaDescMoeda(const QString &codigo, QString &descricao);

    QString DescricaoDebito;
    bool ModoEmail = false;

    SqlDataset &Planilha() { return *m_planilha; }
    SqlDataset &Items() { return *m_items; }
    SqlDataset &Diversos() { return *m_diversos; }
    SqlDataset &tbPlanilhaAtu() { return *m_tbPlanilhaAtu; }
    SqlDataset &tbItensAtu() { return *m_tbItensAtu; }
    SqlDataset &tbDiversosAtu() { return *m_tbDiversosAtu; }
    SqlDataset &PlanilhaCFG() { return *m_planilhaCFG; }
    SqlDataset &ids() { return *m_ids; }
    SqlDataset &qTec() { return *m_qTec; }
    // The kind of Ex a tariff line is ("EX DE GATT", "EX DE IPI", "EX DE II"), the calculated
    // field _TipoEx of the tariff queries.
    static QVariant TipoEx(const Record &linha);
    SqlDataset &qryANOCONV() { return *m_qryANOCONV; }
    SqlDataset &Query1() { return *m_query1; }
    // Opens the convergence rates of `hoje`'s year (column x024 in 2024). The database's error
    // when the tariff has no column for that year.
    void AbreqryANOCONV(const QDate &hoje = QDate::currentDate());

    // Counters. Each number is taken with one atomic statement, so two stations never take the
    // same one; a counter that would repeat or overflow is refused with a TecError.
    enum class Contador
    {
        Planilha,
        Item,
        Diversos
    };
    qint64 ProximoContador(Contador contador);
    // The next number of the counter of additions (Item) or debits (Diversos) that no working
    // row of worksheet `planilha` at this station holds: the counter can stand behind numbers in
    // use (it wraps, and restored tables bring their own), and a row whose key repeats could be
    // neither changed nor deleted.
    qint64 ProximoContadorLivre(Contador contador, int planilha);
    // Takes `quantidade` consecutive numbers at once; returns the first.
    qint64 ReservaContadores(Contador contador, int quantidade);

    // The worksheets of this station.
    void ApagaTrabalhoEstacao();
    // Whether a working copy of worksheet `codigo` is held by another station.
    bool EmUsoPorOutraEstacao(const QString &codigo);
    // Prepares a new worksheet's working rows (header posted; the single addition left being
    // inserted for its form) and returns its ID.
    int NovaPlanilha(TipoPlanilha tipo, const QDate &hoje = QDate::currentDate());
    // A saved worksheet as the list finds it by its code.
    struct PlanilhaSalva
    {
        int id = 0;
        int tipo = 0;
        QVariant cliente; // the client it was saved for
        QString codigo;
    };
    // The saved worksheet with code `codigo` (under the client filter), read from the database
    // at once; nothing when there is none.
    std::optional<PlanilhaSalva> LocalizaPlanilha(const QString &codigo);
    // Copies a saved worksheet into this station's working rows, with this client and station,
    // unless another station holds a working copy of it. The test and the copy run under the
    // worksheet's lock, so of two stations opening the worksheet at once only one gets it. False
    // when nothing was copied: the worksheet is in use elsewhere, or no longer saved.
    bool CopiaParaTrabalho(const PlanilhaSalva &planilha);
    // Opening worksheet `codigo` from the list: found and copied as CopiaParaTrabalho does, both
    // under the worksheet's lock, so a save at another station is waited for and a worksheet
    // that exists is always found. `aberta` receives the worksheet opened.
    enum class Abertura
    {
        Aberta,
        EmUso,
        NaoEncontrada
    };
    Abertura AbrePlanilha(const QString &codigo, PlanilhaSalva &aberta);
    // Deletes worksheet `codigo` saved from this station with its working rows. Returns whether
    // a saved header was deleted.
    bool ExcluiPlanilha(const QString &codigo);

    // The columns of `colunas` that both tables have, without IP and CLIENTE, which a copy sets
    // itself.
    QStringList ColunasComuns(const QString &origem, const QString &destino,
                              const QStringList &colunas);

    // The station's defaults, creating their row with the standard values when missing.
    PadroesEstacao CarregaPadroesEstacao();
    void GravaPadroesEstacao(const PadroesEstacao &padroes);

private:
    void ConectaConfiguracao(Connection &connection);
    void Atualiza();
    void AtualizaChaves();
    void AbreConjuntos();
    void LocalizaContador();
    void ElevaContadores();
    void ReabreTrabalho();
    // The copy of CopiaParaTrabalho, without reading the working rows again; the caller holds
    // the worksheet's lock.
    bool CopiaSalva(const PlanilhaSalva &planilha);
    QStringList ColunasDe(const QString &tabela);
    // The working headers of worksheet `codigo` at other stations ("FROM ... WHERE ..."), with
    // the values it binds.
    QString EmUsoCondicao(const QString &codigo, QVariantList &valores) const;

    QHash<QString, QStringList> m_colunas; // the tables' columns, read once after the upgrade
    QStringList m_arguments;
    ServerControl m_serverControl;
    QString m_cliente = QStringLiteral("0");
    QString m_ip;
    double m_cotacao = 0;
    QString m_descMoeda;
    int m_contadorId = 0; // id of the client's row of `ids`

    std::unique_ptr<Connection> m_connection;
    // Masters before their details, so that a detail goes before the dataset it follows.
    std::unique_ptr<SqlDataset> m_planilha, m_items, m_tbPlanilhaAtu, m_diversos, m_tbItensAtu,
        m_tbDiversosAtu, m_planilhaCFG, m_ids, m_qTec, m_qryANOCONV, m_query1;
};

// The program's instance, set while it exists.
extern TdmCalculo *dmCalculo;
