/*
 * Pins down the helpers for text, dates, waiting, machine settings, links and images by calling
 * each one and comparing its result. Qt Test runs the private slots, and a slot whose name ends in
 * _data fills the table from which its partner fetches one row per run. The tests of settings,
 * links and images keep off the user's own files and desktop by using temporary folders, an
 * environment variable and URL handlers.
 */
#include "common/RTFTools.h"
#include "common/RegTools.h"
#include "common/Tools.h"
#include "platform/Error.h"

#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

// Catches what Executar hands to the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Has to be a slot, because QDesktopServices finds the handler by the name "open" through the
    // meta-object.
    void open(const QUrl &url) { urls << url; }
};

class tst_Tools : public QObject
{
    Q_OBJECT

private slots:
    void strZero_data()
    {
        QTest::addColumn<qint64>("number");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("text");
        QTest::newRow("padded") << qint64(7) << 3 << "007";
        // The width is a minimum: four digits at width 3 come out whole, with nothing cut.
        QTest::newRow("longer than width") << qint64(1234) << 3 << "1234";
        QTest::newRow("zero") << qint64(0) << 10 << "0000000000";
        QTest::newRow("width 0") << qint64(42) << 0 << "42";
    }
    void strZero()
    {
        QFETCH(qint64, number);
        QFETCH(int, width);
        QFETCH(QString, text);
        QCOMPARE(StrZero(number, width), text);
    }

    void alltrim_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("tabs and spaces") << "\t  ABC \t"
                                         << "ABC";
        QTest::newRow("leading blank, trailing control") << " 0101.21.00\x1f"
                                                         << "0101.21.00";
        QTest::newRow("inner kept") << " a b\tc "
                                    << "a b\tc";
        // Trimming goes beyond blanks and control characters: an accented letter at either end is
        // dropped too, so this text loses both its first and last letter.
        QTest::newRow("accented ends") << QString::fromUtf8("écafé") << "caf";
        QTest::newRow("only blanks") << " \r\n "
                                     << "";
        QTest::newRow("long text not cut") << QString(300, 'x') << QString(300, 'x');
    }
    void alltrim()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(Alltrim(in), out);
    }

    void repl_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("out");
        QTest::newRow("three hyphens") << "-" << 3 << "---";
        QTest::newRow("zero") << "-" << 0 << "";
        // A negative count gives an empty text, the same as zero.
        QTest::newRow("negative") << "ab" << -2 << "";
        QTest::newRow("longer text") << "ab" << 2 << "abab";
    }
    void repl()
    {
        QFETCH(QString, text);
        QFETCH(int, n);
        QFETCH(QString, out);
        QCOMPARE(Repl(text, n), out);
    }

    void dtoc_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("padded") << QDate(2026, 1, 5) << "05/01/2026";
        QTest::newRow("end of year") << QDate(1999, 12, 31) << "31/12/1999";
        // A null date gives an empty text, not zeros or separators.
        QTest::newRow("invalid") << QDate() << "";
    }
    void dtoc()
    {
        QFETCH(QDate, date);
        QFETCH(QString, text);
        QCOMPARE(DtoC(date), text);
    }

    void removeAcentos_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // The outer blanks go as well, so the function trims besides replacing letters.
        QTest::newRow("words") << QString::fromUtf8(" Ação Médica ") << "Acao Medica";
        // Input and output pair up by position, so a letter added to one text needs its plain form
        // at the same place in the other.
        QTest::newRow("every letter")
            << QString::fromUtf8("àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ") << "aaeouaoaeioucuAAEOUAOAEIOUCU";
        // Letters outside the replaced set come back unchanged, even as the first or last
        // character of the text.
        QTest::newRow("others stay")
            << QString::fromUtf8("èìòùîñä") << QString::fromUtf8("èìòùîñä");
        QTest::newRow("control ends") << QString::fromUtf8("\t\r\nçã\x01") << "ca";
        QTest::newRow("accent at the end kept")
            << QString::fromUtf8("café ñ") << QString::fromUtf8("cafe ñ");
    }
    void removeAcentos()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        // Works on its argument in place, which is why the fetched input itself is compared
        // afterwards.
        RemoveAcentos(in);
        QCOMPARE(in, out);
    }

    void retira_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("line");
        QTest::newRow("first") << "primeira\r\nsegunda" << 0 << "primeira";
        QTest::newRow("second") << "primeira\r\nsegunda" << 1 << "segunda";
        QTest::newRow("no break") << "texto" << 0 << "texto";
        QTest::newRow("past the last break") << "ab\r\ncd" << 2 << "d";
        QTest::newRow("empty") << "" << 3 << "";
    }
    void retira()
    {
        QFETCH(QString, text);
        QFETCH(int, n);
        QFETCH(QString, line);
        QCOMPARE(Retira(text, n), line);
    }

    void delayProcessesEventsWhileWaiting()
    {
        bool ran = false;
        // A zero timer fires once events are processed, so the flag can turn true only if Delay
        // runs the event loop, even for a wait of 0.
        QTimer::singleShot(0, this, [&] { ran = true; });
        Delay(0); // at least once
        QVERIFY(ran);

        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
        tick.start(5);
        QElapsedTimer clock;
        clock.start();
        // The argument is not in milliseconds: 10 has to last at least 100 ms. The 5 ms timer
        // could tick about 20 times in that span, but two ticks are enough to show that events run
        // during the wait without depending on the machine's load.
        Delay(10);
        QVERIFY(clock.elapsed() >= 100);
        QVERIFY(ticks >= 2);
    }

    void leMaquina()
    {
        QTemporaryDir config;
        // Points the settings lookup at an empty folder before the first call, so the user's own
        // file is not read and the fallback "0000" can be seen.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        QCOMPARE(LeMaquina(), QString("0000"));
        QFile f(config.filePath("Velmora.conf"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Geral]\nMaquina=4711\n");
        f.close();
        // Closing the file has flushed the text to disk. The new answer also shows that the
        // earlier "0000" was not kept from the first call.
        QCOMPARE(LeMaquina(), QString("4711"));
        qunsetenv("XDG_CONFIG_HOME");
    }

    // Only web pages and mail open: links in the publisher's texts may name local files.
    void executarOpensOnlyWebAndMail_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("opened"); // the scheme handed to the desktop; empty: none
        QTest::newRow("http") << "http://www.exemplo.com.br/a b"
                              << "http";
        // QUrl lowers the case of the scheme, so the catcher sees "https".
        QTest::newRow("https in capitals") << "HTTPS://exemplo.com.br"
                                           << "https";
        QTest::newRow("mailto") << "mailto:tec@exemplo.com.br"
                                << "mailto";
        QTest::newRow("file link") << "file:///etc/passwd"
                                   << "";
        QTest::newRow("file link in capitals") << "FILE:/usr/bin/xterm"
                                               << "";
        QTest::newRow("absolute path") << "/usr/bin/xterm"
                                       << "";
        QTest::newRow("relative path") << "notas/leiame.rtf"
                                       << "";
        QTest::newRow("windows path") << "C:\\Windows\\notepad.exe"
                                      << "";
        // The scheme alone would pass; the missing host is what sets this target apart from a web
        // page.
        QTest::newRow("web without host") << "http:/etc/passwd"
                                          << "";
        QTest::newRow("javascript") << "javascript:alert(1)"
                                    << "";
        QTest::newRow("smb") << "smb://servidor/pasta"
                             << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void executarOpensOnlyWebAndMail()
    {
        QFETCH(QString, target);
        QFETCH(QString, opened);
        UrlCatcher catcher;
        // The refused schemes get a handler too, so a wrongly opened target is counted here
        // instead of starting a program on the desktop. "c" is in the list because a drive letter
        // such as C: parses as a scheme.
        const QStringList schemes{"http", "https", "mailto", "file", "javascript", "smb", "c"};
        for (const QString &s : schemes)
            QDesktopServices::setUrlHandler(s, &catcher, "open");
        // Runs even when a failed comparison leaves the test early. Being declared after the
        // catcher, it is destroyed first, so the handlers are gone before the object they point
        // to.
        const auto unset = qScopeGuard([&] {
            for (const QString &s : schemes)
                QDesktopServices::unsetUrlHandler(s);
        });
        Executar(target);
        QCOMPARE(catcher.urls.size(), opened.isEmpty() ? 0 : 1);
        if (!opened.isEmpty())
            QCOMPARE(catcher.urls.first().scheme(), opened);
    }

    void jpeg2Bmp()
    {
        QTemporaryDir dir;
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(dir.filePath("temp.jpg"), "JPEG"));
        // The target comes first and the source second.
        Jpeg2Bmp(dir.filePath("logo.bmp"), dir.filePath("temp.jpg"));
        QImageReader bmp(dir.filePath("logo.bmp"));
        QCOMPARE(bmp.format(), QByteArray("bmp"));
        const QImage back = bmp.read();
        QCOMPARE(back.size(), QSize(40, 20));
        // JPEG is lossy, so the red may come back slightly below 255; a threshold at the centre
        // pixel allows for that.
        QVERIFY(qRed(back.pixel(20, 10)) > 200);
        QVERIFY(QFile::exists(dir.filePath("temp.jpg"))); // the source is the caller's
        QVERIFY_THROWS_EXCEPTION(TecError,
                                 Jpeg2Bmp(dir.filePath("x.bmp"), dir.filePath("none.jpg")));
    }
};

QTEST_MAIN(tst_Tools)
#include "tst_Tools.moc"
