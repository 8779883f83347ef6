/*
 * Exports small prepared reports to PDF and JPG through TExportQR and checks the files on disk,
 * what the user sees meanwhile and how failures are told. The pages come from redBlockPages, whose
 * red block at a known place can be found again in the rendered output. An export needs setReport
 * first; the tests that measure pictures also set the screen DPI to 96, because it decides their
 * pixel size. Output goes to one temporary folder that the tests share, kept apart by file name.
 * DialogScript records message boxes, and progressWindow finds the window an export opens.
 */
#include "PdfFile.h"
#include "common/ExportPack.h"
#include "common/Prgrs.h"
#include "platform/report/PageStore.h"
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"
#include "tests/support/DialogScript.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace report;

namespace {

// A report of the given number of pages, each with a red block at 50..80 x 60..80 mm.
std::shared_ptr<const PageStore> redBlockPages(int pages, bool landscape = false)
{
    // One row per page: the detail band starts a new page for each row, so three rows give three
    // pages. The row source is a local that the report holds by pointer, so prepare() must run
    // before this function returns; the shared page store then outlives both.
    ListRowSource rows(QList<QVariantMap>(pages, QVariantMap{{"n", 1}}));
    Report r;
    r.setLandscape(landscape);
    r.setRowSource(&rows);
    Band &detail = r.addBand(BandType::Detail, 150);
    // The rectangle is placed within the band, not on the sheet: 40, 50 here comes out at 50, 60
    // mm on the page, 10 mm further on each axis.
    detail.addShape("bloco", Element::Kind::Rectangle, QRectF(40, 50, 30, 20)).fill = Qt::red;
    detail.setStartsNewPage(true);
    r.prepare();
    return r.sharedPages();
}

// Returns null when no progress window is visible, so the same call checks that the window is up
// during an export and gone afterwards.
TFPrgrs *progressWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *p = qobject_cast<TFPrgrs *>(w); p && p->isVisible())
            return p;
    }
    return nullptr;
}

// An empty result means the program is not on the search path; callers use that to skip rather
// than fail.
QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

} // namespace

class tst_ExportPack : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Gives a path without an extension and creates nothing; the exporter appends ".PDF" or a
    // number and ".JPG".
    QString base(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void pdfHasOnePicturePerPage()
    {
        DialogScript dialogs;
        TExportQR exporter;
        exporter.setScreenDpi(96);
        exporter.setReport(redBlockPages(3));
        QStringList labels, bars;
        // The window exists only while the export runs, so its state is sampled from inside the
        // signal and compared afterwards. A QVERIFY that fails in here leaves just the lambda; the
        // list comparisons below then also come out short.
        connect(&exporter, &TExportQR::pageStarted, this, [&] {
            TFPrgrs *window = progressWindow();
            QVERIFY(window);
            QCOMPARE(window->windowTitle(), QString("Exportando..."));
            labels << window->findChild<QLabel *>("Accion")->text();
            const auto *bar = window->findChild<QProgressBar *>("PB");
            bars << QString("%1/%2").arg(bar->value()).arg(bar->maximum());
        });
        QVERIFY(exporter.ExportQRPDF(base("B")));
        QCOMPARE(labels, QStringList({"Página... 1 de 3", "Página... 2 de 3", "Página... 3 de 3"}));
        // The bar counts finished pages while the label names the page being started, so the label
        // reads 1 of 3 while the bar is still at 0 of 3.
        QCOMPARE(bars, QStringList({"0/3", "1/3", "2/3"}));
        QCOMPARE(exporter.PDFFileName(), base("B") + ".PDF");
        QVERIFY(dialogs.seen().isEmpty());
        QVERIFY(!progressWindow());

        const PdfFile pdf = PdfFile::load(base("B.PDF"));
        // Three pages must give 4 * 3 + 20 = 32, so an extra or missing object per page shows up
        // here.
        QCOMPARE(pdf.size, 4 * 3 + 20);
        // An A4 page is 210 x 297 mm; at 96 DPI that is 210 / 25.4 * 96 = 793.7 and 297 / 25.4 *
        // 96 = 1122.5 pixels, rounded to 794 x 1123.
        QVERIFY(pdf.object(25).contains("/Width 794\r\n/Height 1123\r\n"));
    }

    void pageOrientation_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QByteArray>("mediaBox");
        QTest::addColumn<QByteArray>("matrix");
        // A4 pages, each filled by its page picture at its own size.
        QTest::newRow("portrait") << false << QByteArray("[ 0 0 595 842]")
                                  << QByteArray("595 0 0 842 0 0 cm");
        QTest::newRow("landscape")
            << true << QByteArray("[ 0 0 842 595]") << QByteArray("842 0 0 595 0 0 cm");
    }
    void pageOrientation()
    {
        QFETCH(bool, landscape);
        QFETCH(QByteArray, mediaBox);
        QFETCH(QByteArray, matrix);
        TExportQR exporter;
        exporter.setScreenDpi(96);
        exporter.setReport(redBlockPages(1, landscape));
        QVERIFY(exporter.ExportQRPDF(base("orientation")));
        const PdfFile pdf = PdfFile::load(base("orientation.PDF"));
        QVERIFY(pdf.object(22).contains("/MediaBox " + mediaBox));
        // The content stream is compressed, so it has to be inflated before the text can be
        // searched. A PDF image occupies a unit square, and this matrix stretches it to the page's
        // full width and height in points.
        QVERIFY(PdfFile::inflate(pdf.streamData(2)).contains(matrix));
    }

    void exportedPdfShowsThePage()
    {
        if (tool("qpdf").isEmpty() || tool("pdftoppm").isEmpty())
            QSKIP("qpdf or pdftoppm is not installed");
        TExportQR exporter;
        exporter.setScreenDpi(96);
        exporter.setReport(redBlockPages(2));
        QVERIFY(exporter.ExportQRPDF(base("shown")));
        // Exit code 0 from the check means qpdf found neither errors nor warnings in the file
        // structure.
        QCOMPARE(QProcess::execute(tool("qpdf"), {"--check", base("shown.PDF")}), 0);
        // At 72 DPI one pixel is one PDF point, so the expected picture is the MediaBox size, 595
        // x 842. The tool adds the page number to the given prefix, hence shown-2.png for the
        // second page.
        QCOMPARE(QProcess::execute(tool("pdftoppm"),
                                   {"-r", "72", "-png", base("shown.PDF"), base("shown")}),
                 0);
        const QImage page(base("shown-2.png"));
        QCOMPARE(page.size(), QSize(595, 842));
        // The page as the report draws it: the block spans 50..80 x 60..80 mm, at its place
        // and its size.
        const auto pt = [](qreal mm) { return int(mm / 25.4 * 72); };
        // Two points lie 1 mm inside opposite corners of the block and one at its centre. For
        // example 51 mm becomes int(144.6) = pixel 144. The limits are loose, so a slight colour
        // shift from scaling or compression still passes.
        for (const QPoint mm : {QPoint(51, 61), QPoint(65, 70), QPoint(79, 79)}) {
            const QColor block = page.pixelColor(pt(mm.x()), pt(mm.y()));
            QVERIFY2(block.red() > 200 && block.green() < 60 && block.blue() < 60,
                     qPrintable(block.name()));
        }
        // One point 2 mm outside each side of the block, between 5 and 6 pixels away. A block
        // drawn too large or shifted by more than that would colour one of them.
        for (const QPoint mm : {QPoint(48, 65), QPoint(82, 65), QPoint(65, 58), QPoint(65, 82)}) {
            const QColor paper = page.pixelColor(pt(mm.x()), pt(mm.y()));
            QVERIFY2(paper.red() > 240 && paper.green() > 240 && paper.blue() > 240,
                     qPrintable(paper.name()));
        }
    }

    void noPagesGiveOneBlankPage()
    {
        TExportQR exporter;
        // A store without pages is still a report, unlike the exporter in missingReportIsAnError
        // that was given none: the export succeeds.
        exporter.setReport(std::make_shared<PageStore>());
        QVERIFY(exporter.ExportQRPDF(base("vazio")));
        // One less than the 4 * 1 + 20 = 24 that the count in pdfHasOnePicturePerPage would give
        // for a page with a picture.
        QCOMPARE(PdfFile::load(base("vazio.PDF")).size, 23);
    }

    void jpgFilesAreNumbered()
    {
        TExportQR exporter;
        exporter.setScreenDpi(96);
        exporter.setReport(redBlockPages(2));
        QVERIFY(exporter.ExportQRJPG(base("B")));
        QCOMPARE(exporter.JPGFileNames(), QStringList({base("B00001.JPG"), base("B00002.JPG")}));
        const QImage page(base("B00002.JPG"));
        QCOMPARE(page.size(), QSize(794, 1123));
        QVERIFY(!page.isGrayscale());
        // The centre of the block: 65 mm is int(245.7) = 245 and 70 mm is int(264.6) = 264 at 96
        // DPI.
        const QColor block = page.pixelColor(int(65 / 25.4 * 96), int(70 / 25.4 * 96));
        QVERIFY2(block.red() > 200 && block.green() < 60 && block.blue() < 60,
                 qPrintable(block.name()));

        // The same exporter is used again with a shorter report. The name list must start afresh,
        // holding just the new file and none of the two from the first export.
        exporter.setReport(redBlockPages(1));
        QVERIFY(exporter.ExportQRJPG(base("C")));
        QCOMPARE(exporter.JPGFileNames(), QStringList({base("C00001.JPG")}));
    }

    void padL_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("padded");
        QTest::newRow("one digit") << "1" << 5 << "00001";
        QTest::newRow("five digits") << "12345" << 5 << "12345";
        // Padding does not cut: a text longer than n comes back unchanged, so page numbers above
        // 99999 make longer file names.
        QTest::newRow("longer stays whole") << "123456" << 5 << "123456";
        QTest::newRow("empty") << "" << 3 << "000";
    }
    void padL()
    {
        QFETCH(QString, text);
        QFETCH(int, n);
        QFETCH(QString, padded);
        QCOMPARE(TExportQR::PadL(text, n, "0"), padded);
        // The file name uses the same padding to five digits. The empty text converts to 0, so
        // that row checks /tmp/B00000.JPG.
        QCOMPARE(TExportQR::JPGFileName("/tmp/B", text.toInt()),
                 "/tmp/B" + TExportQR::PadL(QString::number(text.toInt()), 5, "0") + ".JPG");
    }

    void unwritableFolderFailsCleanly_data()
    {
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<QString>("folder");
        QTest::newRow("pdf, missing folder") << true << "nao/existe";
        QTest::newRow("pdf, folder is a file") << true << "arquivo";
        QTest::newRow("jpg, missing folder") << false << "nao/existe";
        QTest::newRow("jpg, folder is a file") << false << "arquivo";
    }
    void unwritableFolderFailsCleanly()
    {
        QFETCH(bool, pdf);
        QFETCH(QString, folder);
        // An ordinary file stands where two of the rows expect a folder, so nothing can be created
        // below it. It is made for the missing-folder rows too, where it plays no part.
        QFile blocker(base("arquivo"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        DialogScript dialogs;
        TExportQR exporter;
        exporter.setReport(redBlockPages(2));
        const QString target = base(folder + "/R");
        QVERIFY(!(pdf ? exporter.ExportQRPDF(target) : exporter.ExportQRJPG(target)));
        // One dialog for the whole export, although the report has two pages: the first failure
        // ends it.
        QCOMPARE(dialogs.seen().size(), 1);
        QCOMPARE(dialogs.seen().first().kind, Dialogs::Kind::Critical);
        QVERIFY(dialogs.texts().first().startsWith("Ocorreu um Erro Ao Exportar o Relatório\n\n"));
        QVERIFY(dialogs.texts().first().contains(target));
        // Neither kind of output may be left behind, whichever of the two was asked for.
        QVERIFY(!QFile::exists(target + ".PDF") && !QFile::exists(target + "00001.JPG"));
        QVERIFY(exporter.JPGFileNames().isEmpty());
        // The failing path has to close the progress window as well, or it would stay on screen
        // with no export behind it.
        QVERIFY(!progressWindow());
    }

    void progressWindowForm()
    {
        TFPrgrs window;
        window.start(7);
        QCOMPARE(window.size(), QSize(265, 84));
        QCOMPARE(window.findChild<QLabel *>("Accion")->pos(), QPoint(87, 21));
        QCOMPARE(window.findChild<QProgressBar *>("PB")->geometry(), QRect(15, 42, 235, 16));
        QVERIFY(window.findChild<QWidget *>("Panel1"));
        QVERIFY(!window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        // start(7) already shows the first page's text, before any page has been reported.
        QCOMPARE(window.findChild<QLabel *>("Accion")->text(), QString("Página... 1 de 7"));
    }

    void missingReportIsAnError()
    {
        DialogScript dialogs;
        TExportQR exporter;
        // No setReport call: the export must return false and tell the user once, without creating
        // a file.
        QVERIFY(!exporter.ExportQRPDF(base("nada")));
        QCOMPARE(dialogs.seen().size(), 1);
        QVERIFY(!QFile::exists(base("nada.PDF")));
    }
};

// Creates a QApplication, which the progress window needs because it is a widget. The moc file is
// included below since the Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_ExportPack)
#include "tst_ExportPack.moc"
