/*
 * Opens the about box with lookup functions supplied by the test and checks its texts, its links
 * and how it closes. The installation folder and the handlers for web and mail links are
 * redirected once for the whole run, so a clicked link ends up in a list instead of a browser.
 * Each test creates the box with new and leaves freeing it to the box itself.
 */
#include "common/About.h"
#include "common/Bsfolbl.h"
#include "common/VelmTools.h"
#include "platform/Error.h"
#include "tests/support/Widgets.h"

#include <QDate>
#include <QDesktopServices>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>

class tst_About : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // Filled by openUrl() in click order. It lasts for the whole run, so a test that compares it
    // clears it first.
    QList<QUrl> m_opened;

    // Answers for two rows and throws for the rest, as for a missing row. In the RTF, \'e7 is "ç"
    // in code page 1252, and \b to \b0 marks the bold part.
    static QVariant systemRows(int cod, const QString &field)
    {
        if (cod == 6 && field == "conteudo")
            return "12/05/2024";
        if (cod == 5 && field == "OLE") // the publisher's address, RTF as its blob holds it
            return QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}"
                              "\\b Pra\\'e7a das Flores, 10\\b0\\par}");
        throw TecError("row not found");
    }

public slots:
    // QDesktopServices calls this by name through the meta-object, so it must remain a slot with
    // this exact name.
    void openUrl(const QUrl &url) { m_opened << url; }

private slots:
    void initTestCase()
    {
        SetTecFolderOverride(m_folder.path());
        QDesktopServices::setUrlHandler("http", this, "openUrl");
        QDesktopServices::setUrlHandler("mailto", this, "openUrl");
    }
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler("http");
        QDesktopServices::unsetUrlHandler("mailto");
    }

    void pagesAndStatus()
    {
        // Written before the box is built; the label shows the text as stored, without formatting
        // it as a date.
        GravaIni("UPDATE", "LastUpdate", "20240510");
        // QPointer turns null when the box is deleted, which is how the test sees that it freed
        // itself.
        QPointer<TAboutBox> box = new TAboutBox(&systemRows);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box));

        QVERIFY(box->windowTitle().startsWith("ZEV - Ovudid Aruruze Varod"));
        auto *pages = w<QTabWidget>(box, "PageControl1");
        QCOMPARE(pages->count(), 2);
        QCOMPARE(pages->tabText(0), QString("Sobre"));
        QCOMPARE(pages->tabText(1), QString("Status"));
        QCOMPARE(pages->currentIndex(), 0);

        QCOMPARE(w<QLabel>(box, "Panel1")->text(),
                 " Status do dia " + QDate::currentDate().toString("dd/MM/yyyy"));
        QCOMPARE(w<QLabel>(box, "Label1")->text(), QString::fromUtf8("Última Atualização:"));
        QCOMPARE(w<QLabel>(box, "LU")->text(), QString("20240510"));
        QCOMPARE(w<QLabel>(box, "DOU")->text(), QString("12/05/2024"));
        const QString versao = w<QLabel>(box, "versao")->text();
        QVERIFY2(
            QRegularExpression("^tst_About-\\d+\\.\\d+\\.\\d+\\.\\d+$").match(versao).hasMatch(),
            qPrintable(versao));

        auto *address = w<QTextBrowser>(box, "Endereco");
        QCOMPARE(address->toPlainText().trimmed(), QString::fromUtf8("Praça das Flores, 10"));
        QTextCursor primeira(address->document());
        // charFormat() describes the character before the cursor, so the cursor has to step past
        // the first letter to read its format.
        primeira.movePosition(QTextCursor::NextCharacter);
        QVERIFY(primeira.charFormat().font().bold());
        QVERIFY(address->isReadOnly());
        QCOMPARE(QApplication::focusWidget(), w<QPushButton>(box, "OKButton"));

        QTest::mouseClick(w<QPushButton>(box, "OKButton"), Qt::LeftButton);
        // Retries while events are processed, so a deletion that is deferred to the event loop is
        // seen too.
        QTRY_VERIFY(box.isNull()); // it frees itself
    }

    void unreadableRowsLeaveLinesEmpty()
    {
        QPointer<TAboutBox> box =
            new TAboutBox([](int, const QString &) -> QVariant { throw TecError("no db"); });
        box->show();
        QCOMPARE(w<QLabel>(box, "DOU")->text(), QString());
        QCOMPARE(w<QTextBrowser>(box, "Endereco")->toPlainText(), QString());
        // Escape must free the box just as the OK button does.
        QTest::keyClick(box, Qt::Key_Escape);
        QTRY_VERIFY(box.isNull());
    }

    void linksOpenTheSiteAndTheMail()
    {
        m_opened.clear();
        QPointer<TAboutBox> box = new TAboutBox(&systemRows);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box));
        auto *site = w<TBSFOLabel>(box, "lblSite");
        auto *mail = w<TBSFOLabel>(box, "lblEmail");
        QCOMPARE(site->FlyOverColor(), QColor(Qt::red));
        QTest::mouseClick(site, Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseClick(mail, Qt::LeftButton, {}, QPoint(2, 2));
        // The labels show bare addresses, so the scheme is added on clicking. The order follows
        // the clicks: site, then mail.
        QCOMPARE(m_opened,
                 (QList<QUrl>{QUrl("http://" + site->text()), QUrl("mailto:" + mail->text())}));
        box->close();
    }
};

QTEST_MAIN(tst_About)
#include "tst_About.moc"
