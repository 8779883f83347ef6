/*
 * Runs the window of a worksheet with several additions: header, list of additions, debits,
 * calculation and summary. Many edits go straight into the working header row returned by
 * cabecalho(); gravaCabecalho then writes all the shown header fields and posts, and Calculo works
 * from the stored rows, so it has to run second. Its outcome stays in m_resultado, which the
 * summary, the saving and the reports consult. Loading waits until the window is first shown and
 * m_tag chooses between a new and an opened worksheet, so the tag must be set before exec.
 */
#include "calculator/uMoedaFixa.h"

#include "calculator/Ampulheta.h"
#include "calculator/Controles.h"
#include "calculator/DataForm.h"
#include "calculator/DebitosPlanilha.h"
#include "calculator/Dravik.h"
#include "calculator/EncerramentoPlanilha.h"
#include "calculator/ItensPlanilha.h"
#include "calculator/JanelaPlanilha.h"
#include "calculator/LinhasTrabalho.h"
#include "calculator/MoedasPlanilha.h"
#include "calculator/QuadroValores.h"
#include "calculator/RegrasCabecalho.h"
#include "calculator/calculo/Formatos.h"
#include "calculator/calculo/Siscomex.h"
#include "calculator/reports/ExportaExcel.h"
#include "calculator/reports/ImpressaoPlanilha.h"
#include "calculator/uAddItem.h"
#include "calculator/uDMCalculo.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/SqlDataset.h"
#include "ui_uMoedaFixa.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDate>
#include <QHeaderView>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QTime>
#include <QTimer>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

TfrmMoedaFixa *frmMoedaFixa = nullptr;

using LinhasTrabalho::escreve;
using LinhasTrabalho::inteiro;
using LinhasTrabalho::numero;
using LinhasTrabalho::texto;

namespace {

const QString kFormatoData = QStringLiteral("dd/MM/yyyy");

// The figures of an addition that the provisional recomputation writes: column prefix, title.
struct FiguraProvisoria
{
    const char *coluna;
    const char *titulo;
    // Points into the result given to figurasProvisorias and owns nothing.
    const calculo::Valor *valor;
};
// The array holds pointers into r, so r must outlive it; passing a temporary and keeping the array
// would leave them dangling.
std::array<FiguraProvisoria, 10> figurasProvisorias(const calculo::ResultadoCalculaItem &r)
{
    return {{{"FOB", "FOB", &r.fob},
             {"FRETE", "FRETE", &r.frete},
             {"CAPATAZIA", "CAPATAZIA", &r.capatazia},
             {"SEGURO", "SEGURO", &r.seguro},
             {"CIF", "CIF", &r.cif},
             {"VALORII", "II", &r.ii},
             {"VALORIPI", "IPI", &r.ipi},
             {"VALORICMS", "ICMS", &r.icms},
             {"MULTA", "MULTA", &r.multa},
             {"TOTALITEM", "TOTAL DA ADIÇÃO", &r.totalItem}}};
}
// The comment memo and the header's OBS are TEXT columns.
constexpr int kBytesTexto = 65535;

calculo::Separadores separadores()
{
    return calculo::Separadores::de(QLocale());
}

// The item list: the number as "000", money with two decimals, the weight with seven.
class FormatoItens : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Gives the base class plain text without locale formatting; initStyleOption then replaces it
    // for the columns that have a format of their own.
    QString displayText(const QVariant &valor, const QLocale &) const override
    {
        return valor.toString();
    }
    // The case numbers are positions in the setColumns call of the constructor (0 ITEM, 3
    // VALORFOB, 4 PESO), so moving a column there means changing them here. A null cell keeps the
    // base text instead of showing a formatted zero.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant v = index.data();
        if (v.isNull())
            return;
        switch (index.column()) {
        case 0:
            // Pads to three digits in base 10: item 7 shows as "007", item 1234 stays whole.
            option->text = QStringLiteral("%1").arg(v.toInt(), 3, 10, QLatin1Char('0'));
            option->displayAlignment = Qt::AlignCenter;
            break;
        case 3:
            option->text = calculo::textoValor(v.toDouble(), separadores());
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
            break;
        case 4:
            option->text = calculo::textoPeso(v.toDouble(), separadores());
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
            break;
        default:
            break;
        }
    }
};

} // namespace

TfrmMoedaFixa::TfrmMoedaFixa(TdmCalculo &dm, dravik::Tdm1 &tarifa, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmMoedaFixa>()), m_dm(dm), m_tarifa(tarifa),
      m_qItens(std::make_unique<SqlDataset>(dm.dbt_Calc())),
      m_qsoma(std::make_unique<SqlDataset>(dm.dbt_Calc()))
{
    ui->setupUi(this);
    setWindowTitle(TituloComFornecedor(kEstimativa));
    JanelaPlanilha::OcupaAreaDeTrabalho(this);
    // The first window claims the global pointer; a second one open at the same time leaves it
    // alone.
    if (!frmMoedaFixa)
        frmMoedaFixa = this;

    CalculoTrabalho::PreparaItens(m_dm, *m_qItens);
    // The item's customs value with capatazia and its share of the Siscomex fee, from the
    // header as it stands.
    for (const char *moeda : {"BR", "USD", "ME"}) {
        const QString m = QLatin1String(moeda);
        // The suffix m is captured by value because the function runs long after this loop. For
        // "USD" it adds CIFUSD and CAPATAZIAUSD.
        m_qItens->addCalculatedField(QStringLiteral("_CIFCPT") + m, [m](const Record &r) {
            return QVariant(r.field(QStringLiteral("CIF") + m).asFloat() +
                            r.field(QStringLiteral("CAPATAZIA") + m).asFloat());
        });
        m_qItens->addCalculatedField(QStringLiteral("_SISCOMEX") + m, [this, m](const Record &r) {
            // The header is read at each evaluation, not captured as values, so the share follows
            // later changes to it. Without a header row the field is null.
            const SqlDataset &h = m_dm.tbPlanilhaAtu();
            if (!h.isActive() || h.isEmpty())
                return QVariant();
            // The share is worked out from the addition's CIF in BR whatever the field's currency;
            // the suffix only picks which of the three resulting figures is returned.
            const calculo::Valor parcela =
                calculo::parcelaSiscomex(CalculoTrabalho::EmbarqueDoCabecalho(h),
                                         r.field(QStringLiteral("CIFBR")).asFloat());
            return QVariant(m == QLatin1String("BR")    ? parcela.br
                            : m == QLatin1String("USD") ? parcela.usd
                                                        : parcela.me);
        });
    }
    m_qsoma->setSql(LinhasTrabalho::sqlTotaisItens());

    m_itens = new DatasetModel(m_qItens.get(), this);
    m_itens->setColumns({QStringLiteral("ITEM"), QStringLiteral("NCM"), QStringLiteral("TEXTO"),
                         QStringLiteral("VALORFOB"), QStringLiteral("PESO")},
                        {QStringLiteral("Nº"), QStringLiteral("NCM/SH"),
                         QStringLiteral("DESCRIÇÃO"), QStringLiteral("FOB M.E."),
                         QStringLiteral("PESO")});
    ui->frmfrm->setModel(m_itens);
    ui->frmfrm->setItemDelegate(new FormatoItens(ui->frmfrm));
    ui->frmfrm->verticalHeader()->hide();
    ui->frmfrm->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    ui->frmfrm->setColumnWidth(0, 50);
    ui->frmfrm->setColumnWidth(1, 90);
    ui->frmfrm->setColumnWidth(3, 130);
    ui->frmfrm->setColumnWidth(4, 130);
    // Needs the selection model that setModel created above. Selecting a row moves the dataset's
    // cursor, which the change and delete buttons act on.
    connect(ui->frmfrm->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &atual) {
                if (atual.isValid())
                    m_itens->setCurrentRow(atual.row());
            });
    connect(m_itens, &DatasetModel::currentRowChanged, this, [this](int linha) {
        // Cursor moves made while Calculo runs do not touch the selection; Calculo selects the
        // right addition again by its ID when it is done.
        if (linha >= 0 && !m_calculando)
            ui->frmfrm->selectRow(linha);
    });

    m_mt = JanelaPlanilha::Grupo(this, {ui->MT0, ui->MT1, ui->MT2});
    m_mm = JanelaPlanilha::Grupo(this, {ui->MM0, ui->MM1});

    // Set before liga connects the field, so this starting value is not written into the header.
    ui->TXArmazenagem->setValor(1);
    ui->quadro->setTituloTotal(QStringLiteral("TOTAL DO PLANILHA"));
    // The line under the grid stands in the grid's columns.
    ui->layoutTotalPlanilha->setColumnStretch(0, 3);
    for (int c = 1; c <= 4; ++c)
        ui->layoutTotalPlanilha->setColumnStretch(c, 2);
    ui->edtPlanilha->lineEdit()->setMaxLength(40);
    ui->edtUsuario->lineEdit()->setMaxLength(20);
    Controles::limitaBytes(ui->mComentario, kBytesTexto);
    addAction(ui->Busca1);

    auto protege = [this](const std::function<void()> &acao) { Protege(this, acao); };
    using L = RegrasMoeda::Linha;
    MoedasPlanilha::Ganchos ganchos;
    ganchos.nomeMostrado = [this](const MoedasPlanilha::Linha &linha, const QString &nome) {
        if (linha.qual == L::Fob)
            ui->lbmoedafob2->setText(nome);
    };
    // Leaving a currency brings every addition in line with the new rates.
    ganchos.depoisDeSair = [this](const MoedasPlanilha::Linha &, bool achou) {
        // The recomputation runs only when the currency left was found and there are additions to
        // bring in line.
        if (achou && m_qItens->isActive() && !m_qItens->isEmpty())
            calculaItens();
    };
    m_moedas = new MoedasPlanilha(m_dm, MoedasPlanilha::Linhas(*ui), ui->edtCotacao,
                                  MoedasPlanilha::BotoesSeguro(*ui),
                                  RegrasCabecalho::Forma::AdicoesMultiplas, ganchos, protege, this);
    m_debitos = new DebitosPlanilha(
        m_dm,
        {ui->DBGrid1, ui->btnNovoDebito, ui->btnAltItem, ui->btnExcItem, ui->pnNovoDebito,
         ui->edtDesc, ui->edttotal, ui->btngravar, ui->btncancelitem, ui->sbBusca, ui->EDTDIVERSOS,
         ui->edtID},
        Debitos::Forma::AdicoesMultiplas,
        // The debits enter the figures at once; their page stays in front.
        [this] { btnCalculoClick(); }, protege, this);

    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &TfrmMoedaFixa::Timer1Timer);
    // Connected after the starting values above are in place. The summary is then blanked and the
    // timer started last, once the fields it compares exist.
    liga();
    limpaResumo();
    m_timer->start();
}

TfrmMoedaFixa::~TfrmMoedaFixa()
{
    // Only the window that claimed the pointer clears it, so closing another one does not
    // disconnect it from its owner.
    if (frmMoedaFixa == this)
        frmMoedaFixa = nullptr;
}

SqlDataset &TfrmMoedaFixa::cabecalho()
{
    return m_dm.tbPlanilhaAtu();
}

// The worksheet's id: the number of the code it shows.
int TfrmMoedaFixa::idPlanilha() const
{
    // toInt gives 0 for blank text, which is what callers get until CMFormSetup fills edtAcesso.
    return ui->edtAcesso->text().toInt();
}

// -------------------------------------------------------------------------------------------
// Wiring

void TfrmMoedaFixa::liga()
{
    auto clique = [this](QAbstractButton *b, auto slot) { JanelaPlanilha::Clique(this, b, slot); };
    auto alterado = [this](CampoValor *c, auto slot) { JanelaPlanilha::Alterado(this, c, slot); };
    auto sai = [this](QWidget *w, auto slot) { JanelaPlanilha::Sai(this, w, slot); };
    clique(ui->btnCalculo, &TfrmMoedaFixa::btnCalculoClick);
    clique(ui->BtnRegras, &TfrmMoedaFixa::BtnRegrasClick);
    clique(ui->btnCancelar, &TfrmMoedaFixa::btnCancelarClick);
    clique(ui->RxSpeedButton8, &TfrmMoedaFixa::RxSpeedButton8Click);
    clique(ui->RxSpeedButton6, &TfrmMoedaFixa::RxSpeedButton6Click);
    clique(ui->RxSpeedButton5, &TfrmMoedaFixa::RxSpeedButton5Click);
    clique(ui->RxSpeedButton7, &TfrmMoedaFixa::RxSpeedButton7Click);
    clique(ui->BtnNesh, &TfrmMoedaFixa::SpeedButton1Click);
    clique(ui->SpeedButton1, &TfrmMoedaFixa::SpeedButton1Click);
    clique(ui->btnAjuda, &TfrmMoedaFixa::BtnAjudaClick);
    clique(ui->btnNovo, &TfrmMoedaFixa::btnNovoClick);
    clique(ui->btnAlterarItem, &TfrmMoedaFixa::btnAlterarItemClick);
    clique(ui->btnExcluirItem, &TfrmMoedaFixa::btnExcluirItemClick);
    connect(ui->frmfrm, &QAbstractItemView::doubleClicked, this,
            [this] { Protege(this, [&] { btnAlterarItemClick(); }); });
    connect(ui->Busca1, &QAction::triggered, this,
            [this] { Protege(this, [&] { Busca1Click(); }); });

    alterado(ui->valor1, &TfrmMoedaFixa::valor1Change);
    sai(ui->valor1, &TfrmMoedaFixa::valor1Exit);
    alterado(ui->valor4, &TfrmMoedaFixa::valor4Change);
    sai(ui->valor4, &TfrmMoedaFixa::valor4Exit);
    const std::pair<CampoValor *, const char *> valores[] = {
        {ui->valor2, "VALORFRETE"}, {ui->ValorSeguro, "VALORSEGUR"}, {ui->valor3, "VALORCAPAT"}};
    // The init-captures copy the pointer and the column name into each lambda; the loop's bindings
    // are gone by the time the signal fires.
    for (const auto &[campo, coluna] : valores)
        connect(campo, &CampoValor::alterado, this, [this, campo = campo, coluna = coluna] {
            Protege(this, [&] { escreve(cabecalho(), coluna, campo->valor()); });
        });
    alterado(ui->edtAdicoes, &TfrmMoedaFixa::edtAdicoesChange);
    alterado(ui->TXArmazenagem, &TfrmMoedaFixa::TXArmazenagemChange);
    // Shares the storage field's handler, which writes ARM only. OutrasAFRMM reaches the header
    // through gravaCabecalho.
    alterado(ui->TXOutrasDespesasAFRMM, &TfrmMoedaFixa::TXArmazenagemChange);
    // The general page's last field leads on to the additions.
    JanelaPlanilha::Salta(this, ui->TXArmazenagem, &TfrmMoedaFixa::TXArmazenagemExit);
    JanelaPlanilha::Salta(this, ui->TXOutrasDespesasAFRMM, &TfrmMoedaFixa::TXArmazenagemExit);
    JanelaPlanilha::Salta(this, ui->edtArquivo, &TfrmMoedaFixa::edtArquivoExit);
    // idToggled fires for the button that goes off as well as for the one that goes on; the test
    // on marcado leaves one call per change.
    connect(m_mt, &QButtonGroup::idToggled, this, [this](int, bool marcado) {
        if (marcado)
            Protege(this, [&] { MTClick(); });
    });
    connect(m_mm, &QButtonGroup::idToggled, this, [this](int, bool marcado) {
        if (marcado)
            Protege(this, [&] { MMClick(); });
    });
    connect(ui->IncideOutros, &QCheckBox::toggled, this,
            [this] { Protege(this, [&] { IncideOutrosClick(); }); });

    // The names of the worksheet, in upper case; the file name refuses what a file name cannot
    // hold.
    const std::pair<QLineEdit *, const char *> nomes[] = {{ui->edtPlanilha->lineEdit(), "NOMEPL"},
                                                          {ui->edtUsuario->lineEdit(), "USUARIO"},
                                                          {ui->edtArquivo, "ARQUIVO"}};
    for (const auto &[e, coluna] : nomes) {
        Controles::maiusculas(e);
        connect(e, &QLineEdit::textChanged, this, [this, e = e, coluna = coluna] {
            Protege(this, [&] { escreve(cabecalho(), coluna, e->text()); });
        });
    }
    Controles::nomeDeArquivo(ui->edtArquivo);
    connect(ui->edtHoje, &QLineEdit::textChanged, this, [this] {
        Protege(this, [&] {
            // A half-typed date such as "12/0" does not parse, so DATAATUAL keeps its last valid
            // day until the text is complete.
            const QDate dia = QDate::fromString(ui->edtHoje->text(), kFormatoData);
            if (dia.isValid())
                escreve(cabecalho(), "DATAATUAL", dia);
        });
    });
    connect(ui->edtCotacao, &QLineEdit::textChanged, this,
            [this] { ui->edtCotacaoResumo->setText(ui->edtCotacao->displayText()); });

    // Turning to the additions or to the summary page recalculates, so both show figures of the
    // header as it stands. The other pages only appear.
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this](int) {
        QWidget *pagina = ui->PageControl1->currentWidget();
        if (pagina == ui->TabSheet2)
            Protege(this, [&] { TabSheet2Show(); });
        else if (pagina == ui->TabSheet5)
            Protege(this, [&] { TabSheet5Show(); });
    });

    new TeclasPlanilha(this,
                       {[this](QWidget *campo) {
                            // Enter in the debit's amount stores the debit.
                            if (campo != ui->edttotal)
                                return false;
                            ui->btngravar->click();
                            return true;
                        },
                        [this] { focusNextChild(); }, [this] { close(); }},
                       ui->mComentario);
}

// -------------------------------------------------------------------------------------------
// Showing and loading

void TfrmMoedaFixa::Preenche(const PreenchimentoForma &p)
{
    JanelaPlanilha::Preenche(*ui, p);
}

void TfrmMoedaFixa::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt sends a show event each time the window reappears; the flag keeps a second one from
    // loading again over the user's edits.
    if (m_mostrado)
        return;
    m_mostrado = true;
    // Queued, so the load starts from the event loop after the show has finished instead of
    // holding up the window's appearance.
    QMetaObject::invokeMethod(this, &TfrmMoedaFixa::CMFormSetup, Qt::QueuedConnection);
}

void TfrmMoedaFixa::CMFormSetup()
{
    // Paints at once, so the user sees the window while the database work below keeps the event
    // loop busy.
    repaint();
    // While this is set TXArmazenagemChange writes nothing. Otherwise the default that comes with
    // the transport would overwrite ARM in the header before carregaAberta reads the stored rate
    // back.
    m_carregando = true;
    // Whatever ends the load, the storage rate is stored again from then on.
    const auto fim = qScopeGuard([this] { m_carregando = false; });
    ui->PageControl1->setCurrentIndex(0);
    Protege(this, [&] {
        Ampulheta ampulheta;
        // open serves a dataset that is still closed, refresh one that was left open with older
        // rows.
        m_dm.tbDiversosAtu().open();
        m_dm.tbDiversosAtu().refresh();
        m_debitos->SomaDebitos();
        EncerramentoPlanilha::PreencheListas(m_dm, ui->edtPlanilha, ui->edtUsuario);
        // Has to be filled before either load runs, because idPlanilha reads the worksheet's id
        // from this field.
        ui->edtAcesso->setText(texto(cabecalho(), "CODIGO"));
        ui->edtID->setText(texto(cabecalho(), "ID"));
        // A tag other than 0 or 1 gets the lists and the code but no further loading.
        if (m_tag == 0)
            carregaNova();
        else if (m_tag == 1)
            carregaAberta();
    });
}

void TfrmMoedaFixa::carregaNova()
{
    SqlDataset &c = cabecalho();
    ui->edtHoje->setText(c.field(QStringLiteral("DATAATUAL")).asDate().toString(kFormatoData));
    ui->edtHora->setText(texto(c, "HORA"));
    // MOEDA holds the date of the quotation, not a currency; the currency codes have columns of
    // their own.
    ui->edtCotacao->setText(RegrasMoeda::textoCotacao(c.field(QStringLiteral("MOEDA")).asDate()));
    JanelaPlanilha::MarcaPadroes(*ui, m_dm.CarregaPadroesEstacao());
    // Called without rows, so the additions are queried from the database.
    abreItens();
    ui->edtPlanilha->setFocus();
}

void TfrmMoedaFixa::carregaAberta()
{
    SqlDataset &c = cabecalho();
    ui->edtPlanilha->setEditText(texto(c, "NOMEPL"));
    ui->edtHoje->setText(c.field(QStringLiteral("DATAATUAL")).asDate().toString(kFormatoData));
    ui->edtHora->setText(texto(c, "HORA"));
    ui->edtUsuario->setEditText(texto(c, "USUARIO"));
    ui->edtArquivo->setText(texto(c, "ARQUIVO"));
    // Each line: value, currency, rate, so the stored rate stands over the looked-up one.
    for (const MoedasPlanilha::Linha &l : m_moedas->linhas()) {
        static const std::map<RegrasMoeda::Linha, const char *> valor{
            {RegrasMoeda::Linha::Fob, "VALORFOB"},
            {RegrasMoeda::Linha::Frete, "VALORFRETE"},
            {RegrasMoeda::Linha::Seguro, "VALORSEGUR"},
            {RegrasMoeda::Linha::Capatazia, "VALORCAPAT"}};
        l.valor->setValor(numero(c, valor.at(l.qual)));
        Controles::texto(l.moeda, texto(c, l.colunaMoeda));
        l.cotacao->setValor(numero(c, l.colunaCotacao));
    }
    ui->edtCotacao->setText(RegrasMoeda::textoCotacao(c.field(QStringLiteral("MOEDA")).asDate()));
    ui->valor4->setValor(numero(c, "PESO"));
    ui->edtAdicoes->setValor(numero(c, "QTDEADICAO"));
    ui->edtSiscomex->setValor(numero(c, "SISCOMEX"));
    Controles::item(m_mt, inteiro(c, "TRANSTIPO"));
    Controles::item(m_mm, inteiro(c, "MARINHA"));
    // The transport's handler set its defaults; the stored rates come back over them.
    ui->TXArmazenagem->setValor(numero(c, "ARM"));
    // A null leaves the default of the transport in the field instead of replacing it with zero.
    if (!c.field(QStringLiteral("OutrasAFRMM")).isNull())
        ui->TXOutrasDespesasAFRMM->setValor(numero(c, "OutrasAFRMM"));
    Controles::marca(ui->Capatazia, inteiro(c, "CPT") == 1);
    JanelaPlanilha::Marca(JanelaPlanilha::Incidencias(*ui), LinhasTrabalho::incidencias(c));
    ui->edtOutrosVal->setValor(numero(c, "VALOROUTROSBR"));
    ui->mComentario->clear();
    ui->mComentario->setPlainText(texto(c, "OBS"));
    // The list has just copied the worksheet and read its additions.
    abreItens(&m_dm.tbItensAtu());
    // These two hold the values the additions were shared by; perguntaZera compares against them
    // when a field is left.
    ui->ValFOBOriginal->setValor(ui->valor1->valor());
    ui->PesoOriginal->setValor(ui->valor4->valor());
    // Runs last because it writes the whole header back from the fields, which must all be loaded
    // by then.
    btnCalculoClick();
}

// -------------------------------------------------------------------------------------------
// Header values

void TfrmMoedaFixa::valor1Change()
{
    escreve(cabecalho(), "VALORFOB", ui->valor1->valor());
    ui->edtfob2->setValor(ui->valor1->valor());
}

void TfrmMoedaFixa::valor4Change()
{
    escreve(cabecalho(), "PESO", ui->valor4->valor());
    ui->edtPeso2->setValor(ui->valor4->valor());
}

// An opened worksheet's FOB or weight changed: its additions were shared by the old one.
void TfrmMoedaFixa::perguntaZera(bool fob)
{
    CampoValor *campo = fob ? ui->valor1 : ui->valor4;
    CampoValor *original = fob ? ui->ValFOBOriginal : ui->PesoOriginal;
    // Asks only for an opened worksheet, and only when the field differs from the last accepted
    // value. With a FOB opened at 1000, leaving it at 1000 asks nothing and leaving it at 1200
    // asks.
    if (m_tag != 1 || campo->valor() == original->valor())
        return;
    const QString anula = fob ? QStringLiteral("anular os valores FOB de todos os itens")
                              : QStringLiteral("anular o Peso de todos os itens");
    const QString pergunta =
        QStringLiteral("Atenção!\r\n\r\nOs itens desta planilha dependem do valor deste campo. "
                       "\r\nAlterá-lo significará ") +
        anula +
        QStringLiteral(" desta planilha.\r\nTonando-se necessário entrar manualmente nos itens "
                       "para ajustar seus valores.\r\n\r\nDeseja continuar?");
    if (Dialogs::question(this, kTituloAplicacao, pergunta) != QMessageBox::Yes) {
        // A refusal brings back the accepted value and leaves the additions untouched.
        campo->setValor(original->valor());
        return;
    }
    ItensPlanilha::ZeraAdicoes(m_dm.dbt_Calc(), m_dm.Cliente(), m_dm.IP(), idPlanilha(),
                               fob ? ItensPlanilha::Zera::Fob : ItensPlanilha::Zera::Peso);
    // ZeraAdicoes goes through the database connection, so the working rows are read again before
    // the calculation.
    m_dm.tbItensAtu().refresh();
    btnCalculoClick();
    // Reached only if nothing above threw. After 1200 is accepted it becomes the reference, so
    // leaving the field again at 1200 stays silent; after a failure the question returns next
    // time.
    original->setValor(campo->valor());
}

void TfrmMoedaFixa::valor1Exit()
{
    perguntaZera(true);
}

void TfrmMoedaFixa::valor4Exit()
{
    perguntaZera(false);
}

void TfrmMoedaFixa::edtAdicoesChange()
{
    // Only the whole part counts: 3.9 is three additions.
    const int n = int(std::trunc(ui->edtAdicoes->valor()));
    escreve(cabecalho(), "QTDEADICAO", n);
    ui->edtTotAdd->setValor(n);
    // When TaxaSiscomex has no fee for this number the field keeps its amount, and that amount is
    // stored below.
    if (const auto taxa = TaxaSiscomex(n))
        ui->edtSiscomex->setValor(*taxa);
    escreve(cabecalho(), "SISCOMEX", ui->edtSiscomex->valor());
    // The number declared here limits how many additions may exist, so btnNovo may have to change
    // state.
    habilitaItens();
}

void TfrmMoedaFixa::MTClick()
{
    // With no transport checked the id is -1; an id that yields no transport is treated as Aereo.
    const auto tipo = calculo::transporte(m_mt->checkedId()).value_or(calculo::Transporte::Aereo);
    // The last argument tells the rules whether the header already has a storage rate.
    const auto t =
        RegrasCabecalho::escolheTransporte(tipo, RegrasCabecalho::Forma::AdicoesMultiplas,
                                           !cabecalho().field(QStringLiteral("ARM")).isNull());
    JanelaPlanilha::MostraTransporte(*ui, m_mm, t);
    // Stores 0 instead of the -1 that an unchecked group returns.
    escreve(cabecalho(), "TRANSTIPO", std::max(m_mt->checkedId(), 0));
}

void TfrmMoedaFixa::MMClick()
{
    escreve(cabecalho(), "MARINHA", std::max(m_mm->checkedId(), 0));
}

void TfrmMoedaFixa::TXArmazenagemChange()
{
    // The flag holds back only this handler: gravaCabecalho still stores ARM in the calculation
    // that ends the load.
    if (m_carregando)
        return;
    escreve(cabecalho(), "ARM", ui->TXArmazenagem->valor());
}

void TfrmMoedaFixa::TXArmazenagemExit()
{
    SqlDataset &c = cabecalho();
    // Browse means the header has no edit waiting to be posted, so there is nothing to finish and
    // the user is not sent to the additions.
    if (c.state() == Dataset::State::Browse)
        return; // the focus goes on as Tab takes it
    escreve(c, "ARM", ui->TXArmazenagem->valor());
    c.post();
    // Changing the page fires currentChanged, whose handler recalculates before the click below
    // opens a new addition. A disabled btnNovo ignores that click.
    ui->PageControl1->setCurrentWidget(ui->TabSheet2);
    ui->btnNovo->click();
}

void TfrmMoedaFixa::IncideOutrosClick()
{
    const bool marcado = ui->IncideOutros->isChecked();
    ui->edtOutrosVal->setVisible(marcado);
    // The hidden amount must not go on counting: zeroed here, it is stored as 0 in VALOROUTROSBR
    // by the next gravaCabecalho.
    if (!marcado)
        ui->edtOutrosVal->setValor(0);
}

void TfrmMoedaFixa::edtArquivoExit()
{
    ui->PageControl1->setCurrentWidget(ui->TabSheet1);
    ui->valor1->setFocus();
}

void TfrmMoedaFixa::Timer1Timer()
{
    // Compares the header's FOB and weight with the sums over the additions once a second. It
    // changes only indicators and highlights, never stored data.
    const ItensPlanilha::Consistencia c = ItensPlanilha::ConfereConsistencia(
        ui->valor1->valor(), ui->edtTotFob->valor(), ui->valor4->valor(), ui->edtTotPeso->valor());
    ui->PC->setVisible(c.consistente());
    ui->PI->setVisible(!c.consistente());
    JanelaPlanilha::Destaca(ui->edtTotFob, c.fobDifere);
    JanelaPlanilha::Destaca(ui->edtTotPeso, c.pesoDifere);
}

// Everything the header shows, into the working header row, posted.
void TfrmMoedaFixa::gravaCabecalho()
{
    SqlDataset &c = cabecalho();
    escreve(c, "NOMEPL", Controles::cabe(ui->edtPlanilha->currentText(), 40));
    escreve(c, "USUARIO", Controles::cabe(ui->edtUsuario->currentText(), 20));
    escreve(c, "ARQUIVO", ui->edtArquivo->text());
    escreve(c, "QTDEADICAO", int(std::trunc(ui->edtAdicoes->valor())));
    // Currency and rate come from the shared list of lines; the four values follow one by one
    // because their columns are not part of it.
    for (const MoedasPlanilha::Linha &l : m_moedas->linhas()) {
        escreve(c, l.colunaMoeda, l.moeda->text().trimmed());
        escreve(c, l.colunaCotacao, l.cotacao->valor());
    }
    escreve(c, "VALORFOB", ui->valor1->valor());
    escreve(c, "VALORFRETE", ui->valor2->valor());
    escreve(c, "VALORSEGUR", ui->ValorSeguro->valor());
    escreve(c, "VALORCAPAT", ui->valor3->valor());
    // The insurance mode is stored beside the insurance value, since the value alone does not tell
    // how it is to be read.
    escreve(c, "SEGUROVAL", RegrasCabecalho::seguroVal(m_moedas->modoSeguro()));
    escreve(c, "PESO", ui->valor4->valor());
    escreve(c, "SISCOMEX", ui->edtSiscomex->valor());
    escreve(c, "CPT", ui->Capatazia->isChecked() ? 1 : 0);
    LinhasTrabalho::gravaIncidencias(c, JanelaPlanilha::Marcadas(JanelaPlanilha::Incidencias(*ui)));
    escreve(c, "VALOROUTROSBR", ui->edtOutrosVal->valor());
    // An unchecked group gives -1, stored as 0 here and in MARINHA, as the click handlers do.
    escreve(c, "TRANSTIPO", std::max(m_mt->checkedId(), 0));
    escreve(c, "MARINHA", std::max(m_mm->checkedId(), 0));
    escreve(c, "ARM", ui->TXArmazenagem->valor());
    escreve(c, "OutrasAFRMM", ui->TXOutrasDespesasAFRMM->valor());
    escreve(c, "OBS", ui->mComentario->toPlainText());
    // A row in Browse state has no edit open, so there is nothing to post.
    if (c.state() != Dataset::State::Browse)
        c.post();
}

// Before an addition is entered or changed: blank currencies are dollars and the other
// currency is settled as Calcular settles it.
void TfrmMoedaFixa::preparaMoedas()
{
    // Blank currencies are filled first, so moedaMe settles the other currency from complete
    // lines.
    m_moedas->moedasEmBranco();
    // A field still being edited loses the focus here, ahead of the moedaMe call below.
    ui->edtPlanilha->setFocus();
    const calculo::MoedaMe me = m_moedas->moedaMe();
    // These two are only written, not posted; both callers run gravaCabecalho next, and that posts
    // the row.
    escreve(cabecalho(), "SWIFT", me.codigo);
    escreve(cabecalho(), "COTACAOME", me.cotacao);
}

// -------------------------------------------------------------------------------------------
// Items

void TfrmMoedaFixa::abreItens(const SqlDataset *lidas)
{
    // Both datasets are closed before PreparaItens sets the list up afresh.
    m_qsoma->close();
    m_qItens->close();
    CalculoTrabalho::PreparaItens(m_dm, *m_qItens);
    // Rows the caller has already read are taken over, which saves a second query; without them
    // the list runs its own.
    if (lidas)
        m_qItens->openFrom(*lidas);
    else
        m_qItens->open();
    // The totals take their parameters from the list, so the sums cover the same worksheet,
    // station and client as the rows shown. PreparaItens must therefore have run before.
    for (const char *p : {"id", "ip", "cliente"})
        m_qsoma->setParam(QLatin1String(p), m_qItens->param(QLatin1String(p)));
    somaItens();
    // recNo counts from 1 and the grid's rows from 0.
    if (!m_qItens->isEmpty())
        ui->frmfrm->selectRow(m_qItens->recNo() - 1);
}

void TfrmMoedaFixa::somaItens()
{
    // Closing first makes open run the query again, so the sums include what was just written.
    m_qsoma->close();
    m_qsoma->open();
    ui->edtTotFob->setValor(numero(*m_qsoma, "_totfobme"));
    ui->edtTotPeso->setValor(numero(*m_qsoma, "totpeso"));
    // Shows the additions that exist, in place of the declared number that edtAdicoesChange puts
    // in the same field.
    ui->edtTotAdd->setValor(m_qItens->recordCount());
    habilitaItens();
}

void TfrmMoedaFixa::reabreItens(std::optional<int> id)
{
    // The current ID is read before abreItens closes the dataset. 0 stands for no addition and
    // skips the search below.
    if (!id)
        id = m_qItens->isActive() && !m_qItens->isEmpty() ? inteiro(*m_qItens, "ID") : 0;
    abreItens();
    if (*id != 0 && m_qItens->locate(QStringLiteral("ID"), *id))
        ui->frmfrm->selectRow(m_qItens->recNo() - 1);
}

void TfrmMoedaFixa::habilitaItens()
{
    // A closed list counts as zero rows, so changing and deleting stay disabled until it is open.
    const int linhas = m_qItens->isActive() ? m_qItens->recordCount() : 0;
    ui->btnAlterarItem->setEnabled(linhas > 0);
    ui->btnExcluirItem->setEnabled(linhas > 0);
    // A new addition depends on the rows present against the number declared, which is why both
    // somaItens and edtAdicoesChange end up here.
    ui->btnNovo->setEnabled(
        ItensPlanilha::PodeAdicionar(linhas, int(std::trunc(ui->edtAdicoes->valor()))));
}

TfrmAddItem *TfrmMoedaFixa::novaEntrada(int numero)
{
    // A copy of the shipment as the fields show it now; the entry dialog works on p and not on
    // this window's widgets.
    TfrmAddItem::Planilha p;
    p.id = idPlanilha();
    p.embarque.fob = {ui->valor1->valor(), ui->moeda1->text().trimmed(), ui->cotacao1->valor()};
    p.embarque.frete = {ui->valor2->valor(), ui->moeda2->text().trimmed(), ui->cotacao2->valor()};
    p.embarque.seguro = {ui->ValorSeguro->valor(), ui->EDMoeda->text().trimmed(),
                         ui->EDCotacao->valor()};
    p.embarque.capatazia = {ui->valor3->valor(), ui->moeda3->text().trimmed(),
                            ui->cotacao3->valor()};
    p.embarque.modoSeguro = m_moedas->modoSeguro();
    p.embarque.pesoTotal = ui->valor4->valor();
    p.embarque.cifCapatazia = ui->Capatazia->isChecked();
    p.embarque.incide = JanelaPlanilha::Marcadas(JanelaPlanilha::Incidencias(*ui));
    p.nomeMoedaFob = ui->lbmoedafob2->text();
    // With an empty list selecionada keeps its initial value.
    if (m_qItens->isActive() && !m_qItens->isEmpty())
        p.selecionada = inteiro(*m_qItens, "ID");
    // Created with this window as parent but returned for the caller to own. Both callers hold it
    // in a unique_ptr, and a QObject deleted early leaves its parent's list, so it is not deleted
    // twice.
    auto *entrada = new TfrmAddItem(m_dm, m_tarifa, p, this);
    entrada->SetNumero(numero);
    return entrada;
}

void TfrmMoedaFixa::btnNovoClick()
{
    const int linhas = m_qItens->isActive() ? m_qItens->recordCount() : 0;
    // Everything is checked before any write, so a refusal leaves the header row as it was. The
    // FOB sum counts as 0 while the totals query is closed.
    const auto recusa = ItensPlanilha::ConfereNovaAdicao(
        ui->valor1->valor(), ui->valor4->valor(), int(std::trunc(ui->edtAdicoes->valor())),
        m_qsoma->isActive() ? numero(*m_qsoma, "_totfobme") : 0, linhas,
        inteiro(cabecalho(), "QTDEADICAO"));
    if (recusa) {
        Dialogs::critical(this, kTituloAplicacao, recusa->mensagem);
        using C = ItensPlanilha::Recusa::Campo;
        // A refusal that concerns none of these three fields gives nullptr, and the user stays on
        // the current page.
        QWidget *foco = recusa->campo == C::Fob       ? static_cast<QWidget *>(ui->valor1)
                        : recusa->campo == C::Peso    ? static_cast<QWidget *>(ui->valor4)
                        : recusa->campo == C::Adicoes ? static_cast<QWidget *>(ui->edtAdicoes)
                                                      : nullptr;
        if (foco) {
            // The page comes first: a field on a hidden page could not take the focus visibly.
            ui->PageControl1->setCurrentWidget(ui->TabSheet1);
            foco->setFocus();
        }
        return;
    }
    // The currencies are settled before the header is posted, so the entry dialog finds SWIFT and
    // COTACAOME already stored.
    preparaMoedas();
    gravaCabecalho();
    {
        // The new number is the row count plus one, the fourth addition after three rows. The
        // scope destroys the dialog before the list is read again.
        std::unique_ptr<TfrmAddItem> entrada(novaEntrada(linhas + 1));
        entrada->SetTag(0);
        entrada->exec();
    }
    Ampulheta ampulheta;
    // Done whatever way the dialog closed, since its result is not looked at.
    m_dm.tbItensAtu().refresh();
    abreItens();
}

void TfrmMoedaFixa::btnAlterarItemClick()
{
    if (!m_qItens->isActive() || m_qItens->isEmpty())
        return;
    // Kept because abreItens below closes the dataset and loses the current row.
    const int id = inteiro(*m_qItens, "ID");
    preparaMoedas();
    gravaCabecalho();
    {
        std::unique_ptr<TfrmAddItem> entrada(novaEntrada(inteiro(*m_qItens, "ITEM")));
        entrada->SetTag(1);
        // The dialog takes its data from the list's current row, so this must come before anything
        // moves or reopens the list.
        entrada->Entrega(*m_qItens);
        m_dm.tbItensAtu().refresh();
        entrada->exec();
    }
    Ampulheta ampulheta;
    // The numbers are put in order in the database first; only then are the working rows and the
    // list read again.
    ItensPlanilha::Renumera(m_dm.dbt_Calc(), m_dm.Cliente(), m_dm.IP(), idPlanilha());
    m_dm.tbItensAtu().refresh();
    abreItens();
    m_qItens->locate(QStringLiteral("ID"), id);
}

void TfrmMoedaFixa::btnExcluirItemClick()
{
    if (!m_qItens->isActive() || m_qItens->isEmpty())
        return;
    Ampulheta ampulheta;
    // The key includes client and station as well as worksheet and ID, so only this station's
    // working copy loses a row.
    const int apagadas = m_dm.dbt_Calc().execute(
        QStringLiteral("DELETE FROM itematual WHERE cliente = ? AND ip = ? AND planilha = ? AND "
                       "id = ?"),
        {m_dm.Cliente(), m_dm.IP(), idPlanilha(), inteiro(*m_qItens, "ID")});
    // Zero rows means the addition shown is no longer in the table. The exception stops the method
    // before the numbering changes.
    if (apagadas != 1)
        throw TecError(QStringLiteral("A adição selecionada não foi encontrada."));
    // btnNovoClick numbers by row count plus one, so no gap may remain: after deleting 2 from 1,
    // 2, 3 the rows 1 and 3 would make the next addition a second 3.
    ItensPlanilha::Renumera(m_dm.dbt_Calc(), m_dm.Cliente(), m_dm.IP(), idPlanilha());
    m_dm.tbItensAtu().refresh();
    abreItens();
}

// The provisional recomputation of every addition after the rates changed: its figures stand
// until the next Calcular.
void TfrmMoedaFixa::calculaItens()
{
    if (!m_qItens->isActive() || m_qItens->isEmpty())
        return;
    Ampulheta ampulheta;
    // The header supplies the base; the currency lines, insurance mode, weight and capatazia
    // choice are then replaced by what the fields show, which may be newer than the stored row.
    calculo::EntradaPlanilha p = CalculoTrabalho::EmbarqueDoCabecalho(cabecalho());
    for (const MoedasPlanilha::Linha &l : m_moedas->linhas()) {
        // A reference into p, so the assignment below fills the matching line in place. Whatever
        // is not FOB, freight or insurance lands in capatazia.
        calculo::LinhaMoeda &linha = l.qual == RegrasMoeda::Linha::Fob      ? p.fob
                                     : l.qual == RegrasMoeda::Linha::Frete  ? p.frete
                                     : l.qual == RegrasMoeda::Linha::Seguro ? p.seguro
                                                                            : p.capatazia;
        linha = {l.valor->valor(), l.moeda->text().trimmed(), l.cotacao->valor()};
    }
    p.modoSeguro = m_moedas->modoSeguro();
    p.pesoTotal = ui->valor4->valor();
    p.cifCapatazia = ui->Capatazia->isChecked();
    SqlDataset &itens = *m_qItens;
    // Every addition is computed and checked before any is written.
    std::vector<calculo::ResultadoCalculaItem> resultados;
    // The first pass only reads. It stores one result per row, in list order, for the second pass
    // to consume.
    for (itens.first(); !itens.eof(); itens.next()) {
        resultados.push_back(calculo::calculaItem(p, LinhasTrabalho::adicao(itens)));
        const calculo::ResultadoCalculaItem &r = resultados.back();
        std::optional<QString> invalida;
        for (const FiguraProvisoria &f : figurasProvisorias(r)) {
            // Keeps the first invalid figure of the addition. Results that were not calculated are
            // not checked, because their figures will not be written either.
            if (r.status.calculado() && !invalida)
                invalida = calculo::figuraInvalida(f.titulo, *f.valor);
        }
        // The check gets the position counted from 0, while recNo counts from 1.
        CalculoTrabalho::ConfereFiguraDaAdicao(itens, itens.recNo() - 1, invalida);
    }
    // Every addition is rewritten: one statement for all of them.
    SqlDataset::HeldUpdates juntas(itens);
    auto resultado = resultados.cbegin();
    for (itens.first(); !itens.eof(); itens.next()) {
        // The iterator advances before the test below, so a skipped addition does not shift the
        // results of the rows after it.
        const calculo::ResultadoCalculaItem &r = *resultado++;
        if (!r.status.calculado())
            continue;
        // Insurance keeps its own currency and rate only in Valor mode; otherwise it takes those
        // of the FOB. With FOB at 5.10 and insurance at 5.60, the other modes store 5.10.
        const bool valor = p.modoSeguro == calculo::ModoSeguro::Valor;
        escreve(itens, "MOEDAFOB", p.fob.moeda);
        escreve(itens, "MOEDAFRETE", p.frete.moeda);
        escreve(itens, "MOEDACAPAT", p.capatazia.moeda);
        escreve(itens, "COTACAOSEG", valor ? p.seguro.cotacao : p.fob.cotacao);
        escreve(itens, "MOEDASEGUR", valor ? p.seguro.moeda : p.fob.moeda);
        escreve(itens, "COTACAOUSD", p.cotacaoUsd);
        for (const FiguraProvisoria &f : figurasProvisorias(r))
            LinhasTrabalho::gravaValor(itens, QLatin1String(f.coluna), *f.valor);
        itens.post();
    }
    // Posting each row only collects its update; this call sends them, so it must come after the
    // loop.
    juntas.write();
    // Leaves the cursor on the first addition, not past the end where the loop stopped.
    itens.first();
}

void TfrmMoedaFixa::TabSheet2Show()
{
    btnCalculoClick();
}

void TfrmMoedaFixa::TabSheet5Show()
{
    btnCalculoClick();
}

// -------------------------------------------------------------------------------------------
// The calculation and its summary

void TfrmMoedaFixa::btnCalculoClick()
{
    Ampulheta ampulheta;
    // The order matters: Calculo reads the header row, so the fields must be stored before it
    // runs.
    gravaCabecalho();
    Calculo();
}

void TfrmMoedaFixa::Calculo()
{
    if (!m_qItens->isActive()) {
        CalculoTrabalho::PreparaItens(m_dm, *m_qItens);
        m_qItens->open();
    }
    // The calculation moves the dataset's cursor, so the addition is remembered by ID; 0 means the
    // list is empty.
    const int id = m_qItens->isEmpty() ? 0 : inteiro(*m_qItens, "ID");
    // Cleared beforehand so that a failing calculation cannot leave the previous result for saving
    // or printing.
    m_resultado = {};
    try {
        // The flag goes back to its old value when the block ends, by exception too; otherwise the
        // grid would stop following the list for good.
        const QScopedValueRollback calculando(m_calculando, true);
        m_resultado = CalculoTrabalho::CalculaAdicoesMultiplas(m_dm, *m_qItens);
    } catch (const TecError &) {
        // The summary is blanked before the error goes on to whoever called, so no old totals stay
        // on screen beside the message.
        m_resultado = {};
        limpaResumo();
        throw;
    }
    // The list already holds what was written (its row goes back to the addition it was on);
    // the totals are summed again.
    somaItens();
    if (id != 0 && m_qItens->locate(QStringLiteral("ID"), id))
        ui->frmfrm->selectRow(m_qItens->recNo() - 1);
    // A run that ended without figures still refreshes the list's totals above, but shows an empty
    // summary. Only a rate waiting to be typed is announced here; other states are left to the
    // callers that read the status.
    if (!m_resultado.resultado.status.calculado()) {
        limpaResumo();
        if (m_resultado.resultado.status.situacao == calculo::Situacao::AliquotaADigitar)
            Dialogs::information(this, kTituloAplicacao, m_resultado.resultado.status.mensagem);
        return;
    }
    mostraResumo();
}

void TfrmMoedaFixa::mostraResumo()
{
    const calculo::ResumoPlanilha &r = m_resultado.resumo;
    const SqlDataset &c = cabecalho();
    // An empty swift, from the result or from a blank header column, is what hides the third
    // currency in all the places below.
    const QString swift = r.mostraMe ? texto(c, "SWIFT").trimmed() : QString();
    ui->quadro->mostra(r.quadro, swift);
    // Takes a pointer to a member of Valor, so one function formats the same total in each
    // currency: total(&calculo::Valor::usd) reads its usd figure.
    auto total = [&](double calculo::Valor::*moeda) {
        return calculo::textoValor(r.quadro.total.*moeda, separadores());
    };
    ui->lbtotplanilhabr->setText(total(&calculo::Valor::br));
    ui->lbtotplanilhausd->setText(total(&calculo::Valor::usd));
    ui->lbtotplanilhame->setText(swift.isEmpty() ? QString() : total(&calculo::Valor::me));
    ui->LBME6->setText(swift);
    if (!swift.isEmpty()) {
        QString descricao;
        m_dm.BuscaDescMoeda(swift, descricao);
        // Builds the caption as the upper-case name followed by the code in parentheses.
        ui->lbmecot->setText(QStringLiteral(" ") + descricao.toUpper() + QStringLiteral(" (") +
                             swift + QStringLiteral(")"));
        ui->edtmecot->setValor(numero(c, "COTACAOME"));
    }
    ui->lbmecot->setVisible(!swift.isEmpty());
    ui->edtmecot->setVisible(!swift.isEmpty());
    ui->edtSeg->setText(
        ItensPlanilha::TextoSeguro(inteiro(c, "SEGUROVAL"), numero(c, "VALORSEGUR")));
    ui->edtCifCapt->setText(ItensPlanilha::TextoBaseImpostos(ui->Capatazia->isChecked()));
    ui->DBEdit1->setValor(numero(c, "QTDEADICAO"));
    ui->DBEdit2->setValor(numero(c, "PESO"));
    ui->DBEdit3->setValor(numero(c, "COTACAOUSD"));
}

// The summary of no calculation: nothing that could be mistaken for one.
void TfrmMoedaFixa::limpaResumo()
{
    // The empty list of arguments leaves the grid without a third currency, as a calculation
    // without one does.
    ui->quadro->limpa({});
    const QString zero = calculo::textoValor(0, separadores());
    ui->lbtotplanilhabr->setText(zero);
    ui->lbtotplanilhausd->setText(zero);
    ui->lbtotplanilhame->clear();
    ui->LBME6->clear();
    ui->lbmecot->setVisible(false);
    ui->edtmecot->setVisible(false);
}

// -------------------------------------------------------------------------------------------
// The quotation date

void TfrmMoedaFixa::RxSpeedButton6Click()
{
    // When the date was not changed, nothing below may run, since it would rewrite additions and
    // debits for the same rates.
    if (!m_moedas->TrocaDataCotacao(RegrasMoeda::FalhaDigitada::Mantem))
        return;
    SqlDataset &c = cabecalho();
    // The new date and rates are posted before calculaItens reads the header.
    if (c.state() != Dataset::State::Browse)
        c.post();
    // Without additions the change ends here: neither the debits are converted nor the calculation
    // run.
    if (!m_qItens->isActive() || m_qItens->isEmpty())
        return;
    calculaItens();
    // The debits follow the new rates until Calcular converts them again.
    SqlDataset &debitos = m_dm.tbDiversosAtu();
    // Read once after the change, so every debit is converted with the same rates.
    const RegrasMoeda::Cabecalho moedas = m_moedas->cabecalho();
    for (debitos.first(); !debitos.eof(); debitos.next()) {
        // ValorBR is the fixed amount; the other two are derived from it, so repeated date changes
        // do not pile up rounding.
        const Debitos::Conversao v = Debitos::converteNaData(
            numero(debitos, "ValorBR"), moedas.cotacaoUsd, moedas.swift, moedas.cotacaoMe);
        escreve(debitos, "ValorUSD", v.valorUsd);
        // Without another currency there is no converted amount, and 0 is stored.
        escreve(debitos, "ValorME", v.valorMe.value_or(0));
        if (debitos.state() != Dataset::State::Browse)
            debitos.post();
    }
    btnCalculoClick();
}

// -------------------------------------------------------------------------------------------
// Saving, leaving, deleting

void TfrmMoedaFixa::BtnRegrasClick()
{
    using EncerramentoPlanilha::vazio;
    // Each entry gives the condition for missing, the wording for the message and the field
    // concerned. Nothing is calculated or saved while Confere refuses.
    if (!EncerramentoPlanilha::Confere(
            this,
            {{vazio(ui->edtPlanilha), "o nome do cliente.", ui->edtPlanilha},
             {vazio(ui->edtUsuario), "o nome do Usuário.", ui->edtUsuario},
             {ui->edtArquivo->text().trimmed().isEmpty(), "o nome do Arquivo.", ui->edtArquivo}}))
        return;
    Ampulheta ampulheta;
    // Recalculates first, so the status handed to Grava belongs to the values on screen. An
    // exception here leaves before anything is saved.
    btnCalculoClick();
    if (!EncerramentoPlanilha::Grava(m_dm, this, m_tag, m_resultado.resultado.status))
        return;
    // Only a save that succeeded leaves without asking.
    m_fechaSemPerguntar = true;
    close();
}

void TfrmMoedaFixa::btnCancelarClick()
{
    // Cancelling is itself the answer, so closeEvent is told not to ask again.
    m_fechaSemPerguntar = true;
    close();
}

void TfrmMoedaFixa::closeEvent(QCloseEvent *event)
{
    // Every way of closing ends here, and a false from Fecha keeps the window open with its timer
    // still running.
    if (!EncerramentoPlanilha::Fecha(m_dm, this, idPlanilha(), m_fechaSemPerguntar)) {
        event->ignore();
        return;
    }
    m_timer->stop();
    event->accept();
    // done is called directly because QDialog's own closeEvent calls reject, which here calls
    // close again. It ends exec with Rejected even after a successful save.
    QDialog::done(QDialog::Rejected);
}

void TfrmMoedaFixa::reject()
{
    close(); // the frame's close and Esc go through the close handling
}

void TfrmMoedaFixa::RxSpeedButton8Click()
{
    // False leaves the window open and the flag unset, so a later close still asks.
    if (!EncerramentoPlanilha::Exclui(m_dm, this, m_tag, texto(cabecalho(), "CODIGO")))
        return;
    // The worksheet is gone: nothing is left to ask about.
    m_fechaSemPerguntar = true;
    close();
}

// -------------------------------------------------------------------------------------------
// Help, search key, print and export

void TfrmMoedaFixa::BtnAjudaClick()
{
    EncerramentoPlanilha::Ajuda(m_dm, 93, this);
}

void TfrmMoedaFixa::Busca1Click()
{
    // The shortcut belongs to the whole window, so it is narrowed to the moment when the
    // description of a new debit has the focus.
    if (ui->PageControl1->currentWidget() == ui->TabSheet3 && ui->pnNovoDebito->isVisible() &&
        ui->edtDesc->hasFocus())
        ui->sbBusca->click();
}

// The estimates read the working rows: what the window shows goes there first (the comment in
// OBS with the rest of the header), calculated. They calculate and write the additions again,
// so the list and its totals are read again afterwards.
void TfrmMoedaFixa::estimativa(const std::function<void()> &saida)
{
    btnCalculoClick();
    // A calculation can end without an exception and still have no figures, so the status is
    // tested before anything is printed, mailed or exported.
    if (!m_resultado.resultado.status.calculado()) {
        Dialogs::critical(this, kTituloAplicacao,
                          CalculoTrabalho::Mensagem(m_resultado.resultado.status));
        return;
    }
    // Set only after the check, so a refused estimate does not reread the list. It runs when saida
    // returns or throws, and reabreItens without an ID goes back to the addition that was
    // selected.
    const auto releitura = qScopeGuard([this] { reabreItens(); });
    saida();
}

void TfrmMoedaFixa::RxSpeedButton5Click()
{
    estimativa([this] { ImpressaoPlanilha::Imprimir(m_dm, TipoPlanilha::AdicoesMultiplas, this); });
}

void TfrmMoedaFixa::RxSpeedButton7Click()
{
    estimativa(
        [this] { ImpressaoPlanilha::EnviarEmail(m_dm, TipoPlanilha::AdicoesMultiplas, this); });
}

void TfrmMoedaFixa::SpeedButton1Click()
{
    estimativa([this] {
        // Only the result SemArquivo moves the focus, to the field where the file name is typed.
        if (ExportaExcel::GeraXls(m_dm, TipoPlanilha::AdicoesMultiplas, this) ==
            ExportaExcel::Resultado::SemArquivo)
            ui->edtArquivo->setFocus();
    });
}

void MostraAdicoesMultiplas(QWidget *parent, const PedidoForma &pedido)
{
    // The window holds references to both modules, so it is not opened until both exist.
    if (!dmCalculo || !dravik::dm1)
        return;
    TfrmMoedaFixa janela(*dmCalculo, *dravik::dm1, parent);
    // Tag and prefilled values go in before exec, because showing the window starts the load that
    // depends on the tag.
    janela.SetTag(pedido.tag);
    if (pedido.preenchimento)
        janela.Preenche(*pedido.preenchimento);
    janela.exec();
}
