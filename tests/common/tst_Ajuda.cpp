/*
 * Exercises the help window and its printing against a test database, with one connection opened
 * for the whole run and shared by the tests. Topics are shown through ShowHelpTopic or by building
 * the form directly from RTF text; links end up in a recording slot instead of a browser, and
 * printed pages are turned into a PDF and read back as text. The order of the test functions
 * matters: the printed footer is read once per run, so the failing print has to come before the
 * successful ones.
 */
#include "common/About.h"
#include "common/Ajuda.h"
#include "platform/dataset/Connection.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestServer.h"

#include <QDesktopServices>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

namespace {

// Writes the pages to a PDF and has pdftotext send the text to standard output, which is what the
// "-" argument asks for. If the tool cannot start or yields nothing, the result is an empty string
// and the caller's contains() checks fail.
QString pdfText(const PagedDocument &pages, const QString &file)
{
    pages.writePdf(file);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class tst_Ajuda : public QObject
{
    Q_OBJECT

    std::unique_ptr<Connection> m_db;
    QTemporaryDir m_dir;
    QList<QUrl> m_opened;

    // Changes the row the printed footer comes from. The database is shared, so a test that calls
    // this has to put the former text back.
    void setFooter(const QString &text)
    {
        m_db->execute(QStringLiteral("UPDATE system SET Conteudo = ? WHERE cod = 2"), {text});
    }

public slots:
    // Called by name through the URL handlers, so it must stay a slot named "open" that takes a
    // QUrl. It is public because QTest runs private slots as test functions.
    void open(const QUrl &url) { m_opened << url; }

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<Connection>();
        TestServer::instance().configure(*m_db);
        // The schemes that must not open are registered too: a link wrongly let through is then
        // recorded in m_opened instead of starting a program.
        for (const char *scheme : {"http", "https", "mailto", "file", "ftp", "javascript"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }

    void topicIsShownModally_data()
    {
        QTest::addColumn<int>("cod");
        QTest::addColumn<QString>("text");
        QTest::newRow("single worksheet")
            << 92 << QString::fromUtf8("Ajuda: planilha de uma adição.");
        QTest::newRow("main window") << 99 << "Ajuda: tela principal.";
        QTest::newRow("no such topic") << 12345 << "";
    }
    void topicIsShownModally()
    {
        QFETCH(int, cod);
        QFETCH(QString, text);
        QString shown, title;
        // ShowHelpTopic blocks while the window is open, so the checks are queued first and run
        // inside its event loop. Escape then ends that loop and lets the call return.
        QTimer::singleShot(0, this, [&] {
            if (FormAjuda) {
                shown = FormAjuda->DBRTF()->toPlainText().trimmed();
                title = FormAjuda->windowTitle();
                QCOMPARE(FormAjuda->size(), QSize(586, 490));
                QTest::keyClick(FormAjuda->DBRTF(), Qt::Key_Escape);
            }
        });
        QCOMPARE(ShowHelpTopic(*m_db, cod, nullptr), !text.isEmpty());
        QCOMPARE(shown, text);
        if (!text.isEmpty()) // the title and the publisher, no run of blanks between
            QCOMPARE(title, QStringLiteral("ZEV - Ovudid Aruruze Varod - ") +
                                QString::fromUtf8(kNomeEditora));
        // The global pointer must be null again once the call returns, whether or not a topic was
        // found.
        QVERIFY(!FormAjuda);
        // With cod 12345 no event loop has run, so the timer is still pending. It is run here
        // while the locals it captured by reference still exist.
        QCoreApplication::processEvents(); // the timer of a topic that was not found
    }

    void escapeClosesWhereverTheFocusIs_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("text") << "DBRTF";
        QTest::newRow("print button") << "SpeedButton4";
    }
    void escapeClosesWhereverTheFocusIs()
    {
        QFETCH(QString, focus);
        TFormAjuda form(QStringLiteral("{\\rtf1 texto}"), *m_db);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *target = form.findChild<QWidget *>(focus);
        QVERIFY(target);
        target->setFocus();
        // The key goes to the focused child, not to the form, so both the text and the button must
        // let Escape reach the window.
        QTest::keyClick(target, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
    }

    void onlyWebAndMailLinksOpen_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("http") << "http://www.example.com.br/tec" << true;
        QTest::newRow("https") << "https://www.example.com.br/tec" << true;
        QTest::newRow("mailto") << "mailto:suporte@example.com.br" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("ftp") << "ftp://example.com.br/x" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
    }
    void onlyWebAndMailLinksOpen()
    {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        // The list is shared by all rows, so links recorded by the row before would spoil the
        // comparison.
        m_opened.clear();
        TFormAjuda form(QStringLiteral("{\\rtf1 texto}"), *m_db);
        // Emitting the signal directly avoids having to find a link's position in the text.
        // Comparing the whole list also catches a link opened twice.
        emit form.DBRTF()->anchorClicked(QUrl(link));
        QCOMPARE(m_opened, opens ? QList<QUrl>{QUrl(link)} : QList<QUrl>{});
    }

    // Before any print has read the footer: a failing query is shown and the window stays.
    void printErrorIsShown()
    {
        Connection closed;
        TestServer::instance().configure(closed);
        // Set after configure(), which would otherwise supply the working settings, so that the
        // footer query fails.
        closed.setPassword(QStringLiteral("wrong"));
        TFormAjuda form(QStringLiteral("{\\rtf1 texto}"), closed);
        form.show();
        DialogScript dialogs;
        form.findChild<QToolButton *>(QStringLiteral("SpeedButton4"))->click();
        QCOMPARE(dialogs.seen().size(), 1);
        QVERIFY(form.isVisible());
        QVERIFY(!form.RelAjuda.Preview.form());
    }

    void printCarriesTheHelpText()
    {
        TFormAjuda form(QString::fromUtf8("{\\rtf1\\ansi Ajuda: hist\\u243?ricos.\\par}"), *m_db);
        const QString text =
            pdfText(*form.RelAjuda.Paginas(*form.DBRTF()->document()), m_dir.filePath("a.pdf"));
        QVERIFY2(text.contains(QString::fromUtf8("Ajuda: históricos.")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("DER 2011")));
        QVERIFY(text.contains(QStringLiteral("Emitido em")));
        QVERIFY(text.contains(QStringLiteral("TEC - base de testes")));

        // The footer is read once per run.
        setFooter(QStringLiteral("Outro rodapé"));
        const QString again =
            pdfText(*form.RelAjuda.Paginas(*form.DBRTF()->document()), m_dir.filePath("b.pdf"));
        // Restored before the check below, because a failing QVERIFY leaves the function at once
        // and the changed footer would stay in the database.
        setFooter(QStringLiteral("TEC - base de testes"));
        QVERIFY(again.contains(QStringLiteral("TEC - base de testes")));
    }

    void printButtonOpensThePreview()
    {
        TFormAjuda form(QStringLiteral("{\\rtf1 texto}"), *m_db);
        // A modal preview would hold up click() until it was closed, and the checks below could
        // not run.
        form.RelAjuda.Preview.Modal = false;
        form.show();
        form.findChild<QToolButton *>(QStringLiteral("SpeedButton4"))->click();
        QPointer<TWPPreviewForm> preview = form.RelAjuda.Preview.form();
        QVERIFY(preview);
        QVERIFY(preview->isVisible());
        // Opens on the whole page, as the other previews do.
        QCOMPARE(preview->preview()->zoomMode(), QPrintPreviewWidget::FitInView);
        QCOMPARE(preview->preview()->viewMode(), QPrintPreviewWidget::SinglePageView);
        preview->close();
    }
};

QTEST_MAIN(tst_Ajuda)
#include "tst_Ajuda.moc"
