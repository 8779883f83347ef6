#include "calculator/uAddOnlyOne.h"

#include "browser/MontarRTF.h"
#include "browser/NotasAliquota.h"
#include "browser/OBS.h"
#include "calculator/Ampulheta.h"
#include "calculator/Controles.h"
#include "calculator/DataForm.h"
#include "calculator/Debitos.h"
#include "calculator/Dravik.h"
#include "calculator/GravacaoPlanilha.h"
#include "calculator/LinhasTrabalho.h"
#include "calculator/Numeracao.h"
#include "calculator/QuadroValores.h"
#include "calculator/RegrasCabecalho.h"
#include "calculator/calculo/Arredondamento.h"
#include "calculator/calculo/Formatos.h"
#include "calculator/calculo/Tributos.h"
#include "calculator/reports/ExportaExcel.h"
#include "calculator/reports/ImpressaoPlanilha.h"
#include "calculator/uBusPosicao.h"
#include "calculator/uDMCalculo.h"
#include "calculator/uDataCotacao.h"
#include "calculator/uDescricao.h"
#include "calculator/uExs.h"
#include "calculator/uLocMoeda.h"
#include "calculator/uaddComentario.h"
#include "common/About.h"
#include "common/Ajuda.h"
#include "common/Tools.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/SqlDataset.h"
#include "ui_uAddOnlyOne.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QTime>

TfrmAddOnlyOne *frmAddOnlyOne = nullptr;

namespace {

using calculo::Valor;

const QString kFormatoData = QStringLiteral("dd/MM/yyyy");
// The NCM box when nothing is typed ("9999.99.99" mask).
const QString kNcmVazio = QString::fromUtf16(calculo::ncmVazio);
// The comment memo, the item's TEXTO and the header's OBS are TEXT columns.
constexpr int kBytesTexto = 65535;

// Values compared as the columns hold them, so an unchanged value is not written again.
bool mesmoValor(const QVariant &atual, const QVariant &novo)
{
    if (atual.isNull() || novo.isNull())
        return atual.isNull() && novo.isNull();
    const bool numero = novo.typeId() == QMetaType::Double || novo.typeId() == QMetaType::Int ||
                        novo.typeId() == QMetaType::LongLong;
    if (numero) {
        bool ok = false;
        const double a = atual.toDouble(&ok);
        return ok && a == novo.toDouble();
    }
    if (novo.typeId() == QMetaType::QDate)
        return atual.toDate() == novo.toDate();
    return atual.toString() == novo.toString();
}

void escreve(Dataset &linha, const QString &coluna, const QVariant &valor)
{
    if (!mesmoValor(linha.field(coluna).value(), valor))
        linha.setValue(coluna, valor);
}

void escreve(Dataset &linha, const char *coluna, const QVariant &valor)
{
    escreve(linha, QString::fromLatin1(coluna), valor);
}

QString texto(const Dataset &linha, const char *coluna)
{
    return linha.field(QLatin1String(coluna)).asString();
}

double numero(const Dataset &linha, const char *coluna)
{
    return linha.field(QLatin1String(coluna)).asFloat();
}

bool editando(const Dataset &d)
{
    return d.state() == Dataset::State::Edit || d.state() == Dataset::State::Insert;
}

calculo::Separadores separadores()
{
    return calculo::Separadores::de(QLocale());
}

// Money cells of the debit grid.
class ValorDaGrade : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &valor, const QLocale &) const override
    {
        bool ok = false;
        const double v = valor.toDouble(&ok);
        return ok && valor.typeId() != QMetaType::QString ? calculo::textoValor(v, separadores())
                                                          : valor.toString();
    }
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() == 1)
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }
};

} // namespace

// One amount line: its boxes and the header and item columns behind it.
struct TfrmAddOnlyOne::Linha
{
    RegrasMoeda::Linha qual;
    QLineEdit *moeda;
    CampoValor *cotacao;
    QLabel *nome;
    const char *colunaMoeda;
    const char *colunaCotacao;
};

// One tax line of "Impostos / Multas".
struct TfrmAddOnlyOne::Tributo
{
    OpcoesTributo::Imposto imposto;
    QLabel *tec;
    QComboBox *tipo;
    CampoValor *valor;
    CampoValor *espelho; // the hidden rate in force
    const char *sufixo;  // II, IPI, PIS, COFINS
};

TfrmAddOnlyOne::TfrmAddOnlyOne(TdmCalculo &dm, dravik::Tdm1 &tarifa, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmAddOnlyOne>()), m_dm(dm), m_tarifa(tarifa),
      m_qTec(std::make_unique<SqlDataset>(dm.dbt_Calc())),
      m_qsoma(std::make_unique<SqlDataset>(dm.dbt_Calc())),
      m_soma2(std::make_unique<SqlDataset>(dm.dbt_Calc())),
      m_qCliente(std::make_unique<SqlDataset>(dm.dbt_Calc())),
      m_qUsuario(std::make_unique<SqlDataset>(dm.dbt_Calc()))
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(841, 551);
    if (!frmAddOnlyOne)
        frmAddOnlyOne = this;

    m_qTec->setSql(QStringLiteral("SELECT * FROM tec WHERE posicao LIKE :posicao AND tipo <> 50 "
                                  "ORDER BY posicao, tipo, ant"));
    m_qTec->addCalculatedField(QStringLiteral("_TipoEx"), &TdmCalculo::TipoEx);
    m_qsoma->setSql(LinhasTrabalho::sqlTotaisItens());
    m_soma2->setSql(QStringLiteral("SELECT sum(valorbr) total FROM debitoatual WHERE (ip = :ip) "
                                   "AND (planilha = :id) AND (cliente = :cliente)"));

    m_linhas = {
        {RegrasMoeda::Linha::Fob, ui->moeda1, ui->cotacao1, ui->lbDescFOB, "MOEDAFOB",
         "COTACAOFOB"},
        {RegrasMoeda::Linha::Frete, ui->moeda2, ui->cotacao2, ui->lbDescFRETE, "MOEDAFRETE",
         "COTACAOFRE"},
        {RegrasMoeda::Linha::Seguro, ui->EDMoeda, ui->EDCotacao, ui->lbDescSEGURO, "MOEDASEGUR",
         "COTACAOSEG"},
        {RegrasMoeda::Linha::Capatazia, ui->moeda3, ui->cotacao3, ui->lbDescCAPATAZIA, "MOEDACAPAT",
         "COTACAOCAP"},
    };
    using I = OpcoesTributo::Imposto;
    m_tributos = {
        {I::II, ui->lbPercII, ui->TipoII, ui->lbPercII2, ui->edtii, "II"},
        {I::IPI, ui->lbPercIpi, ui->TipoIPI, ui->lbPercIpi2, ui->edtipi, "IPI"},
        {I::PIS, ui->lbPercPIS, ui->TipoPis, ui->lbPercPIS2, ui->edtPIS, "PIS"},
        {I::COFINS, ui->lbPercCofins, ui->tipoCofins, ui->lbPercCofins2, ui->edtCOFINS, "COFINS"},
    };
    for (const Tributo &t : m_tributos)
        t.tipo->addItems(OpcoesTributo::entradas(t.imposto));
    ui->tipoICMS->addItems(OpcoesTributo::entradasIcms());

    m_acordos = new QButtonGroup(this);
    const QList<QAbstractButton *> acordos{ui->ACORDOS0, ui->ACORDOS1, ui->ACORDOS2, ui->ACORDOS3,
                                           ui->ACORDOS4};
    for (int i = 0; i < acordos.size(); ++i)
        m_acordos->addButton(acordos[i], i);
    m_mt = new QButtonGroup(this);
    m_mt->addButton(ui->MT0, 0);
    m_mt->addButton(ui->MT1, 1);
    m_mt->addButton(ui->MT2, 2);
    m_mm = new QButtonGroup(this);
    m_mm->addButton(ui->MM0, 0);
    m_mm->addButton(ui->MM1, 1);

    ui->edtSiscomex->setValor(154.23);
    ui->CurrencyEdit3->setValor(1);
    ui->TXArmazenagem->setValor(1);
    ui->quadro->setTituloTotal(QStringLiteral("TOTAL PLANILHA"));
    ui->edtPlanilha->lineEdit()->setMaxLength(40);
    ui->edtUsuario->lineEdit()->setMaxLength(20);
    Controles::limitaBytes(ui->mComentario, kBytesTexto);

    m_debitos = new DatasetModel(&m_dm.tbDiversosAtu(), this);
    m_debitos->setColumns({QStringLiteral("Descricao"), QStringLiteral("ValorBR")},
                          {QStringLiteral("DESCRIÇÃO"), QStringLiteral("VALOR")});
    ui->DBGrid1->setModel(m_debitos);
    ui->DBGrid1->setItemDelegate(new ValorDaGrade(ui->DBGrid1));
    ui->DBGrid1->verticalHeader()->hide();
    ui->DBGrid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ui->DBGrid1->setColumnWidth(1, 130);
    connect(ui->DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &atual) {
                if (atual.isValid())
                    m_debitos->setCurrentRow(atual.row());
            });

    addAction(ui->Ajuda1);
    addAction(ui->AjudaF1);
    liga();
    qApp->installEventFilter(this);
    LimparLabel();
}

TfrmAddOnlyOne::~TfrmAddOnlyOne()
{
    qApp->removeEventFilter(this);
    if (frmAddOnlyOne == this)
        frmAddOnlyOne = nullptr;
}

// A handler the user triggers never lets an error escape: the cursor comes back and the user
// reads what went wrong.
template <typename F> void TfrmAddOnlyOne::protege(F &&acao)
{
    try {
        acao();
    } catch (const TecError &e) {
        Dialogs::critical(this, kTituloAplicacao, e.message());
    } catch (const std::exception &e) {
        Dialogs::critical(this, kTituloAplicacao, QString::fromLocal8Bit(e.what()));
    }
}

SqlDataset &TfrmAddOnlyOne::cabecalho()
{
    return m_dm.tbPlanilhaAtu();
}

SqlDataset &TfrmAddOnlyOne::item()
{
    return m_dm.tbItensAtu();
}

std::array<std::pair<QCheckBox *, const char *>, 8> TfrmAddOnlyOne::caixasIncidencia() const
{
    return {{{ui->incideII, "INCIDEII"},
             {ui->IncideIPI, "INCIDEIPI"},
             {ui->IncidePIS, "INCIDEPIS"},
             {ui->IncideCOFINS, "INCIDECOFINS"},
             {ui->IncideSISCOMEX, "INCIDESISCOMEX"},
             {ui->IncideARM, "INCIDEARM"},
             {ui->IncideAFRMM, "INCIDEAFRMM"},
             {ui->IncideOutros, "INCIDEOUTROS"}}};
}

QString TfrmAddOnlyOne::ncm() const
{
    return ui->EDTncm->displayText();
}

QString TfrmAddOnlyOne::dataCotacao() const
{
    return ui->edtCotacao->displayText().trimmed();
}

// -------------------------------------------------------------------------------------------
// Wiring

void TfrmAddOnlyOne::liga()
{
    auto clique = [this](QAbstractButton *b, void (TfrmAddOnlyOne::*slot)()) {
        connect(b, &QAbstractButton::clicked, this,
                [this, slot] { protege([&] { (this->*slot)(); }); });
    };
    auto alterado = [this](CampoValor *c, void (TfrmAddOnlyOne::*slot)()) {
        connect(c, &CampoValor::alterado, this,
                [this, slot] { protege([&] { (this->*slot)(); }); });
    };
    auto sai = [this](QWidget *w, void (TfrmAddOnlyOne::*slot)()) {
        Controles::aoSair(w, [this, slot] { protege([&] { (this->*slot)(); }); });
    };

    clique(ui->btnCalculo, &TfrmAddOnlyOne::btnCalculoClick);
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
    clique(ui->btnNovo, &TfrmAddOnlyOne::btnNovoClick);
    clique(ui->btnAltItem, &TfrmAddOnlyOne::btnAltItemClick);
    clique(ui->btnExcItem, &TfrmAddOnlyOne::btnExcItemClick);
    clique(ui->btngravar, &TfrmAddOnlyOne::btngravarClick);
    clique(ui->btncancelitem, &TfrmAddOnlyOne::btncancelitemClick);
    clique(ui->sbBusca, &TfrmAddOnlyOne::sbBuscaClick);
    clique(ui->AbreII, &TfrmAddOnlyOne::AbreIIClick);
    clique(ui->AbreIPI, &TfrmAddOnlyOne::AbreIPIClick);
    clique(ui->AbrePis, &TfrmAddOnlyOne::AbreCofinsClick);
    clique(ui->AbreCofins, &TfrmAddOnlyOne::AbreCofinsClick);
    clique(ui->AbreICMS, &TfrmAddOnlyOne::AbreICMSClick);
    clique(ui->AbreUnidade, &TfrmAddOnlyOne::AbreUnidadeClick);
    clique(ui->AbreNVE, &TfrmAddOnlyOne::AbreNVEClick);
    clique(ui->AbreSecex, &TfrmAddOnlyOne::AbreSecexClick);
    connect(ui->Ajuda1, &QAction::triggered, this, [this] { protege([&] { Ajuda1Click(); }); });
    connect(ui->AjudaF1, &QAction::triggered, this, [this] { protege([&] { BtnAjudaClick(); }); });

    connect(ui->EDTncm, &QLineEdit::textChanged, this,
            [this] { protege([&] { EDTncmChange(); }); });
    sai(ui->EDTncm, &TfrmAddOnlyOne::EDTncmExit);
    connect(ui->edtCotacao, &QLineEdit::textChanged, this,
            [this] { protege([&] { edtCotacaoChange(); }); });

    alterado(ui->valor1, &TfrmAddOnlyOne::valor1Change);
    alterado(ui->valor2, &TfrmAddOnlyOne::valor2Change);
    alterado(ui->ValorSeguro, &TfrmAddOnlyOne::ValorSeguroChange);
    alterado(ui->valor3, &TfrmAddOnlyOne::valor3Change);
    alterado(ui->valor4, &TfrmAddOnlyOne::valor4Change);
    alterado(ui->edtQtde, &TfrmAddOnlyOne::edtQtdeChange);
    sai(ui->edtQtde, &TfrmAddOnlyOne::edtQtdeExit);
    alterado(ui->TXArmazenagem, &TfrmAddOnlyOne::TXArmazenagemChange);
    alterado(ui->TXOutrasDespesasAFRMM, &TfrmAddOnlyOne::TXArmazenagemChange);
    sai(ui->TXArmazenagem, &TfrmAddOnlyOne::TXArmazenagemExit);
    sai(ui->TXOutrasDespesasAFRMM, &TfrmAddOnlyOne::TXArmazenagemExit);
    sai(ui->Capatazia, &TfrmAddOnlyOne::CapataziaExit);
    sai(ui->CurrencyEdit1, &TfrmAddOnlyOne::CurrencyEdit1Exit);
    alterado(ui->EditMargem, &TfrmAddOnlyOne::EditMargemChange);
    alterado(ui->EDTTOTDIVERSOS, &TfrmAddOnlyOne::EDTTOTDIVERSOSChange);

    for (QRadioButton *r : {ui->RadioButton1, ui->RadioButton2, ui->RadioButton3})
        connect(r, &QRadioButton::toggled, this, [this](bool marcado) {
            if (marcado)
                protege([&] { RadioButton2Click(); });
        });
    connect(m_mt, &QButtonGroup::idToggled, this, [this](int, bool marcado) {
        if (marcado)
            protege([&] { MTClick(); });
    });
    connect(m_acordos, &QButtonGroup::idToggled, this, [this](int, bool marcado) {
        if (marcado)
            protege([&] { ACORDOSClick(); });
    });
    connect(ui->IncideOutros, &QCheckBox::toggled, this,
            [this] { protege([&] { IncideOutrosClick(); }); });
    // The four incidence boxes of the taxes store themselves on leaving.
    const auto caixas = caixasIncidencia();
    for (auto par = caixas.begin(); par != caixas.begin() + 4; ++par) {
        QCheckBox *caixa = par->first;
        const char *coluna = par->second;
        Controles::aoSair(caixa, [this, caixa, coluna] {
            protege([&] {
                escreve(item(), coluna, caixa->isChecked() ? 1 : 0);
                item().post();
            });
        });
    }

    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this](int) {
        QWidget *pagina = ui->PageControl1->currentWidget();
        if (pagina == ui->TabSheet3)
            protege([&] { TabSheet3Show(); });
        else if (pagina == ui->TabSheet5)
            protege([&] { TabSheet5Show(); });
    });
    Controles::aoEntrar(ui->TabSheet4, [this] { protege([&] { TabSheet4Enter(); }); });

    // Upper-case entries; the file name refuses what a file name cannot hold.
    for (QLineEdit *e :
         {ui->edtPlanilha->lineEdit(), ui->edtUsuario->lineEdit(), ui->edtArquivo, ui->edtDesc}) {
        connect(e, &QLineEdit::textEdited, this, [e](const QString &t) {
            const int at = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(at);
        });
    }
    ui->edtArquivo->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[^\"*/:<>?\\\\|]*")), ui->edtArquivo));

    ligaMoedas();
    ligaTributos();
}

void TfrmAddOnlyOne::ligaMoedas()
{
    const auto codigo =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), this);
    for (const Linha &l : m_linhas) {
        const Linha *linha = &l;
        l.moeda->setValidator(codigo);
        QAction *busca = l.moeda->addAction(
            style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
        busca->setObjectName(l.moeda->objectName() + QStringLiteral("Button"));
        connect(busca, &QAction::triggered, this,
                [this, linha] { protege([&] { moedaButtonClick(*linha); }); });
        connect(l.moeda, &QLineEdit::textChanged, this,
                [this, linha] { protege([&] { moedaChange(*linha); }); });
        Controles::aoSair(l.moeda, [this, linha] { protege([&] { moedaExit(*linha); }); });
        connect(l.cotacao, &CampoValor::alterado, this,
                [this, linha] { protege([&] { cotacaoChange(*linha); }); });
    }
    // The Siscomex line's boxes act on the capatazia line.
    const Linha *capatazia = &m_linhas[3];
    connect(ui->ComboEdit1, &QLineEdit::textChanged, this,
            [this, capatazia] { protege([&] { moedaChange(*capatazia); }); });
    Controles::aoSair(ui->ComboEdit1,
                      [this, capatazia] { protege([&] { moedaExit(*capatazia); }); });
    connect(ui->CurrencyEdit3, &CampoValor::alterado, this,
            [this, capatazia] { protege([&] { cotacaoChange(*capatazia); }); });
}

void TfrmAddOnlyOne::ligaTributos()
{
    for (const Tributo &t : m_tributos) {
        const Tributo *tributo = &t;
        connect(t.tipo, &QComboBox::activated, this,
                [this, tributo] { protege([&] { TipoChange(*tributo); }); });
        Controles::aoSair(t.tipo, [this, tributo] { protege([&] { TipoExit(*tributo); }); });
        Controles::aoSair(t.valor,
                          [this, tributo] { protege([&] { ValorTributoExit(*tributo); }); });
    }
    connect(ui->tipoICMS, &QComboBox::activated, this,
            [this] { protege([&] { tipoICMSChange(); }); });
    Controles::aoSair(ui->tipoICMS, [this] { protege([&] { tipoICMSExit(); }); });
    Controles::aoSair(ui->lbpercIcms2, [this] {
        protege([&] {
            pintaVermelho(ui->lbpercIcms2, false);
            escreve(item(), "PERCICMS", ui->lbpercIcms2->valor());
            item().post();
        });
    });
}

// -------------------------------------------------------------------------------------------
// Showing and loading

void TfrmAddOnlyOne::Preenche(const PreenchimentoForma &p)
{
    ui->edtCotacao->setText(p.edtCotacao);
    if (p.seguro == 0)
        ui->RadioButton2->setChecked(true);
    else if (p.seguro == 1)
        ui->RadioButton1->setChecked(true);
    else if (p.seguro == 2)
        ui->RadioButton3->setChecked(true);
    if (p.Capatazia)
        Controles::marca(ui->Capatazia, *p.Capatazia);
    ui->edtID->setText(QString::number(p.edtID));
    ui->mComentario->setPlainText(p.mComentario);
    ui->TXArmazenagem->setValor(p.TXArmazenagem);
    ui->Memo2->setPlainText(p.Memo2);
    ui->lbUnidade->setText(p.lbUnidade);
    ui->lbNVE->setText(p.lbNVE);
    ui->lbSecex->setText(p.lbSecex);
}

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
    repaint();
    m_carregando = true;
    // Whatever ends the load, the storage rate is stored again from then on.
    const auto fim = qScopeGuard([this] { m_carregando = false; });
    ui->PageControl1->setCurrentIndex(0);
    protege([&] {
        Ampulheta ampulheta;
        preencheListas();
        ui->edtAcesso->setText(texto(cabecalho(), "CODIGO"));
        ui->edtID->setText(texto(cabecalho(), "ID"));
        if (m_tag == 0)
            carregaNova();
        else if (m_tag == 1)
            carregaAberta();
    });
}

// The name lists hold the names of saved worksheets: of every client when the database is the
// shared one, else of this client and station.
void TfrmAddOnlyOne::preencheListas()
{
    const bool todos = !m_dm.FiltraCliente();
    const std::pair<SqlDataset *, QComboBox *> listas[] = {{m_qCliente.get(), ui->edtPlanilha},
                                                           {m_qUsuario.get(), ui->edtUsuario}};
    const char *colunas[] = {"nomepl", "usuario"};
    int i = 0;
    for (const auto &[lista, combo] : listas) {
        const QString coluna = QLatin1String(colunas[i++]);
        lista->close();
        lista->setSql(
            todos ? QStringLiteral("select distinct %1 from planilha  order by %1").arg(coluna)
                  : QStringLiteral("SELECT DISTINCT %1 FROM planilha WHERE cliente = "
                                   ":cliente AND ip = :ip ORDER BY %1")
                        .arg(coluna));
        lista->setParam(QStringLiteral("cliente"), m_dm.Cliente());
        lista->setParam(QStringLiteral("ip"), m_dm.IP());
        lista->open();
        const QString atual = combo->currentText();
        combo->clear();
        for (lista->first(); !lista->eof(); lista->next())
            combo->addItem(lista->field(coluna).asString());
        combo->setEditText(atual);
        lista->close();
    }
}

void TfrmAddOnlyOne::carregaNova()
{
    SqlDataset &c = cabecalho();
    const QDate hoje = c.field(QStringLiteral("DATAATUAL")).asDate();
    ui->edtHoje->setText((hoje.isValid() ? hoje : QDate::currentDate()).toString(kFormatoData));
    ui->edtHora->setText(texto(c, "HORA"));
    const QDate moeda = c.field(QStringLiteral("MOEDA")).asDate();
    ui->edtCotacao->setText(moeda.isValid() ? moeda.toString(kFormatoData)
                                            : RegrasMoeda::kCotacaoDigitada);
    const PadroesEstacao padroes = m_dm.CarregaPadroesEstacao();
    ui->edtUsuario->setEditText(padroes.usuario);
    Controles::marca(ui->Capatazia, padroes.cpt);
    Controles::marca(ui->incideII, padroes.ii);
    Controles::marca(ui->IncideIPI, padroes.ipi);
    Controles::marca(ui->IncidePIS, padroes.pis);
    Controles::marca(ui->IncideCOFINS, padroes.cofins);
    Controles::marca(ui->IncideSISCOMEX, padroes.siscomex);
    Controles::marca(ui->IncideARM, padroes.arm);
    Controles::marca(ui->IncideAFRMM, padroes.afrmm);
    Controles::marca(ui->IncideOutros, padroes.outros);
    // The one addition exists from the start, so every later write finds its row.
    item().post();
    ui->edtPlanilha->setFocus();
}

void TfrmAddOnlyOne::carregaAberta()
{
    SqlDataset &c = cabecalho();
    ui->edtPlanilha->setEditText(texto(c, "NOMEPL"));
    ui->edtHoje->setText(c.field(QStringLiteral("DATAATUAL")).asDate().toString(kFormatoData));
    ui->edtHora->setText(texto(c, "HORA"));
    ui->edtUsuario->setEditText(texto(c, "USUARIO"));
    ui->edtArquivo->setText(texto(c, "ARQUIVO"));
    const QDate moeda = c.field(QStringLiteral("MOEDA")).asDate();
    ui->edtCotacao->setText(moeda.isValid() ? moeda.toString(kFormatoData)
                                            : RegrasMoeda::kCotacaoDigitada);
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
    ui->lbUnidade->setText(texto(i, "UNIDADE"));
    ui->lbNVE->setText(texto(i, "NVE"));
    ui->lbSecex->setText(texto(i, "SECEX"));
    ui->edtQtde->setValor(numero(i, "QTDE"));
    ui->Memo2->setPlainText(texto(i, "TEXTO"));
    m_idEscolhido = int(i.field(QStringLiteral("C")).asInteger());

    for (const Tributo &t : m_tributos) {
        t.tec->setText(texto(i, qPrintable(QStringLiteral("TEC") + QLatin1String(t.sufixo))));
        const double perc = numero(i, qPrintable(QStringLiteral("PERC") + QLatin1String(t.sufixo)));
        t.valor->setValor(perc);
        t.espelho->setValor(perc);
        Controles::indice(
            t.tipo, int(i.field(QStringLiteral("TIPO") + QLatin1String(t.sufixo)).asInteger()));
        estadoDoValor(t);
    }
    for (const auto &[caixa, coluna] : caixasIncidencia())
        Controles::marca(caixa, i.field(QLatin1String(coluna)).asInteger() == 1);
    ui->edtOutrosVal->setValor(numero(i, "VALOROUTROSBR"));
    ui->lbpercIcms->setText(texto(i, "TECICMS"));
    ui->lbpercIcms2->setValor(numero(i, "PERCICMS"));
    Controles::indice(ui->tipoICMS, int(i.field(QStringLiteral("TIPOICMS")).asInteger()));
    const bool imune = OpcoesTributo::icmsImune(Controles::escolha(ui->tipoICMS));
    ui->lbpercIcms2->setReadOnly(imune);
    ui->lbpercIcms2->setFocusPolicy(imune ? Qt::ClickFocus : Qt::StrongFocus);

    Controles::item(m_mt, int(i.field(QStringLiteral("TRANSPTIPO")).asInteger()));
    Controles::item(m_mm, int(i.field(QStringLiteral("MARINHA")).asInteger()));
    ui->EditMargem->setValor(numero(i, "MARGEM"));
    Controles::item(m_acordos, int(i.field(QStringLiteral("ACORDO")).asInteger()));
    // The transport's handler set its defaults; the stored rates come back over them.
    ui->TXArmazenagem->setValor(numero(i, "ARM"));
    ui->TXOutrasDespesasAFRMM->setValor(numero(i, "OutrasAFRMM"));
    ui->CurrencyEdit1->setValor(numero(i, "MULTABR"));
    btnCalculoClick();
}

// -------------------------------------------------------------------------------------------
// Keys: Enter walks the fields, Esc leaves.

bool TfrmAddOnlyOne::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || w->window() != this || !isActiveWindow())
        return QDialog::eventFilter(watched, event);
    auto *tecla = static_cast<QKeyEvent *>(event);
    const int key = tecla->key();
    if (key == Qt::Key_Escape) {
        close();
        return true;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return QDialog::eventFilter(watched, event);
    if (w == ui->mComentario && tecla->modifiers().testFlag(Qt::ControlModifier)) {
        ui->mComentario->textCursor().insertText(QStringLiteral("\n"));
        return true;
    }
    if (w == ui->edttotal) {
        if (!ui->edtDesc->text().isEmpty() && !ui->edttotal->text().isEmpty() &&
            ui->edttotal->valor() != 0)
            ui->btngravar->click();
        return true;
    }
    focusNextChild();
    return true;
}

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

void TfrmAddOnlyOne::valor2Change()
{
    escreve(cabecalho(), "VALORFRETE", ui->valor2->valor());
    item().post();
    if (ui->valor2->valor() == 0)
        LimparLabel();
}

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

void TfrmAddOnlyOne::valor4Change()
{
    escreve(cabecalho(), "PESO", ui->valor4->valor());
    escreve(item(), "PESO", ui->valor4->valor());
}

void TfrmAddOnlyOne::edtQtdeChange()
{
    escreve(item(), "QTDE", qint64(ui->edtQtde->valor()));
}

void TfrmAddOnlyOne::edtQtdeExit()
{
    if (!editando(item()))
        return;
    ui->PageControl1->setCurrentWidget(ui->TabSheet1);
    ui->valor1->setFocus();
}

void TfrmAddOnlyOne::edtCotacaoChange()
{
    const QString data = dataCotacao();
    if (RegrasMoeda::digitada(data)) {
        escreve(cabecalho(), "MOEDA", QVariant());
        return;
    }
    const QDate dia = QDate::fromString(data, kFormatoData);
    escreve(cabecalho(), "MOEDA", dia.isValid() ? QVariant(dia) : QVariant());
}

void TfrmAddOnlyOne::RadioButton2Click()
{
    using calculo::ModoSeguro;
    const ModoSeguro escolhido = ui->RadioButton2->isChecked()   ? ModoSeguro::Valor
                                 : ui->RadioButton3->isChecked() ? ModoSeguro::PercentualFobFrete
                                                                 : ModoSeguro::PercentualFob;
    const auto s = RegrasCabecalho::escolheSeguro(escolhido, ui->moeda1->text(), ui->moeda2->text(),
                                                  RegrasCabecalho::Forma::AdicaoUnica);
    if (s.recusado) {
        Dialogs::information(this, kTituloAplicacao, RegrasMoeda::kMoedasDiferentes);
        ui->RadioButton2->setChecked(true); // which runs this handler for "VALOR"
        return;
    }
    ui->ValorSeguro->setDecimais(s.decimais);
    escreve(cabecalho(), "SEGUROVAL", RegrasCabecalho::seguroVal(s.modo));
    if (s.modo == ModoSeguro::Valor) {
        if (s.limpaMoeda) {
            Controles::texto(ui->EDMoeda, QString());
            ui->EDCotacao->setValor(0);
        }
        ui->EDMoeda->setReadOnly(false);
        ui->EDMoeda->setFocusPolicy(Qt::StrongFocus);
        ui->EDCotacao->setVisible(true);
        return;
    }
    Controles::texto(ui->EDMoeda, ui->moeda1->text());
    ui->EDCotacao->setValor(ui->cotacao1->valor());
    ui->EDMoeda->setReadOnly(true);
    ui->EDMoeda->setFocusPolicy(Qt::ClickFocus);
}

void TfrmAddOnlyOne::MTClick()
{
    const auto tipo = calculo::transporte(m_mt->checkedId()).value_or(calculo::Transporte::Aereo);
    const auto t =
        RegrasCabecalho::escolheTransporte(tipo, RegrasCabecalho::Forma::AdicaoUnica,
                                           !cabecalho().field(QStringLiteral("ARM")).isNull());
    ui->MM->setVisible(t.marinhaVisivel);
    Controles::item(m_mm, t.marinha);
    ui->lbOutrasDespesas->setVisible(t.marinhaVisivel);
    ui->TXOutrasDespesasAFRMM->setVisible(t.marinhaVisivel);
    if (t.taxaArmazenagem)
        ui->TXArmazenagem->setValor(*t.taxaArmazenagem);
    if (t.zeraOutrasAfrmm)
        ui->TXOutrasDespesasAFRMM->setValor(0);
}

void TfrmAddOnlyOne::TXArmazenagemChange()
{
    if (m_carregando)
        return;
    escreve(item(), "ARM", ui->TXArmazenagem->valor());
}

void TfrmAddOnlyOne::TXArmazenagemExit()
{
    if (ui->PageControl1->currentWidget() != ui->TabSheet2)
        return; // the user went to another page: it stays in front
    btnCalculoClick();
    ui->PageControl1->setCurrentWidget(ui->TabSheet5);
    ui->btnNovo->click();
}

void TfrmAddOnlyOne::CapataziaExit()
{
    escreve(cabecalho(), "CPT", ui->Capatazia->isChecked() ? 1 : 0);
    cabecalho().post();
}

void TfrmAddOnlyOne::CurrencyEdit1Exit()
{
    if (ui->PageControl1->currentWidget() != ui->TabSheet4)
        return; // the user went to another page: it stays in front
    ui->PageControl1->setCurrentWidget(ui->TabSheet2);
    if (QAbstractButton *b = m_acordos->checkedButton())
        b->setFocus();
}

void TfrmAddOnlyOne::TabSheet4Enter()
{
    if (!editando(item()) || ui->valor1->valor() != 0)
        return;
    Dialogs::information(this, kTituloAplicacao, QStringLiteral("Valor FOB não preenchido!"));
    ui->PageControl1->setCurrentWidget(ui->TabSheet1);
    ui->valor1->setFocus();
}

// -------------------------------------------------------------------------------------------
// Currencies

RegrasMoeda::Cabecalho TfrmAddOnlyOne::cabecalhoMoedas() const
{
    const SqlDataset &c = m_dm.tbPlanilhaAtu();
    if (!c.isActive() || c.isEmpty())
        return {};
    return {texto(c, "SWIFT"), numero(c, "COTACAOUSD"), numero(c, "COTACAOME")};
}

void TfrmAddOnlyOne::aplicaMe(const std::optional<RegrasMoeda::Cabecalho> &nova)
{
    if (!nova)
        return;
    escreve(cabecalho(), "SWIFT", nova->swift);
    escreve(cabecalho(), "COTACAOME", nova->cotacaoMe);
}

RegrasMoeda::Cotacao TfrmAddOnlyOne::buscaCotacao(const QString &codigo, const QString &data)
{
    if (m_dm.BuscaCotacao(codigo, data))
        return {true, m_dm.Cotacao(), m_dm.DescMoeda()};
    // A typed-rate worksheet names a currency it has no rate for.
    QString nome;
    if (RegrasMoeda::digitada(data) && codigo.trimmed().size() >= 3) {
        QSqlQuery q = m_dm.dbt_Calc().prepare(
            QStringLiteral("SELECT descricao FROM codpais WHERE codigo = ? LIMIT 1"));
        q.addBindValue(codigo.trimmed());
        m_dm.dbt_Calc().exec(q);
        if (q.next())
            nome = q.value(0).toString().toUpper();
    }
    return {false, 0, nome};
}

void TfrmAddOnlyOne::moedaChange(const Linha &linha)
{
    const QString data = dataCotacao();
    const RegrasMoeda::Troca t = RegrasMoeda::trocaCodigo(
        linha.qual, linha.moeda->text(), data, cabecalhoMoedas(),
        [&](const QString &codigo) { return buscaCotacao(codigo, data); },
        [this](const QString &codigo) -> std::optional<QString> {
            QSqlQuery q = m_dm.dbt_Calc().prepare(QStringLiteral(
                "SELECT p.descricao FROM codfator f JOIN codpais p ON f.codpais = p.cod WHERE "
                "p.codigo = ? LIMIT 1"));
            q.addBindValue(codigo);
            m_dm.dbt_Calc().exec(q);
            if (!q.next())
                return std::nullopt;
            return q.value(0).toString();
        });
    linha.nome->setText(t.nome);
    linha.cotacao->setValor(t.cotacao);
    if (t.gravaCodigo) {
        const QString codigo = linha.moeda->text().trimmed();
        escreve(cabecalho(), linha.colunaMoeda, codigo);
        escreve(item(), linha.colunaMoeda, codigo);
        item().post();
    }
    aplicaMe(t.novaMe);
    if (t.moedaInvalida && !m_mensagemMoeda) {
        m_mensagemMoeda = true;
        const auto fim = qScopeGuard([this] { m_mensagemMoeda = false; });
        Dialogs::information(this, kTituloAplicacao,
                             RegrasMoeda::mensagemMoedaInvalida(cabecalhoMoedas().swift));
        linha.moeda->setFocus();
    }
}

void TfrmAddOnlyOne::moedaExit(const Linha &linha)
{
    if (m_mensagemMoeda)
        return;
    if (linha.moeda->text().trimmed().isEmpty())
        Controles::texto(linha.moeda, RegrasMoeda::kDolar);
    const QString data = dataCotacao();
    const RegrasMoeda::Saida s =
        RegrasMoeda::saiCodigo(linha.moeda->text(), cabecalhoMoedas(),
                               [&](const QString &codigo) { return buscaCotacao(codigo, data); });
    if (s.achou) {
        linha.cotacao->setValor(s.cotacao);
        linha.nome->setText(s.nome);
        aplicaMe(s.novaMe);
    } else {
        m_mensagemMoeda = true;
        const auto fim = qScopeGuard([this] { m_mensagemMoeda = false; });
        Dialogs::information(this, kTituloAplicacao, RegrasMoeda::kMoedaNaoEncontrada);
        linha.cotacao->setValor(0);
        linha.nome->clear();
        Controles::texto(linha.moeda, QString());
        linha.moeda->setFocus();
    }
    if ((linha.qual == RegrasMoeda::Linha::Fob || linha.qual == RegrasMoeda::Linha::Frete) &&
        ui->RadioButton3->isChecked() &&
        RegrasMoeda::percentualFobFreteInvalido(ui->moeda1->text(), ui->moeda2->text())) {
        ui->ValorSeguro->setValor(0);
        Controles::texto(ui->EDMoeda, QString());
        ui->RadioButton2->setChecked(true);
        ui->valor2->setFocus();
    }
    if (linha.qual == RegrasMoeda::Linha::Capatazia && s.achou &&
        ui->PageControl1->currentWidget() == ui->TabSheet1) {
        ui->PageControl1->setCurrentWidget(ui->TabSheet4);
        ui->TipoII->setFocus();
    }
}

void TfrmAddOnlyOne::moedaButtonClick(const Linha &linha)
{
    Controles::texto(linha.moeda, QString());
    dravik::TfrmLocMoeda picker(m_dm, this);
    if (picker.exec() == QDialog::Accepted && picker.Codigo())
        Controles::texto(linha.moeda, *picker.Codigo());
    linha.moeda->setFocus();
}

void TfrmAddOnlyOne::cotacaoChange(const Linha &linha)
{
    escreve(cabecalho(), linha.colunaCotacao, linha.cotacao->valor());
    escreve(item(), linha.colunaCotacao, linha.cotacao->valor());
    item().post();
}

// -------------------------------------------------------------------------------------------
// NCM entry

void TfrmAddOnlyOne::EDTncmChange()
{
    // A new code starts with no tariff line chosen, so a choice made for the code before is
    // never applied to this one.
    m_idEscolhido = 0;
    for (const Tributo &t : m_tributos) {
        t.espelho->setValor(0);
        t.tec->setText(QStringLiteral("0,00"));
        t.valor->setValor(0);
        Controles::indice(t.tipo, 0);
        estadoDoValor(t);
    }
    ui->edtOutrosVal->setValor(0);
    ui->lbpercIcms->setText(QStringLiteral("0,00"));
    ui->lbpercIcms2->setValor(0);
    Controles::indice(ui->tipoICMS, 0);
    ui->edtQtde->setValor(0);
    ui->lbUnidade->clear();
    ui->lbNVE->clear();
    ui->lbSecex->clear();
    ui->Memo2->clear();
    LimparLabel();
}

void TfrmAddOnlyOne::EDTncmExit()
{
    ++m_saidasNcm;
    if (ncm() == kNcmVazio) {
        Dialogs::information(this, kTituloAplicacao,
                             QStringLiteral("ATENÇÃO\rEste campo não pode ficar vazio."));
        ui->EDTncm->setFocus();
        return;
    }
    Ampulheta ampulheta;
    SqlDataset &tec = *m_qTec;
    tec.close();
    tec.setParam(QStringLiteral("posicao"), ncm());
    tec.open();
    if (tec.isEmpty()) {
        Dialogs::information(this, kTituloAplicacao, QStringLiteral("Posição não encontrada!"));
        ui->edtii->setValor(0);
        ui->edtipi->setValor(0);
        ui->Memo2->clear();
        Controles::texto(ui->EDTncm, QString());
        ui->lbUnidade->clear();
        ui->lbNVE->clear();
        ui->lbSecex->clear();
        ui->edtQtde->setValor(0);
        for (const Tributo &t : m_tributos)
            t.tec->setText(QStringLiteral("0,00"));
        ui->EDTncm->setFocus();
        LimparLabel();
        return;
    }
    if (tec.recordCount() > 1 && m_idEscolhido == 0) {
        dravik::TfrmExs chooser(
            tec, [this](const QString &conv) { return m_tarifa.ValorConvergencia(conv); }, this);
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
            ui->edtii->setValor(ii.valor);
            ui->lbPercII->setText(calculo::textoNumero(ii.valor, 2, separadores()));
            ui->edtipi->setValor(ipi.valor);
            ui->lbPercIpi->setText(calculo::textoNumero(ipi.valor, 2, separadores()));
            ui->Memo2->setPlainText(texto(tec, "descricao") + texto(item(), "COMENTARIO"));
        }
        tec.setRecNo(escolhido);
    }
    // The line chosen for the item; without one, the chooser's current line or the first.
    if (m_idEscolhido != 0)
        tec.locate(QStringLiteral("c"), m_idEscolhido);

    SqlDataset &i = item();
    const int c = int(tec.field(QStringLiteral("c")).asInteger());
    escreve(i, "NCM", ncm());
    ui->edtQtde->setValor(1);
    escreve(i, "C", c);
    escreve(i, "TIPO", tec.field(QStringLiteral("tipo")).asInteger());
    escreve(i, "DESCRICAO", texto(tec, "Descricao"));
    escreve(i, "TEXTO", texto(tec, "Descricao") + texto(i, "COMENTARIO"));
    ui->Memo2->setPlainText(texto(i, "TEXTO"));
    escreve(i, "SECEX", texto(tec, "SECEX"));
    ui->lbSecex->setText(texto(tec, "SECEX"));

    // Unit and NVE come from the position's item line (kind 3), else its sub-heading (kind 2).
    if (tec.locate(QStringLiteral("tipo"), 3) || tec.locate(QStringLiteral("tipo"), 2)) {
        escreve(i, "UNIDADE", texto(tec, "UM"));
        ui->lbUnidade->setText(texto(tec, "UM"));
        const QString nve =
            texto(tec, "NVE").trimmed().isEmpty() ? QStringLiteral("NÃO") : QStringLiteral("SIM");
        escreve(i, "NVE", nve);
        ui->lbNVE->setText(nve);
    }
    tec.locate(QStringLiteral("c"), c);

    for (const Tributo &t : m_tributos) {
        QString rotulo =
            texto(tec, t.imposto == OpcoesTributo::Imposto::COFINS ? "CONFINS" : t.sufixo);
        OpcoesTributo::AliquotaDaTec aliquota = OpcoesTributo::aliquotaDaTec(t.imposto, rotulo);
        bool mudaTipo = true;
        if (t.imposto == OpcoesTributo::Imposto::II && !texto(tec, "Conv").trimmed().isEmpty()) {
            // The rate follows this year's convergence; a blank one the line's own text.
            mudaTipo = false;
            aliquota = {0, false};
            try {
                if (const auto valor = m_tarifa.ValorConvergencia(texto(tec, "Conv"))) {
                    const QString v = Alltrim(*valor).isEmpty() ? texto(tec, "OBSEX") : *valor;
                    aliquota = OpcoesTributo::aliquotaDaTec(t.imposto, v);
                    rotulo = calculo::textoNumero(aliquota.valor, 2, separadores());
                } else {
                    rotulo = t.tec->text();
                }
            } catch (const TecError &) {
                rotulo = calculo::textoNumero(0, 2, separadores());
            }
            mudaTipo = aliquota.digitar;
        }
        t.tec->setText(rotulo);
        if (mudaTipo) {
            Controles::indice(t.tipo, aliquota.digitar ? OpcoesTributo::AliquotaDigitada
                                                       : OpcoesTributo::AliquotaTec);
            estadoDoValor(t);
            pintaVermelho(t.valor, aliquota.digitar);
        }
        const QString sufixo = QLatin1String(t.sufixo);
        escreve(i, QStringLiteral("TEC") + sufixo, rotulo);
        escreve(i, QStringLiteral("PERC") + sufixo, aliquota.valor);
        escreve(i, QStringLiteral("TIPO") + sufixo, Controles::escolha(t.tipo));
        t.espelho->setValor(aliquota.valor);
        t.valor->setValor(aliquota.valor);
    }
    ui->lbpercIcms->setText(texto(tec, "ICMS"));
    pintaVermelho(ui->lbpercIcms2, true); // the state's rate is the user's to type
    i.post();
}

void TfrmAddOnlyOne::btnNCMClick()
{
    std::optional<TfrmBusPosicao::Escolha> escolha;
    {
        Ampulheta ampulheta;
        ui->EDTncm->setFocus();
        Controles::texto(ui->EDTncm, QString());
    }
    {
        TfrmBusPosicao busca(m_dm, this);
        busca.exec();
        escolha = busca.Escolhida();
    }
    if (escolha) {
        Controles::texto(ui->EDTncm, escolha->posicao);
        m_idEscolhido = escolha->c;
        const QString ii = calculo::textoNumero(escolha->ii, 2, separadores());
        const QString ipi = calculo::textoNumero(escolha->ipi, 2, separadores());
        ui->edtii->setValor(escolha->ii);
        ui->lbPercII->setText(ii);
        ui->edtipi->setValor(escolha->ipi);
        ui->lbPercIpi->setText(ipi);
        SqlDataset &i = item();
        if (escolha->duploClique) {
            escreve(i, "PERCII", escolha->ii);
            escreve(i, "PERCIPI", escolha->ipi);
        }
        escreve(i, "DESCRICAO", escolha->descricao);
        escreve(i, "TEXTO", escolha->descricao + texto(i, "COMENTARIO"));
        escreve(i, "NVE", escolha->nve ? QStringLiteral("SIM") : QString());
        ui->Memo2->setPlainText(texto(i, "TEXTO"));
    }
    if (ncm() != kNcmVazio) {
        // Leaving the code runs the lookup, which finds the chosen line by its id; when the
        // focus cannot move (the window is not the active one) the lookup runs all the same.
        const int saidas = m_saidasNcm;
        ui->EDTncm->setFocus();
        focusNextChild();
        if (m_saidasNcm == saidas)
            EDTncmExit();
    }
}

void TfrmAddOnlyOne::BtnRegrasClick()
{
    SqlDataset &i = item();
    const int cabe = kBytesTexto - int(texto(i, "DESCRICAO").toUtf8().size());
    TfrmAddComentario comentario(texto(i, "COMENTARIO"), cabe, this);
    if (comentario.exec() != QDialog::Accepted)
        return;
    escreve(i, "COMENTARIO", comentario.Comentario());
    escreve(i, "TEXTO", texto(i, "DESCRICAO") + comentario.Comentario());
    ui->Memo2->setPlainText(texto(i, "TEXTO"));
}

// -------------------------------------------------------------------------------------------
// Taxes

void TfrmAddOnlyOne::pintaVermelho(CampoValor *campo, bool vermelho)
{
    campo->setProperty("vermelho", vermelho);
    campo->setStyleSheet(vermelho ? QStringLiteral("background-color: rgb(255, 0, 0);")
                                  : QString());
    if (vermelho) {
        campo->setReadOnly(false);
        campo->setFocusPolicy(Qt::StrongFocus);
    }
}

bool TfrmAddOnlyOne::vermelho(const CampoValor *campo) const
{
    return campo->property("vermelho").toBool();
}

// The value box is the user's to type exactly when the tax is not the tariff's rate.
void TfrmAddOnlyOne::estadoDoValor(const Tributo &t)
{
    const bool tec = Controles::escolha(t.tipo) == OpcoesTributo::AliquotaTec;
    t.valor->setReadOnly(tec);
    t.valor->setFocusPolicy(tec ? Qt::ClickFocus : Qt::StrongFocus);
    if (tec)
        pintaVermelho(t.valor, false);
}

void TfrmAddOnlyOne::TipoChange(const Tributo &t)
{
    const int escolhido = Controles::escolha(t.tipo);
    const auto e = OpcoesTributo::trocaTipo(t.imposto, escolhido, t.tec->text(), t.valor->valor());
    if (e.codigo != escolhido)
        Controles::indice(t.tipo, e.codigo);
    t.valor->setValor(e.valor);
}

void TfrmAddOnlyOne::TipoExit(const Tributo &t)
{
    const int codigo = Controles::escolha(t.tipo);
    const auto s = OpcoesTributo::saiTipo(t.imposto, codigo, t.tec->text(), t.valor->valor(),
                                          OpcoesTributo::Forma::AdicaoUnica);
    t.valor->setReadOnly(s.somenteLeitura && !vermelho(t.valor));
    t.valor->setFocusPolicy(codigo != OpcoesTributo::AliquotaTec ? Qt::StrongFocus
                                                                 : Qt::ClickFocus);
    t.valor->setValor(s.valor);
    t.espelho->setValor(s.valor);
    escreve(item(), QStringLiteral("TIPO") + QLatin1String(t.sufixo), codigo);
    if (s.focaValor)
        t.valor->setFocus();
}

void TfrmAddOnlyOne::ValorTributoExit(const Tributo &t)
{
    // Leaving a red box confirms its rate, whatever it holds.
    pintaVermelho(t.valor, false);
    estadoDoValor(t);
    escreve(item(), QStringLiteral("PERC") + QLatin1String(t.sufixo), t.valor->valor());
    t.espelho->setValor(t.valor->valor());
    item().post();
}

void TfrmAddOnlyOne::tipoICMSChange()
{
    if (OpcoesTributo::icmsImune(Controles::escolha(ui->tipoICMS)))
        ui->lbpercIcms2->setValor(0);
}

void TfrmAddOnlyOne::tipoICMSExit()
{
    const int codigo = Controles::escolha(ui->tipoICMS);
    const bool imune = OpcoesTributo::icmsImune(codigo);
    ui->lbpercIcms2->setReadOnly(imune);
    ui->lbpercIcms2->setFocusPolicy(imune ? Qt::ClickFocus : Qt::StrongFocus);
    if (imune) {
        ui->lbpercIcms2->setValor(0);
        pintaVermelho(ui->lbpercIcms2, false);
        ui->lbpercIcms2->setReadOnly(true);
    }
    escreve(item(), "TIPOICMS", codigo);
}

void TfrmAddOnlyOne::ACORDOSClick()
{
    const int acordo = m_acordos->checkedId();
    const bool margem = acordo >= 1 && acordo <= 3;
    const bool aliquota = acordo == 4;
    ui->EditMargem->setVisible(margem || aliquota);
    ui->MargemLabel->setVisible(margem || aliquota);
    if (margem)
        ui->MargemLabel->setText(QStringLiteral("Marg. Pref.:"));
    else if (aliquota)
        ui->MargemLabel->setText(QStringLiteral("Alíquota:"));
    else if (QAbstractButton *b = m_acordos->checkedButton())
        b->setFocus();
}

void TfrmAddOnlyOne::EditMargemChange()
{
    escreve(item(), "MARGEM", ui->EditMargem->valor());
}

void TfrmAddOnlyOne::IncideOutrosClick()
{
    const bool marcado = ui->IncideOutros->isChecked();
    ui->edtOutrosVal->setVisible(marcado);
    if (!marcado)
        ui->edtOutrosVal->setValor(0);
}

// -------------------------------------------------------------------------------------------
// Other debits

void TfrmAddOnlyOne::totalDebitos()
{
    SqlDataset &soma = *m_soma2;
    soma.close();
    soma.setParam(QStringLiteral("ip"), m_dm.IP());
    soma.setParam(QStringLiteral("id"), cabecalho().field(QStringLiteral("ID")).value());
    soma.setParam(QStringLiteral("cliente"), m_dm.Cliente());
    soma.open();
    ui->EDTTOTDIVERSOS->setValor(soma.field(QStringLiteral("total")).asFloat());
    soma.close();
    EDTTOTDIVERSOSChange();
}

void TfrmAddOnlyOne::EDTTOTDIVERSOSChange()
{
    const bool linhas = m_dm.tbDiversosAtu().isActive() && !m_dm.tbDiversosAtu().isEmpty();
    ui->btnAltItem->setEnabled(linhas && !ui->pnNovoDebito->isVisible());
    ui->btnExcItem->setEnabled(linhas && !ui->pnNovoDebito->isVisible());
}

void TfrmAddOnlyOne::TabSheet5Show()
{
    totalDebitos();
}

void TfrmAddOnlyOne::btnNovoClick()
{
    for (QWidget *b : {ui->btnNovo, ui->btnAltItem, ui->btnExcItem})
        b->setEnabled(false);
    m_painelDebito = 1;
    ui->pnNovoDebito->setVisible(true);
    ui->edtDesc->setFocus();
}

void TfrmAddOnlyOne::btnAltItemClick()
{
    SqlDataset &d = m_dm.tbDiversosAtu();
    if (!d.isActive() || d.isEmpty())
        return;
    for (QWidget *b : {ui->btnNovo, ui->btnAltItem, ui->btnExcItem})
        b->setEnabled(false);
    m_painelDebito = 2;
    ui->pnNovoDebito->setVisible(true);
    ui->edtDesc->setText(texto(d, "Descricao"));
    ui->edttotal->setValor(numero(d, "ValorBR"));
    ui->edtDesc->setFocus();
}

void TfrmAddOnlyOne::btnExcItemClick()
{
    SqlDataset &d = m_dm.tbDiversosAtu();
    if (!d.isActive() || d.isEmpty())
        return;
    d.remove();
    d.refresh();
    totalDebitos();
}

void TfrmAddOnlyOne::btngravarClick()
{
    const QString descricao = Controles::cabe(ui->edtDesc->text(), Debitos::kLarguraDescricao);
    const double valor = ui->edttotal->valor();
    const QString falta = Debitos::confere(descricao, valor);
    if (!falta.isEmpty()) {
        Dialogs::critical(this, kTituloAplicacao, falta);
        (descricao.trimmed().isEmpty() ? static_cast<QWidget *>(ui->edtDesc)
                                       : static_cast<QWidget *>(ui->edttotal))
            ->setFocus();
        return;
    }
    SqlDataset &d = m_dm.tbDiversosAtu();
    const Debitos::Conversao conversao =
        Debitos::converteEntrada(valor, numero(cabecalho(), "COTACAOUSD"),
                                 numero(cabecalho(), "COTACAOME"), Debitos::Forma::AdicaoUnica);
    if (m_painelDebito == 1) {
        const qint64 id = m_dm.ProximoContador(TdmCalculo::Contador::Diversos);
        d.append();
        d.setValue(QStringLiteral("id"), id);
        d.setValue(QStringLiteral("Planilha"), ui->edtID->text().toInt());
        d.setValue(QStringLiteral("Descricao"), descricao);
        d.setValue(QStringLiteral("ValorBR"), valor);
        d.setValue(QStringLiteral("ValorUSD"), conversao.valorUsd);
        if (conversao.valorMe)
            d.setValue(QStringLiteral("ValorME"), *conversao.valorMe);
        d.setValue(QStringLiteral("ip"), texto(cabecalho(), "IP"));
        try {
            d.post();
        } catch (const TecError &) {
            d.cancel();
            throw;
        }
        totalDebitos();
        if (Dialogs::question(this, kTituloAplicacao,
                              QStringLiteral("Inclusão concluída com sucesso!\rDeseja incluir "
                                             "novo item?")) == QMessageBox::Yes) {
            ui->edtDesc->clear();
            ui->edttotal->setValor(0);
            ui->edtDesc->setFocus();
            return;
        }
    } else if (m_painelDebito == 2 && d.isActive() && !d.isEmpty()) {
        d.setValue(QStringLiteral("Descricao"), descricao);
        d.setValue(QStringLiteral("ValorBR"), valor);
        d.setValue(QStringLiteral("ValorUSD"), conversao.valorUsd);
        if (conversao.valorMe)
            d.setValue(QStringLiteral("ValorME"), *conversao.valorMe);
        try {
            d.post();
        } catch (const TecError &) {
            d.cancel();
            throw;
        }
    }
    ui->edtDesc->clear();
    ui->edttotal->setValor(0);
    btncancelitemClick();
}

void TfrmAddOnlyOne::btncancelitemClick()
{
    ui->pnNovoDebito->setVisible(false);
    m_painelDebito = 0;
    ui->btnNovo->setEnabled(true);
    totalDebitos();
    ui->PageControl1->setCurrentWidget(ui->TabSheet3);
}

void TfrmAddOnlyOne::sbBuscaClick()
{
    ui->edtDesc->clear();
    {
        TfrmDescricoes descricoes(m_dm, this);
        descricoes.exec();
    }
    ui->edtDesc->setText(Controles::cabe(m_dm.DescricaoDebito, Debitos::kLarguraDescricao));
}

void TfrmAddOnlyOne::RxSpeedButton3Click()
{
    // The hidden "&Outros Débitos": the debits are entered on their own page.
    ui->PageControl1->setCurrentWidget(ui->TabSheet5);
    totalDebitos();
    ui->quadro->celula(21, QuadroValores::BR)
        ->setText(calculo::textoValor(ui->EDTTOTDIVERSOS->valor(), separadores()));
}

// -------------------------------------------------------------------------------------------
// Notes behind the rates

void TfrmAddOnlyOne::abreNotas(const char *coluna, const char *tabela, const QString &titulo,
                               const QString &semNotas, bool comConvergencia)
{
    if (ncm() == kNcmVazio) {
        Dialogs::information(this, kTituloAplicacao, QStringLiteral("Por favor, entre com a NCM."));
        ui->EDTncm->setFocus();
        return;
    }
    Connection &c = m_tarifa.dbt_tec();
    QSqlQuery linha = c.prepare(QStringLiteral("SELECT * FROM tec WHERE c = ?"));
    linha.addBindValue(item().field(QStringLiteral("C")).value());
    c.exec(linha);
    const bool achou = linha.next();
    const QString lista = achou ? linha.value(QLatin1String(coluna)).toString() : QString();
    if (lista.size() < 2) {
        Dialogs::information(this, kTituloAplicacao, semNotas);
        return;
    }
    const QString conv = linha.value(QStringLiteral("conv")).toString().trimmed();
    TFOBS janela(m_tarifa, this);
    {
        Ampulheta ampulheta;
        // The window's head shows the item's tariff line.
        m_tarifa.LocalizaPosicao(ncm());
        m_tarifa.QTEC().locate(QStringLiteral("c"), item().field(QStringLiteral("C")).value());
        const bool mostraConvergencia = comConvergencia && !conv.isEmpty();
        janela.MostrarPaineis(true, mostraConvergencia);
        if (mostraConvergencia) {
            QSqlQuery q = c.prepare(QStringLiteral("SELECT * FROM convergencia WHERE cod = ?"));
            q.addBindValue(conv);
            c.exec(q);
            QVariantList valores;
            if (q.next())
                for (int i = 2; i < q.record().count(); ++i)
                    valores << q.value(i);
            QStringList anos, taxas;
            NotasAliquota::AnosConvergencia(valores, anos, taxas);
            janela.PreencherConvergencia(anos, taxas);
        }
        janela.SetTitulo(titulo + texto(item(), "NCM"));
        janela.RichEdit1()->clear();
        janela.MontarRTF(lista, QStringLiteral("obs"), QLatin1String(tabela));
    }
    janela.exec();
}

void TfrmAddOnlyOne::AbreIIClick()
{
    abreNotas("obsii", "ii", QStringLiteral("OBS do Imposto sobre Importação - II  - "),
              QStringLiteral("Não há observações de II para esta posição."), true);
}

void TfrmAddOnlyOne::AbreIPIClick()
{
    abreNotas("obsipi", "ipi",
              QStringLiteral("OBS do Imposto sobre Produtos Industrializados - IPI -  "),
              QStringLiteral("Não há observações de IPI para esta posição."), false);
}

void TfrmAddOnlyOne::AbreCofinsClick()
{
    abreNotas("obspis", "pis", QStringLiteral("OBS do PIS / COFINS - "),
              QStringLiteral("Não há observações de Pis / Cofins para esta posição."), false);
}

void TfrmAddOnlyOne::AbreICMSClick()
{
    abreNotas("obsicms", "icms", QStringLiteral("OBS do ICMS  -  "),
              QStringLiteral("Não há observações de ICMS para esta posição."), false);
}

void TfrmAddOnlyOne::AbreUnidadeClick()
{
    abreNotas("obstau", "tau", QStringLiteral("Tabela de Unidade de Medida  -  "),
              QStringLiteral("Não há observações de Unidade de Medidas para esta posição."), false);
}

void TfrmAddOnlyOne::AbreNVEClick()
{
    abreNotas("obsnve", "nve",
              QStringLiteral("OBS da Nomenclatura Valoração e Estatística - NVE  -  "),
              QStringLiteral("Não há observações de NVE para esta posição."), false);
}

void TfrmAddOnlyOne::AbreSecexClick()
{
    abreNotas("obssecex", "secex", QStringLiteral("OBS do Tratamento Administrativo  -  "),
              QStringLiteral("Não há observações de Tratamento Administrativo para esta posição."),
              false);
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
    e.modoSeguro = ui->RadioButton2->isChecked()   ? ModoSeguro::Valor
                   : ui->RadioButton3->isChecked() ? ModoSeguro::PercentualFobFrete
                                                   : ModoSeguro::PercentualFob;
    e.peso = ui->valor4->valor();
    e.qtde = std::trunc(ui->edtQtde->valor());
    e.siscomex = ui->edtSiscomex->valor();
    e.cifCapatazia = ui->Capatazia->isChecked();
    // A red value box holds a rate nobody has confirmed: the tax has no rate until it is typed.
    auto tributo = [this](const Tributo &t) {
        calculo::Tributo r;
        r.tipo = tipoTributo(Controles::escolha(t.tipo)).value_or(TipoTributo::AliquotaTec);
        if (vermelho(t.valor) && r.tipo != TipoTributo::Imunidade)
            return r;
        r.tec = t.espelho->valor();
        r.digitado = t.valor->valor();
        return r;
    };
    e.ii = tributo(m_tributos[0]);
    e.ipi = tributo(m_tributos[1]);
    e.pis = tributo(m_tributos[2]);
    e.cofins = tributo(m_tributos[3]);
    e.icms.tipo = tipoIcms(Controles::escolha(ui->tipoICMS)).value_or(TipoIcms::Aliquota);
    if (!vermelho(ui->lbpercIcms2) || e.icms.tipo == TipoIcms::Imunidade)
        e.icms.aliquota = ui->lbpercIcms2->valor();
    e.multa = ui->CurrencyEdit1->valor();
    e.acordo = acordo(m_acordos->checkedId()).value_or(Acordo::Nenhum);
    e.margem = ui->EditMargem->valor();
    e.taxaArmazenagem = ui->TXArmazenagem->valor();
    e.transporte = transporte(m_mt->checkedId()).value_or(Transporte::Aereo);
    e.marinhaIncide = m_mm->checkedId() == 0;
    e.outrasDespesasAfrmm = ui->TXOutrasDespesasAFRMM->valor();
    e.incide = {ui->incideII->isChecked(),       ui->IncideIPI->isChecked(),
                ui->IncidePIS->isChecked(),      ui->IncideCOFINS->isChecked(),
                ui->IncideSISCOMEX->isChecked(), ui->IncideARM->isChecked(),
                ui->IncideAFRMM->isChecked(),    ui->IncideOutros->isChecked()};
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
    if (debitos.isActive())
        for (int linhaDebito = 1; linhaDebito <= debitos.recordCount(); ++linhaDebito) {
            debitos.setRecNo(linhaDebito);
            e.debitosBr.push_back(numero(debitos, "ValorBR"));
        }
    return e;
}

bool TfrmAddOnlyOne::calculo()
{
    using namespace calculo;
    if (!ncmPreenchido(ncm()) || ui->valor1->valor() == 0 || ui->valor4->valor() == 0)
        return false; // nothing to calculate yet: what shows and is stored stays
    // Blank currencies are dollars, each looked up as if typed.
    for (const Linha &l : m_linhas)
        if (l.moeda->text().trimmed().isEmpty())
            Controles::texto(l.moeda, RegrasMoeda::kDolar);

    bool semCotacao = false;
    const EntradaAdicaoUnica e = entrada(semCotacao);
    ResultadoCalculo r = calculoAdicaoUnica(e);
    m_resultado = r;
    if (!r.status.calculado()) {
        LimparLabel();
        return false;
    }
    SqlDataset &c = cabecalho();
    escreve(c, "SWIFT", r.swift);
    escreve(c, "COTACAOME", r.cotacaoMe);
    if (!semCotacao)
        escreve(c, "COTACAOUSD", r.cotacaoUsd);

    SqlDataset &debitos = m_dm.tbDiversosAtu();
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
    escreve(c, "SEGUROVAL",
            ui->RadioButton2->isChecked()   ? 0
            : ui->RadioButton3->isChecked() ? 2
                                            : 1);
    escreve(c, "VALORSEGUR", ui->ValorSeguro->valor());
    escreve(c, "MOEDASEGUR", ui->EDMoeda->text().trimmed());
    escreve(c, "COTACAOSEG", ui->EDCotacao->valor());
    escreve(c, "CPT", ui->Capatazia->isChecked() ? 1 : 0);
    escreve(c, "VALORCAPAT", ui->valor3->valor());
    escreve(c, "MOEDACAPAT", ui->moeda3->text().trimmed());
    escreve(c, "COTACAOCAP", ui->cotacao3->valor());
    escreve(c, "SISCOMEX", ui->edtSiscomex->valor());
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
    const bool valor = ui->RadioButton2->isChecked();
    escreve(i, "COTACAOSEG", valor ? ui->EDCotacao->valor() : ui->cotacao1->valor());
    escreve(i, "MOEDASEGUR", (valor ? ui->EDMoeda : ui->moeda1)->text().trimmed());
    escreve(i, "COTACAOUSD", numero(cabecalho(), "COTACAOUSD"));
    for (const auto &[caixa, coluna] : caixasIncidencia())
        escreve(i, coluna, caixa->isChecked() ? 1 : 0);
    const double outros = ui->edtOutrosVal->valor();
    escreve(i, "VALOROUTROSBR", outros);
    for (const Tributo &t : m_tributos) {
        const QString sufixo = QLatin1String(t.sufixo);
        const int tipo = Controles::escolha(t.tipo);
        escreve(i, QStringLiteral("TEC") + sufixo, t.tec->text());
        escreve(i, QStringLiteral("TIPO") + sufixo, tipo);
        escreve(i, QStringLiteral("PERC") + sufixo,
                tipo == OpcoesTributo::AliquotaTec ? t.espelho->valor() : t.valor->valor());
    }
    escreve(i, "TECICMS", ui->lbpercIcms->text());
    escreve(i, "TIPOICMS", Controles::escolha(ui->tipoICMS));
    escreve(i, "PERCICMS", ui->lbpercIcms2->valor());

    if (!calculado()) {
        limpaResultadoDoItem();
        i.post();
        return;
    }
    const calculo::ResultadoCalculo &r = m_resultado;
    escreve(i, "VALOROUTROSUSD", calculo::divide(outros, r.cotacaoUsd));
    escreve(i, "VALOROUTROSME", calculo::divide(outros, r.cotacaoMe));
    for (const auto &[prefixo, v] : LinhasTrabalho::resultadosAdicaoUnica(r)) {
        escreve(i, prefixo + QStringLiteral("BR"), v.br);
        escreve(i, prefixo + QStringLiteral("USD"), v.usd);
        escreve(i, prefixo + QStringLiteral("ME"), v.me);
    }
    i.post();
}

// Result columns no calculation of this worksheet produced stay empty rather than carry
// figures of an earlier one.
void TfrmAddOnlyOne::limpaResultadoDoItem()
{
    for (const QString &prefixo : LinhasTrabalho::prefixosResultado()) {
        if (prefixo == QLatin1String("VALOROUTROS")) {
            escreve(item(), "VALOROUTROSUSD", QVariant());
            escreve(item(), "VALOROUTROSME", QVariant());
            continue;
        }
        for (const char *moeda : {"BR", "USD", "ME"})
            escreve(item(), prefixo + QLatin1String(moeda), QVariant());
    }
}

void TfrmAddOnlyOne::btnCalculoClick()
{
    if (ui->valor1->valor() == 0 || ui->moeda1->text().trimmed().isEmpty())
        return;
    Ampulheta ampulheta;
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
    m_qsoma->close();
    m_qsoma->setParam(QStringLiteral("id"), cabecalho().field(QStringLiteral("ID")).value());
    m_qsoma->setParam(QStringLiteral("ip"), m_dm.IP());
    m_qsoma->setParam(QStringLiteral("cliente"), m_dm.Cliente());
    m_qsoma->open();
    if (m_resultado.status.situacao == calculo::Situacao::AliquotaADigitar) {
        ui->PageControl1->setCurrentWidget(ui->TabSheet4);
        Dialogs::information(this, kTituloAplicacao, m_resultado.status.mensagem);
    }
}

// -------------------------------------------------------------------------------------------
// Quotation date

void TfrmAddOnlyOne::RxSpeedButton1Click()
{
    if (Dialogs::question(this, kTituloAplicacao,
                          QStringLiteral("ATENÇÃO\rEsta operação deverá afetar todos os calculos "
                                         "desta planilha.\rDeseja continuar?")) != QMessageBox::Yes)
        return;
    const QString anterior = ui->edtCotacao->text();
    {
        const RegrasMoeda::Cabecalho atual = cabecalhoMoedas();
        TfrmData dialogo(m_dm, this);
        dialogo.Prepara(dataCotacao(), atual.cotacaoUsd, atual.swift, atual.cotacaoMe);
        if (dialogo.exec() == QDialog::Accepted)
            Controles::texto(ui->edtCotacao, dialogo.DataCotacao());
    }
    const QString data = dataCotacao();
    const bool digitada = RegrasMoeda::digitada(data);
    Ampulheta ampulheta;
    if (!digitada) {
        if (!m_dm.BuscaCotacao(RegrasMoeda::kDolar, data)) {
            Dialogs::information(
                this, kTituloAplicacao,
                QStringLiteral("Não foram encontradas moedas com a data escolhida."));
            Controles::texto(ui->edtCotacao, anterior);
            return;
        }
        escreve(cabecalho(), "COTACAOUSD", m_dm.Cotacao());
    }
    std::array<QString, 4> codigos;
    for (size_t i = 0; i < m_linhas.size(); ++i)
        codigos[i] = m_linhas[i].moeda->text();
    const RegrasMoeda::Atualizacao a = RegrasMoeda::atualizaLinhas(
        codigos, data, cabecalhoMoedas(),
        [&](const QString &codigo) { return buscaCotacao(codigo, data); },
        RegrasMoeda::FalhaDigitada::Zera);
    for (size_t i = 0; i < m_linhas.size(); ++i) {
        if (!a.linhas[i].muda)
            continue;
        m_linhas[i].cotacao->setValor(a.linhas[i].cotacao);
        m_linhas[i].nome->setText(a.linhas[i].nome);
    }
    if (!digitada)
        aplicaMe(a.cabecalho);
    btnCalculoClick();
    cabecalho().post();
}

// -------------------------------------------------------------------------------------------
// Saving, leaving, deleting

bool TfrmAddOnlyOne::confereParaSalvar()
{
    struct Exigencia
    {
        bool falta;
        const char *texto;
        QWidget *foco;
    };
    const bool acordoSemMargem = m_acordos->checkedId() > 0 && ui->EditMargem->vazio();
    const Exigencia exigencias[] = {
        {ui->edtPlanilha->currentText().trimmed().isEmpty(), "o nome do cliente.", ui->edtPlanilha},
        {ui->edtUsuario->currentText().trimmed().isEmpty(), "o nome do Usuário.", ui->edtUsuario},
        {ui->edtArquivo->text().trimmed().isEmpty(), "o nome do Arquivo.", ui->edtArquivo},
        {ncm() == kNcmVazio, "a posição NCM.", ui->EDTncm},
        {ui->valor1->valor() == 0, "o valor FOB.", ui->valor1},
        {ui->moeda1->text().trimmed().isEmpty(), "a moeda FOB.", ui->moeda1},
        {ui->valor4->valor() == 0, "o PESO.", ui->valor4},
        {acordoSemMargem, "a Margem do Acordo.", ui->EditMargem},
    };
    for (const Exigencia &e : exigencias) {
        if (!e.falta)
            continue;
        Dialogs::critical(
            this, kTituloAplicacao,
            QStringLiteral("CAMPO OBRIGATÓRIO NÃO PREENCHIDO\rPor favor, entre com ") +
                QString::fromUtf8(e.texto));
        if (e.foco == ui->valor1 || e.foco == ui->moeda1)
            ui->PageControl1->setCurrentWidget(ui->TabSheet1);
        else if (e.foco == ui->EditMargem)
            ui->PageControl1->setCurrentWidget(ui->TabSheet2);
        e.foco->setFocus();
        return false;
    }
    const bool algumVermelho = vermelho(ui->lbPercII2) || vermelho(ui->lbPercIpi2) ||
                               vermelho(ui->lbPercPIS2) || vermelho(ui->lbPercCofins2) ||
                               vermelho(ui->lbpercIcms2);
    if (algumVermelho) {
        Dialogs::critical(this, kTituloAplicacao,
                          QStringLiteral("ATENÇÃO\rPor favor, confirme o valor das aliquotas em "
                                         "vermelho."));
        ui->PageControl1->setCurrentIndex(1);
        return false;
    }
    return true;
}

void TfrmAddOnlyOne::RxSpeedButton2Click()
{
    if (!ui->EDTncm->hasFocus())
        ui->edtPlanilha->setFocus();
    if (!confereParaSalvar())
        return;
    Ampulheta ampulheta;
    btnCalculoClick();
    if (!calculado()) {
        // Nothing is saved with figures that are not this worksheet's.
        Dialogs::critical(this, kTituloAplicacao,
                          QStringLiteral("A planilha não foi calculada e não foi gravada."));
        return;
    }
    const int id = int(cabecalho().field(QStringLiteral("ID")).asInteger());
    GravacaoPlanilha::Pedido pedido{id, id, texto(cabecalho(), "CODIGO"), false};
    if (m_tag == 1 && Dialogs::question(this, kTituloAplicacao,
                                        QStringLiteral("Deseja salvar como uma nova planilha?")) ==
                          QMessageBox::Yes) {
        pedido.idGravado =
            NumeroPlanilha(m_dm.Cliente(), m_dm.ProximoContador(TdmCalculo::Contador::Planilha));
        pedido.codigo = CodigoPlanilha(pedido.idGravado);
        pedido.novosNumeros = true;
    }
    GravacaoPlanilha::grava(m_dm, pedido);
    Dialogs::information(this, kTituloAplicacao, QStringLiteral("Planilha gravada com sucesso!"));
    // Only a save that succeeded leaves without asking.
    m_fechaSemPerguntar = true;
    close();
}

void TfrmAddOnlyOne::btnCancelarClick()
{
    m_fechaSemPerguntar = true;
    close();
}

// This station's working rows of the worksheet go; another station's copy of it stays. A save
// of this station left unfinished is brought to a whole saved worksheet first.
bool TfrmAddOnlyOne::apagaTrabalho()
{
    try {
        Connection &c = m_dm.dbt_Calc();
        if (const auto pendente = GravacaoPlanilha::pendente(c, m_dm.Cliente(), m_dm.IP())) {
            GravacaoPlanilha::conclui(c, m_dm.Cliente(), m_dm.IP(), *pendente);
            GravacaoPlanilha::esquece(c, m_dm.Cliente(), m_dm.IP());
        }
        const int id = ui->edtAcesso->text().toInt();
        for (const char *tabela : {"debitoatual", "itematual"})
            c.execute(QStringLiteral("DELETE FROM %1 WHERE cliente = ? AND ip = ? AND planilha = ?")
                          .arg(QLatin1String(tabela)),
                      {m_dm.Cliente(), m_dm.IP(), id});
        c.execute(
            QStringLiteral("DELETE FROM planilhatual WHERE cliente = ? AND ip = ? AND id = ?"),
            {m_dm.Cliente(), m_dm.IP(), id});
        return true;
    } catch (const TecError &e) {
        Dialogs::critical(this, kTituloAplicacao, e.message());
        return false;
    }
}

void TfrmAddOnlyOne::closeEvent(QCloseEvent *event)
{
    if (!m_fechaSemPerguntar &&
        Dialogs::question(this, kTituloAplicacao,
                          QStringLiteral("Este procedimento irá sair da tela sem salvar suas "
                                         "alterações.\rDeseja Continuar?")) != QMessageBox::Yes) {
        event->ignore();
        return;
    }
    // Pending edits of the rows are dropped with them.
    for (SqlDataset *d : {&item(), &m_dm.tbDiversosAtu(), &cabecalho()})
        d->cancel();
    apagaTrabalho();
    event->accept();
    QDialog::done(QDialog::Rejected);
}

void TfrmAddOnlyOne::RxSpeedButton7Click()
{
    if (Dialogs::question(this, kTituloAplicacao,
                          QStringLiteral("Deseja realmente excluir esta planilha?")) ==
        QMessageBox::No)
        return;
    const QString codigo = texto(cabecalho(), "CODIGO");
    // Asked before anything is dropped, so a refusal keeps every edit.
    if (m_dm.EmUsoPorOutraEstacao(codigo)) {
        Dialogs::information(this, kTituloAplicacao,
                             QStringLiteral("Desculpe, Exite outro usuário utilizando esta "
                                            "planilha.\rÉ impossível removê-la agora."));
        return;
    }
    for (SqlDataset *d : {&item(), &m_dm.tbDiversosAtu(), &cabecalho()})
        d->cancel();
    if (!m_dm.ExcluiPlanilha(codigo) && m_tag == 1)
        Dialogs::warning(this, kTituloAplicacao,
                         QStringLiteral("A planilha gravada não foi excluída: ela foi salva por "
                                        "outra estação e só pode ser excluída nela."));
    // The worksheet is gone: nothing is left to ask about.
    m_fechaSemPerguntar = true;
    close();
}

// -------------------------------------------------------------------------------------------
// Help, search key, print and export

void TfrmAddOnlyOne::BtnAjudaClick()
{
    if (!ShowHelpTopic(m_dm.dbt_Calc(), 92, this))
        Dialogs::critical(this, kTituloAplicacao,
                          QStringLiteral("Arquivo de ajuda não encontrado\rEntre em contato com a "
                                         "Velmora\rpara corrigir este erro\r") +
                              QLatin1String(kEmailSuporte));
}

void TfrmAddOnlyOne::Ajuda1Click()
{
    QWidget *foco = QApplication::focusWidget();
    if (foco == ui->edtDesc)
        ui->sbBusca->click();
    else if (foco == ui->EDTncm)
        ui->btnNCM->click();
}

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
    m_dm.ModoEmail = true;
    const auto fim = qScopeGuard([this] { m_dm.ModoEmail = false; });
    RxSpeedButton5Click();
}

void TfrmAddOnlyOne::BtnNeshClick()
{
    estimativa(Saida::Planilha);
}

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
