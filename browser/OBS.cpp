/*
 * The window receives title, panels and text from its opener, completes the header at its first
 * show, and then lets the buttons reload, search, print or mail the text. RichEdit1 is the shared
 * state: the treatment buttons clear it before appending their notes, and the NESH view rewrites
 * it whenever its current row changes. Printing and mailing read that same viewer through
 * ImpressaoNotas, so they output what is on screen. Button handlers that query the database catch
 * TecError and show it in a dialog, while MontarRTF, CarregarNesh and DocumentoImpressao let it
 * reach their caller.
 */
#include "browser/OBS.h"

#include "browser/FonteNotas.h"
#include "browser/ImpressaoNotas.h"
#include "browser/TratamentoSiscomex.h"
#include "browser/VisorRTF.h"
#include "common/Ajuda.h"
#include "common/DataModuleEmail.h"
#include "common/Tools.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/SqlDataset.h"
#include "platform/richtext/PagedDocument.h"
#include "ui_OBS.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScopeGuard>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

// Holds the first window alive; a second one opened meanwhile does not replace it.
TFOBS *FOBS = nullptr;

namespace {

// A missing column reads as empty, which leaves the matching header label blank.
QString texto(const Dataset &ds, const char *campo)
{
    return ds.fieldIndex(QLatin1String(campo)) < 0 ? QString()
                                                   : ds.field(QLatin1String(campo)).asString();
}

} // namespace

// The dataset must exist before the model that wraps it, and the model before the grid's
// connections are made. The opener's settings arrive after construction, so nothing here may
// depend on them.
TFOBS::TFOBS(FonteNotas &dm, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::FOBS>()), m_dm(dm),
      m_impressao(std::make_unique<ImpressaoNotas>())
{
    ui->setupUi(this);
    m_Query1 = std::make_unique<SqlDataset>(dm.dbt_tec());
    // The list shows a label worked out from posicao for each row, while the stored value stays
    // available under its own name.
    m_Query1->addCalculatedField(QStringLiteral("_posicao"), [](const Record &r) {
        return QVariant(NotasTEC::RotuloNesh(r.field(QStringLiteral("posicao")).asString()));
    });
    m_modelNesh = std::make_unique<DatasetModel>(m_Query1.get());
    m_modelNesh->setColumns({QStringLiteral("_posicao")}, {QStringLiteral("Posição")});
    ui->DBGrid1->setModel(m_modelNesh.get());
    ui->DBGrid1->horizontalHeader()->setStretchLastSection(true);
    ui->DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // setModel gives the grid a new selection model, so this connection has to come after it. The
    // selected row becomes the model's current row, and the dataset's afterScroll signal then
    // loads the text.
    connect(ui->DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &i) { m_modelNesh->setCurrentRow(i.row()); });
    connect(m_Query1.get(), &Dataset::afterScroll, this, &TFOBS::Query1AfterScroll);
    connect(ui->btnBusca, &QAbstractButton::clicked, this, &TFOBS::btnBuscaClick);
    connect(ui->Edit1, &QLineEdit::returnPressed, this, &TFOBS::btnBuscaClick);
    // setText moves the cursor to the end, so its position is put back for edits in the middle of
    // the word. It does not emit textEdited, so the handler does not call itself.
    connect(ui->Edit1, &QLineEdit::textEdited, this, [this](const QString &t) {
        const int pos = ui->Edit1->cursorPosition();
        ui->Edit1->setText(t.toUpper());
        ui->Edit1->setCursorPosition(pos);
    });
    if (!FOBS)
        FOBS = this;
    setWindowState(windowState() | Qt::WindowMaximized);
    ui->RichEdit1->setReadOnly(true);
    ui->RichEdit1->setTextInteractionFlags(Qt::TextBrowserInteraction);
    ui->RichEdit1->addActions({ui->SelecionaTudo, ui->Copia});
    ui->conv->setRowCount(2);
    ui->conv->setColumnCount(0);
    ui->conv->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->conv->setMultiLinea(true);
    ui->conv->setAlignment(Qt::AlignHCenter);
    // Row 0 holds the years, drawn bold: the grid has no headers of its own.
    ui->conv->horizontalHeader()->hide();
    ui->conv->verticalHeader()->hide();
    ui->conv->verticalHeader()->setDefaultSectionSize(20);
    ui->conv->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->conv->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grid's column widths depend on its viewport, so its resize events are watched in
    // eventFilter.
    ui->conv->installEventFilter(this);
    ajustaConvergencia();

    connect(ui->SpeedButton6, &QAbstractButton::clicked, this, &TFOBS::SpeedButton6Click);
    // The print handler is picked at the click and not here, because UsarImprime2 is called after
    // construction.
    connect(ui->SpeedButton4, &QAbstractButton::clicked, this, [this] {
        if (m_imprime2)
            Imprime2();
        else
            Imprime1();
    });
    connect(ui->SpeedButton1, &QAbstractButton::clicked, this, &TFOBS::SpeedButton1Click);
    connect(ui->SpeedButton2, &QAbstractButton::clicked, this, &TFOBS::SpeedButton2Click);
    connect(ui->SpeedButton7, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(ui->BtnAnuentes, &QAbstractButton::clicked, this, &TFOBS::BtnAnuentesClick);
    connect(ui->btnSiscomex, &QAbstractButton::clicked, this, &TFOBS::btnSiscomexClick);
    connect(ui->btnAnvisa, &QAbstractButton::clicked, this, &TFOBS::btnAnvisaClick);
    connect(ui->btnMapa, &QAbstractButton::clicked, this, &TFOBS::btnMapaClick);
    connect(ui->RichEdit1, &QTextBrowser::anchorClicked, this, &TFOBS::RichEdit1HyperLinkEvent);
    connect(ui->SelecionaTudo, &QAction::triggered, ui->RichEdit1, &QTextEdit::selectAll);
    connect(ui->Copia, &QAction::triggered, ui->RichEdit1, &QTextEdit::copy);
}

// Resets the global only when this window holds it, so closing a second window leaves the first
// one's pointer in place.
TFOBS::~TFOBS()
{
    if (FOBS == this)
        FOBS = nullptr;
}

QTextEdit *TFOBS::RichEdit1() const
{
    return ui->RichEdit1;
}

void TFOBS::SetTitulo(const QString &titulo)
{
    ui->titulo->setText(titulo);
    setWindowTitle(titulo);
}

QString TFOBS::Titulo() const
{
    return ui->titulo->text();
}

// Must be called before the first show: FormShow then takes the header from this copy and not from
// the current tariff line. The flag also keeps the line's classification out of print and mail.
void TFOBS::SetCabecalhoHistorico(const CabecalhoHistorico &cabecalho)
{
    m_historico = true;
    m_cabecalhoHistorico = cabecalho;
}

// PnNesh is not touched here; CarregarNesh turns it on.
void TFOBS::MostrarPaineis(bool cabecalho, bool convergencia, bool botoes)
{
    ui->Panel3->setVisible(cabecalho);
    ui->ConvG->setVisible(convergencia);
    ui->pnBotoes->setVisible(botoes);
}

// Replaces the previous columns, as the column count follows anos; an empty list leaves an empty
// grid.
void TFOBS::PreencherConvergencia(const QStringList &anos, const QStringList &valores)
{
    ui->conv->setColumnCount(int(anos.size()));
    for (int i = 0; i < anos.size(); ++i) {
        ui->conv->setCells(0, i, anos.at(i));
        // value(i) gives an empty string when there are fewer rates than years, where at(i) would
        // be out of range.
        ui->conv->setCells(1, i, valores.value(i));
        if (QTableWidgetItem *ano = ui->conv->item(0, i)) {
            QFont negrito = ano->font();
            negrito.setBold(true);
            ano->setFont(negrito);
        }
    }
    ajustaConvergencia();
}

void TFOBS::ajustaConvergencia()
{
    QTableWidget *conv = ui->conv;
    // Two rows plus the frame above and below: with rows of 20 pixels and a frame of 1, the height
    // is 42.
    conv->setFixedHeight(2 * conv->verticalHeader()->defaultSectionSize() + 2 * conv->frameWidth());
    // Without columns there is nothing to size, and the division below would be by zero.
    if (conv->columnCount() == 0)
        return;
    // 33 pixels a year, wider when the bold year needs it, narrower when the window cannot give
    // the grid that much.
    QFont negrito = conv->font();
    negrito.setBold(true);
    const int ano = QFontMetrics(negrito).horizontalAdvance(QStringLiteral("0000")) + 12;
    // The equal share of the viewport is the upper limit. With 19 years in 570 pixels the share is
    // 30, so each column gets 30; with 10 years it is 57, so the preferred width stands if it is
    // no larger.
    const int largura = qMin(qMax(33, ano), conv->viewport()->width() / conv->columnCount());
    for (int i = 0; i < conv->columnCount(); ++i)
        conv->setColumnWidth(i, largura);
}

// Only reacts to the resize and then passes the event on, so the grid still handles it itself.
bool TFOBS::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->conv && event->type() == QEvent::Resize)
        ajustaConvergencia();
    return QDialog::eventFilter(watched, event);
}

void TFOBS::UsarImprime2()
{
    m_imprime2 = true;
}

void TFOBS::MostrarBotoesTratamento(bool anuentes, bool siscomex, bool anvisa, bool mapa)
{
    ui->BtnAnuentes->setVisible(anuentes);
    ui->btnSiscomex->setVisible(siscomex);
    ui->btnAnvisa->setVisible(anvisa);
    ui->btnMapa->setVisible(mapa);
}

// Enables every treatment button except the one whose view is showing. A null pointer matches none
// of them and enables all four.
void TFOBS::HabilitarBotoesTratamento(const QObject *ativo)
{
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(ui->BtnAnuentes),
                               static_cast<QAbstractButton *>(ui->btnSiscomex),
                               static_cast<QAbstractButton *>(ui->btnAnvisa),
                               static_cast<QAbstractButton *>(ui->btnMapa)})
        b->setEnabled(b != ativo);
}

// Notes are added to what the viewer already holds, so a caller that wants a fresh text clears it
// first.
void TFOBS::MontarRTF(const QString &codes, const QString &field, const QString &table,
                      const QString &keyField, const QString &exclude, const QString &include,
                      NotasTEC::FormatoLista formato)
{
    NotasTEC::MontarRTF(ui->RichEdit1, m_dm.dbt_tec(), codes, field, table, keyField, exclude,
                        include, formato);
}

// A window can receive more than one show event, and the flag limits the loading to the first.
// TecError is caught here because exceptions must not escape from a Qt event handler.
void TFOBS::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_mostrado)
        return;
    // Set before the load, so a failed load is not repeated by a later show event.
    m_mostrado = true;
    try {
        FormShow();
    } catch (const TecError &erro) {
        trataFalha(Titulo(), erro);
    }
}

// Loads the secex view when asked for, then fills the header from the former rate or from the
// current line. The text comes first so that the cursor move further down acts on the complete
// document.
void TFOBS::FormShow()
{
    if (m_siscomex) {
        CarregarOrgaosAnuentes();
        notasAnuentes();
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto cursorNormal = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    m_dm.ModoEmail = false;
    if (m_historico) {
        const CabecalhoHistorico &h = m_cabecalhoHistorico;
        ui->desc->setPlainText(h.descricao);
        ui->pos->setText(h.posicao);
        ui->naladi->clear();
        ui->Label4->clear();
        ui->Label1->setText(h.ii);
        ui->Label2->setText(h.ipi);
        ui->Label3->setText(h.pis);
        ui->Label6->setText(h.cofins);
        ui->lbGatt->setText(h.gatt);
    } else {
        CabecalhoDaLinha();
    }
    // Opens the view at the top of the text, wherever the loading left the cursor.
    ui->RichEdit1->moveCursor(QTextCursor::Start);
    // The mail module may not exist, so its subject is set only when there is one.
    if (DMEmail)
        DMEmail->Setsubject(QStringLiteral("[TEC] - "));
    ui->RichEdit1->setFocus();
}

// Copies the current line into the header labels. With no line, the labels keep what they already
// show.
void TFOBS::CabecalhoDaLinha()
{
    const SqlDataset &qtec = m_dm.QTEC();
    if (qtec.isEmpty())
        return;
    const QString obsex = texto(qtec, "obsex");
    ui->Label4->setText(obsex + QStringLiteral("%"));
    ui->desc->setPlainText(texto(qtec, "descricao"));
    const QString posicao = texto(qtec, "posicao");
    ui->pos->setText(posicao);
    const QString naladi = texto(qtec, "naladi");
    // A two-character code is only the ending and takes its start from the position: position
    // 8471.30.12 with "00" shows 8471.30.00. Any other length is shown as stored.
    ui->naladi->setText(naladi.size() == 2 ? posicao.left(7) + QStringLiteral(".") + naladi
                                           : naladi);
    ui->Label2->setText(texto(qtec, "ipi"));
    ui->Label3->setText(texto(qtec, "pis"));
    ui->Label6->setText(texto(qtec, "confins"));
    ui->lbGatt->setText(texto(qtec, "gatt"));
    const QString conv = texto(qtec, "conv");
    // Without a convergence code the line's own ii column is the rate, and no lookup is made.
    if (conv.isEmpty()) {
        ui->Label1->setText(texto(qtec, "ii"));
        return;
    }
    // A code without a row leaves the rate empty; a blank rate (also of a year the table has
    // no column for yet) shows the line's own.
    const auto valor = m_dm.ValorConvergencia(conv);
    if (!valor)
        ui->Label1->clear();
    else
        ui->Label1->setText(valor->trimmed().isEmpty() ? obsex : *valor);
}

// QDialog's accept and reject both end here, so the viewer and the print text are emptied
// whichever way the window is closed. Anything needed from the text must be read before this.
void TFOBS::done(int result)
{
    ui->RichEdit1->clear();
    m_impressao->RichEdit3()->clear();
    QDialog::done(result);
}

// TecError carries its own message; any other exception offers only what(), read in the local
// 8-bit encoding.
void TFOBS::trataFalha(const QString &titulo, const std::exception &erro)
{
    const auto *tec = dynamic_cast<const TecError *>(&erro);
    Dialogs::critical(this, titulo, tec ? tec->message() : QString::fromLocal8Bit(erro.what()));
}

// Returns null for views that print without a classification: those with the header panel hidden,
// the NESH and a former rate. The dataset belongs to m_dm, not to the caller.
const Dataset *TFOBS::linhaClassificada()
{
    // The rate and treatment views print the classification of the line above the notes.
    if (ui->Panel3->isVisibleTo(this) && !ui->PnNesh->isVisibleTo(this) && !m_historico)
        return &m_dm.QTEC();
    return nullptr;
}

// Takes the same inputs as imprime, but leaves a TecError to the caller and opens no dialog for
// it.
std::unique_ptr<PagedDocument> TFOBS::DocumentoImpressao()
{
    return m_impressao->Documento(m_dm.dbt_tec(), *ui->RichEdit1, Titulo(), linhaClassificada());
}

void TFOBS::imprime(bool aguarde)
{
    try {
        m_impressao->Imprimir(this, m_dm.dbt_tec(), *ui->RichEdit1, Titulo(), linhaClassificada(),
                              aguarde);
    } catch (const TecError &erro) {
        trataFalha(QStringLiteral("Imprimir"), erro);
    }
}

void TFOBS::Imprime1()
{
    imprime(true);
}

void TFOBS::Imprime2()
{
    imprime(false);
}

// Mails the same text, title and classification that imprime would print.
void TFOBS::SpeedButton1Click()
{
    try {
        m_impressao->Enviar(this, m_dm.dbt_tec(), *ui->RichEdit1, Titulo(), linhaClassificada());
    } catch (const TecError &erro) {
        trataFalha(QStringLiteral("Email"), erro);
    }
}

void TFOBS::SpeedButton6Click()
{
    VisorRTF::Localizar(ui->RichEdit1, this);
}

void TFOBS::SpeedButton2Click()
{
    try {
        // A false result means the topic was not found and gets its own message; a database
        // failure arrives as TecError instead.
        if (!ShowHelpTopic(m_dm.dbt_tec(), 90, this))
            Dialogs::critical(this, QStringLiteral("Ajuda"),
                              QStringLiteral("Arquivo de ajuda não encontrado\nEntre em contato "
                                             "com a Velmora\npara corrigir este erro"));
    } catch (const TecError &erro) {
        trataFalha(QStringLiteral("Ajuda"), erro);
    }
}

// A link that LinkPermitido refuses is ignored without a message.
void TFOBS::RichEdit1HyperLinkEvent(const QUrl &link)
{
    if (LinkPermitido(link))
        Executar(link.toString());
}

// Lists the chapter's row together with the heading's. Position 8471.30.12 looks for 84 and 8471,
// while a position of just 84 binds 84 twice and finds the chapter alone.
bool TFOBS::CarregarNesh(const QString &posicao)
{
    // Kept so that a search without results can return to this list.
    m_posicaoNesh = posicao;
    m_Query1->close();
    m_Query1->setSql(QStringLiteral("SELECT C, posicao, descricao FROM nesh "
                                    "WHERE posicao = :capitulo OR posicao = :posicao"));
    m_Query1->setParam(QStringLiteral("capitulo"), posicao.left(2));
    // A position of three characters or fewer has no heading of its own.
    m_Query1->setParam(QStringLiteral("posicao"),
                       posicao.size() > 3 ? posicao.left(4) : posicao.left(2));
    m_Query1->open();
    ui->PnNesh->setVisible(true);
    // Run directly so that the viewer matches the new rows at once, and is cleared when there are
    // none.
    Query1AfterScroll();
    return !m_Query1->isEmpty();
}

void TFOBS::Query1AfterScroll()
{
    // Cleared before the empty check, so that the text of an earlier row does not stay on screen
    // when the list has no rows.
    ui->RichEdit1->clear();
    if (m_Query1->isEmpty())
        return;
    QTextCursor cursor(ui->RichEdit1->document());
    NotasTEC::InserirNota(cursor, texto(*m_Query1, "descricao"));
    ui->RichEdit1->moveCursor(QTextCursor::Start);
    // Brings the grid back in line when the row changed from elsewhere. If that row is already
    // current, Qt emits no change signal, so the two handlers do not chase each other.
    ui->DBGrid1->setCurrentIndex(m_modelNesh->index(m_modelNesh->currentRow(), 0));
}

// Searches the notes of all positions, replacing the list that CarregarNesh made.
void TFOBS::btnBuscaClick()
{
    try {
        const QStringList padroes =
            NotasTEC::PadroesNesh(ui->Edit1->text(), ui->inteira->isChecked());
        QStringList condicoes;
        // One condition for each pattern: two patterns give "extra LIKE :p0 OR extra LIKE :p1".
        // Only the numbered names enter the SQL; the typed text is bound as a parameter.
        for (int i = 0; i < padroes.size(); ++i)
            condicoes << QStringLiteral("extra LIKE :p%1").arg(i);
        m_Query1->close();
        m_Query1->setSql(QStringLiteral("SELECT c, posicao, descricao FROM nesh WHERE ") +
                         condicoes.join(QStringLiteral(" OR ")));
        for (int i = 0; i < padroes.size(); ++i)
            m_Query1->setParam(QStringLiteral("p%1").arg(i), padroes[i]);
        m_Query1->open();
        Query1AfterScroll();
        if (m_Query1->isEmpty()) {
            Dialogs::information(this, Titulo(), QStringLiteral("Nenhuma ocorrência encontrada."));
            // The dataset is empty at this point, so the list of the last loaded position is
            // brought back.
            CarregarNesh(m_posicaoNesh);
        }
    } catch (const TecError &erro) {
        trataFalha(Titulo(), erro);
    }
}

void TFOBS::CarregarOrgaosAnuentes()
{
    TratamentoSiscomex::CarregarOrgaosAnuentes(ui->RichEdit1, m_dm.dbt_tec(),
                                               texto(m_dm.QTEC(), "posicao"));
}

// Draws on the same obssecex list as btnSiscomexClick; the "@" and "#" marks passed as filters
// tell the two views apart.
void TFOBS::notasAnuentes()
{
    MontarRTF(texto(m_dm.QTEC(), "obssecex"), QStringLiteral("obs"), QStringLiteral("secex"), {},
              QStringLiteral("@"), QStringLiteral("#"));
}

// Rebuilds the view that FormShow loads at the opening, in the same order: the agencies, then the
// notes appended after them.
void TFOBS::BtnAnuentesClick()
{
    try {
        // espera lives inside the try block, so it is destroyed before trataFalha opens its
        // dialog.
        Aguarde espera(this, QStringLiteral("O texto será carregado"));
        HabilitarBotoesTratamento(ui->BtnAnuentes);
        ui->RichEdit1->clear();
        CarregarOrgaosAnuentes();
        notasAnuentes();
        ui->RichEdit1->setFocus();
    } catch (const TecError &erro) {
        trataFalha(Titulo(), erro);
    }
}

// Passes "@" as the include filter and no exclusion, and leaves out the agencies.
void TFOBS::btnSiscomexClick()
{
    try {
        Aguarde espera(this, QStringLiteral("O texto será carregado"));
        HabilitarBotoesTratamento(ui->btnSiscomex);
        ui->RichEdit1->clear();
        MontarRTF(texto(m_dm.QTEC(), "obssecex"), QStringLiteral("obs"), QStringLiteral("secex"),
                  {}, {}, QStringLiteral("@"));
        ui->RichEdit1->setFocus();
    } catch (const TecError &erro) {
        trataFalha(Titulo(), erro);
    }
}

// Loads the whole tobsanvisa list with no filter, as AbrirTratamento does when it opens on this
// view.
void TFOBS::btnAnvisaClick()
{
    try {
        Aguarde espera(this, QStringLiteral("O texto será carregado"));
        HabilitarBotoesTratamento(ui->btnAnvisa);
        ui->RichEdit1->clear();
        MontarRTF(texto(m_dm.QTEC(), "tobsanvisa"), QStringLiteral("obs"),
                  QStringLiteral("anvisa"));
        ui->RichEdit1->setFocus();
    } catch (const TecError &erro) {
        trataFalha(Titulo(), erro);
    }
}

// Works like btnAnvisaClick, with the tobsmapa list and the mapa table.
void TFOBS::btnMapaClick()
{
    try {
        Aguarde espera(this, QStringLiteral("O texto será carregado"));
        HabilitarBotoesTratamento(ui->btnMapa);
        ui->RichEdit1->clear();
        MontarRTF(texto(m_dm.QTEC(), "tobsmapa"), QStringLiteral("obs"), QStringLiteral("mapa"));
        ui->RichEdit1->setFocus();
    } catch (const TecError &erro) {
        trataFalha(Titulo(), erro);
    }
}
