/*
 * Runs the report dialog: escolhe keeps the chosen report and the enabled boxes in step, and
 * BitBtn2Click starts the work through imprime. Ranges and lists become rows and then pages in
 * imprimeBanda, while the current position and the analytic report go through imprimeTexto; both
 * end in a preview or a mail. Progress calls process events while the work runs, so the user can
 * cancel from inside it: reject then only sets m_cancelado, which the work checks between steps.
 * The wait cursor and the disabled boxes must be undone once on each path, by pronto or by the
 * error handler.
 */
#include "browser/RelTEC.h"
#include "ui_RelTEC.h"

#include "browser/DataForm.h"
#include "browser/reports/AnaliticoTEC.h"
#include "browser/reports/RepTEC.h"
#include "common/Ajuda.h"
#include "common/CaixaCodigo.h"
#include "common/VelmTools.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlDataset.h"
#include "platform/report/PageStore.h"
#include "platform/report/Report.h"
#include "platform/richtext/PagedDocument.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// The replacement preview is held in a function static, shared by all the windows; it is empty
// until SetPreviewBanda fills it.
TRelTEC::PreviewBanda &previewBanda()
{
    static TRelTEC::PreviewBanda preview;
    return preview;
}

const QString Titulo = QString::fromUtf8("Relatório da TEC ");

constexpr int PassosDaBarra = 1000;
// Of a range or a list, copying the lines takes about a quarter of the time; laying out the
// pages the rest.
constexpr double ParteDaCopia = 0.25;

double parte(int feitas, int total)
{
    // The cast keeps the fraction, and a total of zero counts as no progress instead of dividing
    // by zero.
    return total > 0 ? double(feitas) / total : 0.0;
}

// Room for a whole position, "0000.00.00", and the cursor after it, in the box's own font and
// style; a line edit's size hint is 17 "x" wide plus its frame and margins.
void cabePosicao(QLineEdit *edit)
{
    const QFontMetrics metrics = edit->fontMetrics();
    // With an "x" of 6 pixels and a hint of 120, the frame and margins are 120 - 102 = 18; a code
    // 60 pixels wide then needs 60 + 18 + 2 = 80.
    const int moldura = edit->sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
    edit->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("0000.00.00")) + moldura + 2);
}

} // namespace

// The mail mode is copied into m_modoEmail because ModoEmail is cleared while the window still
// needs to know its mode. Both ends of the range start at the current position, so an untouched
// range covers just that one.
TRelTEC::TRelTEC(Tdm1 &dm, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TRelTEC>()), m_dm(dm), m_modoEmail(dm.ModoEmail),
      m_titulo(Titulo)
{
    ui->setupUi(this);
    const QString posicao = m_dm.QTEC().field(QStringLiteral("posicao")).asString();
    ui->DBText1->setText(posicao);
    ui->Edit1->setText(posicao);
    ui->Edit2->setText(posicao);
    // Print and mail share one handler; mail mode shows the mail button in its place.
    ui->BitBtn2->setVisible(!m_modoEmail);
    ui->BitBtn4->setVisible(m_modoEmail);
    if (m_modoEmail)
        ui->GroupBox1->setTitle(QStringLiteral(" Selecione os registros para enviar "));

    // These connect to clicked, which setChecked does not emit, so escolhe can set the buttons
    // without running the handlers again.
    connect(ui->AtualCheck, &QAbstractButton::clicked, this, &TRelTEC::AtualCheckClick);
    connect(ui->posicao, &QAbstractButton::clicked, this, &TRelTEC::posicaoClick);
    connect(ui->RadioLista, &QAbstractButton::clicked, this, &TRelTEC::RadioListaClick);
    connect(ui->rbAnalitico, &QAbstractButton::clicked, this, &TRelTEC::rbAnaliticoClick);
    connect(ui->BitBtn1, &QAbstractButton::clicked, this, &TRelTEC::BitBtn1Click);
    connect(ui->BitBtn2, &QAbstractButton::clicked, this, &TRelTEC::BitBtn2Click);
    connect(ui->BitBtn4, &QAbstractButton::clicked, this, &TRelTEC::BitBtn2Click);
    connect(ui->BitBtn3, &QAbstractButton::clicked, this, &TRelTEC::BitBtn3Click);
    connect(ui->btnTodas, &QAbstractButton::clicked, this, &TRelTEC::btnTodasClick);
    connect(ui->btnNenhuma, &QAbstractButton::clicked, this, &TRelTEC::btnNenhumaClick);
    m_faixa = std::make_unique<FaixaDePosicoes>(*ui->Edit1, *ui->Edit2, *ui->Edit3, *ui->Lista,
                                                *ui->BitBtnAdicionar, *ui->BitBtnExcluir);
    // Clicking a range or list box chooses its report.
    for (QLineEdit *edit : {ui->Edit1, ui->Edit2, ui->Edit3}) {
        edit->installEventFilter(this);
        cabePosicao(edit);
    }
    // Must come after m_faixa is created, since escolhe calls it.
    escolhe(Escolha::Atual);
}

TRelTEC::~TRelTEC()
{
    // Covers every way of closing the window, so the next one opens in print mode unless mail is
    // asked for again.
    m_dm.ModoEmail = false;
}

TRelTEC::PreviewBanda TRelTEC::SetPreviewBanda(PreviewBanda preview)
{
    // Handing back the previous function lets a caller restore it later; an empty one brings back
    // the dialog.
    return std::exchange(previewBanda(), std::move(preview));
}

void TRelTEC::MostraPreviewBanda(std::shared_ptr<const report::PageStore> pages, QWidget *parent,
                                 const QAbstractItemModel *linhas, const QString &titulo)
{
    // A replacement gets only the pages and the parent; the rows and the title are used by the
    // dialog alone.
    if (const PreviewBanda &preview = previewBanda()) {
        preview(std::move(pages), parent);
        return;
    }
    TWPPreviewDlg dialog(parent);
    dialog.Pages = std::move(pages);
    dialog.Rows = linhas;
    dialog.Caption = titulo.isEmpty() ? RepTEC::TituloRelatorio : titulo;
    dialog.WindowState = Qt::WindowMaximized;
    dialog.ZoomMode = wpPvFullPage;
    dialog.Execute();
}

QString TRelTEC::organiza(const QString &texto, int key, const QString &digitado)
{
    // Only one character goes, so "1234.5" becomes "1234." and keeps its dot. The next digit finds
    // 5 characters and adds no second dot: "1234.6".
    if (key == Qt::Key_Backspace)
        return texto.left(texto.size() - 1);
    // Keys that type no text, such as the arrows, arrive with an empty string and leave the text
    // unchanged.
    if (digitado.size() != 1 || !digitado[0].isDigit() || texto.size() >= 10)
        return texto;
    const QString ponto = texto.size() == 4 || texto.size() == 7 ? QStringLiteral(".") : QString();
    return texto + ponto + digitado;
}

bool TRelTEC::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (!edit)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        // The choice is switched only when it differs, so clicking in a box already in use does
        // not run the handler again. Returning false afterwards lets the box handle the click
        // itself.
        if (edit == ui->Edit3 && m_escolha != Escolha::Lista)
            RadioListaClick();
        else if (edit != ui->Edit3 && m_escolha != Escolha::Intervalo)
            posicaoClick();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // CaixaCodigo has the first say on a key; one it takes goes no further.
    if (CaixaCodigo::Tecla(*edit, *key))
        return true;
    if (key->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        return false;
    // Enter in the list box adds the position, and is consumed even when the button is disabled,
    // so it cannot reach the dialog and press its default button.
    if (edit == ui->Edit3 && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        if (ui->BitBtnAdicionar->isEnabled())
            ui->BitBtnAdicionar->click();
        return true;
    }
    // Whatever is left is rewritten by organiza and consumed, so the box does not insert the
    // character a second time.
    edit->setText(organiza(edit->text(), key->key(), key->text()));
    return true;
}

// The single place where the choice changes. It sets all four buttons from one value, so they
// agree even when the choice comes from a click in a box and not from a button.
void TRelTEC::escolhe(Escolha escolha)
{
    m_escolha = escolha;
    ui->rbAnalitico->setChecked(escolha == Escolha::Analitico);
    ui->AtualCheck->setChecked(escolha == Escolha::Atual);
    ui->posicao->setChecked(escolha == Escolha::Intervalo);
    ui->RadioLista->setChecked(escolha == Escolha::Lista);
    const bool intervalo = escolha == Escolha::Intervalo;
    const bool lista = escolha == Escolha::Lista;
    m_faixa->habilita(intervalo, lista);
    ui->GroupBox2->setEnabled(intervalo || lista);
    ui->GroupBox3->setEnabled(escolha == Escolha::Analitico);
}

void TRelTEC::AtualCheckClick()
{
    escolhe(Escolha::Atual);
}

void TRelTEC::posicaoClick()
{
    escolhe(Escolha::Intervalo);
}

void TRelTEC::RadioListaClick()
{
    escolhe(Escolha::Lista);
    ui->Edit3->setFocus();
}

void TRelTEC::rbAnaliticoClick()
{
    escolhe(Escolha::Analitico);
}

void TRelTEC::btnTodasClick()
{
    // The search reaches boxes at any depth of GroupBox3, so one added there in the form is
    // included.
    for (QCheckBox *box : ui->GroupBox3->findChildren<QCheckBox *>())
        box->setChecked(true);
}

void TRelTEC::btnNenhumaClick()
{
    for (QCheckBox *box : ui->GroupBox3->findChildren<QCheckBox *>())
        box->setChecked(false);
}

void TRelTEC::BitBtn1Click()
{
    // During preparation this button is "&Cancela", and the mail mode must last until the work has
    // stopped.
    if (!m_preparando)
        m_dm.ModoEmail = false;
    reject();
}

void TRelTEC::reject()
{
    // QDialog sends Esc and the close box here too. Closing now would pull the window from under
    // imprime, which is still running, so the request is only recorded.
    if (m_preparando) {
        m_cancelado = true;
        return;
    }
    QDialog::reject();
}

// Called from inside the copying and the layout. With 1000 steps, copying 100 of 200 lines gives
// 0.25 * 0.5 = 0.125, or 125 on the bar; laying out half the pages gives 0.25 + 0.75 * 0.5 =
// 0.625, or 625.
bool TRelTEC::avanca(double parte)
{
    ui->ProgressBar1->setRange(0, PassosDaBarra);
    ui->ProgressBar1->setValue(qRound(parte * PassosDaBarra));
    // Lets the bar repaint and a click on "&Cancela" arrive; without it m_cancelado could not
    // change during the work.
    QCoreApplication::processEvents();
    return !m_cancelado;
}

void TRelTEC::preparando(bool sim)
{
    m_preparando = sim;
    const QList<QWidget *> escolhas{ui->GroupBox1, ui->GroupBox2, ui->GroupBox3, ui->BitBtn2,
                                    ui->BitBtn4};
    // Enabling turns on all the groups, even those the chosen report does not use, so escolhe has
    // to run after this loop.
    for (QWidget *w : escolhas)
        w->setEnabled(!sim);
    if (!sim)
        escolhe(m_escolha); // the boxes of the report chosen, as before
    ui->BitBtn1->setText(sim ? QStringLiteral("&Cancela") : QStringLiteral("&Fechar"));
    ui->StatusBar1->setText(sim && !m_modoEmail ? QString::fromUtf8("Preparando Impressão...")
                                                : QString());
    if (!sim)
        ui->ProgressBar1->reset();
}

void TRelTEC::BitBtn3Click()
{
    ShowHelpTopic(m_dm.dbt_tec(), m_modoEmail ? 94 : 95, this);
}

void TRelTEC::BitBtn2Click()
{
    if (!QFileInfo::exists(GetTecFolder() + QStringLiteral("logo.bmp")))
        Dialogs::warning(
            this, windowTitle(),
            QString::fromUtf8("Houve um problema no arquivo de logomarca. Por favor vá no menu "
                              "Ferramentas / Configurações e modifique a logomarca ou apenas "
                              "feche e abra o aplicativo."));
    const SqlDataset &qtec = m_dm.QTEC();
    // Checked before the wait cursor and preparando, so leaving here has nothing to undo.
    if (m_escolha == Escolha::Analitico && !AnaliticoTEC::PossuiObservacoes(qtec)) {
        Dialogs::information(this, windowTitle(),
                             QString::fromUtf8("Posição ") +
                                 qtec.field(QStringLiteral("posicao")).asString() +
                                 QString::fromUtf8(" Não possui Observações."));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Cleared before each run, or an earlier cancel would stop this one.
    m_cancelado = false;
    preparando(true);
    try {
        imprime();
    } catch (const TecError &error) {
        // Still true only if the error came before pronto ran. Later errors, from the preview or
        // the mail, find the cursor already restored, and restoring again would pop one that is
        // not ours.
        if (m_preparando) {
            preparando(false);
            QApplication::restoreOverrideCursor();
        }
        Dialogs::critical(this, windowTitle(), error.message());
        return;
    }
    m_dm.ModoEmail = false;
    // A cancelled report prints nothing and closes the window as a finished one does.
    if (m_cancelado)
        QDialog::reject();
    else
        accept();
}

// Each case calls pronto once, before it shows any message, preview or mail, so that none of them
// appears under the wait cursor with the window disabled.
void TRelTEC::imprime()
{
    Connection &db = m_dm.dbt_tec();
    RepTEC::Selecao selecao;
    selecao.exII = ui->Exii->isChecked();
    selecao.exIPI = ui->exipi->isChecked();
    selecao.exOutros = ui->exoutros->isChecked();
    selecao.naladi = ui->naladi->isChecked();
    // The report is built: the window is the user's again, and nothing is printed when the
    // user cancelled meanwhile.
    auto pronto = [this] {
        preparando(false);
        QApplication::restoreOverrideCursor();
        return !m_cancelado;
    };
    const RepTEC::Progresso progresso = [this](int feitas, int total) {
        return avanca(ParteDaCopia * parte(feitas, total));
    };
    const QString invalido = QString::fromUtf8("Intervalo de Posições não é valido!");

    switch (m_escolha) {
    case Escolha::Analitico: {
        AnaliticoTEC::Notas notas{};
        // The position in this array is the index into Notas, so its order must follow that of
        // AnaliticoTEC and it needs a box for each of the NotasCount notes.
        const QCheckBox *caixas[] = {ui->cbII,    ui->cbIPI,    ui->cbPIS,        ui->cbICMS,
                                     ui->cbCIDE,  ui->cbDefesa, ui->cbTratamento, ui->cbNVE,
                                     ui->cbGATT,  ui->cbSGPC,   ui->cbMercosul,   ui->cbUM,
                                     ui->cbResumo};
        for (int i = 0; i < AnaliticoTEC::NotasCount; ++i)
            notas[size_t(i)] = caixas[i]->isChecked();
        QTextDocument corpo;
        AnaliticoTEC::ImprimeAnalitico(db, m_dm.QTEC(), notas, &corpo);
        if (pronto())
            imprimeTexto(corpo, Titulo.trimmed());
        return;
    }
    case Escolha::Atual: {
        // The current position has no text of its own to add: the body stays empty and
        // MontaDocumento takes the rest from the current row.
        const QTextDocument vazio;
        if (pronto())
            imprimeTexto(vazio, m_titulo);
        return;
    }
    case Escolha::Intervalo: {
        if (!RepTEC::IntervaloValido(ui->Edit1->text(), ui->Edit2->text())) {
            pronto();
            Dialogs::information(this, windowTitle(), invalido);
            return;
        }
        imprimeBanda(RepTEC::LinhasIntervalo(m_dm, db, ui->Edit1->text(), ui->Edit2->text(),
                                             selecao, progresso),
                     pronto);
        return;
    }
    case Escolha::Lista: {
        const QStringList posicoes = m_faixa->posicoes();
        if (posicoes.isEmpty()) {
            pronto();
            Dialogs::information(this, windowTitle(), invalido);
            return;
        }
        imprimeBanda(RepTEC::LinhasLista(m_dm, db, posicoes, selecao, progresso), pronto);
        return;
    }
    }
}

void TRelTEC::imprimeBanda(const QList<QVariantMap> &linhas, const std::function<bool()> &pronto)
{
    RepTEC::Relatorio relatorio(m_dm.dbt_tec(), m_titulo, linhas);
    // A cancel during the copying skips the layout, but pronto still has to run to give the window
    // back.
    if (!m_cancelado)
        relatorio.Prepara([this](int feitas, int total) {
            return avanca(ParteDaCopia + (1 - ParteDaCopia) * parte(feitas, total));
        });
    if (!pronto())
        return;
    if (m_modoEmail) {
        relatorio.EnviaEmail();
        return;
    }
    // The pages are shared, so the preview can hold them independently of this local report.
    MostraPreviewBanda(relatorio.report().sharedPages(), this);
}

void TRelTEC::imprimeTexto(const QTextDocument &corpo, const QString &tituloDocumento)
{
    // Kept in a member because the preview below receives plain pointers into it. Each call builds
    // a new document, so the pointers are set again every time.
    m_documento = AnaliticoTEC::MontaDocumento(m_dm.dbt_tec(), m_dm.QTEC(), tituloDocumento, corpo);
    if (m_modoEmail) {
        AnaliticoTEC::EnviaEmail(*m_documento->Paginas(), m_titulo);
        return;
    }
    WPPreviewDlg.EditBox = &m_documento->RichEdit3;
    WPPreviewDlg.Header = &m_documento->Header;
    WPPreviewDlg.Footer = &m_documento->Footer;
    WPPreviewDlg.Page = m_documento->Page;
    WPPreviewDlg.Caption = windowTitle();
    WPPreviewDlg.WindowState = Qt::WindowMaximized;
    WPPreviewDlg.ZoomMode = wpPvFullPage;
    WPPreviewDlg.Execute();
}
