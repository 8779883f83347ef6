/*
 * Shows a document page by page in a window, with zooming, page navigation, printing and saving.
 * Execute takes ready pages or builds them from EditBox, makes or reuses the window, hands it the
 * rows and the pages, and then runs it modally or leaves it open. The window draws from m_pages
 * whenever the preview asks for a repaint, and prints and writes PDF from the same object. The
 * zoom box drives cbxZoomModesChange, which sets the view and then reads the result back into the
 * box, while page moves end in goToPage, which keeps them in range. Place, size and list zoom go
 * back to the dialog object for the next preview.
 */
#include "common/WPPrvFrm.h"

#include "ui_WPPrvFrm.h"

#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/report/TableExport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QShortcut>
#include <QStandardPaths>
#include <QTextEdit>
#include <QTimer>
#include <array>

namespace {

// Indexed by the item's position in the zoom list, so the order here must match the list: item 2
// gives 150, item 7 gives 10.
constexpr std::array ZoomPercents = {500, 200, 150, 100, 75, 50, 25, 10};
// These enumeration values double as positions in the zoom list; they are compared with findText
// results and passed to setCurrentIndex.
constexpr int PageWidthItem = wpPvFullWidth;
constexpr int FullPageItem = wpPvFullPage;
constexpr int TwoPagesItem = wpPvDoublePage;

// The constructor and setDisabledDialogs both add these flags, so a caller cannot switch them back
// on.
const TWPCustomDialogs AlwaysDisabled = wpStartPrint | wpStartSave | wpdiaLoad | wpdiaCanClose |
                                        wpStartNewDocument | wpdiaThesaurus | wpdiaFind |
                                        wpdiaReplace;

} // namespace

// ---------------------------------------------------------------------------------------------
// TWPPreviewDlg

TWPPreviewDlg::TWPPreviewDlg(QWidget *parent) : QObject(parent), m_disabledDialogs(AlwaysDisabled)
{}

// The window's parent is this object's parent widget, not this object, so it would stay open if it
// were not deleted here.
TWPPreviewDlg::~TWPPreviewDlg()
{
    Close();
}

void TWPPreviewDlg::setDisabledDialogs(TWPCustomDialogs dialogs)
{
    m_disabledDialogs = dialogs | AlwaysDisabled;
}

void TWPPreviewDlg::Close()
{
    // Deleting null does nothing, so this may be called with no window open.
    delete m_form.data();
}

void TWPPreviewDlg::remember(const QRect &geometry)
{
    DefaultLeft = geometry.x();
    DefaultTop = geometry.y();
    DefaultWidth = geometry.width();
    DefaultHeight = geometry.height();
    // Designed makes the next Execute use the stored place; ScreenCenter would move the window to
    // the middle again.
    DefaultPosition = Position::Designed;
}

bool TWPPreviewDlg::Execute()
{
    // Without ready pages or an edit box there is nothing to show, and no window is made.
    if (!EditBox && !Pages)
        return false;
    // A window still open from an earlier non-modal call is reused: it gets the new pages instead
    // of a second window appearing.
    if (!m_form) {
        m_form = new TWPPreviewForm(this, qobject_cast<QWidget *>(parent()));
        m_form->setAttribute(Qt::WA_DeleteOnClose);
    }
    TWPPreviewForm *form = m_form;
    if (!Caption.isEmpty())
        form->setWindowTitle(Caption);

    form->setMinimumSize(MinWidth, MinHeight);
    // The larger of default and minimum wins: a default width of 600 with a minimum of 800 gives
    // 800.
    QRect geometry(DefaultLeft, DefaultTop, std::max(DefaultWidth, MinWidth),
                   std::max(DefaultHeight, MinHeight));
    // A place remembered on a screen that is gone, or centring, puts the window mid-screen.
    const QScreen *screen = QGuiApplication::primaryScreen();
    // With no screen the window's own rectangle stands in, so the test below finds an overlap and
    // centring moves nothing.
    const QRect available = screen ? screen->availableGeometry() : geometry;
    if (DefaultPosition == Position::ScreenCenter || !available.intersects(geometry))
        geometry.moveCenter(available.center());
    form->setGeometry(geometry);
    if (WindowState == Qt::WindowMaximized)
        form->setWindowState(Qt::WindowMaximized);

    // The button disappears only when printing is disabled and the caller has no print handler of
    // its own.
    form->setPrintVisible(!m_disabledDialogs.testFlag(wpdiaPrint) || OnPrintClick);
    // Rows accompany ready pages only; a document taken from EditBox can be saved as PDF alone.
    form->setRows(Pages ? Rows : nullptr);
    if (Pages)
        form->setPages(Pages);
    else
        form->setPages(std::make_shared<PagedDocument>(*EditBox->document(), Header, Footer, Page));

    // Runs once the pages are in place but before the window shows. On a new window the first
    // showEvent still applies ZoomMode and goes to page 1, replacing any zoom or page chosen here.
    if (OnPrepareDlg)
        OnPrepareDlg(this, form, form->preview());

    if (Modal) {
        // Because of WA_DeleteOnClose, exec deletes the dialog before it returns, so `form` must
        // not be used after this call.
        form->exec();
        delete m_form.data(); // forgets the window as it closes
    } else {
        form->show();
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// TWPPreviewForm

TWPPreviewForm::TWPPreviewForm(TWPPreviewDlg *dialog, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::WPPreviewForm>()), m_dialog(dialog),
      Timer1(new QTimer(this))
{
    ui->setupUi(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Each start during a resize begins the 100 ms anew, so the single shot fires only after the
    // resizing pauses.
    Timer1->setInterval(100);
    Timer1->setSingleShot(true);

    // A typed zoom is taken as typed: completing "5" to "500%" would change its meaning.
    ui->cbxZoomModes->setCompleter(nullptr);

    // The page box: digits only, underlined, on the bottom panel's colour.
    ui->TPageNO->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), this));
    QFont underlined = ui->TPageNO->font();
    underlined.setUnderline(true);
    ui->TPageNO->setFont(underlined);
    ui->TPageNO->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    ui->TPageNO->setFocus();

    connect(ui->btnPrint, &QToolButton::clicked, this, &TWPPreviewForm::btnPrintClick);
    connect(ui->ToolButton1, &QToolButton::clicked, this, &TWPPreviewForm::ToolButton1Click);
    connect(ui->btnClose, &QToolButton::clicked, this, &QDialog::close);
    connect(ui->cbxZoomModes, &QComboBox::activated, this, &TWPPreviewForm::cbxZoomModesChange);
    // Queued, and only for text the user changed: the combo box matches the typed text against
    // its items on the same key, and must not take the zoom text written back for an item.
    QLineEdit *typed = ui->cbxZoomModes->lineEdit();
    connect(
        typed, &QLineEdit::returnPressed, this,
        [this, typed] {
            // Writing text into the box from code clears the modified flag. When the combo box has
            // already handled the same Enter through `activated`, this queued call therefore does
            // nothing.
            if (typed->isModified())
                cbxZoomModesChange();
        },
        Qt::QueuedConnection);
    connect(Timer1, &QTimer::timeout, this, &TWPPreviewForm::Timer1Timer);
    connect(ui->TPageNO, &QLineEdit::returnPressed, this, &TWPPreviewForm::TPageNOEnter);
    connect(ui->btnFirstPage, &QToolButton::clicked, this, [this] { goToPage(1); });
    connect(ui->btnLastPage, &QToolButton::clicked, this,
            [this] { goToPage(preview()->pageCount()); });
    // Steps by the columns on view: with two pages side by side, page 3 goes back to page 1.
    connect(ui->btnPriorPage, &QToolButton::clicked, this, [this] { moveBy(-columns()); });
    connect(ui->btnNextPage, &QToolButton::clicked, this, [this] { moveBy(columns()); });
    connect(preview(), &QPrintPreviewWidget::previewChanged, this,
            &TWPPreviewForm::updatePageDisplay);

    // Page keys work anywhere in the window, the page box included, whose own Home and End
    // would otherwise take them.
    const auto key = [this](Qt::Key k, auto slot) {
        connect(new QShortcut(QKeySequence(k), this), &QShortcut::activated, this, slot);
    };
    key(Qt::Key_PageUp, [this] { moveBy(-columns()); });
    key(Qt::Key_PageDown, [this] { moveBy(columns()); });
    key(Qt::Key_Home, [this] { goToPage(1); });
    key(Qt::Key_End, [this] { goToPage(preview()->pageCount()); });
    ui->TPageNO->installEventFilter(this);
}

// A focused QLineEdit claims Home and End before the window's shortcuts see them, so they are
// caught here. Returning true keeps the box from also moving its cursor; other keys pass through.
bool TWPPreviewForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->TPageNO && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Home:
            goToPage(1);
            return true;
        case Qt::Key_End:
            goToPage(preview()->pageCount());
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Destroying the unique_ptr needs the complete Ui::WPPreviewForm, which the generated header
// supplies here.
TWPPreviewForm::~TWPPreviewForm() = default;

QPrintPreviewWidget *TWPPreviewForm::preview() const
{
    return ui->WPPreview1;
}

void TWPPreviewForm::setPrintVisible(bool visible)
{
    ui->btnPrint->setVisible(visible);
}

void TWPPreviewForm::setPages(std::shared_ptr<const PrintableDocument> pages)
{
    // The paint connection is made once. Its slot reads m_pages at each repaint, so a later
    // document needs no new connection, and a second one would print the pages twice into the same
    // preview.
    const bool first = !m_pages;
    m_pages = std::move(pages);
    if (first)
        connect(preview(), &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *printer) {
            // The exception must stop here: Qt does not support exceptions that leave a slot and
            // pass through its event loop.
            try {
                m_pages->print(printer);
            } catch (const TecError &e) {
                qWarning("A página não pôde ser mostrada: %s", qUtf8Printable(e.message()));
            }
        });
    // Regenerates the pages first, so that the page count read by updatePageDisplay is that of the
    // new document.
    preview()->updatePreview();
    updatePageDisplay();
}

void TWPPreviewForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can be shown again after being hidden or minimised; the zoom and page the user had
    // then stay as they were.
    if (m_shown)
        return;
    m_shown = true;
    const QSignalBlocker blocker(ui->cbxZoomModes);
    if (ui->cbxZoomModes->count() > TwoPagesItem) {
        ui->cbxZoomModes->setItemText(PageWidthItem, QStringLiteral("Ajustar a tela"));
        ui->cbxZoomModes->setItemText(FullPageItem, QString::fromUtf8("Uma página"));
        ui->cbxZoomModes->setItemText(TwoPagesItem, QString::fromUtf8("Duas páginas"));
    }
    // Choosing an item from code does not emit `activated`, so the zoom is applied by the explicit
    // call that follows.
    ui->cbxZoomModes->setCurrentIndex(m_dialog ? m_dialog->ZoomMode : wp100Percent);
    cbxZoomModesChange();
    goToPage(1);
}

// The zoom list and the typed zoom: items 0-7 and typed numbers are percentages, 8-10 fit the
// page width, the page, or two pages side by side.
void TWPPreviewForm::cbxZoomModesChange()
{
    // Keeps updateZoomDisplay, which writes the box, from starting another zoom change.
    if (m_updatingZoom)
        return;
    Timer1->stop();
    m_smallZoom = false;
    // The text decides, whether picked or typed. "33%" matches no usual item and becomes 33; text
    // that is neither a number nor an item becomes -1, which leaves the view alone, and
    // updateZoomDisplay then puts the actual zoom back in the box.
    const QString text = ui->cbxZoomModes->currentText();
    bool isNumber = false;
    int value = QString(text).remove(QLatin1Char('%')).trimmed().toInt(&isNumber);
    if (!isNumber)
        value = -1;
    const int item = ui->cbxZoomModes->findText(text, Qt::MatchFixedString);
    if (item >= 0 && item < int(ZoomPercents.size())) {
        value = ZoomPercents[item];
    } else if (item >= PageWidthItem && item <= TwoPagesItem) {
        // The view mode comes before the fitting, which works on the page arrangement that the
        // mode sets up.
        preview()->setViewMode(item == TwoPagesItem ? QPrintPreviewWidget::FacingPagesView
                                                    : QPrintPreviewWidget::SinglePageView);
        if (item == PageWidthItem)
            preview()->fitToWidth();
        else
            preview()->fitInView();
    }
    // Only a list item is remembered for the next preview; a typed percentage without an item is
    // not.
    if (item >= 0 && m_dialog)
        m_dialog->ZoomMode = TWPZoomMode(item);
    applyZoom(value);
    updatePageDisplay();
    updateZoomDisplay();
}

// Three ranges get three layouts: 1 to 10, 11 to 50, and above 50. Zero and negative values,
// including the -1 of the fitting items, change nothing.
void TWPPreviewForm::applyZoom(int value)
{
    if (value >= 1 && value <= 10) {
        preview()->setViewMode(QPrintPreviewWidget::AllPagesView); // thumbnails of every page
        preview()->fitInView();
    } else if (value >= 11 && value <= 50) {
        // As many columns as the width takes at this zoom; Qt's preview offers one or two.
        m_smallZoom = true;
        preview()->setZoomMode(QPrintPreviewWidget::CustomZoom);
        preview()->setZoomFactor(value / 100.0);
        // Points become inches (72 to the inch), then screen pixels at this zoom. A page 595
        // points wide at 96 dpi and 50% takes about 397 pixels, so two need about 793: a preview
        // 1000 wide shows two, one 700 wide shows one.
        const qreal pageWidth = m_pages ? m_pages->pageLayout().fullRectPoints().width() / 72.0 *
                                              logicalDpiX() * value / 100.0
                                        : 0;
        const bool two = pageWidth > 0 && 2 * pageWidth < preview()->width();
        preview()->setViewMode(two ? QPrintPreviewWidget::FacingPagesView
                                   : QPrintPreviewWidget::SinglePageView);
        // Changing the view mode may rescale the pages, so the factor is set again.
        preview()->setZoomFactor(value / 100.0);
    } else if (value > 50) {
        preview()->setViewMode(QPrintPreviewWidget::SinglePageView);
        preview()->setZoomMode(QPrintPreviewWidget::CustomZoom);
        preview()->setZoomFactor(value / 100.0);
    }
}

void TWPPreviewForm::updateZoomDisplay()
{
    m_updatingZoom = true;
    const QSignalBlocker blocker(ui->cbxZoomModes);
    // The factor is read from the preview, not from the request, so a fitted page shows its real
    // percentage.
    const int percent = qRound(preview()->zoomFactor() * 100);
    // The view mode is tested along with FitInView because thumbnails are fitted too; they match
    // neither item and show a percentage.
    if (preview()->zoomMode() == QPrintPreviewWidget::FitToWidth)
        ui->cbxZoomModes->setCurrentIndex(PageWidthItem);
    else if (preview()->zoomMode() == QPrintPreviewWidget::FitInView &&
             preview()->viewMode() == QPrintPreviewWidget::FacingPagesView)
        ui->cbxZoomModes->setCurrentIndex(TwoPagesItem);
    else if (preview()->zoomMode() == QPrintPreviewWidget::FitInView &&
             preview()->viewMode() == QPrintPreviewWidget::SinglePageView)
        ui->cbxZoomModes->setCurrentIndex(FullPageItem);
    else
        ui->cbxZoomModes->setEditText(QStringLiteral("%1%").arg(percent));
    ui->ZoomValue->setText(QStringLiteral("%1%").arg(percent));
    m_updatingZoom = false;
}

void TWPPreviewForm::Timer1Timer()
{
    // Applies the box's zoom again, which recounts the columns for the new width.
    if (m_smallZoom)
        cbxZoomModesChange();
}

void TWPPreviewForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (m_smallZoom)
        Timer1->start(); // the column count follows the new width once resizing pauses
    // The fitting modes change the factor along with the window's size, so the label is refreshed
    // even when no timer runs.
    ui->ZoomValue->setText(QStringLiteral("%1%").arg(qRound(preview()->zoomFactor() * 100)));
}

// The thumbnail view counts as one column, so the page buttons move by a single page there.
int TWPPreviewForm::columns() const
{
    return preview()->viewMode() == QPrintPreviewWidget::FacingPagesView ? 2 : 1;
}

void TWPPreviewForm::goToPage(int page)
{
    // An empty preview reports 0 pages; the inner max keeps the upper bound at 1, since std::clamp
    // requires a lower bound no greater than the upper.
    preview()->setCurrentPage(std::clamp(page, 1, std::max(1, preview()->pageCount())));
    updatePageDisplay();
}

void TWPPreviewForm::moveBy(int pages)
{
    // May ask for a page out of range: from page 5 of 5 with two columns it asks for 7, and
    // goToPage stays at 5.
    goToPage(preview()->currentPage() + pages);
}

void TWPPreviewForm::TPageNOEnter()
{
    const QString typed = ui->TPageNO->text();
    bool ok = true;
    // An empty box means the first page; toInt would reject it.
    const int page = typed.isEmpty() ? 1 : typed.toInt(&ok);
    if (!ok)
        return;
    goToPage(page); // 0 and numbers past the end go to the first and last page
    ui->TPageNO->end(false);
}

void TWPPreviewForm::updatePageDisplay()
{
    ui->TPageNO->setText(QString::number(std::max(1, preview()->currentPage())));
    ui->NumPages->setText(QStringLiteral(" /%1").arg(std::max(1, preview()->pageCount())));
}

void TWPPreviewForm::btnPrintClick()
{
    // A caller's handler replaces the built-in printing entirely, the printer dialog included.
    if (m_dialog && m_dialog->OnPrintClick) {
        m_dialog->OnPrintClick();
        return;
    }
    if (!m_pages)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // Set before the dialog opens, so that it starts from the document's own paper and
    // orientation.
    printer.setPageLayout(m_pages->pageLayout());
    if (!Dialogs::print(this, QStringLiteral("Imprimir"), printer, m_pages->pageCount()))
        return;
    // Override cursors stack, so each must be restored once, on success and on failure alike, and
    // before the error message so that it does not show the wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_pages->print(&printer);
        QApplication::restoreOverrideCursor();
    } catch (const TecError &e) {
        QApplication::restoreOverrideCursor();
        Dialogs::critical(this, windowTitle(), e.message());
    }
}

QString TWPPreviewForm::suggestedName() const
{
    QString name =
        m_dialog && !m_dialog->Caption.isEmpty() ? m_dialog->Caption : QStringLiteral("documento");
    // A date's slashes become hyphens; other characters no file name may hold, underscores.
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    // With the slashes already replaced, a caption "Notas 3/4: A*" is suggested as "Notas 3-4_
    // A_", plus ".pdf" when there are no rows.
    name.replace(QRegularExpression(QStringLiteral("[\\\\:*?\"<>|]")), QStringLiteral("_"));
    // With several formats on offer the suffix comes from the one the user picks.
    if (!m_rows)
        name += QStringLiteral(".pdf");
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(name);
}

void TWPPreviewForm::setRows(const QAbstractItemModel *rows)
{
    m_rows = rows;
    // This caption, without its "&", is also the title of the save dialog.
    ui->ToolButton1->setText(rows ? QStringLiteral("&Salvar") : QStringLiteral("&Gerar PDF"));
}

void TWPPreviewForm::ToolButton1Click()
{
    if (!m_pages)
        return;
    const QString pdf = QStringLiteral("Arquivo PDF (*.pdf)");
    // PDF comes first and is the only choice without rows.
    QStringList filters{pdf};
    if (m_rows)
        for (const report::TableFilter &f : report::tableFilters())
            filters << f.filter;
    QString chosen;
    QString path =
        Dialogs::saveFileName(this, ui->ToolButton1->text().remove(QLatin1Char('&')),
                              suggestedName(), filters.join(QStringLiteral(";;")), &chosen);
    if (path.isEmpty())
        return;
    // A suffix the dialog offers picks its format; any other name takes the chosen format's.
    const QString suffix = QFileInfo(path).suffix();
    // A null `table` means PDF from here on.
    const report::TableFilter *table = m_rows ? report::tableFilterForSuffix(suffix) : nullptr;
    // With rows and the PDF filter chosen, "lista.2" has the unknown suffix "2" and becomes
    // "lista.2.pdf", while "lista.PDF" stays as typed.
    if (m_rows && !table && suffix.compare(QStringLiteral("pdf"), Qt::CaseInsensitive) != 0) {
        table = report::tableFilterNamed(chosen);
        path += QLatin1Char('.') + (table ? table->suffix : QStringLiteral("pdf"));
    } else if (!m_rows && suffix.isEmpty()) {
        path += QStringLiteral(".pdf");
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        if (table)
            report::exportTable(*m_rows, table->format, path,
                                m_dialog ? m_dialog->Caption : windowTitle());
        else
            m_pages->writePdf(path);
        QApplication::restoreOverrideCursor();
    } catch (const TecError &e) {
        QApplication::restoreOverrideCursor();
        Dialogs::critical(this, windowTitle(), e.message());
        // Leaves before the success message below.
        return;
    }
    Dialogs::information(this, windowTitle(), QStringLiteral("Arquivo salvo com sucesso."));
}

// Every way of closing hides the window first; its place is kept for the next preview.
void TWPPreviewForm::hideEvent(QHideEvent *event)
{
    // A maximised or minimised window is skipped, so that its geometry does not replace the normal
    // place and size.
    if (m_dialog && !isMaximized() && !isMinimized())
        m_dialog->remember(geometry());
    QDialog::hideEvent(event);
}
