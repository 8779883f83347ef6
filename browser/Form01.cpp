/*
 * Runs the tariff window: a grid over the data module's QTEC, a code box that looks rows up as the
 * user types, a description search, and the panels and note buttons of the current row. Keys reach
 * the code box through eventFilter, which hands them to the edit methods and on to
 * localizaDigitado; that reloads the scope of rows when it must and then moves QTEC. A description
 * search fills a private memory dataset, and scrolling it moves QTEC in turn. The grid follows
 * QTEC through its model, while the panels are refreshed by AtualizaPaineis on the data module's
 * signal. Errors caught here mostly end in falhou, which can reconnect and reload the same scope.
 */
#include "browser/Form01.h"

#include "browser/ArquivosTEC.h"
#include "browser/ComandosTEC.h"

#include "browser/BuscarNCMHelper.h"
#include "browser/DataForm.h"
#include "browser/FAladi.h"
#include "browser/GradeTEC.h"
#include "browser/NotasAliquota.h"
#include "browser/PaineisTEC.h"
#include "browser/PosicaoTEC.h"
#include "common/CaixaCodigo.h"
#include "common/ConfigSettings.h"
#include "common/FlowLayout.h"
#include "common/TitulosGrade.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/MemoryDataset.h"
#include "platform/dataset/SqlDataset.h"
#include "ui_Form01.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScopeGuard>

// Set by a constructor that finds it null and cleared only by the destructor of the window it
// points to. A second window open at the same time does not take it over.
TVelmFormTEC01 *VelmFormTEC01 = nullptr;

namespace {

const QString kTitulo = QStringLiteral("VELMORA");

// The values are compared with model column numbers, so their order must stay that of the field
// names given to setColumns and of the caption table in montaGrade.
enum Coluna
{
    ColPosicao,
    ColNaladi,
    ColDescricao,
    ColII,
    ColIPI,
    ColPIS,
    ColCOFINS,
    ColGATT
};

QString texto(const Dataset &ds, const char *campo)
{
    // A field the query does not have reads as empty text, so the panels can be filled from a
    // dataset that lacks some of the columns.
    const int i = ds.fieldIndex(QLatin1String(campo));
    return i < 0 ? QString() : ds.field(QLatin1String(campo)).asString();
}

// Reads any row without moving the dataset. Painting depends on this, since a move of QTEC while
// cells are drawn would change the current row.
QString celula(const Dataset &ds, int row, const char *campo)
{
    const int i = ds.fieldIndex(QLatin1String(campo));
    return i < 0 ? QString() : ds.valueAt(row, i).toString();
}

// The note-list panels show symbols of a symbol font. The star and the lozenge are in the fonts
// every desktop has; no such font has the water drop, so it is drawn.
QString simbolo(const QString &caractere)
{
    if (caractere == QString(kSimboloIPI))
        return QStringLiteral("\u2605");
    if (caractere == QString(kSimboloPIS))
        return QStringLiteral("\u29EB");
    // Other texts pass through unchanged. The drop's character does not get this far from
    // AtualizaPaineis, which draws it with gota first.
    return caractere;
}

QPixmap gota(const QLabel &painel)
{
    // The shape is worked out in logical pixels, while the picture holds physical ones. With a
    // font height of 20 and a ratio of 2 the pixmap is 40 by 40, the radius is 6 and the centre of
    // the round part is (10, 13), so the drop runs from y = 1 to y = 19.
    const int altura = painel.fontMetrics().height();
    const qreal escala = painel.devicePixelRatioF();
    QPixmap imagem(QSize(altura, altura) * escala);
    imagem.setDevicePixelRatio(escala);
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal raio = altura * 0.3;
    const QPointF centro(altura / 2.0, altura - raio - 1);
    QPainterPath forma(QPointF(altura / 2.0, 1));
    forma.cubicTo(QPointF(centro.x() + raio * 0.3, centro.y() - raio * 1.3),
                  QPointF(centro.x() + raio, centro.y() - raio * 0.6),
                  QPointF(centro.x() + raio, centro.y()));
    // Starts at the right end of the round part and sweeps clockwise through the bottom to the
    // left end, where the second curve begins. A positive sweep would go over the top instead.
    forma.arcTo(QRectF(centro.x() - raio, centro.y() - raio, 2 * raio, 2 * raio), 0, -180);
    forma.cubicTo(QPointF(centro.x() - raio, centro.y() - raio * 0.6),
                  QPointF(centro.x() - raio * 0.3, centro.y() - raio * 1.3),
                  QPointF(altura / 2.0, 1));
    p.fillPath(forma, painel.palette().color(QPalette::WindowText));
    return imagem;
}

} // namespace

// The order matters: setupUi creates the widgets everything else uses, and the grid, the command
// strip and the connections are built on them.
TVelmFormTEC01::TVelmFormTEC01(Tdm1 &dm, QWidget *parent)
    : JanelaTEC(parent), ui(std::make_unique<Ui::TVelmFormTEC01>()), m_dm(dm),
      m_QueryBuscaTEC(std::make_unique<MemoryDataset>(
          QStringList{QStringLiteral("c"), QStringLiteral("cod"), QStringLiteral("linha")}))
{
    ui->setupUi(this);
    if (!VelmFormTEC01)
        VelmFormTEC01 = this;
    setWindowTitle(QStringLiteral("TEC - Tarifa Externa Comum"));
    montaGrade();
    // The command strip wraps onto a second row when the window is narrow.
    auto *faixa = new FlowLayout(ui->Panel3); // owned by the panel
    faixa->setContentsMargins(0, 0, 0, 0);
    faixa->setSpacing(4);
    // Must follow setupUi, because the window's accessors, such as Panel3 and btnFavoritos, return
    // widgets that exist only from then on.
    m_comandos = new ComandosTEC(*this, dm);

    // The position box edits its own text, key by key: nothing reaches it any other way.
    ui->posicao->installEventFilter(this);
    ui->posicao->setContextMenuPolicy(Qt::NoContextMenu);
    ui->posicao->setAcceptDrops(false);
    ui->posicao->setAttribute(Qt::WA_InputMethodEnabled, false);
    ui->Edit1->installEventFilter(this);
    ui->inteira->installEventFilter(this);
    // textEdited fires for the user's edits only, so the setText below does not call this handler
    // again. The caret is saved first because setText sends it to the end: an "a" typed between
    // "X" and "Y" gives "XAY" with the caret still after the "A".
    connect(ui->Edit1, &QLineEdit::textEdited, this, [this](const QString &t) {
        const int cursor = ui->Edit1->cursorPosition();
        ui->Edit1->setText(t.toUpper());
        ui->Edit1->setCursorPosition(cursor);
    });
    connect(ui->btnBusca, &QAbstractButton::clicked, this, &TVelmFormTEC01::btnBuscaClick);
    connect(ui->SpeedButton1, &QAbstractButton::clicked, this, &TVelmFormTEC01::Teste1Click);
    addAction(ui->Teste1);
    connect(ui->Teste1, &QAction::triggered, this, &TVelmFormTEC01::Teste1Click);

    connect(ui->nbFirst, &QAbstractButton::clicked, this,
            [this] { navega([](Dataset &q) { q.first(); }); });
    connect(ui->nbPrior, &QAbstractButton::clicked, this,
            [this] { navega([](Dataset &q) { q.prior(); }); });
    connect(ui->nbNext, &QAbstractButton::clicked, this,
            [this] { navega([](Dataset &q) { q.next(); }); });
    connect(ui->nbLast, &QAbstractButton::clicked, this,
            [this] { navega([](Dataset &q) { q.last(); }); });
    // Each move in the search results, the one made by opening them included, goes through this
    // connection to reach QTEC.
    connect(m_QueryBuscaTEC.get(), &Dataset::afterScroll, this,
            &TVelmFormTEC01::QueryBuscaTECAfterScroll);

    // The note menu's items act through their buttons, so a disabled button does nothing.
    const std::pair<QAction *, QAbstractButton *> itens[] = {
        {ui->II1, ui->ButtonII},
        {ui->IPI1, ui->ButtonIPI},
        {ui->PISCOFINS1, ui->ButtonPIS},
        {ui->ICMS1, ui->ButtonICMS},
        {ui->CIDE1, ui->ButtonCIDE},
        {ui->DefesaComercial1, ui->ButtonDUMPING},
        {ui->TratamentoAdministrativo1, ui->ButtonDECEX},
        {ui->NVE1, ui->ButtonNVE},
        {ui->GATTOMC1, ui->ButtonGATT},
        {ui->SGPC1, ui->ButtonSGPC},
        {ui->ALADI1, ui->ButtonALADI},
        {ui->MERCOSUL1, ui->ButtonMercosul},
        {ui->UnidadedeMedida1, ui->ButtonUM}};
    for (const auto &[acao, botao] : itens) {
        // A structured binding cannot be captured by a lambda before C++20, hence the plain
        // pointer.
        QAbstractButton *b = botao;
        connect(acao, &QAction::triggered, b, [b] {
            if (b->isEnabled())
                b->click();
        });
    }

    // The note buttons are as wide as their captions, not the style's wider minimum, so the
    // thirteen of them fit the window's design width.
    for (QPushButton *botao : ui->Panel10->findChildren<QPushButton *>()) {
        // The widest line of the caption counts, not the whole text: lines of 30 and 48 pixels
        // give a minimum width of 60.
        int largura = 0;
        for (const QString &linha : botao->text().split(QLatin1Char('\n')))
            largura = qMax(largura, botao->fontMetrics().horizontalAdvance(linha));
        botao->setMinimumWidth(largura + 12);
        botao->setSizePolicy(QSizePolicy::Preferred, botao->sizePolicy().verticalPolicy());
    }

    // The marks keep their places while hidden: the panels, the strips and the note buttons
    // stay put under the mouse as the rows with and without marks go by.
    for (QLabel *marca : {ui->AnimBK, ui->AnimBIT, ui->ExII, ui->ExIpi, ui->EXGatt, ui->ExTIPI}) {
        QSizePolicy lugar = marca->sizePolicy();
        lugar.setRetainSizeWhenHidden(true);
        marca->setSizePolicy(lugar);
        marca->hide();
    }
    // Without them the reports would warn about the logo; a folder that cannot be written
    // leaves that warning to the print.
    CriarDiretorioTecbase();
    CriarLogo();

    // The panels are not tied to the grid's selection. A change of row or scope shows in them when
    // the data module sends this signal, or when the window is shown.
    connect(&m_dm, &Tdm1::redesenhaBotoes, this, &TVelmFormTEC01::AtualizaPaineis);
    ligaBotoesDeNotas();
    // Codes are what users type first: the window opens, and comes back, with the caret there.
    ui->posicao->setFocus();
}

// Eleven buttons share one handler that finds its list by the button's name. DECEX and ALADI open
// windows of their own and have their own handlers.
void TVelmFormTEC01::ligaBotoesDeNotas()
{
    for (QAbstractButton *b : {ui->ButtonII, ui->ButtonIPI, ui->ButtonPIS, ui->ButtonICMS,
                               ui->ButtonCIDE, ui->ButtonDUMPING, ui->ButtonNVE, ui->ButtonGATT,
                               ui->ButtonSGPC, ui->ButtonMercosul, ui->ButtonUM})
        connect(b, &QAbstractButton::clicked, this, [this, b] { ButtonNotaClick(b); });
    connect(ui->ButtonDECEX, &QAbstractButton::clicked, this, &TVelmFormTEC01::ButtonDECEXClick);
    connect(ui->ButtonALADI, &QAbstractButton::clicked, this, &TVelmFormTEC01::ButtonALADIClick);
}

void TVelmFormTEC01::ButtonNotaClick(QAbstractButton *botao)
{
    // The object name is the key to the list. A button renamed in the form finds no list, and its
    // click then does nothing.
    const auto *lista = NotasAliquota::ListaDoBotao(botao->objectName());
    if (!lista || !botao->isEnabled())
        return;
    // Off while the notes are opened, so a click delivered in the meantime cannot start them
    // twice. The guard is declared outside the try block, so the button also stays off while
    // falhou shows its message, and comes back on either way.
    botao->setEnabled(false);
    const auto reabilita = qScopeGuard([botao] { botao->setEnabled(true); });
    try {
        NotasAliquota::AbrirNotas(m_dm, *lista, this);
    } catch (const TecError &error) {
        falhou(error);
    }
}

// Same disable and guard as ButtonNotaClick, but no list is looked up, so the button's object name
// plays no part here.
void TVelmFormTEC01::ButtonDECEXClick()
{
    if (!ui->ButtonDECEX->isEnabled())
        return;
    ui->ButtonDECEX->setEnabled(false);
    const auto reabilita = qScopeGuard([this] { ui->ButtonDECEX->setEnabled(true); });
    try {
        NotasAliquota::AbrirTratamento(m_dm, this);
    } catch (const TecError &error) {
        falhou(error);
    }
}

// Follows ButtonDECEXClick step by step; only the window it opens differs.
void TVelmFormTEC01::ButtonALADIClick()
{
    if (!ui->ButtonALADI->isEnabled())
        return;
    ui->ButtonALADI->setEnabled(false);
    const auto reabilita = qScopeGuard([this] { ui->ButtonALADI->setEnabled(true); });
    try {
        AbrirAcordos(m_dm, this);
    } catch (const TecError &error) {
        falhou(error);
    }
}

TVelmFormTEC01::~TVelmFormTEC01()
{
    if (VelmFormTEC01 == this)
        VelmFormTEC01 = nullptr;
}

void TVelmFormTEC01::montaGrade()
{
    TDBGridPlus *grade = ui->DBGrid1;
    m_model = new DatasetModel(&m_dm.QTEC(), this);
    // The position of each name is the column number the drawing code switches on, so a name added
    // or moved here needs the same change in Coluna and in the captions below.
    m_model->setColumns({QStringLiteral("posicao"), QStringLiteral("naladi"),
                         QStringLiteral("descricao"), QStringLiteral("ii"), QStringLiteral("ipi"),
                         QStringLiteral("pis"), QStringLiteral("confins"), QStringLiteral("gatt")});
    grade->setModel(m_model);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->horizontalHeader()->hide(); // the caption strip above names the columns
    grade->verticalHeader()->hide();
    grade->setDefaultRowHeight(18);
    grade->setMemoColumns({ColDescricao});

    // Each caption lies over its column; the description takes what the others leave, so every
    // column shows at any width, and the current position sits at the end of its caption.
    TTitulosGrade *titulos = ui->pnTitulos;
    titulos->setGrade(grade);
    // Entries follow the column order. A width of 0 marks the description, which gets no fixed
    // width and is made the fill column further down.
    const std::pair<int, QWidget *> colunas[] = {
        {80, ui->RxSpeedButton1}, {90, ui->RxSpeedButton2}, {0, ui->RxSpeedButton4},
        {45, ui->RxSpeedButton5}, {45, ui->RxSpeedButton6}, {46, ui->RxSpeedButton7},
        {46, ui->RxSpeedButton8}, {45, ui->RxSpeedButton9}};
    for (int coluna = 0; coluna < int(std::size(colunas)); ++coluna) {
        const auto &[largura, titulo] = colunas[coluna];
        // The number is a minimum: a caption that asks for 52 pixels over a column of 45 makes the
        // column 52 wide, so the text is not cut.
        if (largura > 0)
            grade->setColumnWidth(coluna, qMax(largura, titulo->sizeHint().width()));
        titulos->setTitulo(coluna, titulo);
    }
    grade->setFillColumn(ColDescricao);
    // Fixed to the width of a full code, so the box at the end of the caption does not change size
    // as shorter and longer codes go by.
    ui->DBText1->setFixedWidth(
        ui->DBText1->fontMetrics().horizontalAdvance(QStringLiteral("0000.00.00")) + 4);
    titulos->setPainel(ColDescricao, ui->pPosiAtual);

    // Called for each cell drawn, with opt already holding the cell's own text. Changes made here
    // affect the drawing only; the dataset keeps its values.
    grade->setOnDrawColumnCell([this](QStyleOptionViewItem &opt, const QModelIndex &index,
                                      bool selecionadaSemDestaque) {
        const Dataset &ds = m_dm.QTEC();
        const int row = index.row();
        // An empty or missing tipo becomes 0, because toInt gives 0 for text that is not a number.
        const int tipo = celula(ds, row, "tipo").toInt();
        switch (index.column()) {
        case ColPosicao:
            if (!PosicaoVisivel(tipo))
                opt.text.clear();
            break;
        case ColNaladi:
            opt.text = NaladiTexto(celula(ds, row, "posicao"), celula(ds, row, "naladi"));
            opt.displayAlignment = Qt::AlignCenter;
            opt.font.setBold(true);
            opt.palette.setColor(QPalette::Text, Qt::blue);
            break;
        case ColDescricao:
            if (const auto fonte = FonteDescricao(tipo)) {
                opt.font.setBold(fonte->negrito);
                opt.palette.setColor(QPalette::Text, fonte->cor);
            }
            break;
        case ColII:
            // The rate shown is put together from four things: the cell's text, the convergence
            // code, that code's rate for the current year, which may be absent, and the exception
            // note.
            opt.text =
                TextoII(opt.text, celula(ds, row, "conv"),
                        m_dm.ValorConvergencia(celula(ds, row, "conv")), celula(ds, row, "obsex"));
            opt.displayAlignment = Qt::AlignCenter;
            break;
        case ColGATT:
            opt.font.setBold(true);
            opt.palette.setColor(QPalette::Text, CorGatt());
            opt.displayAlignment = Qt::AlignCenter;
            break;
        default:
            opt.displayAlignment = Qt::AlignCenter;
            break;
        }
        // Has to come after the switch, so that black wins over the colours set there: a blue
        // naladi cell turns black on yellow in the selected row but stays bold.
        if (selecionadaSemDestaque) {
            opt.backgroundBrush = QColor(Qt::yellow);
            opt.palette.setColor(QPalette::Text, Qt::black);
        }
    });

    // The grid and QTEC share one current row.
    connect(m_model, &DatasetModel::currentRowChanged, grade, [grade, this](int row) {
        // The test for a different row ends the circle: selecting a row sets the model's row,
        // which signals back here and finds the grid already there. The current column is kept, or
        // column 0 is used when there is none.
        if (row >= 0 && grade->currentIndex().row() != row)
            grade->setCurrentIndex(m_model->index(
                row, grade->currentIndex().column() < 0 ? 0 : grade->currentIndex().column()));
    });
    // A reset makes the view forget its current index, so it is set again from the model's row. A
    // row below 0 means there is nothing to select.
    connect(m_model, &QAbstractItemModel::modelReset, grade, [grade, this] {
        const int row = m_model->currentRow();
        if (row >= 0)
            grade->setCurrentIndex(m_model->index(row, 0));
    });
    // The selection model is created by setModel, so this must come after it. Giving the grid
    // another model would leave this connection on the old selection model.
    connect(grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    m_model->setCurrentRow(current.row());
            });
}

void TVelmFormTEC01::showEvent(QShowEvent *event)
{
    JanelaTEC::showEvent(event);
    // Runs each time the window is shown, so the box is ticked again even if Teste1Click had
    // cleared it.
    ui->inteira->setChecked(true);
    AtualizaPaineis();
}

// Copies the current row into a plain struct, lets CalculaPaineis decide what each panel shows,
// and only applies the answer. Rules about marks and enabled buttons therefore belong in
// CalculaPaineis, not here.
void TVelmFormTEC01::AtualizaPaineis()
{
    const SqlDataset &q = m_dm.QTEC();
    // Without a row the panels and buttons keep the state of the last row shown.
    if (!q.isActive() || q.isEmpty())
        return;
    LinhaPaineis linha;
    linha.naladi = texto(q, "naladi");
    linha.obsII = texto(q, "obsii");
    linha.obsIPI = texto(q, "obsipi");
    linha.obsPIS = texto(q, "obspis");
    linha.icms = texto(q, "icms");
    linha.dumping = texto(q, "dumping");
    linha.secex = texto(q, "secex");
    linha.nve = texto(q, "nve");
    linha.gatt = texto(q, "gatt");
    linha.sgpc = texto(q, "sgpc");
    linha.aladi = texto(q, "aladi");
    linha.mercosul = texto(q, "mercosul");
    linha.cide = texto(q, "cide");
    // Tells a query that has no um column from a row whose um is empty; the text alone would be
    // empty in both cases.
    linha.temUM = q.fieldIndex(QStringLiteral("um")) >= 0;
    linha.um = texto(q, "um");
    linha.obsTAU = texto(q, "obstau");
    linha.bk = texto(q, "bk");
    linha.tipo = texto(q, "tipo").toInt();
    const EstadoPaineis e = CalculaPaineis(linha);

    ui->RxSpeedButton2->setEnabled(e.naladi);
    // Sets button and menu action together, so the two ways to open a note agree. Only the first
    // three panels pass true for simbolico; in the others a text that equals a symbol stays text.
    const auto aplica = [](QLabel *painel, QAbstractButton *botao, QAction *acao, const Painel &p,
                           bool simbolico) {
        if (simbolico && p.texto == QString(kSimboloII)) {
            painel->setPixmap(gota(*painel));
        } else {
            if (!painel->pixmap().isNull())
                painel->clear(); // setText keeps the picture when the text does not change
            painel->setText(simbolico ? simbolo(p.texto) : p.texto);
        }
        botao->setEnabled(p.botao);
        acao->setEnabled(p.botao);
    };
    aplica(ui->II, ui->ButtonII, ui->II1, e.II, true);
    aplica(ui->IPI, ui->ButtonIPI, ui->IPI1, e.IPI, true);
    aplica(ui->PIS, ui->ButtonPIS, ui->PISCOFINS1, e.PIS, true);
    aplica(ui->ICMS, ui->ButtonICMS, ui->ICMS1, e.ICMS, false);
    aplica(ui->DUMPING, ui->ButtonDUMPING, ui->DefesaComercial1, e.DUMPING, false);
    aplica(ui->DECEX, ui->ButtonDECEX, ui->TratamentoAdministrativo1, e.DECEX, false);
    aplica(ui->NVE, ui->ButtonNVE, ui->NVE1, e.NVE, false);
    aplica(ui->GATT, ui->ButtonGATT, ui->GATTOMC1, e.GATT, false);
    aplica(ui->SGPC, ui->ButtonSGPC, ui->SGPC1, e.SGPC, false);
    aplica(ui->ALADI, ui->ButtonALADI, ui->ALADI1, e.ALADI, false);
    aplica(ui->MERCOSUL, ui->ButtonMercosul, ui->MERCOSUL1, e.MERCOSUL, false);
    aplica(ui->CIDE, ui->ButtonCIDE, ui->CIDE1, e.CIDE, false);
    // When umAplica is false the unit panel, its button and its menu action are left exactly as
    // they were, not cleared.
    if (e.umAplica)
        aplica(ui->UM, ui->ButtonUM, ui->UnidadedeMedida1, e.UM, false);
    ui->AnimBK->setVisible(e.animBK);
    ui->AnimBIT->setVisible(e.animBIT);
    ui->ExII->setVisible(e.exII);
    ui->ExIpi->setVisible(e.exIpi);
    ui->EXGatt->setVisible(e.exGatt);
    ui->ExTIPI->hide();
    ui->DBText1->setText(texto(q, "posicao"));
}

// Returning true keeps the event from the widget, returning false lets the widget have it, and
// leaving the branches passes it to the base class. For the code box nearly all keys end in true,
// because its text is rebuilt by EditaPosicao and ColaPosicao.
bool TVelmFormTEC01::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->posicao) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            // CaixaCodigo sees the key before the branches below and is given the search to run.
            // It is passed over while localizaDigitado is putting the old text back.
            if (!m_RestaurandoPosicao &&
                CaixaCodigo::Tecla(*ui->posicao, *key, [this] { localizaDigitado(); }))
                return true;
            if (key->matches(QKeySequence::Paste)) {
                posicaoColar(QApplication::clipboard()->text());
                return true;
            }
            if (key->key() == Qt::Key_Delete) {
                posicaoKeyDown(key->key());
                return true;
            }
            if (key->key() == Qt::Key_Backspace) {
                posicaoKeyPress(kBackspace);
                return true;
            }
            // Moving about and leaving the box stay the box's own.
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
                key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ||
                key->key() == Qt::Key_Home || key->key() == Qt::Key_End)
                return false;
            // Only a single printable character is an edit. Enter gives a control character and
            // function keys give no text, so both are swallowed without a search.
            const QString t = key->text();
            if (t.size() == 1 && t.at(0).isPrint())
                posicaoKeyPress(t.at(0));
            return true;
        }
        case QEvent::ShortcutOverride: {
            // The box keeps Paste; the window's shortcuts (Ctrl+A to Ctrl+N) work from it.
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->matches(QKeySequence::Paste)) {
                key->accept();
                return true;
            }
            // Ignoring the event and returning true stops the line edit from claiming keys it
            // knows. Ctrl+A would otherwise select the box's text instead of reaching the window's
            // shortcut.
            if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
                key->ignore();
                return true;
            }
            break;
        }
        case QEvent::InputMethod:
        case QEvent::Drop:
        case QEvent::DragEnter:
            return true;
        case QEvent::FocusIn:
            posicaoEnter();
            break;
        case QEvent::MouseButtonPress:
            // Clears the box before the line edit handles the same click and places the caret.
            posicaoClick();
            break;
        case QEvent::MouseButtonRelease:
            // The middle button would paste the selection.
            return static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton;
        default:
            break;
        }
    } else if (watched == ui->Edit1) {
        if (event->type() == QEvent::ShortcutOverride) {
            // The window's Ctrl keys (Ctrl+A to Ctrl+N, the notes) work from the box too; it
            // keeps pasting, cutting and undoing, and copies by Ctrl+Insert and its menu.
            auto *key = static_cast<QKeyEvent *>(event);
            // Keys not named here are refused before the line edit can claim them. Only
            // combinations with Ctrl are concerned; plain typing goes on to the box.
            if ((key->modifiers() & Qt::ControlModifier) && !key->matches(QKeySequence::Paste) &&
                !key->matches(QKeySequence::Cut) && !key->matches(QKeySequence::Undo) &&
                !key->matches(QKeySequence::Redo)) {
                key->ignore();
                return true;
            }
        } else if (event->type() == QEvent::FocusIn)
            Edit1Enter();
        else if (event->type() == QEvent::MouseButtonPress)
            ui->Edit1->clear();
        else if (event->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent *>(event)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                // The key is used up here, so it does not travel on to the base class or the box
                // after the search.
                btnBuscaClick();
                return true;
            }
        }
    } else if (watched == ui->inteira && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            btnBuscaClick();
            return true;
        }
    }
    return JanelaTEC::eventFilter(watched, event);
}

// Takes typed characters and kBackspace alike: EditaPosicao gets the old text with the key and
// returns the whole new text. The search is called outright, since no handler in this class
// listens to this box's text signals.
void TVelmFormTEC01::posicaoKeyPress(QChar key)
{
    if (m_RestaurandoPosicao)
        return;
    if (isVisible() && !isMaximized())
        showMaximized();
    ui->posicao->setText(EditaPosicao(ui->posicao->text(), key));
    localizaDigitado();
}

void TVelmFormTEC01::posicaoColar(const QString &text)
{
    if (m_RestaurandoPosicao)
        return;
    // Over a selection the pasted code takes its place.
    if (!CaixaCodigo::Substitui(*ui->posicao, text))
        ui->posicao->setText(ColaPosicao(ui->posicao->text(), text));
    localizaDigitado();
}

// Looks up the text in the box in three steps: load another scope if the text calls for one, find
// the row, and on a reportable miss warn and put back the last text that was found.
void TVelmFormTEC01::localizaDigitado()
{
    const QString texto = ui->posicao->text();
    try {
        const int exibe = ConfigSettings::Exibe();
        // No value means this key needs no reload. The check after it drops the last character of
        // the pending scope: with "84%" pending, typing "8471" starts with "84" and tries the load
        // again, while "85" does not.
        std::optional<QString> param = RecargaDigitando(exibe, texto);
        // A scope that could not be read is read at the next key that still belongs to it, so
        // the window comes back by itself with the database.
        if (!param && !m_EscopoPendente.isEmpty() && texto.startsWith(m_EscopoPendente.chopped(1)))
            param = m_EscopoPendente;
        // Cleared before the load, so that only a load that fails just below makes it pending
        // again. If the failed load was for the scope QTEC already has, the rows on screen still
        // fit and the search goes on.
        m_EscopoPendente.clear();
        if (param && !recarregaDigitando(*param) &&
            m_dm.QTEC().param(QStringLiteral("param_posic")).toString() != *param) {
            // The rows on screen are another scope's: the text is not looked for in them.
            m_EscopoPendente = *param;
            return;
        }
        ui->DBGrid1->viewport()->update();
        if (m_dm.LocalizaPosicao(texto)) {
            // The last text that led to a row, kept as what to return to after a miss.
            m_UltimaPosicao = texto;
            if (isVisible() && !isMaximized())
                showMaximized();
            return;
        }
        // Not each miss is an error: depending on the display setting and the text, the box may be
        // left as typed so the user can go on.
        if (!FaltaReportavel(exibe, texto))
            return;
        Dialogs::warning(this, kTitulo, QStringLiteral("Posição não encontrada!"));
        // While this is set, typed and pasted text is ignored, so putting the old text back cannot
        // start another search.
        m_RestaurandoPosicao = true;
        ui->posicao->setText(m_UltimaPosicao);
        m_RestaurandoPosicao = false;
    } catch (const TecError &e) {
        falhou(e);
    }
}

// True means the scope was loaded, false that the connection is gone. An error with the connection
// still up is thrown on, and localizaDigitado passes it to falhou.
bool TVelmFormTEC01::recarregaDigitando(const QString &param)
{
    try {
        m_dm.RecarregaEscopo(param);
    } catch (const TecError &e) {
        if (m_dm.ConexaoAtiva())
            throw;
        // One warning per outage. The load is tried again as the user types, and each try would
        // otherwise open another box; the first load that works arms the warning again.
        if (!m_SemBancoAvisado) {
            m_SemBancoAvisado = true;
            Dialogs::warning(this, kTitulo,
                             QStringLiteral("Não foi possível acessar o banco de dados.\n") +
                                 e.message());
        }
        return false;
    }
    m_SemBancoAvisado = false;
    m_dm.RedrawBotoes();
    return true;
}

void TVelmFormTEC01::posicaoKeyDown(int key)
{
    if (key == Qt::Key_Delete)
        Dialogs::warning(
            this, kTitulo,
            QStringLiteral("Para apagar a posição, por favor utilize a tecla backspace."));
}

// The two searches exclude each other on screen: entering the code box empties the description and
// its count. The results in m_QueryBuscaTEC stay open, so the navigation buttons can still walk
// them.
void TVelmFormTEC01::posicaoEnter()
{
    ui->Edit1->clear();
    ui->lbOcorrencia->clear();
    m_dm.Query1().close();
}

void TVelmFormTEC01::posicaoClick()
{
    ui->posicao->clear();
}

void TVelmFormTEC01::Edit1Enter()
{
    ui->posicao->clear();
}

// This and the accessors after it lend widgets that belong to the window; the pointers are good
// only while it lives.
QTableView *TVelmFormTEC01::DBGrid1() const
{
    return ui->DBGrid1;
}

QAbstractButton *TVelmFormTEC01::btnFavoritos() const
{
    return ui->btnFavoritos;
}

QFrame *TVelmFormTEC01::Panel3() const
{
    return ui->Panel3;
}

QLabel *TVelmFormTEC01::dou() const
{
    return ui->dou;
}

QLabel *TVelmFormTEC01::Label4() const
{
    return ui->Label4;
}

QAbstractButton *TVelmFormTEC01::btnResumo() const
{
    return ui->btnResumo;
}

QAbstractButton *TVelmFormTEC01::btnMoedaDia() const
{
    return ui->btnMoedaDia;
}

// Empties the search fields and unticks the whole-word box, but leaves QTEC and the open search
// results where they are.
void TVelmFormTEC01::Teste1Click()
{
    ui->lbOcorrencia->clear();
    ui->inteira->setChecked(false);
    ui->posicao->clear();
    ui->Edit1->clear();
}

void TVelmFormTEC01::RelocalizarPosicao(const QString &position)
{
    try {
        // The scope is the first two characters with a wildcard: "8471.30.12" loads "84%". The row
        // is then looked for in that scope, and if it is missing the panels are still redrawn,
        // because the rows under them have changed.
        m_dm.RecarregaEscopo(position.left(2) + QLatin1Char('%'));
        if (!m_dm.LocalizaPosicao(position, true))
            m_dm.RedrawBotoes();
    } catch (const TecError &e) {
        falhou(e);
    }
}

void TVelmFormTEC01::btnBuscaClick()
{
    SelecionaLocal2(ui->Edit1->text());
}

void TVelmFormTEC01::SelecionaLocal2(const QString &text)
{
    if (text.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors stack, so this call must be undone once. The flag lets restaura be called
    // early, before a message box, and again by the guard without a second pop.
    bool espera = true;
    const auto restaura = [&espera] {
        if (espera)
            QApplication::restoreOverrideCursor();
        espera = false;
    };
    // Runs on each way out. After a search that found something, waiting events are handled while
    // the wait cursor is still up, and only then is it taken down.
    const auto fim = qScopeGuard([&restaura] {
        QCoreApplication::processEvents();
        restaura();
    });
    try {
        const BuscaEmCurso buscando(*ui->lbOcorrencia);
        // Closed before the search, so if that throws, navega finds no open results and the
        // buttons cannot walk the old ones.
        m_QueryBuscaTEC->close();
        const std::vector<LinhaTEC> achadas = m_dm.BuscaDescricao(text, ui->inteira->isChecked());
        // The cells are stored flat, three to a row, in the order c, cod, linha that the
        // constructor gave the dataset. Two lines found make six cells; another order would put
        // values under the wrong names.
        Rows linhas(3);
        linhas.reserve(qsizetype(achadas.size()));
        for (const LinhaTEC &l : achadas) {
            linhas.append(l.c);
            linhas.append(l.cod);
            linhas.append(l.linha);
        }
        m_QueryBuscaTEC->open(std::move(linhas));
        if (m_QueryBuscaTEC->isEmpty()) {
            ui->lbOcorrencia->clear();
            ui->Edit1->clear();
            restaura();
            // The option named in the message is the box's own caption without its shortcut mark,
            // so "&Inteira" would read "Inteira", and the text follows a change in the form.
            Dialogs::warning(
                this, kTitulo,
                QStringLiteral("Descrição não encontrada.\r\n"
                               "Por favor tente as seguintes opções:\r\n"
                               "1 - Caso a palavra esteja no singular pesquise com a palavra no "
                               "plural\r\n"
                               "2 - Caso a palavra esteja no plural pesquise com a palavra no "
                               "singular\r\n"
                               "3 - Selecione a opção \"%1\"")
                    .arg(ui->inteira->text().remove(QLatin1Char('&'))));
        }
        // Opening moved to the first result, which ran QueryBuscaTECAfterScroll.
    } catch (const TecError &e) {
        restaura();
        falhou(e);
    }
}

// Whoever moves the returned dataset also moves QTEC, through its afterScroll signal.
Dataset &TVelmFormTEC01::QueryBuscaTEC()
{
    return *m_QueryBuscaTEC;
}

void TVelmFormTEC01::QueryBuscaTECAfterScroll()
{
    Dataset &busca = *m_QueryBuscaTEC;
    // Emptied before the checks, so a closed or empty result leaves no old count behind.
    ui->lbOcorrencia->clear();
    if (!busca.isActive() || busca.isEmpty())
        return;
    try {
        // The row is looked for by cod and linha. The first value is a fixed 0, not the c of the
        // search result.
        m_dm.LocalizaLinha({0, busca.field(QStringLiteral("cod")).asInteger(),
                            int(busca.field(QStringLiteral("linha")).asInteger())});
    } catch (const TecError &e) {
        falhou(e);
    }
    ui->lbOcorrencia->setText(
        QStringLiteral("Ocorrência %1 de %2").arg(busca.recNo()).arg(busca.recordCount()));
}

// The move is a plain function pointer, so the lambdas passed in must capture nothing. With no
// open results the window is still maximized, but nothing moves.
void TVelmFormTEC01::navega(void (*move)(Dataset &))
{
    if (isVisible() && !isMaximized())
        showMaximized();
    if (m_QueryBuscaTEC->isActive())
        move(*m_QueryBuscaTEC);
}

void TVelmFormTEC01::falhou(const TecError &error)
{
    // Takes down a wait cursor that may still be up, so the message does not appear under it. With
    // no override cursor set the call does nothing.
    QApplication::restoreOverrideCursor();
    // With the connection alive the error concerns one operation only, and the message is enough.
    // The steps below are for a lost connection.
    if (m_dm.ConexaoAtiva()) {
        Dialogs::warning(this, kTitulo, error.message());
        return;
    }
    Dialogs::warning(this, kTitulo,
                     QStringLiteral("A conexão com o Servidor foi perdida.\n"
                                    "Verifique se as configurações estão corretas e o PELLARO "
                                    "está ativo.\n\n") +
                         error.message());
    // Dropped before the settings are offered, so later use connects anew. If ConfiguraTEC returns
    // false, the window stays open without a connection.
    m_dm.dbt_tec().disconnect();
    if (!m_dm.ConfiguraTEC())
        return;
    try {
        // The next connect re-reads the settings just saved.
        m_dm.AbreConvergencia();
        // Reloads the scope QTEC had before the loss, so the user comes back to the same group of
        // rows.
        const QString param = m_dm.QTEC().param(QStringLiteral("param_posic")).toString();
        m_dm.RecarregaEscopo(param);
        m_dm.RedrawBotoes();
    } catch (const TecError &again) {
        // Only shown, not passed to falhou again, so a server that stays away cannot lead to an
        // endless chain of settings dialogs.
        Dialogs::warning(this, kTitulo, again.message());
    }
}
