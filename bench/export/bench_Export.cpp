// PDF export of a 100-page band report: pages per second and file size, next to img2pdf turning
// the same pages, exported as JPG files, into a PDF. Run by hand:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_export
#include "common/ExportPack.h"
#include "platform/report/PageStore.h"
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

using namespace report;

namespace {

constexpr int kPages = 100;

// A tariff list: logo block, title and columns on every page, 5 mm rows, page numbers.
void buildReport(Report &r)
{
    // The bands other than the detail take 25 + 7 + 10 = 42 mm of each page; changing a height
    // changes how many rows fit.
    Band &header = r.addBand(BandType::PageHeader, 25);
    header.addShape("logo", Element::Kind::Rectangle, QRectF(0, 0, 60, 18)).fill =
        QColor(0, 70, 140);
    header.addLabel("titulo", QRectF(65, 0, 125, 10), "Relatório da TEC").font = {"Arial", 14,
                                                                                  true};
    // %2 needs the total number of pages, which is known only once the whole report has been laid
    // out.
    header.addPageNumber("pagina", QRectF(65, 10, 125, 8), "Página %1 de %2").alignment =
        Qt::AlignRight | Qt::AlignVCenter;
    Band &columns = r.addBand(BandType::ColumnHeader, 7);
    columns.addLabel("ncm", QRectF(0, 0, 30, 6), "NCM").font.bold = true;
    columns.addLabel("descricao", QRectF(32, 0, 158, 6), "DESCRIÇÃO").font.bold = true;
    columns.addLine("regua", QPointF(0, 6.5), QPointF(190, 6.5));
    // The fields start at 0 and 32 mm like the column titles above, so the two must be moved
    // together.
    Band &detail = r.addBand(BandType::Detail, 5);
    detail.addField("posicao", QRectF(0, 0, 30, 5), "posicao").font.pointSize = 9;
    detail.addField("descricao", QRectF(32, 0, 158, 5), "descricao").font.pointSize = 9;
    Band &footer = r.addBand(BandType::PageFooter, 10);
    footer.addLine("regua", QPointF(0, 1), QPointF(190, 1));
    footer.addLabel("rodape", QRectF(0, 2, 190, 6), "TEC - Tarifa Externa Comum").font.pointSize =
        8;
}

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

qint64 sizeOf(const QString &path)
{
    return QFileInfo(path).size();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir dir;

    ListRowSource rows;
    // 47 rows of 5 mm take 235 mm, which with the 42 mm of the other bands makes 277 mm a page;
    // 4,700 rows are meant to fill 100 pages.
    for (int i = 0; rows.count() < 47 * kPages; ++i)
        rows.append(
            {{"posicao",
              QString("%1.%2.%3").arg(1000 + i / 100).arg(i % 100, 2, 10, QChar('0')).arg(10)},
             {"descricao",
              QString("Mercadoria de exemplo número %1, de descrição mediana").arg(i)}});
    Report report;
    buildReport(report);
    // The report is given a pointer, so rows must live as long as it is used, and it must be set
    // before prepare.
    report.setRowSource(&rows);

    QElapsedTimer t;
    t.start();
    report.prepare();
    const double prepare = seconds(t);
    // Rates are worked out from the real page count, not from kPages.
    const int pages = report.pageCount();

    TExportQR exporter;
    exporter.setScreenDpi(96);
    // Both exports draw the same prepared pages, so layout is in neither time.
    exporter.setReport(report.sharedPages());
    t.restart();
    if (!exporter.ExportQRPDF(dir.filePath("relatorio")))
        return 1;
    const double pdf = seconds(t);
    t.restart();
    if (!exporter.ExportQRJPG(dir.filePath("pagina")))
        return 1;
    const double jpg = seconds(t);

    std::printf("pages %d; prepare %.2f s (both passes)\n", pages, prepare);
    std::printf("PDF export   %.2f s, %.1f pages/s, %lld bytes (%.1f KiB/page)\n", pdf, pages / pdf,
                sizeOf(exporter.PDFFileName()), sizeOf(exporter.PDFFileName()) / 1024.0 / pages);
    std::printf("JPG export   %.2f s, %.1f pages/s\n", jpg, pages / jpg);

    const QString img2pdf = QStandardPaths::findExecutable("img2pdf");
    if (img2pdf.isEmpty()) {
        // Not a failure: the program's own figures are already printed, so the run ends with 0.
        std::printf("img2pdf not installed\n");
        return 0;
    }
    // The JPG names come first, in page order, then the output file.
    QStringList args = exporter.JPGFileNames();
    args << "-o" << dir.filePath("img2pdf.pdf");
    t.restart();
    // Waits for the program to end, so its start-up is in the time; a failed start or a crash
    // gives a negative result and ends the run too.
    if (QProcess::execute(img2pdf, args) != 0)
        return 1;
    const double other = seconds(t);
    std::printf("img2pdf      %.2f s over the JPG files, %lld bytes\n", other,
                sizeOf(dir.filePath("img2pdf.pdf")));
    // img2pdf needs the JPG files first, so their export is added to its side: 2 s for the PDF
    // against 3 s + 1 s prints 0.50x.
    std::printf(
        "JPG export + img2pdf %.2f s; our PDF export takes %.2fx that time, %.2fx the size\n",
        jpg + other, pdf / (jpg + other),
        double(sizeOf(exporter.PDFFileName())) / double(sizeOf(dir.filePath("img2pdf.pdf"))));
    return 0;
}
