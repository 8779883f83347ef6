// The TEC report over the full sample tariff: the analytic report of the position with the
// most notes (every box checked) to PDF, and the band report of a whole chapter, prepared.
// Run by hand:
//
//   cmake --build build --target bench && build/bench/browser/bench_RelTEC [sample.sql]
//
// Without an argument build/data/sample.sql is used, or data/build-sample.sh builds one.
#include "bench/browser/AberturaVelmora.h"
#include "bench/support/BenchSupport.h"
#include "browser/DataForm.h"
#include "browser/reports/AnaliticoTEC.h"
#include "browser/reports/RepTEC.h"
#include "common/VelmTools.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlDataset.h"
#include "platform/richtext/PagedDocument.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>

// Picks one heavily annotated position by SQL, places the data module on it, and times two
// separate report paths. The analytic path fills a text body, wraps it in a document, lays out its
// pages and writes them to a file; the band path selects a range of lines and stops once the pages
// are prepared. The two medians therefore cover different amounts of work. The analytic path
// depends on the row located beforehand.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::useBuildTrees();
    bench::answerBoxes();
    try {
        const QTemporaryDir scratch;
        TestServer &server = TestServer::instance();
        const std::unique_ptr<Tdm1> modulo =
            bench::abreVelmora(server, app.arguments().value(1), scratch);
        Tdm1 &dm = *modulo;
        Connection &db = dm.dbt_tec();

        // The full item whose note lists are longest.
        QSqlQuery q = db.select(QStringLiteral(
            "SELECT posicao, LENGTH(CONCAT_WS('', obsii, obsipi, obspis, obsicms, obscide, "
            "obsdumping, obssecex, tobsanvisa, tobsmapa, obsnve, obsgatt, obssgpc, obsmercosul, "
            "obstau)) AS n FROM tec WHERE LENGTH(TRIM(posicao)) > 9 AND tipo <> 5 "
            "ORDER BY n DESC, posicao LIMIT 1"));
        // The length test keeps full codes: 0101.21.00 has ten characters and passes, 8471.30 has
        // seven and does not. CONCAT_WS skips null columns, so one empty list does not turn the
        // total into null, and ordering ties by posicao keeps the choice repeatable.
        if (!q.next())
            throw TecError(QStringLiteral("sem posição"));
        const QString posicao = q.value(0).toString();
        const int tamanho = q.value(1).toInt();
        // The whole tariff is loaded first, so that the chosen position is among the rows to be
        // searched.
        dm.RecarregaEscopo(QStringLiteral("%"));
        // The report receives the dataset and no position, so going on after a failed search would
        // time some other row.
        if (!dm.LocalizaPosicao(posicao, true))
            throw TecError(QStringLiteral("posição não localizada"));

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("analitico.pdf"));
        AnaliticoTEC::Notas todas;
        todas.fill(true);
        int paginas = 0;
        const double analitico = bench::medianMs(7, [&] {
            // A new body for each run, so none starts with the text of the one before; it has to
            // be filled before MontaDocumento takes it.
            QTextDocument corpo;
            AnaliticoTEC::ImprimeAnalitico(db, dm.QTEC(), todas, &corpo);
            const auto documento = AnaliticoTEC::MontaDocumento(
                db, dm.QTEC(), QString::fromUtf8("Relatório da TEC"), corpo);
            const auto pages = documento->Paginas();
            paginas = pages->pageCount();
            // Each run writes to the same path, so the size printed below is that of the last
            // run's file.
            pages->writePdf(pdf);
        });
        std::printf("analytic report of %s (note lists of %d characters), all boxes, to PDF: "
                    "median %.1f ms of 7, %d pages, %lld bytes\n",
                    qPrintable(posicao), tamanho, analitico, paginas, QFileInfo(pdf).size());

        int linhas = 0;
        int paginasBanda = 0;
        const double banda = bench::medianMs(7, [&] {
            // The bounds span chapter 84, and the selection is inside the timed block, so its
            // reading counts along with the layout.
            const auto selecao = RepTEC::LinhasIntervalo(dm, db, QStringLiteral("84"),
                                                         QStringLiteral("8499.99.99"), {});
            linhas = int(selecao.size());
            RepTEC::Relatorio relatorio(db, QString::fromUtf8("Relatório da TEC "), selecao);
            // Nothing is written to PDF here, unlike in the analytic figure.
            paginasBanda = relatorio.Prepara();
        });
        std::printf("range 84 to 8499.99.99 (%d lines) selected and prepared: median %.1f ms of "
                    "7, %d pages\n",
                    linhas, banda, paginasBanda);
    } catch (const TecError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
