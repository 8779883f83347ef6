/*
 * Drives the print preview through its real widgets, found by object name, and checks page
 * numbers, view modes, labels and the PDF files it writes. The tests share one editor, which
 * initTestCase fills with text; open() shows it in a non-modal window, and tests that need other
 * settings build the dialog themselves. Options are set before Execute, which creates the form
 * that the test then operates. Where a click opens a file, message or print dialog, a DialogScript
 * is given the answer beforehand and afterwards tells which dialogs appeared.
 */
#include "common/WPPrvFrm.h"

#include "platform/report/PageStore.h"
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"
#include "tests/support/DialogScript.h"
#include "tests/support/RecordingProgram.h"
#include "tests/support/Widgets.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

class tst_WPPrvFrm : public QObject
{
    Q_OBJECT

    QTextEdit m_editor;
    QTemporaryDir m_dir;

    // A non-modal preview of the editor, shown.
    std::unique_ptr<TWPPreviewDlg> open(TWPZoomMode zoom = wp100Percent)
    {
        // The caller owns the dialog and keeps it while working with the form. A fixed size is set
        // because small zooms choose their columns by the width of the window.
        auto dialog = std::make_unique<TWPPreviewDlg>();
        dialog->EditBox = &m_editor;
        dialog->Modal = false;
        dialog->ZoomMode = zoom;
        dialog->DefaultWidth = 900;
        dialog->DefaultHeight = 700;
        // QVERIFY cannot be used in a function that returns a value, so a preview that fails to
        // open ends the program here.
        if (!dialog->Execute() || !dialog->form())
            qFatal("the preview did not open");
        return dialog;
    }

    // The typed text replaces the selected old text, and Return makes it take effect. Pending
    // events are handled before the caller looks at the result. With an empty text nothing would
    // be replaced and the old content would be submitted.
    static void type(QLineEdit *edit, const QString &text)
    {
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        // One cursor is used throughout and moves along with what it inserts, so the lines come in
        // order. They fill the five or more pages that the tests for stepping and for the last
        // page build on.
        QTextCursor c(m_editor.document());
        for (int i = 1; i <= 300; ++i)
            c.insertText(QStringLiteral("Linha %1 da nota\n").arg(i));
    }

    // With neither an editor nor pages to show, Execute answers false and creates no form.
    void withoutEditorNothingOpens()
    {
        TWPPreviewDlg dialog;
        QVERIFY(!dialog.Execute());
        QVERIFY(!dialog.form());
    }

    void opensWithPortugueseZoomItemsAndPageCount()
    {
        auto dialog = open();
        TWPPreviewForm *form = dialog->form();
        QCOMPARE(form->windowTitle(), QString::fromUtf8("Visualizar Impressão"));
        auto *zoom = w<QComboBox>(form, "cbxZoomModes");
        // The three named modes are checked by position, so a zoom item added in front of them
        // makes this test fail.
        QCOMPARE(zoom->itemText(8), QStringLiteral("Ajustar a tela"));
        QCOMPARE(zoom->itemText(9), QString::fromUtf8("Uma página"));
        QCOMPARE(zoom->itemText(10), QString::fromUtf8("Duas páginas"));
        QCOMPARE(zoom->currentText(), QStringLiteral("100%"));
        QCOMPARE(w<QLabel>(form, "ZoomValue")->text(), QStringLiteral("100%"));
        const int pages = form->preview()->pageCount();
        // The exact number of pages depends on the fonts of the machine, so only a lower limit is
        // fixed. The label is compared with the real count.
        QVERIFY(pages >= 5);
        QCOMPARE(w<QLabel>(form, "NumPages")->text(), QStringLiteral(" /%1").arg(pages));
        QCOMPARE(w<QLineEdit>(form, "TPageNO")->text(), QStringLiteral("1"));
    }

    // Qt shows the first page alone and then pairs 2-3, 4-5, ...
    void doublePageModeShowsTwoPagesAndStepsByTwo()
    {
        auto dialog = open(wpPvDoublePage);
        TWPPreviewForm *form = dialog->form();
        QCOMPARE(w<QComboBox>(form, "cbxZoomModes")->currentText(),
                 QString::fromUtf8("Duas páginas"));
        QCOMPARE(form->preview()->viewMode(), QPrintPreviewWidget::FacingPagesView);
        // From page 2, shown as the pair 2-3, the next step goes to 4, the start of 4-5, and the
        // step back returns to 2. Starting on page 1 would not show an even step of two, as that
        // page stands alone.
        type(w<QLineEdit>(form, "TPageNO"), QStringLiteral("2"));
        w<QToolButton>(form, "btnNextPage")->click();
        QCOMPARE(form->preview()->currentPage(), 4);
        QCOMPARE(w<QLineEdit>(form, "TPageNO")->text(), QStringLiteral("4"));
        w<QToolButton>(form, "btnPriorPage")->click();
        QCOMPARE(form->preview()->currentPage(), 2);
    }

    // A viewMode of -1 means that the mode is not checked: at 30% it depends on the width of the
    // window. The last column says whether a resize must start the timer that works out the
    // columns.
    void typedZoom_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("viewMode");
        QTest::addColumn<bool>("small");
        QTest::newRow("thumbnails") << "5" << int(QPrintPreviewWidget::AllPagesView) << false;
        QTest::newRow("small zoom") << "30" << -1 << true;
        QTest::newRow("large zoom") << "120%" << int(QPrintPreviewWidget::SinglePageView) << false;
    }
    void typedZoom()
    {
        QFETCH(QString, typed);
        QFETCH(int, viewMode);
        QFETCH(bool, small);
        auto dialog = open();
        TWPPreviewForm *form = dialog->form();
        type(w<QComboBox>(form, "cbxZoomModes")->lineEdit(), typed);
        if (viewMode >= 0)
            QCOMPARE(int(form->preview()->viewMode()), viewMode);
        // The expected label has exactly one percent sign, whether it was typed or not: "30" gives
        // "30%" and "120%" stays as it is. The thumbnail row is left out.
        if (viewMode != int(QPrintPreviewWidget::AllPagesView))
            QCOMPARE(w<QLabel>(form, "ZoomValue")->text(),
                     QString(typed).remove(QLatin1Char('%')) + QLatin1Char('%'));
        // Small zooms recompute their columns 100 ms after a resize.
        form->resize(form->width() + 50, form->height());
        // No event loop runs between the resize and this check, so a timer of 100 ms cannot have
        // fired and switched itself off yet.
        QCOMPARE(w<QTimer>(form, "Timer1")->isActive(), small);
    }

    void smallZoomColumnsFollowTheWidth()
    {
        auto dialog = open();
        TWPPreviewForm *form = dialog->form();
        type(w<QComboBox>(form, "cbxZoomModes")->lineEdit(), QStringLiteral("30"));
        QCOMPARE(form->preview()->viewMode(), QPrintPreviewWidget::FacingPagesView);
        form->resize(320, 500);
        // The change comes with the timer, so the check is repeated while events are handled. At
        // 30% two pages fit side by side in the first window, but just one at a width of 320.
        QTRY_COMPARE(form->preview()->viewMode(), QPrintPreviewWidget::SinglePageView);
    }

    // A page of -1 stands for the last page, whose number is known only once the preview is open.
    void pageBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("page");
        QTest::newRow("page 3") << "3" << 3;
        QTest::newRow("letters are refused") << "x" << 1;
        QTest::newRow("zero is the first page") << "0" << 1;
        QTest::newRow("past the end is the last page") << "999" << -1;
        QTest::newRow("empty is the first page") << "" << 1;
    }
    void pageBox()
    {
        QFETCH(QString, typed);
        QFETCH(int, page);
        auto dialog = open();
        TWPPreviewForm *form = dialog->form();
        if (page < 0)
            page = form->preview()->pageCount();
        auto *box = w<QLineEdit>(form, "TPageNO");
        // The box is cleared by hand because type() would leave the old number standing in the row
        // with the empty text. A refused "x" likewise leaves the box empty, which leads to page 1.
        box->clear();
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(form->preview()->currentPage(), page);
        // The box is corrected along with the page: after "999" it shows the number of the last
        // page, not what was typed.
        QCOMPARE(box->text(), QString::number(page));
    }

    void pageKeys()
    {
        auto dialog = open();
        TWPPreviewForm *form = dialog->form();
        form->activateWindow();
        // Key presses are sent once the window is active, because focus and shortcuts in Qt depend
        // on that.
        QVERIFY(QTest::qWaitForWindowActive(form));
        QTest::keyClick(form->preview(), Qt::Key_End);
        QCOMPARE(form->preview()->currentPage(), form->preview()->pageCount());
        QTest::keyClick(form->preview(), Qt::Key_PageUp);
        QCOMPARE(form->preview()->currentPage(), form->preview()->pageCount() - 1);
        QTest::keyClick(form->preview(), Qt::Key_Home);
        QCOMPARE(form->preview()->currentPage(), 1);
        // Also in the page box, which has the focus when the window opens.
        auto *box = w<QLineEdit>(form, "TPageNO");
        // In an ordinary line edit Home and End move the text cursor. Here they must turn the
        // pages and update the number shown.
        QTest::keyClick(box, Qt::Key_End);
        QCOMPARE(form->preview()->currentPage(), form->preview()->pageCount());
        QCOMPARE(box->text(), QString::number(form->preview()->pageCount()));
        QTest::keyClick(box, Qt::Key_PageUp);
        QCOMPARE(form->preview()->currentPage(), form->preview()->pageCount() - 1);
        QTest::keyClick(box, Qt::Key_Home);
        QCOMPARE(form->preview()->currentPage(), 1);
    }

    // An empty message means that no box follows the file dialog, and an empty written name means
    // that no file is looked for. The message is only the start of the expected text, so details
    // may follow it.
    void savePdf_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("message");
        QTest::newRow("cancelled") << QString() << QString() << QString();
        QTest::newRow("saved") << "nota.pdf"
                               << "nota.pdf"
                               << "Arquivo salvo com sucesso.";
        QTest::newRow("suffix added") << "nota2"
                                      << "nota2.pdf"
                                      << "Arquivo salvo com sucesso.";
        QTest::newRow("folder missing")
            << "falta/nota.pdf" << QString() << QString::fromUtf8("Não foi possível gravar");
    }
    void savePdf()
    {
        QFETCH(QString, path);
        QFETCH(QString, written);
        QFETCH(QString, message);
        auto dialog = open();
        DialogScript script;
        // An empty path plays the user who cancels. It is passed on as it is, since filePath of an
        // empty name would give the folder itself.
        script.answerPath(path.isEmpty() ? QString() : m_dir.filePath(path));
        w<QToolButton>(dialog->form(), "ToolButton1")->click();
        // A cancelled save shows the file dialog alone; success and failure each add one message.
        QCOMPARE(script.seen().size(), message.isEmpty() ? 1 : 2);
        QCOMPARE(script.seen().first().kind, Dialogs::Kind::SaveFile);
        QCOMPARE(script.seen().first().filter, QStringLiteral("Arquivo PDF (*.pdf)"));
        if (!message.isEmpty())
            QVERIFY2(script.seen().last().text.startsWith(message),
                     qPrintable(script.seen().last().text));
        if (!written.isEmpty()) {
            QFile pdf(m_dir.filePath(written));
            QVERIFY(pdf.open(QIODevice::ReadOnly));
            QVERIFY(pdf.read(5) == "%PDF-");
        }
        // A save into a missing folder must fail without creating that folder.
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("falta"))));
    }

    void printButton_data()
    {
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<bool>("handler");
        QTest::addColumn<bool>("visible");
        QTest::newRow("default") << false << false << true;
        QTest::newRow("print disabled") << true << false << false;
        // A handler of the program's own keeps the button in view even though the built-in print
        // dialog is disabled.
        QTest::newRow("disabled but handled") << true << true << true;
    }
    void printButton()
    {
        QFETCH(bool, disabled);
        QFETCH(bool, handler);
        QFETCH(bool, visible);
        TWPPreviewDlg dialog;
        dialog.EditBox = &m_editor;
        dialog.Modal = false;
        int printed = 0;
        if (handler)
            dialog.OnPrintClick = [&] { ++printed; };
        dialog.setDisabledDialogs(disabled ? TWPCustomDialogs(wpdiaPrint | wpdiaPrinterSetup)
                                           : TWPCustomDialogs());
        // These eight flags must be reported as disabled in every row, although the call above
        // passes two others or none.
        QVERIFY(dialog.DisabledDialogs().testFlags(wpStartPrint | wpStartSave | wpdiaLoad |
                                                   wpdiaCanClose | wpStartNewDocument |
                                                   wpdiaThesaurus | wpdiaFind | wpdiaReplace));
        QVERIFY(dialog.Execute());
        auto *print = w<QToolButton>(dialog.form(), "btnPrint");
        // isVisibleTo asks whether the button itself is hidden within the form, whatever the state
        // of the window on screen.
        QCOMPARE(print->isVisibleTo(dialog.form()), visible);
        if (handler) {
            print->click();
            QCOMPARE(printed, 1);
        }
    }

    // Both kinds of pages, a rich text and a band report (three landscape pages), print
    // through the print dialog. A print that cannot start, as on a machine with no printer
    // set up, says so and the window stays open.
    void printing_data()
    {
        QTest::addColumn<bool>("banda");
        QTest::addColumn<QString>("outcome");
        // Two kinds of pages with three outcomes each make six rows.
        for (const bool banda : {false, true}) {
            const char *kind = banda ? "band report, " : "rich text, ";
            QTest::addRow("%scancelled", kind) << banda << "cancelled";
            QTest::addRow("%sprinted", kind) << banda << "printed";
            QTest::addRow("%sno printer", kind) << banda << "no printer";
        }
    }
    void printing()
    {
        QFETCH(bool, banda);
        QFETCH(QString, outcome);
        // Ninety rows in a band 6 high come to a height of 540, which is spread over three
        // landscape pages. The band and the row source are set before prepare() lays the pages
        // out.
        report::ListRowSource rows(QList<QVariantMap>(90, QVariantMap{{"n", 1}}));
        report::Report relatorio;
        relatorio.setLandscape(true);
        relatorio.addBand(report::BandType::Detail, 6).addField("n", QRectF(0, 0, 50, 5), "n");
        relatorio.setRowSource(&rows);
        relatorio.prepare();
        QCOMPARE(relatorio.pageCount(), 3);

        TWPPreviewDlg dialog;
        dialog.Modal = false;
        // A preview takes its content either from finished pages or from an editor; the rest of
        // the test is the same for both.
        if (banda)
            dialog.Pages = relatorio.sharedPages();
        else
            dialog.EditBox = &m_editor;
        QVERIFY(dialog.Execute());
        const int pages = dialog.form()->preview()->pageCount();
        QVERIFY(pages >= 3);

        DialogScript script;
        const QString file = m_dir.filePath(QStringLiteral("impresso-%1.pdf").arg(banda));
        // The rows of one kind share a file name. Without this removal the PDF from the "printed"
        // row would still be there when the "no printer" row checks that nothing was written.
        QFile::remove(file);
        if (outcome == "cancelled")
            script.answer(QMessageBox::Cancel);
        else
            script.answerPrint([&](QPrinter &printer) {
                // The script sets up the printer as a user would in the dialog. An empty file name
                // turns output to a file off again, which plays the machine without a printer.
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(outcome == "printed" ? file : QString());
            });
        w<QToolButton>(dialog.form(), "btnPrint")->click();

        QCOMPARE(script.seen().first().kind, Dialogs::Kind::Print);
        QVERIFY(dialog.form() && dialog.form()->isVisible());
        // A busy cursor set for the printing must be taken back, also when printing was cancelled
        // or could not start.
        QVERIFY(!QApplication::overrideCursor());
        if (outcome == "no printer") {
            QCOMPARE(script.seen().size(), 2);
            QCOMPARE(script.seen().last().kind, Dialogs::Kind::Critical);
            QVERIFY(!script.seen().last().text.isEmpty());
        } else {
            QCOMPARE(script.seen().size(), 1);
        }
        if (outcome == "printed") {
            // A4 is 210 by 297 mm, at 72 points to the inch about 595 by 842. The band report lies
            // across, so its sides are swapped. The PDF must have as many pages as the preview,
            // each of this size.
            const QSize a4 = banda ? QSize(842, 595) : QSize(595, 842);
            QCOMPARE(PdfPageSizes(file), QList<QSize>(pages, a4));
        } else {
            QVERIFY(!QFile::exists(file));
        }
    }

    void nextPreviewOpensWhereTheLastClosed()
    {
        TWPPreviewDlg dialog;
        dialog.EditBox = &m_editor;
        dialog.Modal = false;
        QVERIFY(dialog.Execute());
        // A QPointer becomes null when its object is destroyed, so the test can wait for the
        // closed form to be gone without touching freed memory.
        QPointer<TWPPreviewForm> form = dialog.form();
        form->setGeometry(40, 50, 500, 400);
        form->close();
        QTRY_VERIFY(!form);
        // Closing writes the size of the window back into the dialog and switches its position to
        // Designed, so the next Execute opens at the same place, 40,50 with 500 by 400.
        QCOMPARE(dialog.DefaultWidth, 500);
        QCOMPARE(dialog.DefaultHeight, 400);
        QVERIFY(dialog.DefaultPosition == TWPPreviewDlg::Position::Designed);
        QVERIFY(dialog.Execute());
        QCOMPARE(dialog.form()->geometry(), QRect(40, 50, 500, 400));
    }

    void modalPreviewIsForgottenWhenClosed()
    {
        TWPPreviewDlg dialog;
        dialog.EditBox = &m_editor;
        bool prepared = false;
        // Execute does not return until a modal window is closed, so the closing is arranged from
        // this callback. The timer of 0 ms fires once the window's event loop runs; without it the
        // test would wait forever.
        dialog.OnPrepareDlg = [&](TWPPreviewDlg *d, TWPPreviewForm *form,
                                  QPrintPreviewWidget *preview) {
            prepared = d == &dialog && preview == form->preview();
            QTimer::singleShot(0, form, &QWidget::close);
        };
        QVERIFY(dialog.Execute());
        QVERIFY(prepared);
        QVERIFY(!dialog.form());
    }
};

// This main creates a QApplication before the test object, as the editor, a widget and a member of
// the class, requires.
QTEST_MAIN(tst_WPPrvFrm)
#include "tst_WPPrvFrm.moc"
