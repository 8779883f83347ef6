/*
 * Drives the dialog that edits, calculates and saves an import-cost worksheet made of a single
 * addition. MostraAdicaoUnica sets a tag, optionally prefills the boxes and runs the dialog; the
 * first show queues CMFormSetup, which loads a new or an existing worksheet. Input lives in the
 * widgets, in one header row and one item row of the data module, and in the debit rows; most
 * change handlers copy a typed value straight into the rows. btnCalculoClick is the centre: it
 * stores the header, lets calculo() turn the widgets into a result, then stores the item, so
 * saving, printing and exporting all call it first. Helper objects for currencies, taxes and
 * debits are built before the signals are connected, and nearly all handlers run through Protege.
 * Leaving goes through closeEvent, where m_fechaSemPerguntar tells whether the user was already
 * committed to going.
 */
#include "calculator/uAddOnlyOne.h"

#include "calculator/Ampulheta.h"
#include "calculator/Controles.h"
#include "calculator/DataForm.h"
#include "calculator/DebitosPlanilha.h"
#include "calculator/Dravik.h"
#include "calculator/EncerramentoPlanilha.h"
#include "calculator/EntradaNcm.h"
#include "calculator/GradeTributos.h"
#include "calculator/JanelaPlanilha.h"
#include "calculator/LinhasTrabalho.h"
#include "calculator/MoedasPlanilha.h"
#include "calculator/NotasAdicao.h"
#include "calculator/QuadroValores.h"
#include "calculator/RegrasCabecalho.h"
#include "calculator/calculo/Arredondamento.h"
#include "calculator/calculo/Formatos.h"
#include "calculator/calculo/Tributos.h"
#include "calculator/reports/ExportaExcel.h"
#include "calculator/reports/ImpressaoPlanilha.h"
#include "calculator/uBusPosicao.h"
#include "calculator/uDMCalculo.h"
#include "calculator/uDiversos.h"
#include "calculator/uExs.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/SqlDataset.h"
#include "ui_uAddOnlyOne.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDate>
#include <QScopeGuard>
#include <QTime>

TfrmAddOnlyOne *frmAddOnlyOne = nullptr;

namespace {

using calculo::Valor;

// Used for the date the window shows in edtHoje, both for a new worksheet and for a stored one.
const QString kFormatoData = QStringLiteral("dd/MM/yyyy");
// The NCM box when nothing is typed ("9999.99.99" mask).
const QString kNcmVazio = QString::fromUtf16(calculo::ncmVazio);
// The comment memo, the item's TEXTO and the header's OBS are TEXT columns.
constexpr int kBytesTexto = 65535;

// True while the dataset holds a row open for writing, whether an existing row or a new one. The
// page-flow handlers use it so that they do nothing while the item is merely being browsed.
bool editando(const Dataset &d)
{
    return d.state() == Dataset::State::Edit || d.state() == Dataset::State::Insert;
}

// Taken from the default QLocale on each call, so figures written as text follow the locale in
// force at that moment instead of one fixed when the window was built.
calculo::Separadores separadores()
{
    return calculo::Separadores::de(QLocale());
}

} // namespace

using LinhasTrabalho::escreve;
using LinhasTrabalho::numero;
using LinhasTrabalho::texto;

// Keeps references to the data module and the tariff module, so both must outlive the window. The
// two queries are owned here and run on the data module's connection. Build order matters: the
// agreement group goes into GradeTributos, and liga() takes a line out of m_moedas, so each must
// exist before the code that uses it.
TfrmAddOnlyOne::TfrmAddOnlyOne(TdmCalculo &dm, dravik::Tdm1 &tarifa, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmAddOnlyOne>()), m_dm(dm), m_tarifa(tarifa),
      m_qTec(std::make_unique<SqlDataset>(dm.dbt_Calc())),
      m_qsoma(std::make_unique<SqlDataset>(dm.dbt_Calc()))
{
    ui->setupUi(this);
    setWindowTitle(TituloComFornecedor(kEstimativa));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(841, 551);
    // The first window alive takes the global pointer; a second one opened meanwhile leaves it
    // alone. The destructor mirrors this by clearing the pointer just when it is its own.
    if (!frmAddOnlyOne)
        frmAddOnlyOne = this;

    EntradaNcm::Prepara(*m_qTec);
    m_ncm = new EntradaNcm::CaixaNcm(ui->EDTncm);
    m_qsoma->setSql(LinhasTrabalho::sqlTotaisItens());

    // The position in each list becomes the button's id, which is the number stored in ACORDO,
    // TRANSPTIPO and MARINHA. Reordering the buttons would change the meaning of worksheets
    // already saved.
    m_acordos = JanelaPlanilha::Grupo(
        this, {ui->ACORDOS0, ui->ACORDOS1, ui->ACORDOS2, ui->ACORDOS3, ui->ACORDOS4});
    m_mt = JanelaPlanilha::Grupo(this, {ui->MT0, ui->MT1, ui->MT2});
    m_mm = JanelaPlanilha::Grupo(this, {ui->MM0, ui->MM1});

    // Handed to the helper objects so that their own handlers run under the same protection as the
    // window's.
    auto protege = [this](const std::function<void()> &acao) { Protege(this, acao); };
    using I = OpcoesTributo::Imposto;
    // The four taxes must stay in the order II, IPI, PIS, COFINS, because entrada() reads them
    // back by index 0 to 3. The item is passed as a function, not as a reference, so the grid asks
    // for the dataset each time it needs it.
    m_tributos = new GradeTributos(
        OpcoesTributo::Forma::AdicaoUnica,
        {{{I::II, ui->lbPercII, ui->TipoII, ui->lbPercII2, ui->edtii, "II"},
          {I::IPI, ui->lbPercIpi, ui->TipoIPI, ui->lbPercIpi2, ui->edtipi, "IPI"},
          {I::PIS, ui->lbPercPIS, ui->TipoPis, ui->lbPercPIS2, ui->edtPIS, "PIS"},
          {I::COFINS, ui->lbPercCofins, ui->tipoCofins, ui->lbPercCofins2, ui->edtCOFINS,
           "COFINS"}}},
        {ui->lbpercIcms, ui->tipoICMS, ui->lbpercIcms2},
        {m_acordos, ui->EditMargem, ui->MargemLabel}, [this]() -> Dataset * { return &item(); },
        protege, this);

    // MoedasPlanilha calls these hooks with the line concerned; here they mirror its currency code
    // and rate into the item and post at once, using the column names the line itself carries.
    MoedasPlanilha::Ganchos ganchos;
    // The one addition carries the header's currencies and rates.
    ganchos.codigoGravado = [this](const MoedasPlanilha::Linha &linha, const QString &codigo) {
        escreve(item(), linha.colunaMoeda, codigo);
        item().post();
    };
    ganchos.cotacaoGravada = [this](const MoedasPlanilha::Linha &linha) {
        escreve(item(), linha.colunaCotacao, linha.cotacao->valor());
        item().post();
    };
    ganchos.seguroAposFalha = true;
    m_moedas = new MoedasPlanilha(m_dm, MoedasPlanilha::Linhas(*ui), ui->edtCotacao,
                                  MoedasPlanilha::BotoesSeguro(*ui),
                                  RegrasCabecalho::Forma::AdicaoUnica, ganchos, protege, this);
    m_debitos = new DebitosPlanilha(
        m_dm,
        {ui->DBGrid1, ui->btnNovo, ui->btnAltItem, ui->btnExcItem, ui->pnNovoDebito, ui->edtDesc,
         ui->edttotal, ui->btngravar, ui->btncancelitem, ui->sbBusca, ui->EDTTOTDIVERSOS,
         ui->edtID},
        Debitos::Forma::AdicaoUnica,
        // Showing "Totais" runs the calculation with the debits as they now stand.
        [this] { ui->PageControl1->setCurrentWidget(ui->TabSheet3); }, protege, this);

    // Defaults are set before liga() connects the signals. Done afterwards, the storage rate of 1
    // would run TXArmazenagemChange and write ARM into the item before the worksheet has been
    // loaded.
    ui->edtSiscomex->setValor(154.23);
    ui->CurrencyEdit3->setValor(1);
    ui->TXArmazenagem->setValor(1);
    ui->quadro->setTituloTotal(QStringLiteral("TOTAL PLANILHA"));
    ui->edtPlanilha->lineEdit()->setMaxLength(40);
    ui->edtUsuario->lineEdit()->setMaxLength(20);
    Controles::limitaBytes(ui->mComentario, kBytesTexto);

    addAction(ui->Ajuda1);
    addAction(ui->AjudaF1);
    liga();
    // Runs last because it needs the finished widgets. It copes with a header that is not open
    // yet, in which case the foreign-currency figures are left blank.
    LimparLabel();
}

TfrmAddOnlyOne::~TfrmAddOnlyOne()
{
    if (frmAddOnlyOne == this)
        frmAddOnlyOne = nullptr;
}

SqlDataset &TfrmAddOnlyOne::cabecalho()
{
    return m_dm.tbPlanilhaAtu();
}

SqlDataset &TfrmAddOnlyOne::item()
{
    return m_dm.tbItensAtu();
}

// Returns the text with its mask, dots and blanks included, which is why an empty box is
// recognised by comparing with kNcmVazio and not with isEmpty().
QString TfrmAddOnlyOne::ncm() const
{
    return ui->EDTncm->displayText();
}

QString TfrmAddOnlyOne::dataCotacao() const
{
    return m_moedas->dataCotacao();
}

// -------------------------------------------------------------------------------------------
// Wiring

void TfrmAddOnlyOne::liga()
{
    // Shorthands that tie a widget's click, change or leaving to a member function, so the table
    // of connections below reads as pairs of widget and handler.
    auto clique = [this](QAbstractButton *b, auto slot) { JanelaPlanilha::Clique(this, b, slot); };
    auto alterado = [this](CampoValor *c, auto slot) { JanelaPlanilha::Alterado(this, c, slot); };
    auto sai = [this](QWidget *w, auto slot) { JanelaPlanilha::Sai(this, w, slot); };

    clique(ui->btnCalculo, &TfrmAddOnlyOne::CalcularClick);
    clique(ui->RxSpeedButton2, &TfrmAddOnlyOne::RxSpeedButton2Click);
    clique(ui->btnCancelar, &TfrmAddOnlyOne::btnCancelarClick);
    clique(ui->RxSpeedButton1, &TfrmAddOnlyOne::RxSpeedButton1Click);
    clique(ui->RxSpeedButton7, &TfrmAddOnlyOne::RxSpeedButton7Click);
    clique(ui->RxSpeedButton5, &TfrmAddOnlyOne::RxSpeedButton5Click);
    clique(ui->RxSpeedButton4, &TfrmAddOnlyOne::RxSpeedButton4Click);
    clique(ui->BtnNesh, &TfrmAddOnlyOne::BtnNeshClick);
    clique(ui->btnAjuda, &TfrmAddOnlyOne::BtnAjudaClick);
    clique(ui->RxSpeedButton3, &TfrmAddOnlyOne::RxSpeedButton3Click);
    clique(ui->btnNCM, &TfrmAddOnlyOne::btnNCMClick);
    clique(ui->BtnRegras, &TfrmAddOnlyOne::BtnRegrasClick);
    // The init capture nota = nota is needed because a structured binding cannot be captured by
    // its plain name in C++17. It also copies the value, so each button keeps its own note after
    // the loop ends.
    for (const auto &[botao, nota] : NotasAdicao::Botoes(*ui))
        connect(botao, &QAbstractButton::clicked, this,
                [this, nota = nota] { Protege(this, [&] { abreNotas(nota); }); });
    connect(ui->Ajuda1, &QAction::triggered, this,
            [this] { Protege(this, [&] { Ajuda1Click(); }); });
    connect(ui->AjudaF1, &QAction::triggered, this,
            [this] { Protege(this, [&] { BtnAjudaClick(); }); });

    connect(ui->EDTncm, &QLineEdit::textChanged, this,
            [this] { Protege(this, [&] { EDTncmChange(); }); });
    sai(ui->EDTncm, &TfrmAddOnlyOne::EDTncmExit);

    alterado(ui->valor1, &TfrmAddOnlyOne::valor1Change);
    alterado(ui->valor2, &TfrmAddOnlyOne::valor2Change);
    alterado(ui->ValorSeguro, &TfrmAddOnlyOne::ValorSeguroChange);
    alterado(ui->valor3, &TfrmAddOnlyOne::valor3Change);
    alterado(ui->valor4, &TfrmAddOnlyOne::valor4Change);
    alterado(ui->edtQtde, &TfrmAddOnlyOne::edtQtdeChange);
    JanelaPlanilha::Salta(this, ui->edtQtde, &TfrmAddOnlyOne::edtQtdeExit);
    alterado(ui->TXArmazenagem, &TfrmAddOnlyOne::TXArmazenagemChange);
    alterado(ui->TXOutrasDespesasAFRMM, &TfrmAddOnlyOne::TXArmazenagemChange);
    // Each page's last field leads on to the next page.
    JanelaPlanilha::Salta(this, ui->moeda3, &TfrmAddOnlyOne::moeda3Exit);
    JanelaPlanilha::Salta(this, ui->CurrencyEdit1, &TfrmAddOnlyOne::CurrencyEdit1Exit);
    JanelaPlanilha::Salta(this, ui->TXArmazenagem, &TfrmAddOnlyOne::TXArmazenagemExit);
    JanelaPlanilha::Salta(this, ui->TXOutrasDespesasAFRMM, &TfrmAddOnlyOne::TXArmazenagemExit);
    sai(ui->Capatazia, &TfrmAddOnlyOne::CapataziaExit);

    // A button group reports both the button that goes off and the one that comes on. Acting on
    // the checked one alone runs MTClick once per change, when checkedId() already gives the new
    // transport.
    connect(m_mt, &QButtonGroup::idToggled, this, [this](int, bool marcado) {
        if (marcado)
            Protege(this, [&] { MTClick(); });
    });
    // The single window stores the margin as it is typed.
    connect(ui->EditMargem, &CampoValor::alterado, this,
            [this] { Protege(this, [&] { escreve(item(), "MARGEM", ui->EditMargem->valor()); }); });
    connect(ui->IncideOutros, &QCheckBox::toggled, this,
            [this] { Protege(this, [&] { IncideOutrosClick(); }); });
    // The four incidence boxes of the taxes store themselves on leaving.
    const std::pair<QCheckBox *, const char *> incidencias[] = {{ui->incideII, "INCIDEII"},
                                                                {ui->IncideIPI, "INCIDEIPI"},
                                                                {ui->IncidePIS, "INCIDEPIS"},
                                                                {ui->IncideCOFINS, "INCIDECOFINS"}};
    for (const auto &[caixa, coluna] : incidencias) {
        Controles::aoSair(caixa, [this, caixa = caixa, coluna = coluna] {
            Protege(this, [&] {
                escreve(item(), coluna, caixa->isChecked() ? 1 : 0);
                item().post();
            });
        });
    }

    // The signal comes from the user's click on a tab and from setCurrentWidget() in code alike.
    // So every route to TabSheet3 that changes the page recalculates, and every such route to
    // TabSheet5 adds up the debits again.
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this](int) {
        QWidget *pagina = ui->PageControl1->currentWidget();
        if (pagina == ui->TabSheet3)
            Protege(this, [&] { TabSheet3Show(); });
        else if (pagina == ui->TabSheet5)
            Protege(this, [&] { m_debitos->SomaDebitos(); });
    });
    Controles::aoEntrar(ui->TabSheet4, [this] { Protege(this, [&] { TabSheet4Enter(); }); });

    // Upper-case entries; the file name refuses what a file name cannot hold.
    for (QLineEdit *e : {ui->edtPlanilha->lineEdit(), ui->edtUsuario->lineEdit(), ui->edtArquivo})
        Controles::maiusculas(e);
    Controles::nomeDeArquivo(ui->edtArquivo);

    // The Siscomex line's boxes act on the capatazia line.
    const MoedasPlanilha::Linha *capatazia = &m_moedas->linha(RegrasMoeda::Linha::Capatazia);
    connect(ui->ComboEdit1, &QLineEdit::textChanged, this,
            [this, capatazia] { Protege(this, [&] { m_moedas->moedaChange(*capatazia); }); });
    Controles::aoSair(ui->ComboEdit1, [this, capatazia] {
        Protege(this, [&] { m_moedas->moedaExit(*capatazia); });
    });
    connect(ui->CurrencyEdit3, &CampoValor::alterado, this,
            [this, capatazia] { Protege(this, [&] { m_moedas->cotacaoChange(*capatazia); }); });

    // The callbacks are, in order, a first chance at the key for the current field, the move to
    // the next field and the closing of the window. In the debit amount the first one returns true
    // even when the description is blank or the amount is zero, so an incomplete debit is not
    // stored and the key still counts as dealt with.
    new TeclasPlanilha(this,
                       {[this](QWidget *campo) {
                            // Enter in the debit's amount stores a debit that is filled in.
                            if (campo != ui->edttotal)
                                return false;
                            if (!ui->edtDesc->text().isEmpty() && !ui->edttotal->text().isEmpty() &&
                                ui->edttotal->valor() != 0)
                                ui->btngravar->click();
                            return true;
                        },
                        [this] { focusNextChild(); }, [this] { close(); }},
                       ui->mComentario);
}

// -------------------------------------------------------------------------------------------
// Showing and loading

void TfrmAddOnlyOne::Preenche(const PreenchimentoForma &p)
{
    JanelaPlanilha::Preenche(*ui, p);
    ui->TXArmazenagem->setValor(p.TXArmazenagem);
    ui->Memo2->setPlainText(p.Memo2);
    ui->lbUnidade->setText(p.lbUnidade);
    ui->lbNVE->setText(p.lbNVE);
    ui->lbSecex->setText(p.lbSecex);
}

// A dialog can be shown more than once, for instance after being hidden, but the load must happen
// a single time: repeating it would overwrite what the user has typed. The setup is queued so that
// it runs from the event loop, once the showing itself is finished.
void TfrmAddOnlyOne::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_mostrado)
        return;
    m_mostrado = true;
    // The notes window's head shows the tariff line of the item.
    if (item().isActive() && !item().isEmpty())
        m_tarifa.LocalizaPosicao(texto(item(), "NCM"));
    QMetaObject::invokeMethod(this, &TfrmAddOnlyOne::CMFormSetup, Qt::QueuedConnection);
}

void TfrmAddOnlyOne::CMFormSetup()
{
    // Paints the window right away, so the user sees it while the lists and the worksheet are
    // being read.
    repaint();
    // While this is set, EDTncmChange and TXArmazenagemChange return at once. Without it, filling
    // the boxes from the tables would clear the stored addition's rates and overwrite its storage
    // rate.
    m_carregando = true;
    // Whatever ends the load, the storage rate is stored again from then on.
    const auto fim = qScopeGuard([this] { m_carregando = false; });
    ui->PageControl1->setCurrentIndex(0);
    Protege(this, [&] {
        Ampulheta ampulheta;
        EncerramentoPlanilha::PreencheListas(m_dm, ui->edtPlanilha, ui->edtUsuario);
        ui->edtAcesso->setText(texto(cabecalho(), "CODIGO"));
        ui->edtID->setText(texto(cabecalho(), "ID"));
        // Tag 0 starts a new worksheet and tag 1 shows a stored one. With another tag just the
        // lists, the access code and the id are filled in.
        if (m_tag == 0)
            carregaNova();
        else if (m_tag == 1)
            carregaAberta();
    });
}

void TfrmAddOnlyOne::carregaNova()
{
    SqlDataset &c = cabecalho();
    // The date comes from the header row; the workstation's own date stands in when that field
    // holds no valid date.
    const QDate hoje = c.field(QStringLiteral("DATAATUAL")).asDate();
    ui->edtHoje->setText((hoje.isValid() ? hoje : QDate::currentDate()).toString(kFormatoData));
    ui->edtHora->setText(texto(c, "HORA"));
    ui->edtCotacao->setText(RegrasMoeda::textoCotacao(c.field(QStringLiteral("MOEDA")).asDate()));
    JanelaPlanilha::MarcaPadroes(*ui, m_dm.CarregaPadroesEstacao());
    // The one addition exists from the start, so every later write finds its row.
    item().post();
    ui->edtPlanilha->setFocus();
}

// Fills the widgets from the header and item rows and then recalculates. Most setters here fire
// the change handlers, which write back the value just read, so the order below decides which
// value remains when one widget's handler alters another.
void TfrmAddOnlyOne::carregaAberta()
{
    SqlDataset &c = cabecalho();
    ui->edtPlanilha->setEditText(texto(c, "NOMEPL"));
    ui->edtHoje->setText(c.field(QStringLiteral("DATAATUAL")).asDate().toString(kFormatoData));
    ui->edtHora->setText(texto(c, "HORA"));
    ui->edtUsuario->setEditText(texto(c, "USUARIO"));
    ui->edtArquivo->setText(texto(c, "ARQUIVO"));
    ui->edtCotacao->setText(RegrasMoeda::textoCotacao(c.field(QStringLiteral("MOEDA")).asDate()));
    ui->mComentario->setPlainText(texto(c, "OBS"));

    // Each line: value, currency, rate, so the stored rate stands over the looked-up one.
    auto linha = [&](CampoValor *valor, QLineEdit *codigo, CampoValor *cotacao, const char *v,
                     const char *m, const char *r) {
        valor->setValor(numero(c, v));
        Controles::texto(codigo, texto(c, m));
        cotacao->setValor(numero(c, r));
    };
    linha(ui->valor1, ui->moeda1, ui->cotacao1, "VALORFOB", "MOEDAFOB", "COTACAOFOB");
    linha(ui->valor2, ui->moeda2, ui->cotacao2, "VALORFRETE", "MOEDAFRETE", "COTACAOFRE");
    linha(ui->valor3, ui->moeda3, ui->cotacao3, "VALORCAPAT", "MOEDACAPAT", "COTACAOCAP");
    // SEGUROVAL 1 marks RadioButton1, 2 marks RadioButton3, and anything else, an empty column
    // included, marks RadioButton2. The mode is set before the insurance line is filled, so the
    // stored amount, currency and rate are laid down last.
    const qint64 seguro = c.field(QStringLiteral("SEGUROVAL")).asInteger();
    (seguro == 1   ? ui->RadioButton1
     : seguro == 2 ? ui->RadioButton3
                   : ui->RadioButton2)
        ->setChecked(true);
    linha(ui->ValorSeguro, ui->EDMoeda, ui->EDCotacao, "VALORSEGUR", "MOEDASEGUR", "COTACAOSEG");
    ui->valor4->setValor(numero(c, "PESO"));

    SqlDataset &i = item();
    ui->TXArmazenagem->setValor(numero(i, "ARM"));
    ui->TXOutrasDespesasAFRMM->setValor(numero(i, "OutrasAFRMM"));
    Controles::texto(ui->EDTncm, texto(i, "NCM"));
    m_ncm->consultado(); // the stored addition's rates stand until the code changes
    ui->lbUnidade->setText(texto(i, "UNIDADE"));
    ui->lbNVE->setText(texto(i, "NVE"));
    ui->lbSecex->setText(texto(i, "SECEX"));
    ui->edtQtde->setValor(numero(i, "QTDE"));
    ui->Memo2->setPlainText(texto(i, "TEXTO"));
    // Remembers which tariff line the item was built on. A later lookup for the same code then
    // finds that line by id and does not open the chooser; changing the code sets it back to zero.
    m_idEscolhido = int(i.field(QStringLiteral("C")).asInteger());

    m_tributos->carrega(i);
    JanelaPlanilha::Marca(JanelaPlanilha::Incidencias(*ui), LinhasTrabalho::incidencias(i));
    // Must follow the marking of the incidence boxes: unticking IncideOutros zeroes this amount,
    // so a value set earlier could be lost.
    ui->edtOutrosVal->setValor(numero(i, "VALOROUTROSBR"));

    Controles::item(m_mt, int(i.field(QStringLiteral("TRANSPTIPO")).asInteger()));
    Controles::item(m_mm, int(i.field(QStringLiteral("MARINHA")).asInteger()));
    ui->EditMargem->setValor(numero(i, "MARGEM"));
    Controles::item(m_acordos, int(i.field(QStringLiteral("ACORDO")).asInteger()));
    // The transport's handler set its defaults; the stored rates come back over them.
    ui->TXArmazenagem->setValor(numero(i, "ARM"));
    ui->TXOutrasDespesasAFRMM->setValor(numero(i, "OutrasAFRMM"));
    ui->CurrencyEdit1->setValor(numero(i, "MULTABR"));
    // Brings the stored worksheet's totals back by calculating them again. With no FOB value or no
    // FOB currency it returns before writing anything.
    btnCalculoClick();
}

// -------------------------------------------------------------------------------------------
// Leaving

void TfrmAddOnlyOne::reject()
{
    close(); // the frame's close and Esc go through the close handling
}

// -------------------------------------------------------------------------------------------
// Header values

void TfrmAddOnlyOne::valor1Change()
{
    const double valor = ui->valor1->valor();
    if (valor == 0) {
        LimparLabel();
        return;
    }
    escreve(cabecalho(), "VALORFOB", valor);
    escreve(item(), "VALORFOB", valor);
    item().post();
}

// A zero freight is a valid entry and is stored like any other amount. It also clears the
// displayed totals, which then wait for the next calculation.
void TfrmAddOnlyOne::valor2Change()
{
    escreve(cabecalho(), "VALORFRETE", ui->valor2->valor());
    item().post();
    if (ui->valor2->valor() == 0)
        LimparLabel();
}

// The same amount goes to two tables under different names: VALORSEGUR in the header and SEGUROME
// in the item. The capatazia handler below does likewise with VALORCAPAT and CAPATAZIAME.
void TfrmAddOnlyOne::ValorSeguroChange()
{
    escreve(cabecalho(), "VALORSEGUR", ui->ValorSeguro->valor());
    escreve(item(), "SEGUROME", ui->ValorSeguro->valor());
    item().post();
}

void TfrmAddOnlyOne::valor3Change()
{
    escreve(cabecalho(), "VALORCAPAT", ui->valor3->valor());
    escreve(item(), "CAPATAZIAME", ui->valor3->valor());
    item().post();
}

// Writes without posting, so the weight stays pending in both rows until a later post, such as
// those in gravaCabecalho and gravaItem.
void TfrmAddOnlyOne::valor4Change()
{
    escreve(cabecalho(), "PESO", ui->valor4->valor());
    escreve(item(), "PESO", ui->valor4->valor());
}

void TfrmAddOnlyOne::edtQtdeChange()
{
    // The conversion drops any fraction, so 12.7 is stored as 12. entrada() truncates in the same
    // way, which keeps the calculated quantity equal to the stored one.
    escreve(item(), "QTDE", qint64(ui->edtQtde->valor()));
}

void TfrmAddOnlyOne::edtQtdeExit()
{
    if (!editando(item()))
        return;
    ui->PageControl1->setCurrentWidget(ui->TabSheet1);
    ui->valor1->setFocus();
}

void TfrmAddOnlyOne::MTClick()
{
    // checkedId() is -1 when no transport is marked; the conversion then yields no value and air
    // transport is assumed, as it is in entrada().
    const auto tipo = calculo::transporte(m_mt->checkedId()).value_or(calculo::Transporte::Aereo);
    // The last argument says whether the header already has a storage rate. It tests for null, so
    // a stored zero counts as a rate.
    const auto t =
        RegrasCabecalho::escolheTransporte(tipo, RegrasCabecalho::Forma::AdicaoUnica,
                                           !cabecalho().field(QStringLiteral("ARM")).isNull());
    JanelaPlanilha::MostraTransporte(*ui, m_mm, t);
}

void TfrmAddOnlyOne::TXArmazenagemChange()
{
    if (m_carregando)
        return;
    escreve(item(), "ARM", ui->TXArmazenagem->valor());
}

// The order counts: calculate first, then change to the debits page, which adds up the debits, and
// lastly press the button for a new debit, so entry begins on a page that is already showing.
void TfrmAddOnlyOne::TXArmazenagemExit()
{
    btnCalculoClick();
    ui->PageControl1->setCurrentWidget(ui->TabSheet5);
    ui->btnNovo->click();
}

void TfrmAddOnlyOne::CapataziaExit()
{
    escreve(cabecalho(), "CPT", ui->Capatazia->isChecked() ? 1 : 0);
    cabecalho().post();
}

void TfrmAddOnlyOne::moeda3Exit()
{
    ui->PageControl1->setCurrentWidget(ui->TabSheet4);
    ui->TipoII->setFocus();
}

void TfrmAddOnlyOne::CurrencyEdit1Exit()
{
    ui->PageControl1->setCurrentWidget(ui->TabSheet2);
    if (QAbstractButton *b = m_acordos->checkedButton())
        b->setFocus();
}

// Warns about a missing FOB value when the user enters the tax page. It stays silent when the item
// is not being edited or the value is filled in.
void TfrmAddOnlyOne::TabSheet4Enter()
{
    if (!editando(item()) || ui->valor1->valor() != 0)
        return;
    // The caret stays where the user put it: what is typed next is meant for that field.
    if (QWidget *campo = QApplication::focusWidget())
        Controles::avisa(campo, QStringLiteral("Valor FOB não preenchido!"));
}

// -------------------------------------------------------------------------------------------
// NCM entry

void TfrmAddOnlyOne::EDTncmChange()
{
    // The stored addition is shown as it stands: its quantity, rates and texts are not cleared
    // by the code's coming in.
    if (m_carregando)
        return;
    // A new code starts with no tariff line chosen, so a choice made for the code before is
    // never applied to this one.
    m_idEscolhido = 0;
    m_tributos->limpa(true);
    ui->edtOutrosVal->setValor(0);
    // Setting the box also runs edtQtdeChange when the value changes, so the item's quantity goes
    // back to zero together with what is displayed.
    ui->edtQtde->setValor(0);
    ui->lbUnidade->clear();
    ui->lbNVE->clear();
    ui->lbSecex->clear();
    ui->Memo2->clear();
    LimparLabel();
}

// Looks up the typed code and fills the item from the tariff line found. When several lines share
// the code and none has been chosen, the user picks one. A code unchanged since the last lookup is
// left alone, so passing through the box does not replace rates already in the addition.
void TfrmAddOnlyOne::EDTncmExit()
{
    // Counted before any early return, because btnNCMClick compares this number to learn whether
    // moving the focus already ran this handler.
    ++m_saidasNcm;
    if (ncm() == kNcmVazio) {
        Dialogs::information(this, kTituloAplicacao,
                             QStringLiteral("ATENÇÃO\rEste campo não pode ficar vazio."));
        ui->EDTncm->setFocus();
        return;
    }
    if (!m_ncm->alterado())
        return;
    Ampulheta ampulheta;
    SqlDataset &tec = *m_qTec;
    EntradaNcm::Consulta(tec, ncm());
    if (tec.isEmpty()) {
        Dialogs::information(this, kTituloAplicacao, QStringLiteral("Posição não encontrada!"));
        ui->edtii->setValor(0);
        ui->edtipi->setValor(0);
        ui->Memo2->clear();
        // Emptying the box runs EDTncmChange too, which forgets the chosen line. The focus then
        // goes back to the box for another code.
        Controles::texto(ui->EDTncm, QString());
        ui->lbUnidade->clear();
        ui->lbNVE->clear();
        ui->lbSecex->clear();
        ui->edtQtde->setValor(0);
        m_tributos->limpaTec();
        ui->EDTncm->setFocus();
        LimparLabel();
        return;
    }
    auto convergencia = [this](const QString &conv) { return m_tarifa.ValorConvergencia(conv); };
    // The chooser works on the same query, so its current row is the user's position. A double
    // click records the id: picking the row with c = 57 makes m_idEscolhido 57. Enter just shows
    // that row's II and IPI rates and description, and leaves the id at zero.
    if (tec.recordCount() > 1 && m_idEscolhido == 0) {
        dravik::TfrmExs chooser(tec, convergencia, this);
        chooser.SetPosicao(ncm());
        chooser.exec();
        const int escolhido = tec.recNo();
        if (chooser.escolha() == dravik::TfrmExs::Escolha::DuploClique) {
            m_idEscolhido = int(tec.field(QStringLiteral("c")).asInteger());
        } else if (chooser.escolha() == dravik::TfrmExs::Escolha::Enter) {
            const auto ii =
                OpcoesTributo::aliquotaDaTec(OpcoesTributo::Imposto::II, texto(tec, "II"));
            const auto ipi =
                OpcoesTributo::aliquotaDaTec(OpcoesTributo::Imposto::IPI, texto(tec, "IPI"));
            m_tributos->mostraIIeIPI(ii.valor, ipi.valor);
            ui->Memo2->setPlainText(texto(tec, "descricao") + texto(item(), "COMENTARIO"));
        }
        // Puts the query back on the row the chooser ended on, since the steps between must not
        // decide which row is used. With an id of zero this is the row Preenche reads; otherwise
        // the locate below moves to the recorded one.
        tec.setRecNo(escolhido);
    }
    // The line chosen for the item; without one, the chooser's current line or the first.
    if (m_idEscolhido != 0)
        tec.locate(QStringLiteral("c"), m_idEscolhido);

    SqlDataset &i = item();
    EntradaNcm::Preenche(
        tec, tec.field(QStringLiteral("c")).asInteger(), ncm(), i,
        {ui->Memo2, ui->lbUnidade, ui->lbNVE, ui->lbSecex, ui->edtQtde, m_tributos}, convergencia);
    i.post();
    // Marks the code as looked up once the item has been posted. Should filling or posting throw,
    // the mark is not set and leaving the box again repeats the lookup.
    m_ncm->consultado();
}

void TfrmAddOnlyOne::btnNCMClick()
{
    if (const auto escolha = EntradaNcm::Pesquisa(m_dm, this, ui->EDTncm)) {
        // Set after the search returns: if the search changes the code box, EDTncmChange resets
        // the id to zero, and an id stored earlier would be lost.
        m_idEscolhido = escolha->c;
        SqlDataset &i = item();
        // Chosen with a double click, the line's rates go into the addition at once.
        if (escolha->duploClique) {
            escreve(i, "PERCII", escolha->ii);
            escreve(i, "PERCIPI", escolha->ipi);
        }
        EntradaNcm::AplicaBusca({escolha->descricao, escolha->nve, escolha->ii, escolha->ipi}, i,
                                ui->Memo2, *m_tributos);
    }
    if (ncm() != kNcmVazio) {
        // Leaving the code runs the lookup, which finds the chosen line by its id; when the
        // focus cannot move (the window is not the active one) the lookup runs all the same.
        const int saidas = m_saidasNcm;
        // Going into the box and straight on to the next field produces a genuine exit. If the
        // counter was 4 and is now 5, the lookup has run; if it is still 4, it is called directly,
        // so it happens once either way.
        ui->EDTncm->setFocus();
        focusNextChild();
        if (m_saidasNcm == saidas)
            EDTncmExit();
    }
}

void TfrmAddOnlyOne::BtnRegrasClick()
{
    EntradaNcm::Comenta(this, item(), ui->Memo2);
}

// -------------------------------------------------------------------------------------------
// Taxes

void TfrmAddOnlyOne::IncideOutrosClick()
{
    const bool marcado = ui->IncideOutros->isChecked();
    ui->edtOutrosVal->setVisible(marcado);
    if (!marcado)
        ui->edtOutrosVal->setValor(0);
}

// -------------------------------------------------------------------------------------------
// Other debits

void TfrmAddOnlyOne::RxSpeedButton3Click()
{
    // The hidden "&Outros Débitos": the debits in a window of their own.
    {
        TfrmDiversos diversos(m_dm, this);
        diversos.SetPlanilha(ui->edtID->text().toInt());
        diversos.exec();
    }
    SqlDataset &debitos = m_dm.tbDiversosAtu();
    debitos.open();
    debitos.refresh();
    m_debitos->SomaDebitos();
    // Rewrites this one cell from the freshly summed total. The other figures of the table wait
    // for the next calculation.
    ui->quadro->celula(21, QuadroValores::BR)
        ->setText(calculo::textoValor(ui->EDTTOTDIVERSOS->valor(), separadores()));
}

// -------------------------------------------------------------------------------------------
// Notes behind the rates

void TfrmAddOnlyOne::abreNotas(NotasAdicao::Nota nota)
{
    if (ncm() == kNcmVazio) {
        Dialogs::information(this, kTituloAplicacao, QStringLiteral("Por favor, entre com a NCM."));
        ui->EDTncm->setFocus();
        return;
    }
    NotasAdicao::Abre(this, m_tarifa, nota, item().field(QStringLiteral("C")).value(),
                      texto(item(), "NCM"), NotasAdicao::Forma::AdicaoUnica);
}

// -------------------------------------------------------------------------------------------
// The calculation

void TfrmAddOnlyOne::LimparLabel()
{
    const QString swift = cabecalho().isActive() && !cabecalho().isEmpty()
                              ? texto(cabecalho(), "SWIFT").trimmed()
                              : QString();
    ui->quadro->limpa(swift);
    const QString zero = calculo::textoValor(0, separadores());
    ui->lbtotplanilhabr->setText(zero);
    ui->lbtotplanilhausd->setText(zero);
    ui->lbtotplanilhame->setText(swift.isEmpty() ? QString() : zero);
    ui->lbME6->setText(swift);
}

// Gathers everything the calculation needs from the widgets, so the calculation itself touches
// neither window nor tables. semCotacao comes back true when no dollar rate was found for the
// quotation date, which tells calculo() not to store a dollar rate.
calculo::EntradaAdicaoUnica TfrmAddOnlyOne::entrada(bool &semCotacao)
{
    using namespace calculo;
    EntradaAdicaoUnica e;
    e.ncm = ncm();
    auto linha = [](CampoValor *valor, QLineEdit *moeda, CampoValor *cotacao) {
        return LinhaMoeda{valor->valor(), moeda->text().trimmed(), cotacao->valor()};
    };
    e.fob = linha(ui->valor1, ui->moeda1, ui->cotacao1);
    e.frete = linha(ui->valor2, ui->moeda2, ui->cotacao2);
    e.seguro = linha(ui->ValorSeguro, ui->EDMoeda, ui->EDCotacao);
    e.capatazia = linha(ui->valor3, ui->moeda3, ui->cotacao3);
    e.modoSeguro = m_moedas->modoSeguro();
    e.peso = ui->valor4->valor();
    e.qtde = std::trunc(ui->edtQtde->valor());
    e.siscomex = ui->edtSiscomex->valor();
    e.cifCapatazia = ui->Capatazia->isChecked();
    // The indexes follow the order given to GradeTributos in the constructor: 0 is II, 1 is IPI, 2
    // is PIS and 3 is COFINS.
    const auto &l = m_tributos->linhas();
    e.ii = m_tributos->tributo(l[0]);
    e.ipi = m_tributos->tributo(l[1]);
    e.pis = m_tributos->tributo(l[2]);
    e.cofins = m_tributos->tributo(l[3]);
    e.icms = m_tributos->icms();
    e.multa = ui->CurrencyEdit1->valor();
    e.acordo = m_tributos->acordo();
    e.margem = m_tributos->margem();
    e.taxaArmazenagem = ui->TXArmazenagem->valor();
    e.transporte = transporte(m_mt->checkedId()).value_or(Transporte::Aereo);
    // The first button of the group means the charge applies. With no button marked the id is -1
    // and it does not.
    e.marinhaIncide = m_mm->checkedId() == 0;
    e.outrasDespesasAfrmm = ui->TXOutrasDespesasAFRMM->valor();
    e.incide = JanelaPlanilha::Marcadas(JanelaPlanilha::Incidencias(*ui));
    e.despesasAduaneiras = ui->edtOutrosVal->valor();

    // The dollar of the quotation date; the stored one when there is none (typed rates too).
    if (m_dm.BuscaCotacao(RegrasMoeda::kDolar, dataCotacao())) {
        e.cotacaoUsd = m_dm.Cotacao();
        semCotacao = false;
    } else {
        e.cotacaoUsd = numero(cabecalho(), "COTACAOUSD");
        semCotacao = true;
    }
    SqlDataset &debitos = m_dm.tbDiversosAtu();
    // Rows are numbered from 1 while the vector starts at 0, so row 3 lands in debitosBr[2].
    // calculo() relies on this order when it writes the converted amounts back.
    if (debitos.isActive())
        for (int linhaDebito = 1; linhaDebito <= debitos.recordCount(); ++linhaDebito) {
            debitos.setRecNo(linhaDebito);
            e.debitosBr.push_back(numero(debitos, "ValorBR"));
        }
    return e;
}

// Returns true when a result was produced and displayed. A false return has two forms: input is
// incomplete and nothing was touched, m_resultado included, or the calculation ran and refused, in
// which case m_resultado holds the reason and the totals are cleared.
bool TfrmAddOnlyOne::calculo()
{
    using namespace calculo;
    if (!ncmPreenchido(ncm()) || ui->valor1->valor() == 0 || ui->valor4->valor() == 0)
        return false; // nothing to calculate yet: what shows and is stored stays
    // Blank currencies are dollars, each looked up as if typed.
    m_moedas->moedasEmBranco();

    bool semCotacao = false;
    const EntradaAdicaoUnica e = entrada(semCotacao);
    ResultadoCalculo r = calculoAdicaoUnica(e);
    // Kept before the status is tested, so the callers can read the situation and message of a
    // calculation that failed.
    m_resultado = r;
    if (!r.status.calculado()) {
        LimparLabel();
        return false;
    }
    SqlDataset &c = cabecalho();
    escreve(c, "SWIFT", r.swift);
    escreve(c, "COTACAOME", r.cotacaoMe);
    // Without a quotation for the date, the rate used was the one already in the header, so there
    // is nothing new to store.
    if (!semCotacao)
        escreve(c, "COTACAOUSD", r.cotacaoUsd);

    SqlDataset &debitos = m_dm.tbDiversosAtu();
    // Result i belongs to row i + 1, the reverse of the loop in entrada(). Each row is posted
    // before the next setRecNo moves away from it.
    for (size_t i = 0; i < r.debitos.size(); ++i) {
        debitos.setRecNo(int(i) + 1);
        escreve(debitos, "ValorUSD", r.debitos[i].usd);
        escreve(debitos, "ValorME", r.debitos[i].me);
        debitos.post();
    }
    mostra(r);
    return true;
}

void TfrmAddOnlyOne::mostra(const calculo::ResultadoCalculo &r)
{
    ui->quadro->mostra(r.quadro, r.swift);
    // Takes a pointer to a member of Valor, so one lambda formats the total in reais, dollars or
    // foreign currency with the same separators.
    auto total = [&](double Valor::*moeda) {
        return calculo::textoValor(r.quadro.total.*moeda, separadores());
    };
    ui->lbtotplanilhabr->setText(total(&Valor::br));
    ui->lbtotplanilhausd->setText(total(&Valor::usd));
    ui->lbtotplanilhame->setText(r.swift.isEmpty() ? QString() : total(&Valor::me));
    ui->lbME6->setText(r.swift);
}

void TfrmAddOnlyOne::TabSheet3Show()
{
    if (!calculo() && m_resultado.status.situacao == calculo::Situacao::AliquotaADigitar)
        Dialogs::information(this, kTituloAplicacao, m_resultado.status.mensagem);
}

// Copies the header widgets into the row in one go and posts it, which also covers boxes whose
// handlers do not store them as they are typed. The client and user names pass through cabe with
// the same limits of 40 and 20 that the boxes have.
void TfrmAddOnlyOne::gravaCabecalho()
{
    SqlDataset &c = cabecalho();
    escreve(c, "NOMEPL", Controles::cabe(ui->edtPlanilha->currentText(), 40));
    escreve(c, "USUARIO", Controles::cabe(ui->edtUsuario->currentText(), 20));
    escreve(c, "ARQUIVO", ui->edtArquivo->text());
    escreve(c, "QTDEADICAO", 1);
    escreve(c, "VALORFOB", ui->valor1->valor());
    escreve(c, "MOEDAFOB", ui->moeda1->text().trimmed());
    escreve(c, "COTACAOFOB", ui->cotacao1->valor());
    escreve(c, "VALORFRETE", ui->valor2->valor());
    escreve(c, "MOEDAFRETE", ui->moeda2->text().trimmed());
    escreve(c, "COTACAOFRE", ui->cotacao2->valor());
    escreve(c, "SEGUROVAL", RegrasCabecalho::seguroVal(m_moedas->modoSeguro()));
    escreve(c, "VALORSEGUR", ui->ValorSeguro->valor());
    escreve(c, "MOEDASEGUR", ui->EDMoeda->text().trimmed());
    escreve(c, "COTACAOSEG", ui->EDCotacao->valor());
    escreve(c, "CPT", ui->Capatazia->isChecked() ? 1 : 0);
    escreve(c, "VALORCAPAT", ui->valor3->valor());
    escreve(c, "MOEDACAPAT", ui->moeda3->text().trimmed());
    escreve(c, "COTACAOCAP", ui->cotacao3->valor());
    escreve(c, "SISCOMEX", ui->edtSiscomex->valor());
    // With no button marked checkedId() is -1; the maximum turns that into 0, the id of the first
    // button.
    escreve(c, "TRANSTIPO", std::max(m_mt->checkedId(), 0));
    escreve(c, "MARINHA", std::max(m_mm->checkedId(), 0));
    escreve(c, "ARM", ui->TXArmazenagem->valor());
    escreve(c, "OBS", ui->mComentario->toPlainText());
    c.post();
}

// The figure each tax was computed with, so a typed rate or amount comes back on reopening:
// the tariff's rate for its own type, the typed value otherwise.
void TfrmAddOnlyOne::gravaItem()
{
    using calculo::Valor;
    SqlDataset &i = item();
    escreve(i, "CLIENTE", m_dm.Cliente());
    escreve(i, "NCM", ncm());
    escreve(i, "PESO", ui->valor4->valor());
    escreve(i, "QTDE", qint64(ui->edtQtde->valor()));
    escreve(i, "ACORDO", std::max(m_acordos->checkedId(), 0));
    escreve(i, "TRANSPTIPO", std::max(m_mt->checkedId(), 0));
    escreve(i, "MARINHA", std::max(m_mm->checkedId(), 0));
    escreve(i, "ARM", ui->TXArmazenagem->valor());
    escreve(i, "OutrasAFRMM", ui->TXOutrasDespesasAFRMM->valor());
    escreve(i, "MARGEM", ui->EditMargem->valor());
    escreve(i, "VALORFOB", ui->valor1->valor());
    escreve(i, "MOEDAFOB", ui->moeda1->text().trimmed());
    escreve(i, "MOEDAFRETE", ui->moeda2->text().trimmed());
    escreve(i, "MOEDACAPAT", ui->moeda3->text().trimmed());
    // RadioButton2 is the mode in which the insurance has a currency and rate of its own. In the
    // other modes it follows the FOB line: with cotacao1 at 5.20, COTACAOSEG becomes 5.20 and
    // MOEDASEGUR takes the FOB currency.
    const bool valor = ui->RadioButton2->isChecked();
    escreve(i, "COTACAOSEG", valor ? ui->EDCotacao->valor() : ui->cotacao1->valor());
    escreve(i, "MOEDASEGUR", (valor ? ui->EDMoeda : ui->moeda1)->text().trimmed());
    // Copied from the header, so gravaItem must run after calculo(), which may just have written a
    // new dollar rate there.
    escreve(i, "COTACAOUSD", numero(cabecalho(), "COTACAOUSD"));
    LinhasTrabalho::gravaIncidencias(i, JanelaPlanilha::Marcadas(JanelaPlanilha::Incidencias(*ui)));
    const double outros = ui->edtOutrosVal->valor();
    escreve(i, "VALOROUTROSBR", outros);
    m_tributos->grava(i);

    // What the user typed is saved even when there is no result; just the result columns are
    // emptied.
    if (!calculado()) {
        limpaResultadoDoItem();
        i.post();
        return;
    }
    const calculo::ResultadoCalculo &r = m_resultado;
    // The typed amount is in reais and is converted with the rates of this result: 520 at a dollar
    // rate of 5.20 is stored as 100.
    escreve(i, "VALOROUTROSUSD", calculo::divide(outros, r.cotacaoUsd));
    escreve(i, "VALOROUTROSME", calculo::divide(outros, r.cotacaoMe));
    LinhasTrabalho::gravaQuadro(i, r.quadro, r.totalAdicao);
    i.post();
}

// Result columns no calculation of this worksheet produced stay empty rather than carry
// figures of an earlier one.
void TfrmAddOnlyOne::limpaResultadoDoItem()
{
    for (const QString &prefixo : LinhasTrabalho::prefixosResultado()) {
        // VALOROUTROSBR is typed by the user, not calculated, and gravaItem has just stored it.
        // Clearing all three currencies here, as for the other prefixes, would wipe that input.
        if (prefixo == QLatin1String("VALOROUTROS")) {
            escreve(item(), "VALOROUTROSUSD", QVariant());
            escreve(item(), "VALOROUTROSME", QVariant());
            continue;
        }
        // Each prefix stands for three columns, one per currency suffix. An empty QVariant writes
        // null, which keeps "not calculated" distinct from a calculated zero.
        for (const char *moeda : {"BR", "USD", "ME"})
            escreve(item(), prefixo + QLatin1String(moeda), QVariant());
    }
}

// The button's version first names the missing fields to the user. Internal callers go straight to
// btnCalculoClick, which returns without a message when the FOB value or currency is missing.
void TfrmAddOnlyOne::CalcularClick()
{
    if (confereParaCalcular())
        btnCalculoClick();
}

// Stores the header, calculates, stores the item and refreshes the totals query, in that order,
// because the item copies the dollar rate the calculation leaves in the header. It can be called
// repeatedly, and does so on loading, saving, printing and changing the date.
void TfrmAddOnlyOne::btnCalculoClick()
{
    if (ui->valor1->valor() == 0 || ui->moeda1->text().trimmed().isEmpty())
        return;
    Ampulheta ampulheta;
    // calculo() leaves m_resultado alone when input is incomplete, so it is emptied first;
    // otherwise gravaItem would store the figures of an earlier calculation beside the new input.
    m_resultado = {};
    gravaCabecalho();
    try {
        calculo();
    } catch (const TecError &) {
        m_resultado = {};
        LimparLabel();
        gravaItem();
        throw;
    }
    gravaItem();
    // The rates the calculation settled reach the table now, not at some later post.
    cabecalho().post();
    // The query is closed and opened again because its sums were read before the item was stored.
    // The id, the station's IP and the client select the worksheet's rows.
    m_qsoma->close();
    m_qsoma->setParam(QStringLiteral("id"), cabecalho().field(QStringLiteral("ID")).value());
    m_qsoma->setParam(QStringLiteral("ip"), m_dm.IP());
    m_qsoma->setParam(QStringLiteral("cliente"), m_dm.Cliente());
    m_qsoma->open();
    if (m_resultado.status.situacao == calculo::Situacao::AliquotaADigitar) {
        // Turns to the tax page first, so the rates to be typed are in view behind the message
        // that asks for them.
        ui->PageControl1->setCurrentWidget(ui->TabSheet4);
        Dialogs::information(this, kTituloAplicacao, m_resultado.status.mensagem);
    }
}

// -------------------------------------------------------------------------------------------
// Quotation date

void TfrmAddOnlyOne::RxSpeedButton1Click()
{
    // A false return means the date was not changed, so the figures on display still hold.
    if (!m_moedas->TrocaDataCotacao(RegrasMoeda::FalhaDigitada::Zera))
        return;
    btnCalculoClick();
    // btnCalculoClick returns before its own posts when the FOB value or currency is missing; this
    // post stores the header in that case too.
    cabecalho().post();
}

// -------------------------------------------------------------------------------------------
// Saving, leaving, deleting

void TfrmAddOnlyOne::mostraCampo(QWidget *campo)
{
    if (campo == ui->valor1 || campo == ui->moeda1)
        ui->PageControl1->setCurrentWidget(ui->TabSheet1);
    else if (campo == ui->EditMargem)
        ui->PageControl1->setCurrentWidget(ui->TabSheet2);
}

// Each entry pairs a condition that is true when something is missing with the words for the
// message and the field to go to. The NCM, FOB value and weight are the same values calculo()
// insists on.
bool TfrmAddOnlyOne::confereParaCalcular()
{
    return EncerramentoPlanilha::Confere(
        this,
        {{!calculo::ncmPreenchido(ncm()), "a posição NCM.", ui->EDTncm},
         {ui->valor1->valor() == 0, "o valor FOB.", ui->valor1},
         {ui->moeda1->text().trimmed().isEmpty(), "a moeda FOB.", ui->moeda1},
         {ui->valor4->valor() == 0, "o PESO.", ui->valor4}},
        [this](QWidget *campo) { mostraCampo(campo); });
}

bool TfrmAddOnlyOne::confereParaSalvar()
{
    using EncerramentoPlanilha::vazio;
    const auto mostra = [this](QWidget *campo) { mostraCampo(campo); };
    // Id 0 and "no button" (-1) both mean no agreement, so the margin is required from id 1
    // upwards.
    const bool acordoSemMargem = m_acordos->checkedId() > 0 && ui->EditMargem->vazio();
    // The chain stops at the first group that fails, so the user deals with one group at a time:
    // identification, then the values needed to calculate, then the margin.
    if (!EncerramentoPlanilha::Confere(
            this,
            {{vazio(ui->edtPlanilha), "o nome do cliente.", ui->edtPlanilha},
             {vazio(ui->edtUsuario), "o nome do Usuário.", ui->edtUsuario},
             {ui->edtArquivo->text().trimmed().isEmpty(), "o nome do Arquivo.", ui->edtArquivo}},
            mostra) ||
        !confereParaCalcular() ||
        !EncerramentoPlanilha::Confere(
            this, {{acordoSemMargem, "a Margem do Acordo.", ui->EditMargem}}, mostra))
        return false;
    if (!m_tributos->confereVermelhos(this)) {
        ui->PageControl1->setCurrentIndex(1);
        return false;
    }
    return true;
}

void TfrmAddOnlyOne::RxSpeedButton2Click()
{
    // The callback moves the focus to edtPlanilha. With the caret in the NCM box that would count
    // as leaving it and run the lookup and its messages in the middle of saving, so the step is
    // skipped there.
    if (!ui->EDTncm->hasFocus())
        m_tributos->antesDeConferir([this] { ui->edtPlanilha->setFocus(); });
    if (!confereParaSalvar())
        return;
    Ampulheta ampulheta;
    // Recalculates so that the rows and the status handed to Grava reflect what is in the boxes at
    // this moment.
    btnCalculoClick();
    if (!EncerramentoPlanilha::Grava(m_dm, this, m_tag, m_resultado.status))
        return;
    // Only a save that succeeded leaves without asking.
    m_fechaSemPerguntar = true;
    close();
}

void TfrmAddOnlyOne::btnCancelarClick()
{
    m_fechaSemPerguntar = true;
    close();
}

// The single gate for leaving: the frame, Esc, cancel, save and delete all arrive here through
// close(). When Fecha returns false the event is ignored and the window stays open with its data.
void TfrmAddOnlyOne::closeEvent(QCloseEvent *event)
{
    if (!EncerramentoPlanilha::Fecha(m_dm, this, ui->edtAcesso->text().toInt(),
                                     m_fechaSemPerguntar)) {
        event->ignore();
        return;
    }
    event->accept();
    // Ends the exec() loop in MostraAdicaoUnica. The result is Rejected after a successful save as
    // well, so it must not be read as a sign that nothing was saved.
    QDialog::done(QDialog::Rejected);
}

void TfrmAddOnlyOne::RxSpeedButton7Click()
{
    if (!EncerramentoPlanilha::Exclui(m_dm, this, m_tag, texto(cabecalho(), "CODIGO")))
        return;
    // The worksheet is gone: nothing is left to ask about.
    m_fechaSemPerguntar = true;
    close();
}

// -------------------------------------------------------------------------------------------
// Help, search key, print and export

void TfrmAddOnlyOne::BtnAjudaClick()
{
    EncerramentoPlanilha::Ajuda(m_dm, 92, this);
}

// The same action searches debit descriptions or tariff codes, depending on which field has the
// focus; in any other field it does nothing.
void TfrmAddOnlyOne::Ajuda1Click()
{
    QWidget *foco = QApplication::focusWidget();
    if (foco == ui->edtDesc)
        ui->sbBusca->click();
    else if (foco == ui->EDTncm)
        ui->btnNCM->click();
}

// Common path for preview, mail and spreadsheet. Calculating first also stores the rows, so the
// output agrees with the boxes, and without a result the user gets a message instead of an empty
// estimate.
void TfrmAddOnlyOne::estimativa(Saida saida)
{
    btnCalculoClick();
    if (!calculado()) {
        Dialogs::critical(this, kTituloAplicacao,
                          QStringLiteral("A planilha não foi calculada: não há estimativa a "
                                         "mostrar."));
        return;
    }
    switch (saida) {
    case Saida::Impressao:
    case Saida::Email: // the mail mode of the data module sends it instead of the preview
        ImpressaoPlanilha::Imprimir(m_dm, TipoPlanilha::AdicaoUnica, this);
        break;
    case Saida::Planilha:
        // When the export reports that it has no file, the focus goes to the file name box so the
        // user can supply one.
        if (ExportaExcel::GeraXls(m_dm, TipoPlanilha::AdicaoUnica, this) ==
            ExportaExcel::Resultado::SemArquivo)
            ui->edtArquivo->setFocus();
        break;
    }
}

void TfrmAddOnlyOne::RxSpeedButton5Click()
{
    estimativa(m_dm.ModoEmail ? Saida::Email : Saida::Impressao);
}

void TfrmAddOnlyOne::RxSpeedButton4Click()
{
    // The mode belongs to the shared data module, so it must be switched off again however the
    // printing ends. The scope guard does this on an error too; otherwise the next preview would
    // be mailed.
    m_dm.ModoEmail = true;
    const auto fim = qScopeGuard([this] { m_dm.ModoEmail = false; });
    RxSpeedButton5Click();
}

void TfrmAddOnlyOne::BtnNeshClick()
{
    estimativa(Saida::Planilha);
}

// Does nothing unless both data modules exist. The tag and the prefilled values are set before
// exec(), because CMFormSetup reads the tag soon after the window appears. The window lives on the
// stack and is destroyed when the modal loop ends.
void MostraAdicaoUnica(QWidget *parent, const PedidoForma &pedido)
{
    if (!dmCalculo || !dravik::dm1)
        return;
    TfrmAddOnlyOne janela(*dmCalculo, *dravik::dm1, parent);
    janela.SetTag(pedido.tag);
    if (pedido.preenchimento)
        janela.Preenche(*pedido.preenchimento);
    janela.exec();
}
