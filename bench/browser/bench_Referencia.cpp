// The reference windows over the full sample tariff: the index search for the sample's most
// common index word (the search run until the list is filled), and the opening of each reading
// window on what it shows first (built, filled and painted), next to the `mariadb` command-line
// client reading the same rows in the same run. Run by hand:
//
//   cmake --build build --target bench && build/bench/browser/bench_Referencia [sample.sql]
//
// Without an argument build/data/sample.sql is used, or data/build-sample.sh builds one.
#include "bench/browser/AberturaVelmora.h"
#include "bench/support/BenchSupport.h"
#include "browser/Correio.h"
#include "browser/DataForm.h"
#include "browser/Form_Informe.h"
#include "browser/Form_Legislacao.h"
#include "browser/NBuscaPos.h"
#include "browser/UnitCorrelacaoNCM.h"
#include "browser/uInternacional.h"
#include "common/VelmTools.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"

#include <QApplication>
#include <cstdio>

// Opens the data module on the sample and times each window class beside client statements over
// the tables it draws on. The index window is built once and searched repeatedly, while the other
// windows are built anew in every run, set to their first content, then shown, painted and closed
// by one shared helper. The measurements follow one another over the same data module and
// connection, and their results wait in local variables. Printing starts after the last one, so an
// error on the way leaves no half-filled table.
int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::useBuildTrees();
    QStringList boxes;
    // What the boxes say is collected here, so that abreVelmora can give it as the error when the
    // module does not open.
    bench::answerBoxes(&boxes);
    try {
        TestServer &server = TestServer::instance();
        const QTemporaryDir scratch;
        const std::unique_ptr<Tdm1> modulo =
            bench::abreVelmora(server, app.arguments().value(1), scratch, &boxes);
        Tdm1 &dm = *modulo;
        Connection &db = dm.dbt_tec();

        const QString palavra = db.value(QStringLiteral("SELECT indice FROM indice GROUP BY indice "
                                                        "ORDER BY COUNT(*) DESC LIMIT 1"))
                                    .toString();
        // Built outside the timed block and never shown: the figure is the search alone, without
        // construction or painting.
        TFrmBuscaIdx indice(dm);
        int linhas = 0;
        const double indiceMs = bench::medianMs(11, [&] {
            indice.Pesquisa(palavra);
            // Overwritten by each run with the same word; the last count is the one printed.
            linhas = indice.Resultado().tamanho();
        });
        // Both markers take the same word. For OUTROS the first pattern becomes 'OUTROS%', a
        // prefix match on the index, and the second '%OUTROS%', a match anywhere in the
        // description, because the extra percent sign before the marker stays as it is.
        const double indiceClienteMs = bench::mariadbClientMs(
            server,
            QStringLiteral("SELECT posicao, descricao FROM indice WHERE indice LIKE '%1%' "
                           "UNION SELECT posicao, descricao FROM tec WHERE descricao LIKE '%%1%'")
                .arg(palavra),
            11);

        // The caller's lambda owns the window, so its construction before this call and its
        // destruction after it are timed too.
        const auto mostra = [](QDialog &janela) {
            janela.show();
            QCoreApplication::processEvents();
            janela.close();
        };
        const double informeMs = bench::medianMs(11, [&] {
            TFormInforme janela(dm);
            mostra(janela);
        });
        const double legislacaoMs = bench::medianMs(11, [&] {
            TFormLegislacao janela(dm);
            mostra(janela);
        });
        const double icmsMs = bench::medianMs(11, [&] {
            TFormLegislacao janela(dm);
            // The same class as the run above, switched to its regional content before it is
            // shown; this figure therefore also includes what the constructor does for the plain
            // legislation window.
            janela.ICMSRegional();
            mostra(janela);
        });
        const double mensagensMs = bench::medianMs(11, [&] {
            TFormMensagens janela(dm);
            mostra(janela);
        });
        // One client run reads all three tables, so this single time stands beside the bulletins,
        // legislation and messages windows together and should not be compared with one of them
        // alone.
        const double textosClienteMs = bench::mariadbClientMs(
            server,
            QStringLiteral("SELECT * FROM informe; SELECT * FROM legislacao; "
                           "SELECT * FROM mensagens"),
            11);
        const double correlacoesMs = bench::medianMs(11, [&] {
            TFormCorrelacaoNCM janela(dm);
            // Set before show(), so that the first paint already has the code's content.
            janela.SetNCM(QStringLiteral("0101.21.00"));
            mostra(janela);
        });
        // This reads the list of codes with tipo below 4, not the correlations of 0101.21.00, so
        // it is a yardstick for only part of the window's work.
        const double correlacoesClienteMs = bench::mariadbClientMs(
            server,
            QStringLiteral("SELECT DISTINCT posicao, descricao FROM tec WHERE tipo < 4 "
                           "ORDER BY posicao, descricao"),
            11);
        // Counted outside the timed block; the number only labels the printed line.
        const int ingles = db.value(QStringLiteral("SELECT COUNT(*) FROM tec_ingles")).toInt();
        const double inglesMs = bench::medianMs(11, [&] {
            TfrmInternacional janela(dm);
            // Table and position are both chosen before the window is shown, so the time covers
            // opening it at 8471 and not a later change of table.
            janela.SetTabela(QStringLiteral("tec_ingles"));
            janela.SetPosicao(QStringLiteral("8471"));
            mostra(janela);
        });
        const double inglesClienteMs = bench::mariadbClientMs(
            server, QStringLiteral("SELECT posicao, descricao FROM tec_ingles ORDER BY posicao"),
            11);

        std::printf("index search for %s (%d lines):              %8.2f ms (median of 11)\n",
                    qPrintable(palavra), linhas, indiceMs);
        std::printf("  mariadb client, a plain LIKE on both tables:      %8.2f ms\n",
                    indiceClienteMs);
        std::printf("bulletins window opened and painted:               %8.2f ms\n", informeMs);
        std::printf("legislation window:                                %8.2f ms\n", legislacaoMs);
        std::printf("regional ICMS window:                              %8.2f ms\n", icmsMs);
        std::printf("messages window:                                   %8.2f ms\n", mensagensMs);
        std::printf("  mariadb client, the three text tables whole:      %8.2f ms\n",
                    textosClienteMs);
        std::printf("correlations window on 0101.21.00:                 %8.2f ms\n", correlacoesMs);
        std::printf("  mariadb client, the current edition's code list:  %8.2f ms\n",
                    correlacoesClienteMs);
        std::printf("English tariff window (%d rows):                %8.2f ms\n", ingles, inglesMs);
        std::printf("  mariadb client, the same rows:                    %8.2f ms\n",
                    inglesClienteMs);
        return 0;
    } catch (const TecError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
