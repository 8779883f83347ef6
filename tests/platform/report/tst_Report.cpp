/*
 * Prepares small reports from rows held in memory and checks the pages as texts with their places,
 * as images and as PDF files read by the poppler tools. A report gets its bands and any row source
 * first, then prepare() produces the pages, and only after that are they examined. Expected places
 * follow from A4 paper with 10 mm margins, and expected page breaks from the band heights. Several
 * tests share buildListReport(), so a height changed there moves the page breaks that they expect.
 */
#include "PageText.h"
#include "platform/Error.h"
#include "platform/report/PageStore.h"
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

using namespace report;

namespace {

// The key is "N" while the bands ask for "n", so the tests that use these rows also rely on field
// names ignoring case. The values run from 1 to count, and a count of 0 gives no rows.
QList<QVariantMap> numbers(int count)
{
    QList<QVariantMap> rows;
    for (int n = 1; n <= count; ++n)
        rows << QVariantMap{{"N", n}};
    return rows;
}

// Both ends are included: range(21, 43) gives 23 texts.
QStringList range(int from, int to)
{
    QStringList out;
    for (int n = from; n <= to; ++n)
        out << QString::number(n);
    return out;
}

// Page header 20, title 30, column header 10, detail 10 (field "n"), summary 20 and a page
// footer of 10 with "Página %1 de %2", on A4 with margins of 10 mm.
void buildListReport(Report &report)
{
    // The width of 190 mm is A4's 210 mm less two margins of 10 mm. The height of 8 mm stays
    // inside the lowest bands, which are 10 mm high, so no band has to grow.
    const QRectF line(0, 0, 190, 8);
    report.addBand(BandType::PageHeader, 20).addLabel("cabecalho", line, "CABEÇALHO");
    report.addBand(BandType::Title, 30).addLabel("titulo", line, "TÍTULO");
    report.addBand(BandType::ColumnHeader, 10).addLabel("colunas", line, "COLUNAS");
    report.addBand(BandType::Detail, 10).addField("n", line, "n");
    report.addBand(BandType::Summary, 20).addLabel("resumo", line, "RESUMO");
    report.addBand(BandType::PageFooter, 10).addPageNumber("pagina", line, "Página %1 de %2");
}

QString tool(const char *name)
{
    // The path is empty when the program is not installed, which the tests use to skip themselves.
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// Waits up to a minute and returns only the standard output. A program that does not start gives
// an empty array, which the callers' searches for expected text then reject.
QByteArray run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

} // namespace

class tst_Report : public QObject
{
    Q_OBJECT

private slots:
    void bandsFillPagesInOrder()
    {
        // The body is 297 - 20 = 277 mm high. Page 1 spends 20 + 30 + 10 + 10 mm on its fixed
        // bands and leaves 207 mm for 20 rows; later pages have no title and leave 237 mm for 23.
        // So 20 + 3 x 23 = 89 rows fill four pages and the last 11 go to page 5, where the summary
        // still fits.
        ListRowSource rows(numbers(100));
        Report report;
        buildListReport(report);
        report.setRowSource(&rows);
        report.prepare();

        // 20 rows fit under the title on page 1, 23 on each further page.
        const PageStore &pages = report.pages();
        QCOMPARE(pages.pageCount(), 5);
        QCOMPARE(pageStrings(pages, 0), QStringList({"CABEÇALHO", "TÍTULO", "COLUNAS"})
                                            << range(1, 20) << "Página 1 de 5");
        QCOMPARE(pageStrings(pages, 1), QStringList({"CABEÇALHO", "COLUNAS"})
                                            << range(21, 43) << "Página 2 de 5");
        QCOMPARE(pageStrings(pages, 4), QStringList({"CABEÇALHO", "COLUNAS"})
                                            << range(90, 100) << "RESUMO"
                                            << "Página 5 de 5");

        // Index 0 is the page header and index 1 the column header, so index 2 is the first row,
        // "21". Its band starts at 10 + 20 + 10 = 40 mm.
        const QList<PlacedText> second = pageTexts(pages, 1);
        QVERIFY(second[0].at.y() > 10 && second[0].at.y() < 20); // header at the top margin
        QVERIFY(second[2].at.y() > 40 && second[2].at.y() < 50); // first row under the columns
        QVERIFY(second.last().at.y() > 277 && second.last().at.y() < 287); // footer at the bottom
        QVERIFY(qAbs(second[2].at.x() - 10) < 1);                          // left margin
    }

    // A source without rows and no source at all must give the same single page: the fixed bands
    // are printed, with the column header, and the detail band is left out.
    void reportWithoutRowsHasHeadersAndSummary_data()
    {
        QTest::addColumn<bool>("withSource");
        QTest::newRow("empty source") << true;
        QTest::newRow("no source") << false;
    }
    void reportWithoutRowsHasHeadersAndSummary()
    {
        QFETCH(bool, withSource);
        ListRowSource rows;
        Report report;
        buildListReport(report);
        if (withSource)
            report.setRowSource(&rows);
        report.prepare();
        QCOMPARE(report.pageCount(), 1);
        QCOMPARE(pageStrings(report.pages(), 0),
                 QStringList({"CABEÇALHO", "TÍTULO", "COLUNAS", "RESUMO", "Página 1 de 1"}));
    }

    void groupsPrintHeadersFootersAndTotals()
    {
        // The last two rows share Y = "2" but differ in X. The inner group must still close and
        // open again there, because a change in the outer group breaks the groups inside it.
        ListRowSource rows({{{"X", "a"}, {"Y", "1"}, {"V", 1}},
                            {{"X", "a"}, {"Y", "1"}, {"V", 2}},
                            {{"X", "a"}, {"Y", "2"}, {"V", 4}},
                            {{"X", "b"}, {"Y", "2"}, {"V", 8}}});
        Report report;
        report.setRowSource(&rows);
        const QRectF line(0, 0, 100, 6);
        // Groups nest in the order in which they are added, the first one outermost. The names
        // "x", "Y", "v" and "V" are mixed in case on purpose of the lookup: they must all find the
        // row's fields.
        Group &outer = report.addGroup("x");
        Group &inner = report.addGroup("Y");
        outer.header().setHeight(6);
        outer.header().addField("x", line, "X",
                                [](const QVariant &v) { return "X=" + v.toString(); });
        outer.footer().setHeight(6);
        outer.footer().addTotal("tx", line, "outer");
        inner.header().setHeight(6);
        inner.header().addField("y", line, "y",
                                [](const QVariant &v) { return "Y=" + v.toString(); });
        inner.footer().setHeight(6);
        inner.footer().addTotal("ty", line, "inner");
        report.addBand(BandType::Detail, 6).addField("v", line, "v");
        report.addBand(BandType::Summary, 6).addTotal("t", line, "all", [](const QVariant &v) {
            return "Total " + QString::number(v.toDouble());
        });
        // A total tied to a group starts again with that group, and one without a group runs over
        // the whole report. The inner totals are 1 + 2 = 3, then 4, then 8; the outer ones are 7
        // and 8; the last one is 15.
        report.addTotal("outer", "v", &outer);
        report.addTotal("inner", "V", &inner);
        report.addTotal("all", "v");
        report.prepare();
        // At a break the inner footer comes before the outer one, hence "4,00" and then "7,00"
        // before "X=b". A total without a formatter prints with two decimals and a comma, while
        // the summary's own formatter gives "Total 15".
        QCOMPARE(pageStrings(report.pages(), 0),
                 QStringList({"X=a", "Y=1", "1", "2", "3,00", "Y=2", "4", "4,00", "7,00", "X=b",
                              "Y=2", "8", "8,00", "8,00", "Total 15"}));
    }

    void hooksHideBandsAndChangeTexts()
    {
        ListRowSource rows(numbers(6));
        Report report;
        report.setRowSource(&rows);
        const QRectF line(0, 0, 100, 6);
        Band &header = report.addBand(BandType::PageHeader, 6);
        header.addLabel("titulo", line, "design");
        header.setBeforePrint([](BandContext &c) {
            // The hook changes the element through its context just before printing, so each page
            // header shows its own number instead of the text "design".
            c.element("titulo")->text = QString("página %1").arg(c.pageNumber());
            return true;
        });
        Band &columns = report.addBand(BandType::ColumnHeader, 6);
        columns.addLabel("c", line, "COLUNAS");
        columns.setBeforePrint([](BandContext &c) {
            // Disabling the band inside its own hook does not stop the print in progress, since
            // the hook returns true. It takes effect from the next page on.
            c.band().setEnabled(false); // first page only
            return true;
        });
        // A row with its child takes 106 mm. Page 1 has 277 - 12 = 265 mm for rows, enough for two
        // of them but not for a third.
        Band &detail = report.addBand(BandType::Detail, 100);
        detail.addField("n", line, "n");
        detail.addLabel("oculto", QRectF(0, 6, 100, 6), "never").visible = false;
        // Returning false leaves the band out together with its child, so the even rows print no
        // "filho" either.
        detail.setBeforePrint([](BandContext &c) { return c.value("N").toInt() % 2 == 1; });
        detail.addChild(6).addLabel("filho", line, "filho");
        report.prepare();

        // Odd rows only, two to a page, each with its child; the column header once.
        QCOMPARE(report.pageCount(), 2);
        QCOMPARE(pageStrings(report.pages(), 0),
                 QStringList({"página 1", "COLUNAS", "1", "filho", "3", "filho"}));
        QCOMPARE(pageStrings(report.pages(), 1), QStringList({"página 2", "5", "filho"}));
    }

    // Counting the pages takes a pass of its own: what hooks and totals gather starts afresh.
    void everyPassStartsAfresh()
    {
        ListRowSource rows(numbers(100));
        Report report;
        buildListReport(report);
        report.setRowSource(&rows);
        report.addTotal("soma", "n");
        int sum = 0;
        int passes = 0;
        QList<int> pageCounts;
        // Runs at the start of each pass. Without the reset, the second pass would go on from 5050
        // and the summary would print 10100. The list of page counts is deliberately left alone,
        // so that it holds one entry for each pass.
        report.setBeforeGenerate([&] {
            sum = 0;
            ++passes;
        });
        report.band(BandType::Detail)->setBeforePrint([&](BandContext &c) {
            sum += c.value("n").toInt();
            return true;
        });
        Band *summary = report.band(BandType::Summary);
        // Placed at 10 mm, below the label "RESUMO", and still inside the summary's 20 mm. The
        // element and the total are both called "soma" but are looked up apart, by element() and
        // by total().
        summary->addLabel("soma", QRectF(0, 10, 100, 8), {});
        summary->setBeforePrint([&](BandContext &c) {
            c.element("soma")->text = QString("%1 %2").arg(sum).arg(c.total("soma"));
            pageCounts << c.pageCount();
            return true;
        });
        report.prepare();
        QCOMPARE(passes, 2);
        // The number of pages is not known during the first pass and reads as 0; the second pass
        // sees the 5 that the first one counted.
        QCOMPARE(pageCounts, QList<int>({0, 5}));
        // The hook's own sum and the report's total must agree: 100 x 101 / 2 = 5050.
        QVERIFY(pageStrings(report.pages(), 4).contains("5050 5050"));
        report.prepare(); // a second preparation gives the same pages
        QCOMPARE(report.pageCount(), 5);
        QVERIFY(pageStrings(report.pages(), 4).contains("5050 5050"));
    }

    void bandsStartingANewPage()
    {
        ListRowSource rows(numbers(3));
        Report report;
        buildListReport(report);
        report.setRowSource(&rows);
        // Three rows leave plenty of room on page 1, so only these settings can cause the page
        // breaks: the summary moves to page 2 and its child to page 3.
        report.band(BandType::Summary)->setStartsNewPage(true);
        report.band(BandType::Summary)->addChild(5).setStartsNewPage(true);
        report.prepare();
        QCOMPARE(report.pageCount(), 3);
        // The page opened for the summary gets its header and column header although no row
        // follows there.
        QCOMPARE(pageStrings(report.pages(), 1),
                 QStringList({"CABEÇALHO", "COLUNAS", "RESUMO", "Página 2 de 3"}));
    }

    // A row whose text wraps grows; its rule stays under the last line.
    void wrappedTextGrowsItsBand()
    {
        // The first row has 40 words for a column of 40 mm and must wrap; the second fits on one
        // line and keeps the designed height of 6 mm.
        ListRowSource rows({{{"t", QString("palavra ").repeated(40)}}, {{"t", "curta"}}});
        Report report;
        report.setRowSource(&rows);
        Band &detail = report.addBand(BandType::Detail, 6);
        detail.addField("t", QRectF(0, 0, 40, 6), "t").wordWrap = true;
        // The rule lies 0.2 mm above the band's designed bottom. With followsBottom it keeps that
        // distance when the band grows, instead of crossing the text at 5.8 mm.
        detail.addLine("regua", QPointF(0, 5.8), QPointF(60, 5.8)).followsBottom = true;
        report.prepare();
        const QList<PlacedText> texts = pageTexts(report.pages(), 0);
        QCOMPARE(texts.last().text, QString("curta"));
        QVERIFY2(texts.last().at.y() - texts.first().at.y() > 30,
                 qPrintable(QString::number(texts.last().at.y())));

        // The rules, beside the text at 50 mm: one under each row.
        const QImage page = report.pages().pageImage(0, 254); // 10 pixels a millimetre
        QList<qreal> rules;
        for (int y = 1; y < page.height(); ++y) {
            // Pixel column 600 is 60 mm from the paper's edge, which is 50 mm into the band: past
            // the text, which ends at 40, and still on the rule, which ends at 60. Only a change
            // from light to dark counts, so a rule several pixels thick is found once.
            if (qGray(page.pixel(600, y)) < 128 && qGray(page.pixel(600, y - 1)) >= 128)
                rules << (y / 10.0);
        }
        QCOMPARE(rules.size(), 2);
        // The last text is "curta", so the one before it belongs to the final line of the wrapped
        // row.
        const qreal lastLine = texts.at(texts.size() - 2).at.y();
        QVERIFY2(rules[0] > lastLine && rules[0] < texts.last().at.y() - 3,
                 qPrintable(QString("%1 %2").arg(rules[0]).arg(lastLine)));
        // The second row did not grow, so its rule lies one band height, 6 mm, below the first.
        QVERIFY2(qAbs(rules[1] - (rules[0] + 6)) < 0.3, qPrintable(QString::number(rules[1])));
    }

    void richTextGrowsItsBand()
    {
        auto document = std::make_shared<QTextDocument>();
        document->setHtml("<p style='font-size:10pt'>" + QString("linha<br>").repeated(20) +
                          "fim</p>");
        Report report;
        Band &title = report.addBand(BandType::Title, 10);
        title.addRichText("texto", QRectF(0, 5, 100, 5), document);
        report.addBand(BandType::Summary, 10).addLabel("depois", QRectF(0, 0, 100, 5), "DEPOIS");
        report.prepare();

        const QList<PlacedText> texts = pageTexts(report.pages(), 0);
        QCOMPARE(texts.first().text, QString("linha"));
        QCOMPARE(texts.last().text, QString("DEPOIS"));
        // 21 lines of 10 pt are about 21 x 4.5 mm, starting 5 mm into the band.
        const qreal end = texts.last().at.y() - 10;
        QVERIFY2(end > 5 + 21 * 3.5 && end < 5 + 21 * 6, qPrintable(QString::number(end)));
        QVERIFY(texts[texts.size() - 2].at.y() < texts.last().at.y());
        const qreal firstBaseline = texts.first().at.y() - 10;
        QVERIFY2(firstBaseline > 5 && firstBaseline < 10,
                 qPrintable(QString::number(firstBaseline)));

        // The glyphs come back at their size: ink from the baseline up to the height of an "l"
        // of 10 pt (about 2.6 mm), none above it.
        const QImage page = report.pages().pageImage(0, 254);
        // Counts the dark pixels of one image row between 10 and 40 mm from the left, where the
        // text starts. At 254 dpi a millimetre is 10 pixels.
        const auto ink = [&](qreal yMm) {
            int dark = 0;
            for (int x = 100; x < 400; ++x)
                dark += qGray(page.pixel(x, int(yMm * 10))) < 128;
            return dark;
        };
        const qreal baseline = texts[0].at.y();
        QVERIFY(ink(baseline - 0.2) > 10);
        QVERIFY(ink(baseline - 2.3) > 5);
        QCOMPARE(ink(baseline - 3.2), 0);
        // "linha" has no letter that goes below the baseline, so half a millimetre under it the
        // paper must be blank.
        QCOMPARE(ink(baseline + 0.5), 0);
    }

    // A band longer than a page goes on over the next pages, cut between its lines: each line
    // prints once, inside the body of a page and under its header; what follows comes after.
    // The band's other texts print on the page of their slice only, none hidden under a header.
    void longBandsGoOnOverThePages_data()
    {
        QTest::addColumn<bool>("rich");
        QTest::newRow("rich text") << true;
        QTest::newRow("wrapped text") << false;
    }

    void longBandsGoOnOverThePages()
    {
        // Both cases print the same words in a rectangle of the same size, once as a rich text
        // document and once as a wrapped field, so one set of checks serves both.
        QFETCH(bool, rich);
        QStringList words;
        for (int n = 1; n <= 400; ++n)
            words << QString("palavra%1").arg(n);
        auto document = std::make_shared<QTextDocument>();
        document->setHtml("<p style='font-size:10pt'>" + words.join(" ") + "</p>");
        ListRowSource rows({{{"t", words.join(" ")}}});

        Report report;
        report.setRowSource(&rows);
        report.addBand(BandType::PageHeader, 20)
            .addLabel("cabecalho", QRectF(0, 0, 190, 8), "CABEÇALHO");
        report.addBand(BandType::Title, 10).addLabel("titulo", QRectF(0, 0, 190, 8), "TÍTULO");
        Band &longo = report.addBand(BandType::Detail, 10);
        longo.addShape("moldura", Element::Kind::Rectangle, QRectF(0, 0, 60, 10));
        // The label stands beside the text near the band's top, so it belongs to the first slice.
        // Counting it later shows that the slices on further pages do not repeat it.
        longo.addLabel("rotulo", QRectF(62, 2, 30, 5), "RÓTULO");
        if (rich)
            longo.addRichText("texto", QRectF(0, 2, 50, 5), document);
        else
            longo.addField("texto", QRectF(0, 2, 50, 5), "t").wordWrap = true;
        // The child must wait until the whole of its band is printed, which puts it after the last
        // slice and before the summary.
        longo.addChild(10).addLabel("filho", QRectF(0, 0, 190, 8), "FILHO");
        report.addBand(BandType::Summary, 10).addLabel("resumo", QRectF(0, 0, 190, 8), "DEPOIS");
        report.addBand(BandType::PageFooter, 10).addLabel("rodape", QRectF(0, 0, 190, 8), "RODAPÉ");
        report.prepare();

        const PageStore &pages = report.pages();
        QVERIFY2(pages.pageCount() >= 3, qPrintable(QString::number(pages.pageCount())));
        QString printed;
        int labels = 0;
        qreal firstLine = 0;
        qreal baseline = 0;
        for (int page = 0; page < pages.pageCount(); ++page) {
            const QList<PlacedText> texts = pageTexts(pages, page);
            QCOMPARE(texts.first().text, QString("CABEÇALHO"));
            QCOMPARE(texts.last().text, QString("RODAPÉ"));
            // The first and last texts were just checked as header and footer, so mid() leaves
            // them out.
            for (const PlacedText &t : texts.mid(1, texts.size() - 2)) {
                if (t.text == "TÍTULO" || t.text == "FILHO" || t.text == "DEPOIS")
                    continue;
                // Between the page header (10 + 20 mm) and the footer (297 - 10 - 10 mm).
                QVERIFY2(t.at.y() > 30 && t.at.y() < 277,
                         qPrintable(QString("%1 %2").arg(page).arg(t.at.y())));
                if (t.text == "RÓTULO") {
                    ++labels;
                    continue;
                }
                // Nothing has been gathered before the first word, so this keeps the baseline of
                // the first line only.
                if (printed.isEmpty())
                    firstLine = t.at.y();
                // A line may come in several pieces.
                printed += (qAbs(t.at.y() - baseline) < 0.01 ? "" : " ") + t.text;
                baseline = t.at.y();
            }
        }
        // The words must come back complete, in order and without repeats. A line lost or printed
        // twice at a page break would change the list. SkipEmptyParts drops the blanks that the
        // joining adds.
        QCOMPARE(printed.split(' ', Qt::SkipEmptyParts), words);
        // One label over all the pages: neither lost nor printed again with a later slice.
        QCOMPARE(labels, 1);
        // It starts right under the title, on the first page.
        QVERIFY2(firstLine < 50, qPrintable(QString::number(firstLine)));
        // Order on the last page shows that both followers come after the text, wherever the page
        // happens to end.
        const QStringList last = pageStrings(pages, pages.pageCount() - 1);
        QVERIFY(last.indexOf("FILHO") > last.lastIndexOf(QRegularExpression("^palavra.*")));
        QVERIFY(last.indexOf("DEPOIS") > last.indexOf("FILHO"));
    }

    void compositeSharesOnePageStore()
    {
        // Two rows fill one page together with the summary. Forty rows take two: 20 under the
        // title, then 20 more with the summary. The composite therefore has 3 pages.
        ListRowSource few(numbers(2));
        ListRowSource many(numbers(40));
        Report first, second;
        buildListReport(first);
        buildListReport(second);
        first.setRowSource(&few);
        second.setRowSource(&many);
        // Only the second report's title changes, which tells the two reports apart on the shared
        // pages.
        second.band(BandType::Title)->element("titulo")->text = "SEGUNDO";
        CompositeReport composite;
        composite.addReport(first);
        composite.addReport(second);
        composite.prepare();

        QCOMPARE(composite.pages().pageCount(), 3);
        // After a composite is prepared, a member reports the page count of the shared store and
        // not its own single page.
        QCOMPARE(first.pageCount(), 3);
        QCOMPARE(second.sharedPages(), composite.sharedPages());
        QCOMPARE(pageStrings(composite.pages(), 0).last(), QString("Página 1 de 3"));
        QVERIFY(pageStrings(composite.pages(), 0).contains("RESUMO"));
        // The second report starts on a new page with its own title and with its rows from 1,
        // while the page numbers run on through both.
        QCOMPARE(pageStrings(composite.pages(), 1).mid(0, 4),
                 QStringList({"CABEÇALHO", "SEGUNDO", "COLUNAS", "1"}));
        QCOMPARE(pageStrings(composite.pages(), 2).last(), QString("Página 3 de 3"));
    }

    void pageImagesShowWhatWasDrawn_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QSize>("size");
        // A4 at 96 dpi: 210 / 25.4 x 96 = 793.7 and 297 / 25.4 x 96 = 1122.5, rounded to 794 and
        // 1123.
        QTest::newRow("portrait") << false << QSize(794, 1123);
        QTest::newRow("landscape") << true << QSize(1123, 794);
    }
    void pageImagesShowWhatWasDrawn()
    {
        QFETCH(bool, landscape);
        QFETCH(QSize, size);
        Report report;
        report.setLandscape(landscape);
        Band &title = report.addBand(BandType::Title, 80);
        title.addShape("bloco", Element::Kind::Rectangle, QRectF(40, 50, 30, 20)).fill = Qt::red;
        // 96 x 48 pixels at 96 dpi measure 25.4 x 12.7 mm, much less than the box of 100 x 40 mm,
        // so a stretched logo would show at the points checked as white.
        QImage logo(96, 48, QImage::Format_RGB32);
        logo.fill(Qt::blue);
        title.addImage("logo", QRectF(0, 0, 100, 40), logo, false);
        title.addLabel("texto", QRectF(100, 0, 60, 20), "MMMMMMMM").font.pointSize = 20;
        report.prepare();

        const QImage page = report.pages().pageImage(0, 96);
        QCOMPARE(page.size(), size);
        // Takes millimetres from the paper's edge, so the margins have to be added to places
        // inside a band.
        const auto px = [&](qreal xMm, qreal yMm) {
            return page.pixelColor(int(xMm / 25.4 * 96), int(yMm / 25.4 * 96));
        };
        QCOMPARE(px(65, 70), QColor(Qt::red));  // margins 10 mm + the rectangle's place
        QCOMPARE(px(35, 20), QColor(Qt::blue)); // the logo at its own size, 25.4 x 12.7 mm
        // The logo ends at 10 + 25.4 = 35.4 mm: 35 is still blue, 37 and 45 are already paper.
        QCOMPARE(px(37, 20), QColor(Qt::white));
        QCOMPARE(px(45, 20), QColor(Qt::white));
        // The label's capitals, 20 pt high (about 5 mm), centred in 10..30 mm.
        int top = page.height(), bottom = -1;
        for (int y = 0; y < int(40 / 25.4 * 96); ++y) {
            for (int x = int(110 / 25.4 * 96); x < int(170 / 25.4 * 96); ++x) {
                if (qGray(page.pixel(x, y)) < 100) {
                    top = qMin(top, y);
                    bottom = qMax(bottom, y);
                }
            }
        }
        const qreal capitals = (bottom - top + 1) * 25.4 / 96;
        // "M" has neither descender nor accent, so the height of its ink is the height of a
        // capital.
        QVERIFY2(capitals > 4.4 && capitals < 5.6, qPrintable(QString::number(capitals)));
        // The label's box runs from 10 to 30 mm, so centred text has its middle at 20.
        QVERIFY(qAbs((top + bottom) / 2.0 * 25.4 / 96 - 20) < 1);
    }

    void printsThroughAPrinter()
    {
        if (tool("pdfinfo").isEmpty() || tool("pdftotext").isEmpty() || tool("pdftoppm").isEmpty())
            QSKIP("poppler-utils are not installed");
        QTemporaryDir dir;
        // Thirty rows give two pages: 20 on the first, then 10 with the summary.
        ListRowSource rows(numbers(30));
        Report report;
        buildListReport(report);
        report.setRowSource(&rows);
        report.band(BandType::PageHeader)
            ->addShape("marca", Element::Kind::Rectangle, QRectF(150, 0, 40, 15))
            .fill = Qt::red;
        report.prepare();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("impresso.pdf"));
        report.pages().print(&printer);

        const QByteArray info = run(tool("pdfinfo"), {dir.filePath("impresso.pdf")});
        // The blanks are the padding of pdfinfo's own columns and must match exactly.
        QVERIFY2(info.contains("Pages:           2"), info.constData());
        QVERIFY2(info.contains("595 x 842 pts (A4)"), info.constData());
        // The "-" makes pdftotext write to its standard output, which is what run() returns.
        const QString text =
            QString::fromUtf8(run(tool("pdftotext"), {dir.filePath("impresso.pdf"), "-"}));
        QVERIFY(text.contains("CABEÇALHO"));
        QVERIFY(text.contains("Página 2 de 2"));
        QVERIFY(text.contains("RESUMO"));

        // In place on the sheet: the header's red mark at 10 mm + (150..190, 0..15).
        run(tool("pdftoppm"), {"-r", "72", "-png", "-f", "2", "-l", "2",
                               dir.filePath("impresso.pdf"), dir.filePath("folha")});
        const QImage sheet(dir.filePath("folha-2.png"));
        // At 72 dpi one pixel is one point, so the image has the size of the page in points.
        QCOMPARE(sheet.size(), QSize(595, 842));
        const auto pt = [](qreal mm) { return int(mm / 25.4 * 72); };
        // The mark covers 160 to 200 mm across and 10 to 25 mm down. The point at 180, 17 lies
        // inside it; the one at 155, 30 lies to its left and below.
        QCOMPARE(sheet.pixelColor(pt(180), pt(17)), QColor(Qt::red));
        QCOMPARE(sheet.pixelColor(pt(155), pt(30)), QColor(Qt::white));
    }

    // The PDF of the preview's "Gerar PDF" keeps the orientation; a print takes the range the
    // user chose.
    void writesPdfAndPrintsARange()
    {
        if (tool("pdfinfo").isEmpty() || tool("pdftotext").isEmpty())
            QSKIP("poppler-utils are not installed");
        QTemporaryDir dir;
        // A landscape body is 190 mm high: 12 rows fit on page 1 and 15 on each later one, so 60
        // rows go well past the page 3 that the range needs.
        ListRowSource rows(numbers(60));
        Report report;
        buildListReport(report);
        report.setLandscape(true);
        report.setRowSource(&rows);
        report.prepare();
        QVERIFY(report.pageCount() >= 3);

        report.pages().writePdf(dir.filePath("inteiro.pdf"));
        QByteArray info = run(tool("pdfinfo"), {dir.filePath("inteiro.pdf")});
        QVERIFY2(
            info.contains(QByteArray("Pages:           ") + QByteArray::number(report.pageCount())),
            info.constData());
        QVERIFY2(info.contains("842 x 595 pts (A4)"), info.constData());

        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("parte.pdf"));
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        report.pages().print(&printer);
        info = run(tool("pdfinfo"), {dir.filePath("parte.pdf")});
        QVERIFY2(info.contains("Pages:           2"), info.constData());
        const QString text =
            QString::fromUtf8(run(tool("pdftotext"), {dir.filePath("parte.pdf"), "-"}));
        // The pages keep the numbers of the full report, although the printed file holds only two
        // of them.
        QVERIFY(text.contains(QStringLiteral("Página 2 de %1").arg(report.pageCount())));
        QVERIFY(!text.contains(QStringLiteral("Página 1 de")));

        // The folder "nao" was never created, so the file cannot be opened. The failure must come
        // out as a TecError and leave no file behind.
        QVERIFY_THROWS_EXCEPTION(TecError, report.pages().writePdf(dir.filePath("nao/existe.pdf")));
        QVERIFY(!QFile::exists(dir.filePath("nao/existe.pdf")));
    }

    void listRowSourceNamesIgnoreCase()
    {
        // The key is spelt differently in each row, so the lookup has to ignore case in the row's
        // keys as well as in the name asked for.
        ListRowSource rows({{{"Codigo", 1}}, {{"CODIGO", 2}}});
        QCOMPARE(rows.value("codigo"), QVariant()); // before first()
        QVERIFY(rows.first());
        QCOMPARE(rows.value("cOdIgO"), QVariant(1));
        QVERIFY(rows.next());
        QCOMPARE(rows.value("codigo"), QVariant(2));
        QVERIFY(!rows.next());
        QVERIFY(!rows.next());
        // Past the last row there is no current row, so the value is invalid again, as it was
        // before first().
        QCOMPARE(rows.value("codigo"), QVariant());
    }
};

// QTEST_MAIN creates the application object, which Qt needs before fonts can be used to lay out
// text.
QTEST_MAIN(tst_Report)
#include "tst_Report.moc"
