#include "DocumentDump.h"

#include "platform/Error.h"
#include "platform/richtext/PagedDocument.h"
#include "platform/richtext/RtfReader.h"

#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextTable>

namespace {

QString run(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of each page of a PDF, checked for structure by qpdf first.
QStringList pdfPages(const QString &path)
{
    int code = -1;
    run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}, &code);
    if (code != 0)
        return {QStringLiteral("qpdf --check failed")};
    QStringList pages =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")})
            .split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Numbered lines, one paragraph each, or one paragraph of them all (`breaks` false).
void fillBody(QTextDocument &body, int lines, bool breaks = true)
{
    QTextCursor c(&body);
    for (int i = 1; i <= lines; ++i) {
        if (i > 1 && breaks)
            c.insertBlock();
        else if (i > 1)
            c.insertText(QString(QChar::LineSeparator));
        c.insertText(QStringLiteral("Linha %1 da nota de teste").arg(i, 3, 10, QLatin1Char('0')));
    }
}

// "Página <PAGE> de <NUMPAGES>" right-aligned, as the reports' headers carry it.
void fillHeader(QTextDocument &header)
{
    QTextCursor c(&header);
    c.insertText(QStringLiteral("Relatório de teste"));
    c.insertBlock();
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    c.setBlockFormat(right);
    c.insertText(QString::fromUtf8("Página "));
    PageFields::insert(c, PageFields::Kind::PageNumber);
    c.insertText(QStringLiteral(" de "));
    PageFields::insert(c, PageFields::Kind::PageCount);
}

bool toolsPresent()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty();
}

// The leftmost column holding a dark pixel, or -1.
int firstInkColumn(const QImage &image)
{
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < 128)
                return x;
        }
    }
    return -1;
}

} // namespace

class tst_PagedDocument : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY2(toolsPresent(), "the PDF checks need qpdf and pdftotext (poppler-utils)");
    }

    void everyPageHasHeaderFooterAndItsNumbers_data()
    {
        QTest::addColumn<bool>("breaks");
        QTest::newRow("a paragraph per line") << true;
        // The layout would also draw, hidden under the next page's header, the last line of a
        // paragraph that a page break splits.
        QTest::newRow("one paragraph") << false;
    }
    void everyPageHasHeaderFooterAndItsNumbers()
    {
        QFETCH(bool, breaks);
        QTextDocument body, header, footer;
        fillBody(body, 150, breaks);
        fillHeader(header);
        QTextCursor(&footer).insertText(QString::fromUtf8("Rodapé da instalação"));
        const PagedDocument paged(body, &header, &footer);
        const int count = paged.pageCount();
        QVERIFY(count >= 3);

        const QString pdf = m_dir.filePath(QStringLiteral("long.pdf"));
        paged.writePdf(pdf);
        const QStringList pages = pdfPages(pdf);
        QCOMPARE(pages.size(), count);
        int expectedLine = 1;
        for (int i = 0; i < count; ++i) {
            const QString &page = pages.at(i);
            QVERIFY2(page.contains(QString::fromUtf8("Página %1 de %2").arg(i + 1).arg(count)),
                     qPrintable(page));
            QVERIFY(page.contains(QStringLiteral("Relatório de teste")));
            QVERIFY(page.contains(QString::fromUtf8("Rodapé da instalação")));
            // The body's lines continue from page to page, none lost or repeated, not even hidden.
            const QRegularExpression line(QStringLiteral("Linha (\\d{3})"));
            for (auto it = line.globalMatch(page); it.hasNext();)
                QCOMPARE(it.next().captured(1).toInt(), expectedLine++);
        }
        QCOMPARE(expectedLine, 151);
        // The header's own fields stay as they were: each page substitutes a copy.
        QCOMPARE(header.lastBlock().text(), QString::fromUtf8("Página 1 de 1"));
    }

    void printerPageRangeIsHonoured()
    {
        QTextDocument body, header;
        fillBody(body, 150);
        fillHeader(header);
        const PagedDocument paged(body, &header);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = m_dir.filePath(QStringLiteral("range.pdf"));
        printer.setOutputFileName(pdf);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        paged.print(&printer);
        const QStringList pages = pdfPages(pdf);
        QCOMPARE(pages.size(), 2);
        QVERIFY(pages.at(0).contains(QString::fromUtf8("Página 2 de %1").arg(paged.pageCount())));
    }

    void pageSizeAndMargins_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<qreal>("leftMm");
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<QSize>("pixelsAt192");
        QTest::newRow("A4, 30 mm")
            << int(QPageSize::A4) << 30.0 << QSize(794, 1123) << QSize(1587, 2245);
        QTest::newRow("Letter, 10 mm")
            << int(QPageSize::Letter) << 10.0 << QSize(816, 1056) << QSize(1632, 2112);
    }
    void pageSizeAndMargins()
    {
        QFETCH(int, size);
        QFETCH(qreal, leftMm);
        QFETCH(QSize, pixels);
        QFETCH(QSize, pixelsAt192);
        QTextDocument body;
        fillBody(body, 3);
        PageSetup setup;
        setup.pageSize = QPageSize(QPageSize::PageSizeId(size));
        setup.marginsMm = QMarginsF(leftMm, 20, 20, 20);
        const PagedDocument paged(body, nullptr, nullptr, setup);
        const QImage page = paged.pageImage(0);
        QCOMPARE(page.size(), pixels);
        const int ink = firstInkColumn(page);
        const int margin = qRound(leftMm / 25.4 * 96);
        QVERIFY2(ink >= margin - 1 && ink <= margin + 4, qPrintable(QString::number(ink)));
        QCOMPARE(paged.pageImage(0, 192).size(), pixelsAt192);
    }

    void pageCounts_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<int>("pages");
        QTest::newRow("empty body") << QByteArray() << 1;
        QTest::newRow("page break") << fixture("pagebreak.rtf") << 2;
        QTest::newRow("note") << fixture("note.rtf") << 1;
    }
    void pageCounts()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(int, pages);
        QTextDocument body;
        RtfReader::read(rtf, &body);
        QCOMPARE(PagedDocument(body).pageCount(), pages);
    }

    // A header taller than the page, or margins wider than it, still leave a body that ends.
    void oversizedHeaderAndMarginsStillPaginate()
    {
        QTextDocument body, header;
        fillBody(body, 40);
        fillBody(header, 500);
        PageSetup setup;
        setup.marginsMm = QMarginsF(200, 400, 200, 400);
        const PagedDocument paged(body, &header, nullptr, setup);
        QVERIFY(paged.pageCount() > 1);
        QVERIFY(paged.pageCount() < 100);
        QVERIFY(!paged.pageImage(paged.pageCount() - 1).isNull());
    }

    // A bordered row longer than the page is closed at the foot of the first page and opened
    // again at the head of the next; nothing is drawn beside the table.
    void tableCutByAPageBreakIsClosed()
    {
        QTextDocument body;
        QTextCursor cursor(&body);
        QTextTableFormat format;
        format.setBorder(1);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderCollapse(true);
        format.setCellSpacing(0);
        format.setCellPadding(2);
        format.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 200),
                                          QTextLength(QTextLength::FixedLength, 100)});
        QTextTable *table = cursor.insertTable(1, 2, format);
        QTextCursor cell = table->cellAt(0, 0).firstCursorPosition();
        for (int i = 1; i <= 120; ++i)
            cell.insertText(QStringLiteral("linha %1\n").arg(i));
        const PagedDocument paged(body); // A4, 20 mm margins
        QVERIFY(paged.pageCount() >= 2);

        const auto px = [](qreal mm) { return qRound(mm / 25.4 * 96); };
        const QImage first = paged.pageImage(0);
        const QImage second = paged.pageImage(1);
        // Ink across the table, in the two rows of pixels around a page edge.
        const auto inked = [&](const QImage &page, int y) {
            int dark = 0;
            for (int x = px(20) + 4; x < px(20) + 296; ++x)
                dark += qMin(qGray(page.pixel(x, y)), qGray(page.pixel(x, y + 1))) < 224;
            return dark;
        };
        const int foot = px(277) - 2;
        const int head = px(20) - 1;
        QVERIFY2(inked(first, foot) > 280, qPrintable(QString::number(inked(first, foot))));
        QVERIFY2(inked(second, head) > 280, qPrintable(QString::number(inked(second, head))));
        for (int y : {foot, foot + 1})
            QCOMPARE(qGray(first.pixel(px(20) + 320, y)), 255);
        for (int y : {head, head + 1})
            QCOMPARE(qGray(second.pixel(px(20) + 320, y)), 255);
    }

    // A heading that would end a page goes to the next one with what it heads, whether it would
    // be alone at the foot or split between the pages; nothing of it stays behind. A heading
    // of an empty part goes with the next heading, and no more than that moves.
    void headingGoesWithItsText()
    {
        const QStringList headings{QString::fromUtf8("OBS do GATT/OMC "),
                                   QString::fromUtf8("Resumo de Atos Legais Vinculados ")};
        bool moved = false;
        for (int before = 56; before <= 75; ++before) {
            QTextDocument body, header;
            fillHeader(header);
            fillBody(body, before);
            QTextCursor c(&body);
            c.movePosition(QTextCursor::End);
            QTextBlockFormat title;
            title.setHeadingLevel(1);
            for (const QString &heading : headings) {
                c.insertBlock(title);
                c.insertText(heading + QString(122, QLatin1Char('.'))); // two lines
                c.insertBlock(QTextBlockFormat());
            }
            c.insertBlock();
            c.insertText(QStringLiteral("Primeiro ato"));
            const PagedDocument paged(body, &header);
            const QString pdf = m_dir.filePath(QStringLiteral("heading.pdf"));
            paged.writePdf(pdf);
            const QStringList pages = pdfPages(pdf);
            QCOMPARE(pages.size(), paged.pageCount());
            QVERIFY(pages.size() <= 2);
            QStringList following = headings.mid(1) << QStringLiteral("Primeiro ato");
            for (int i = 0; i < headings.size(); ++i) {
                const QStringList with = pages.filter(headings[i].trimmed());
                QCOMPARE(with.size(), 1);
                QVERIFY2(with.first().contains(following[i].trimmed()),
                         qPrintable(QString::number(before)));
            }
            // The loop reaches the foot of the first page: headings that had to move.
            moved =
                moved || (pages.first().contains(
                              QStringLiteral("Linha %1").arg(before, 3, 10, QLatin1Char('0'))) &&
                          !pages.first().contains(headings.first().trimmed()));
        }
        QVERIFY(moved);
    }

    void unwritablePdfIsAnError()
    {
        QTextDocument body;
        fillBody(body, 1);
        QVERIFY_THROWS_EXCEPTION(TecError, PagedDocument(body).writePdf(
                                               m_dir.filePath(QStringLiteral("no/such/x.pdf"))));
    }
};

QTEST_MAIN(tst_PagedDocument)
#include "tst_PagedDocument.moc"
