// The printed estimate and the spreadsheet export of a worksheet with 200 additions over the
// full sample tariff: the calculation over the working rows, the pages prepared, their PDF
// export (pages per second, bytes per page) next to img2pdf turning the same page pictures,
// exported as JPG files, into a PDF; and the .xlsx workbook. Run by hand:
//
//   cmake --build build --target bench && build/bench/calculator/bench_Estimativa [sample.sql]
#include "bench/support/BenchSupport.h"
#include "calculator/reports/DadosEstimativa.h"
#include "calculator/reports/ExcelTools.h"
#include "calculator/reports/ExportaExcel.h"
#include "calculator/reports/URelMultipla.h"
#include "calculator/reports/UntRelMultiplaComplemento.h"
#include "calculator/uDMCalculo.h"
#include "common/ExportPack.h"
#include "platform/report/PageStore.h"
#include "platform/report/Report.h"
#include "platform/sheet/SheetModel.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <cstdio>

namespace {

// Writes one worksheet straight into the saved tables of the test server, copies it to the working
// rows through TdmCalculo, and times each stage that turns it into paper or files. The stages feed
// one another, so their order is fixed: the calculation fills dados, the reports lay dados out
// into paginas, and exportacao writes those pages as PDF and as JPG. The JPG files are then the
// input of img2pdf, while the workbook is filled from dados alone. A TecError thrown by any stage
// ends the run with exit code 1.
constexpr int kRuns = 5;
// Has to agree with the literal 200 in both statements of fill(): QTDEADICAO in the header and n
// <= 200 in the items.
constexpr int kAdditions = 200;

// One multi-addition worksheet: FOB in dollars, freight in euros, ten debits, a comment; its
// additions on positions of the sample tariff with their descriptions.
void fill(TestServer &server)
{
    // The header totals match the items inserted next: 200 additions of 1000 make the VALORFOB of
    // 200000, and 200 times 20.5 make the PESO of 4100. Change them together.
    server.exec(QStringLiteral(
        "INSERT INTO planilha (ID, CODIGO, NOMEPL, USUARIO, ARQUIVO, DATAATUAL, HORA, VALORFOB, "
        "MOEDAFOB, COTACAOFOB, VALORFRETE, MOEDAFRETE, COTACAOFRE, VALORCAPAT, MOEDACAPAT, "
        "COTACAOCAP, SEGUROVAL, VALORSEGUR, MOEDASEGUR, COTACAOSEG, PESO, QTDEADICAO, SISCOMEX, "
        "MOEDA, COTACAOUSD, SWIFT, COTACAOME, TIPO, TRANSTIPO, MARINHA, ARM, CPT, OBS, INCIDEII, "
        "INCIDEIPI, INCIDEPIS, INCIDECOFINS, INCIDESISCOMEX, INCIDEARM, INCIDEAFRMM, "
        "INCIDEOUTROS, VALOROUTROSBR, IP, CLIENTE, OutrasAFRMM) VALUES (15000, '0000015000', "
        "'IMPORTADORA DE TESTE', 'ANA', 'duzentas', CURDATE(), '10:00', 200000, '220', 5, 9000, "
        "'978', 5.5, 1200, '790', 1, 1, 0.5, '220', 5, 4100, 200, 1500, NULL, 5, '978', 5.5, 2, "
        "1, 0, 2, 1, 'Estimativa de teste com duzentas adições', 1, 1, 1, 1, 1, 0, 0, 0, 800, "
        "'0.0.0.0', '0', 150)"));
    // ROW_NUMBER numbers the ten-character positions in order, and the first 200 become items 1 to
    // 200 with IDs 20001 to 20200. Items 7, 14 and so on up to 196, 28 in all, get ACORDO 1 and
    // MARGEM 20. A tariff with fewer such positions inserts fewer rows without an error here; the
    // size check in main() catches that.
    server.exec(QStringLiteral(
        "INSERT INTO item (ID, PLANILHA, ITEM, NCM, TIPO, C, DESCRICAO, COMENTARIO, TEXTO, "
        "UNIDADE, NVE, SECEX, TECII, TECIPI, TECPIS, TECCOFINS, TECICMS, QTDE, PESO, TIPOII, "
        "TIPOIPI, TIPOPIS, TIPOCOFINS, TIPOICMS, PERCII, PERCIPI, PERCPIS, PERCCOFINS, PERCICMS, "
        "MOEDAFOB, COTACAOFOB, VALORFOB, ACORDO, MARGEM, IP, CLIENTE) "
        "SELECT 20000 + n, 15000, n, t.posicao, 3, t.c, t.descricao, '', t.descricao, 'UN', '', "
        "'', '14', '10', '2,1', '9,65', '18', 10, 20.5, 0, 0, 0, 0, 0, 14, 10, 2.1, 9.65, 18, "
        "'220', 5, 1000, IF(n % 7 = 0, 1, 0), IF(n % 7 = 0, 20, 0), '0.0.0.0', '0' "
        "FROM (SELECT c, posicao, descricao, ROW_NUMBER() OVER (ORDER BY posicao) AS n FROM tec "
        "WHERE LENGTH(posicao) = 10) AS t WHERE n <= 200"));
    // Gives IDs 30001 to 30010 with values 100.5 to 1000.5. A plain %2 is formatted in the C
    // locale, so the decimal point survives the Brazilian default set in main().
    QStringList debitos;
    for (int i = 1; i <= 10; ++i)
        debitos << QStringLiteral("(%1, 15000, 'Despesa %1', %2, 0, 0, '0.0.0.0', '0')")
                       .arg(30000 + i)
                       .arg(100 * i + 0.5);
    // No column list is given, so the eight values depend on the order and number of columns in
    // debito.
    server.exec(QStringLiteral("INSERT INTO debito VALUES ") + debitos.join(QLatin1Char(',')));
}

double segundos(double ms)
{
    return ms / 1000;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is built, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    bench::useBuildTrees();
    bench::answerBoxes();
    // Holds every exported file and is deleted with its contents when main() returns, on the error
    // path too.
    QTemporaryDir dir;

    try {
        TestServer &server = TestServer::instance();
        bench::loadSample(server, argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(), dir);
        fill(server);
        TdmCalculo dm({QStringLiteral("0"), QStringLiteral("st")}, nullptr, [](bool) {});
        dm.DataModuleCreate();
        const auto salva = dm.LocalizaPlanilha(QStringLiteral("0000015000"));
        if (!salva)
            throw TecError(QStringLiteral("planilha de teste ausente"));
        // Done once and outside the timings; the calculation is given only dm and the worksheet
        // type, so the rows must already be in place.
        dm.CopiaParaTrabalho(*salva);

        // The calculation over the working rows, as print, mail and export run it first.
        DadosEstimativa dados;
        // Each run overwrites dados; the last result is what the reports and the workbook use.
        const double calculoMs = bench::medianMs(
            kRuns, [&] { dados = CalculaEstimativa(dm, TipoPlanilha::AdicoesMultiplas); });
        // A short worksheet would make every later figure look better than it is, so the run stops
        // instead.
        if (dados.itens.size() != kAdditions)
            throw TecError(QStringLiteral("adições incompletas"));

        // The pages of the estimate and its complement, as one document.
        std::shared_ptr<const report::PageStore> paginas;
        // Building both reports is part of the measured time. The composite is declared after them
        // and so destroyed before them, while the shared pointer keeps the prepared pages alive
        // beyond the lambda.
        const double prepararMs = bench::medianMs(kRuns, [&] {
            TqrMultipla estimativa(dados);
            TQrRelMultiplaComplemento complemento(dados, [&] { return dados.rodape; });
            report::CompositeReport composto;
            composto.addReport(estimativa.QuickRep());
            composto.addReport(complemento.QuickRep());
            composto.prepare();
            paginas = composto.sharedPages();
        });
        const int n = paginas->pageCount();

        TExportQR exportacao;
        exportacao.setScreenDpi(96);
        exportacao.setReport(paginas);
        // The pages are already prepared, so this times the export alone. A false return becomes a
        // TecError, which leaves medianMs and reaches the catch below.
        const double pdfMs = bench::medianMs(kRuns, [&] {
            if (!exportacao.ExportQRPDF(dir.filePath(QStringLiteral("estimativa"))))
                throw TecError(QStringLiteral("exportação PDF falhou"));
        });
        // The path passed in has no extension, so the exporter is asked for the name it wrote.
        const qint64 pdfBytes = QFileInfo(exportacao.PDFFileName()).size();
        const double jpgMs = bench::medianMs(kRuns, [&] {
            if (!exportacao.ExportQRJPG(dir.filePath(QStringLiteral("pagina"))))
                throw TecError(QStringLiteral("exportação JPG falhou"));
        });

        // The workbook: the template filled, then written.
        const QString xlsx = dir.filePath(QStringLiteral("duzentas.xlsx"));
        // A new ExcelTools for each run counts the opening of the template and keeps one run's
        // cells out of the next.
        const double planilhaMs = bench::medianMs(kRuns, [&] {
            ExcelTools excel;
            excel.AbreExcel(QStringLiteral("dvk1"));
            ExportaExcel::Preenche(excel, dados);
            excel.Planilha().save(xlsx);
        });

        std::printf(
            "worksheet of %d additions and 10 debits over the sample tariff, median of %d\n",
            kAdditions, kRuns);
        std::printf("  calculate and read the working rows  %8.1f ms\n", calculoMs);
        std::printf("  prepare the estimate (%d pages)      %8.1f ms, %.1f pages/s\n", n,
                    prepararMs, n / segundos(prepararMs));
        // Dividing by 1024.0 keeps the fraction: 2,048,000 bytes over 50 pages print as 40.0
        // KiB/page.
        std::printf("  export to PDF                        %8.1f ms, %.1f pages/s, %lld bytes "
                    "(%.1f KiB/page)\n",
                    pdfMs, n / segundos(pdfMs), pdfBytes, pdfBytes / 1024.0 / n);
        std::printf("  export to JPG                        %8.1f ms\n", jpgMs);
        std::printf("  .xlsx workbook                       %8.1f ms, %lld bytes\n", planilhaMs,
                    QFileInfo(xlsx).size());

        const QString img2pdf = QStandardPaths::findExecutable(QStringLiteral("img2pdf"));
        // The program's own figures are already printed, so a missing img2pdf skips only the
        // comparison and still counts as success.
        if (img2pdf.isEmpty()) {
            std::printf("img2pdf not installed\n");
            return 0;
        }
        const QString saida = dir.filePath(QStringLiteral("img2pdf.pdf"));
        // The page pictures come first, in the exporter's order, then the output option.
        QStringList args = exportacao.JPGFileNames();
        args << QStringLiteral("-o") << saida;
        const double outroMs = bench::medianMs(kRuns, [&] {
            // Any nonzero result throws, including the negative values execute() gives when the
            // process cannot start or crashes. Starting the process is part of the time.
            if (QProcess::execute(img2pdf, args) != 0)
                throw TecError(QStringLiteral("img2pdf falhou"));
        });
        const qint64 outroBytes = QFileInfo(saida).size();
        std::printf("  img2pdf over the JPG pages           %8.1f ms, %.1f pages/s, %lld bytes "
                    "(%.1f KiB/page)\n",
                    outroMs, n / segundos(outroMs), outroBytes, outroBytes / 1024.0 / n);
        // img2pdf needs the pictures first, so their export is added to its side: 300 ms against
        // 400 + 200 ms prints 0.50x, and below 1 the program's own export is the faster. The size
        // ratio compares just the two PDF files.
        std::printf(
            "  our PDF export takes %.2fx the time of JPG export + img2pdf, %.2fx the size\n",
            pdfMs / (jpgMs + outroMs), double(pdfBytes) / double(outroBytes));
    } catch (const TecError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
