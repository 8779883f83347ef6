#pragma once

#include "platform/richtext/PagedDocument.h"

#include <QDialog>
#include <QFlags>
#include <QPointer>
#include <functional>
#include <memory>

class QAbstractItemModel;
class QPrintPreviewWidget;
class QPrinter;
class QTextDocument;
class QTextEdit;
class QTimer;
class TWPPreviewForm;
namespace Ui {
class WPPreviewForm;
}

// Zoom choices, in the order of the window's zoom list.
enum TWPZoomMode
{
    wp500Percent,
    wp200Percent,
    wp150Percent,
    wp100Percent,
    wp75Percent,
    wp50Percent,
    wp25Percent,
    wp10Percent,
    wpPvFullWidth,
    wpPvFullPage,
    wpPvDoublePage
};

// Dialogs of the editor that the preview must not open. Only wpdiaPrint changes the window
// (it hides the print button); the others are kept for the callers that set them.
enum TWPCustomDialog
{
    wpStartPrint = 0x1,
    wpStartSave = 0x2,
    wpdiaLoad = 0x4,
    wpdiaCanClose = 0x8,
    wpStartNewDocument = 0x10,
    wpdiaThesaurus = 0x20,
    wpdiaFind = 0x40,
    wpdiaReplace = 0x80,
    wpdiaPrinterSetup = 0x100,
    wpdiaPrint = 0x200
};
Q_DECLARE_FLAGS(TWPCustomDialogs, TWPCustomDialog)
Q_DECLARE_OPERATORS_FOR_FLAGS(TWPCustomDialogs)

// The print preview of the rich-text windows: a window places one, points EditBox at the editor
// holding the text (and Header and Footer at the page header and footer, when it has them) and
// calls Execute. The window it opens remembers its place for the next preview. Band reports
// show their pages in the same window, set in Pages instead of an editor.
class TWPPreviewDlg : public QObject
{
    Q_OBJECT

public:
    enum class Position
    {
        Designed,
        ScreenCenter
    };

    explicit TWPPreviewDlg(QWidget *parent = nullptr);
    ~TWPPreviewDlg() override;

    QTextEdit *EditBox = nullptr;
    // Pages laid out already (a band report's); they take the place of EditBox's text.
    std::shared_ptr<const PrintableDocument> Pages;
    // The report's rows as a table (not owned; kept until the preview closes): the save button
    // then also offers them as a spreadsheet, CSV, HTML, text or RTF file.
    const QAbstractItemModel *Rows = nullptr;
    const QTextDocument *Header = nullptr;
    const QTextDocument *Footer = nullptr;
    PageSetup Page; // A4 unless a caller says otherwise
    std::function<void(TWPPreviewDlg *dialog, TWPPreviewForm *form, QPrintPreviewWidget *preview)>
        OnPrepareDlg;
    bool Modal = true;
    QString Caption;
    int DefaultLeft = 10;
    int DefaultTop = 10;
    Position DefaultPosition = Position::ScreenCenter;
    int DefaultWidth = 319;
    int DefaultHeight = 426;
    int MinWidth = 220;
    int MinHeight = 220;
    TWPZoomMode ZoomMode = wp100Percent;
    Qt::WindowState WindowState = Qt::WindowNoState;
    std::function<void()> OnPrintClick;

    TWPCustomDialogs DisabledDialogs() const { return m_disabledDialogs; }
    // Always adds the dialogs a preview never opens.
    void setDisabledDialogs(TWPCustomDialogs dialogs);

    // Kept for the callers that set it: Qt's preview always scrolls through all pages.
    bool SinglePageMode = false;

    // Shows the preview; false without an editor or pages.
    bool Execute();
    void Close();
    TWPPreviewForm *form() const { return m_form; }

private:
    friend class TWPPreviewForm;
    void remember(const QRect &geometry);

    TWPCustomDialogs m_disabledDialogs;
    QPointer<TWPPreviewForm> m_form;
};

class TWPPreviewForm : public QDialog
{
    Q_OBJECT

public:
    TWPPreviewForm(TWPPreviewDlg *dialog, QWidget *parent);
    ~TWPPreviewForm() override;

    void setPages(std::shared_ptr<const PrintableDocument> pages);
    QPrintPreviewWidget *preview() const;
    void setPrintVisible(bool visible);
    // Rows the save button offers beside the PDF; none: the PDF alone.
    void setRows(const QAbstractItemModel *rows);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private slots:
    void btnPrintClick();
    void ToolButton1Click();
    void cbxZoomModesChange();
    void Timer1Timer();
    void TPageNOEnter();
    void goToPage(int page);
    void moveBy(int pages);
    void updatePageDisplay();

private:
    void applyZoom(int value);
    void updateZoomDisplay();
    int columns() const;
    QString suggestedName() const;

    std::unique_ptr<Ui::WPPreviewForm> ui;
    QPointer<TWPPreviewDlg> m_dialog;
    std::shared_ptr<const PrintableDocument> m_pages;
    const QAbstractItemModel *m_rows = nullptr;
    QTimer *Timer1;
    bool m_updatingZoom = false;
    bool m_smallZoom = false;
    bool m_shown = false;
};
