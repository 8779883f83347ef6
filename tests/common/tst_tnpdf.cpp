/*
 * Writes small documents with TPrintPDF, reads them back through PdfFile and compares object
 * numbers, stream contents, offsets and page geometry with values worked out by hand. Where qpdf
 * and pdftoppm are installed, they check and render the result as well. The helper writeDocument
 * drives the writer in order: settings, BeginDoc, page size, pictures with NewPage between them,
 * EndDoc. The files go into one temporary directory that is removed with the test object.
 */
#include "PdfFile.h"
#include "common/tnpdf.h"
#include "platform/Error.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

QImage picture(int w, int h, QColor fill = Qt::white)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(fill);
    return img;
}

// Writes a document of one picture per page at X 52, Y 0.
void writeDocument(const QString &path, const QList<QImage> &pages, int pageWidth = 612,
                   int pageHeight = 792, bool compress = true)
{
    // The page size is set once, after BeginDoc, and the pages that NewPage adds are expected to
    // keep it. BeginDoc already opens page 1, so NewPage is called only from the second picture
    // on; calling it for the first would leave a blank page in front.
    TPrintPDF pdf;
    pdf.setScreenDpi(96, 96);
    pdf.setFileName(path);
    pdf.setCompress(compress);
    pdf.BeginDoc();
    pdf.setPageWidth(pageWidth);
    pdf.setPageHeight(pageHeight);
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0)
            pdf.NewPage();
        pdf.DrawJPEG(52, 0, pages[i]);
    }
    pdf.EndDoc();
}

QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// Returns the exit code, or -1 after a crash, so a comparison with 0 fails then too. Standard
// error is merged into the output, which lets the caller search warnings and normal messages
// together.
int run(const QString &program, const QStringList &args, QByteArray *output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(60000);
    if (output)
        *output = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Each channel may be off by up to 39, which leaves room for the small colour shifts of lossy JPEG
// coding and of rendering.
bool nearColour(QRgb pixel, QColor expected)
{
    return qAbs(qRed(pixel) - expected.red()) < 40 && qAbs(qGreen(pixel) - expected.green()) < 40 &&
           qAbs(qBlue(pixel) - expected.blue()) < 40;
}

// Looks for staged picture files in the temporary directory, in the folders directly below it and
// in the current directory. Deeper folders are not searched.
QStringList stagedLeftovers()
{
    QStringList found;
    QDir tmp(QDir::tempPath());
    for (const QString &dir : tmp.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        found << QDir(tmp.filePath(dir)).entryList({"~tmpim*"});
    found << tmp.entryList({"~tmpim*"}) << QDir::current().entryList({"~tmpim*"});
    return found;
}

} // namespace

class tst_tnpdf : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void emptyDocumentHasOneBlankPage()
    {
        writeDocument(path("empty.pdf"), {});
        const PdfFile pdf = PdfFile::load(path("empty.pdf"));
        // The size counts object 0 as well: 1 is the information, 2 and 3 the page's content and
        // its length, 4 the outlines, 5 to 18 the fourteen fonts, 19 the page tree, 20 the
        // resources, 21 the page and 22 the catalog.
        QCOMPARE(pdf.size, 23);
        QVERIFY(pdf.bytes.contains("xref\r\n0 23\r\n"));
        QVERIFY(pdf.trailer().contains("<< /Size 23\r\n/Root 22 0 R\r\n/Info 1 0 R\r\n>>"));
        QVERIFY(pdf.object(2).startsWith("2 0 obj\r\n<< /Length 3 0 R\r\n"));
        QVERIFY(pdf.object(4).contains("/Type /Outlines"));
        QVERIFY(pdf.object(5).contains("/Name /F1\r\n/BaseFont /Helvetica\r\n"));
        QVERIFY(pdf.object(18).contains("/Name /F14\r\n/BaseFont /ZapfDingbats\r\n"));
        QCOMPARE(pdf.object(19),
                 QByteArray("19 0 obj\r\n<< /Type /Pages\r\n/Kids [\r\n21 0 R\r\n]\r\n"
                            "/Count 1\r\n>>\r\nendobj\r\n"));
        QVERIFY(pdf.object(20).contains("/XObject << \r\n>>\r\n/Font << \r\n/F1 5 0 R \r\n"));
        QCOMPARE(pdf.object(21), QByteArray("21 0 obj\r\n<< /Type /Page\r\n/Parent 19 0 R\r\n"
                                            "/MediaBox [ 0 0 612 792]\r\n/Contents 2 0 R\r\n"
                                            "/Resources 20 0 R\r\n>>\r\nendobj\r\n"));
        QCOMPARE(pdf.object(22), QByteArray("22 0 obj\r\n<< /Type /Catalog\r\n/Pages 19 0 R\r\n"
                                            "/Outlines 4 0 R\r\n>>\r\nendobj\r\n"));
        QVERIFY(pdf.bytes.endsWith("%%EOF\r\n"));
    }

    void twoPagesNumberTheirObjects()
    {
        writeDocument(path("two.pdf"), {picture(40, 30), picture(40, 30)});
        const PdfFile pdf = PdfFile::load(path("two.pdf"));
        // A second page adds a content and length pair, which moves the outlines from 4 to 6 and
        // what follows by two. The pictures come between the resources and the page objects, so
        // the pages are 25 and 26 and the catalog is 27.
        QCOMPARE(pdf.size, 28);
        QVERIFY(pdf.object(2).contains("<< /Length 3 0 R"));
        QVERIFY(pdf.object(4).contains("<< /Length 5 0 R"));
        QVERIFY(pdf.object(6).contains("/Type /Outlines"));
        QVERIFY(pdf.object(7).contains("/BaseFont /Helvetica\r\n"));
        QVERIFY(pdf.object(20).contains("/BaseFont /ZapfDingbats\r\n"));
        QVERIFY(pdf.object(21).contains("/Kids [\r\n25 0 R\r\n26 0 R\r\n]\r\n/Count 2"));
        QVERIFY(pdf.object(22).contains("/XObject << \r\n/Im1 23 0 R\r\n/Im2 24 0 R\r\n>>"));
        QVERIFY(pdf.object(23).contains("/Name /Im1\r\n"));
        QVERIFY(pdf.object(24).contains("/Name /Im2\r\n"));
        QVERIFY(pdf.object(25).contains("/Contents 2 0 R"));
        QVERIFY(pdf.object(26).contains("/Contents 4 0 R"));
        QVERIFY(pdf.object(27).contains("/Type /Catalog\r\n/Pages 21 0 R\r\n/Outlines 6 0 R"));
        QVERIFY(pdf.object(24).contains("\r\nendstream\r\nendobj\r\n"));
        // At 96 pixels to the inch 40 by 30 pixels are 30 by 22.5 points, and the fraction is
        // dropped. PDF measures Y from the bottom of the page, so a picture at the top has its
        // lower edge at 792 - 22 = 770.
        QCOMPARE(PdfFile::inflate(pdf.streamData(4)), QByteArray("q\r\n30 0 0 22 52 770 cm\r\n"
                                                                 "/Im2 Do\r\nQ\r\n"));
    }

    void placement_data()
    {
        QTest::addColumn<int>("pageWidth");
        QTest::addColumn<int>("pageHeight");
        QTest::addColumn<QSize>("bitmap");
        QTest::addColumn<QByteArray>("matrix");
        // At the pictures' own size, 96 pixels to the inch across and down, whatever the page.
        QTest::newRow("portrait") << 612 << 792 << QSize(760, 990)
                                  << QByteArray("570 0 0 742 52 50 cm");
        QTest::newRow("landscape")
            << 792 << 612 << QSize(990, 760) << QByteArray("742 0 0 570 52 42 cm");
        // The picture is 595.5 by 842.25 points, cut to 595 by 842, so its lower edge lands
        // exactly at 0. X stays 52, which puts its right part beyond the page.
        QTest::newRow("A4 page picture on A4")
            << 595 << 842 << QSize(794, 1123) << QByteArray("595 0 0 842 52 0 cm");
        // Nothing is shrunk to fit: 3000 pixels become 2250 points and the lower edge lies at 792
        // - 2250 = -1458, while the top stays at the top of the page.
        QTest::newRow("larger than the page")
            << 612 << 792 << QSize(2000, 3000) << QByteArray("1500 0 0 2250 52 -1458 cm");
    }
    void placement()
    {
        QFETCH(int, pageWidth);
        QFETCH(int, pageHeight);
        QFETCH(QSize, bitmap);
        QFETCH(QByteArray, matrix);
        writeDocument(path("placed.pdf"), {picture(bitmap.width(), bitmap.height())}, pageWidth,
                      pageHeight);
        const PdfFile pdf = PdfFile::load(path("placed.pdf"));
        QCOMPARE(PdfFile::inflate(pdf.streamData(2)), "q\r\n" + matrix + "\r\n/Im1 Do\r\nQ\r\n");
        QVERIFY(pdf.object(22).contains("/MediaBox [ 0 0 " + QByteArray::number(pageWidth) + ' ' +
                                        QByteArray::number(pageHeight) + ']'));
        // The picture object keeps the full pixel size; scaling happens in the matrix alone.
        QVERIFY(pdf.object(21).contains("/Width " + QByteArray::number(bitmap.width()) +
                                        "\r\n/Height " + QByteArray::number(bitmap.height())));
    }

    // Offsets, lengths and the uncompressed form, for documents of several shapes.
    void structure_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<bool>("compress");
        QTest::newRow("empty") << 0 << true;
        QTest::newRow("one page") << 1 << true;
        QTest::newRow("three pages") << 3 << true;
        QTest::newRow("three pages plain") << 3 << false;
    }
    void structure()
    {
        QFETCH(int, pages);
        QFETCH(bool, compress);
        QList<QImage> images;
        for (int i = 0; i < pages; ++i)
            images << picture(100 + i, 80, QColor(40 * i, 100, 200));
        writeDocument(path("s.pdf"), images, 612, 792, compress);
        const PdfFile pdf = PdfFile::load(path("s.pdf"));
        // A document without pictures still has its one blank page.
        const int p = qMax(1, pages);
        // Two objects per page for content and length, one per picture and one per page. The fixed
        // 20 are object 0, the information, the outlines, fourteen fonts, the page tree, the
        // resources and the catalog. Three pages with pictures give 6 + 20 + 3 + 3 = 32.
        QCOMPARE(pdf.size, 2 * p + 20 + pages + p);
        QVERIFY(pdf.bytes.startsWith("%PDF-1.4\r\n1 0 obj\r\n"));
        QCOMPARE(pdf.bytes.mid(pdf.xrefOffset, 6), QByteArray("xref\r\n"));
        // Each offset must hit the first byte of its object, as readers jump there directly.
        // Object 0 is left out because it heads the free list and has no body.
        for (int n = 1; n < pdf.size; ++n)
            QVERIFY2(pdf.bytes.mid(pdf.offsets[n]).startsWith(QByteArray::number(n) + " 0 obj\r\n"),
                     qPrintable(QString::number(n)));
        for (int i = 1; i <= p; ++i) {
            const QByteArray data = pdf.streamData(2 * i);
            // The stream names its length by reference, so the number stands in the object that
            // follows it and must equal the bytes actually stored, after compression if there is
            // any.
            QCOMPARE(pdf.object(2 * i + 1), QByteArray::number(2 * i + 1) + " 0 obj\r\n" +
                                                QByteArray::number(data.size()) + "\r\nendobj\r\n");
            QCOMPARE(pdf.object(2 * i).contains("/Filter [/FlateDecode]"), compress);
            const QByteArray ops = compress ? PdfFile::inflate(data) : data;
            QCOMPARE(ops.count("/Im"), pages ? 1 : 0);
            if (pages)
                QVERIFY(ops.startsWith("q\r\n") && ops.endsWith("Do\r\nQ\r\n"));
        }
    }

    void documentInformation()
    {
        TPrintPDF pdf;
        pdf.setFileName(path("info.pdf"));
        // A fixed time makes the whole information object comparable as text.
        pdf.setCreationTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        // Parentheses delimit PDF strings and the backslash escapes, so all three must come out
        // with a backslash in front.
        pdf.setTITLE("Moedas (a\\b)");
        pdf.BeginDoc();
        pdf.EndDoc();
        const PdfFile file = PdfFile::load(path("info.pdf"));
        QCOMPARE(file.object(1), QByteArray("1 0 obj\r\n<<\r\n/Producer ()\r\n/Author ()\r\n"
                                            "/CreationDate (D:20260304050607)\r\n/Creator ()\r\n"
                                            "/Keywords ()\r\n/Subject ()\r\n"
                                            "/Title (Moedas \\(a\\\\b\\))\r\n/ModDate ()\r\n"
                                            ">>\r\nendobj\r\n"));
        // The first object follows the header line directly: eight characters of %PDF-1.4 and the
        // two line end bytes.
        QCOMPARE(file.offsets[1], 10);
    }

    void externalToolsAcceptAndRenderIt_data()
    {
        QTest::addColumn<int>("pageWidth");
        QTest::addColumn<int>("pageHeight");
        QTest::addColumn<QSize>("bitmap");
        QTest::newRow("A4 portrait at screen size") << 595 << 842 << QSize(794, 1123);
        QTest::newRow("landscape") << 842 << 595 << QSize(1123, 794);
        QTest::newRow("larger than the page") << 612 << 792 << QSize(2400, 3300);
    }
    void externalToolsAcceptAndRenderIt()
    {
        QFETCH(int, pageWidth);
        QFETCH(int, pageHeight);
        QFETCH(QSize, bitmap);
        if (tool("qpdf").isEmpty() || tool("pdftoppm").isEmpty())
            QSKIP("qpdf or pdftoppm is not installed");
        // A red block in the picture's top left corner, blue all over on page 2.
        QImage first = picture(bitmap.width(), bitmap.height());
        // The painter is a temporary that ends with this statement, so painting is finished before
        // the image is passed on.
        QPainter(&first).fillRect(0, 0, bitmap.width() / 8, bitmap.height() / 8, Qt::red);
        const QImage second = picture(bitmap.width(), bitmap.height(), Qt::blue);
        const QString file = path("render.pdf");
        writeDocument(file, {first, second}, pageWidth, pageHeight);

        QByteArray out;
        QCOMPARE(run(tool("qpdf"), {"--check", file}, &out), 0);
        // The warning text is checked in addition to the exit code, so a file that qpdf reads with
        // complaints fails here.
        QVERIFY2(!out.contains("WARNING"), out.constData());

        // At 72 dots to the inch one pixel is one point, so page sizes and placements can be used
        // as pixel coordinates below.
        QCOMPARE(run(tool("pdftoppm"), {"-r", "72", "-png", file, path("page")}), 0);
        const QImage page1(path("page-1.png"));
        const QImage page2(path("page-2.png"));
        QCOMPARE(page1.size(), QSize(pageWidth, pageHeight));
        QCOMPARE(page2.size(), QSize(pageWidth, pageHeight));
        // This writer only calculates where the picture lies. It needs the same resolution and
        // page size as the document, or the sample points would miss.
        TPrintPDF probe;
        probe.setScreenDpi(96, 96);
        probe.setPageWidth(pageWidth);
        probe.setPageHeight(pageHeight);
        const auto at = probe.placementOf(52, 0, bitmap.width(), bitmap.height());
        // Turns the distance from the page bottom into a row counted from the top. For the 3300
        // pixel picture the height is 2475 and the lower edge -1683, so 792 + 1683 - 2475 = 0.
        const int top = qMax(0, pageHeight - at.y - at.h); // visible top, as rendered
        // The red block covers an eighth of each side, so a sixteenth is its middle, well away
        // from blurred edges.
        const QPoint inRed(at.x + at.w / 16, top + at.h / 16);
        // The picture can reach past the right edge: 52 + 595 = 647 on a 595 wide page, so the
        // point is taken at 590.
        const QPoint inWhite(qMin(at.x + at.w, pageWidth) - 5, top + 5);
        QVERIFY(nearColour(page1.pixel(inRed), Qt::red));
        QVERIFY(nearColour(page1.pixel(inWhite), Qt::white));
        QVERIFY(nearColour(page2.pixel(inRed), Qt::blue));
        QVERIFY(nearColour(page1.pixel(10, 10), Qt::white)); // left of the picture
    }

    void failureLeavesNoFile()
    {
        const QString target = path("missing/folder/out.pdf");
        TPrintPDF pdf;
        pdf.setFileName(target);
        pdf.BeginDoc();
        pdf.DrawJPEG(52, 0, picture(50, 50));
        // The folder does not exist, yet BeginDoc and DrawJPEG must pass; the error is due when
        // EndDoc writes the file.
        QVERIFY_THROWS_EXCEPTION(TecError, pdf.EndDoc());
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(QDir(path("missing")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }

    void drawingWithoutDocumentIsRefused()
    {
        TPrintPDF pdf;
        // Both calls need an open document, and without BeginDoc they must throw.
        QVERIFY_THROWS_EXCEPTION(TecError, pdf.DrawJPEG(0, 0, picture(5, 5)));
        QVERIFY_THROWS_EXCEPTION(TecError, pdf.NewPage());
    }

    void stagedImagesAreRemoved()
    {
        {
            writeDocument(path("staged.pdf"), {picture(30, 30), picture(30, 30)});
            QCOMPARE(stagedLeftovers(), QStringList());
        }
        {
            TPrintPDF abandoned;
            abandoned.BeginDoc();
            abandoned.DrawJPEG(0, 0, picture(30, 30));
            // While the document is open, its one picture is staged in one file.
            QCOMPARE(stagedLeftovers().size(), 1);
        }
        // The writer went out of scope without EndDoc, so its destruction alone must have removed
        // the staged file.
        QCOMPARE(stagedLeftovers(), QStringList());
    }

    void pageNumberCountsPages()
    {
        TPrintPDF pdf;
        pdf.setFileName(path("count.pdf"));
        pdf.BeginDoc();
        QCOMPARE(pdf.PageNumber(), 1);
        pdf.NewPage();
        pdf.NewPage();
        QCOMPARE(pdf.PageNumber(), 3);
        pdf.EndDoc();
        // Three pages without pictures: 6 + 20 + 3 = 29 objects.
        QCOMPARE(PdfFile::load(path("count.pdf")).size, 2 * 3 + 20 + 3);
        pdf.BeginDoc(); // a second document with the same writer starts afresh
        QCOMPARE(pdf.PageNumber(), 1);
        pdf.EndDoc();
        // The second document replaced the first under the same name, and nothing of the three
        // earlier pages is counted in it.
        QCOMPARE(PdfFile::load(path("count.pdf")).size, 23);
    }
};

QTEST_MAIN(tst_tnpdf)
#include "tst_tnpdf.moc"
