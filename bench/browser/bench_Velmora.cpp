// Velmora over the full sample tariff: start to main window, the whole-tariff reload at two
// typed characters, locating a typed code, one row move with its panel refresh, and the
// description search, next to the `mariadb` command-line client running the same queries in
// the same run. Run by hand:
//
//   cmake --build build --target bench && build/bench/browser/bench_Velmora [sample.sql]
//
// Without an argument build/data/sample.sql is used, or data/build-sample.sh builds one.
#include "bench/support/BenchSupport.h"
#include "browser/BuscarNCMHelper.h"
#include "browser/DataForm.h"
#include "browser/Form01.h"
#include "browser/Velmora.h"
#include "common/VelmTools.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlDataset.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

// The search statement with its patterns written in, for the command-line client.
QString comLiterais(const LikeWhere &where)
{
    QString sql = QStringLiteral("SELECT * FROM tec WHERE ");
    for (int i = 0; i < where.padroes.size(); ++i) {
        QString p = where.padroes[i];
        p.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('\''), QStringLiteral("\\'"));
        sql += (i ? QStringLiteral(" OR ") : QString()) + QStringLiteral("descricao LIKE '") + p +
               QLatin1Char('\'');
    }
    return sql + QStringLiteral(" ORDER BY posicao, tipo, ant");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::useBuildTrees();
    QStringList boxes;
    bench::answerBoxes(&boxes);

    try {
        TestServer &server = TestServer::instance();
        QTemporaryDir dir;
        bench::loadSample(server, app.arguments().value(1), dir);
        GravaIni(QStringLiteral("CORVANE"), QStringLiteral("Exibe"), QStringLiteral("2"));
        const auto semControle = [](bool) {};

        // Start to main window, the server running: the start-up steps, the data module with
        // the whole tariff, and the window shown.
        const long rssBefore = bench::residentKiB();
        std::unique_ptr<Tdm1> dm;
        std::unique_ptr<TVelmFormTEC01> form;
        const auto abre = [&] {
            form.reset();
            dm.reset();
            VerificaAno(QDate::currentDate());
            RegistraVersao();
            dm = std::make_unique<Tdm1>(nullptr, semControle);
            if (!dm->DataModuleCreate({QStringLiteral("Velmora")}))
                throw TecError(boxes.join(QLatin1Char('\n')));
            form = std::make_unique<TVelmFormTEC01>(*dm);
            form->resize(1280, 800);
            form->show();
            if (!QTest::qWaitForWindowExposed(form.get()))
                throw TecError(QStringLiteral("a janela não apareceu"));
            QCoreApplication::processEvents();
        };
        QElapsedTimer first;
        first.start();
        abre();
        const double firstStartMs = double(first.nsecsElapsed()) / 1e6;
        const long rssLoaded = bench::residentKiB();
        const double startMs = bench::medianMs(5, abre);
        const int rows = dm->QTEC().recordCount();

        // Keystroke to grid ready: the second character reloads the whole tariff, locates
        // and repaints.
        const double reloadMs = bench::medianMs(
            9,
            [&] {
                form->posicaoClick();
                form->posicaoKeyPress(QLatin1Char('8'));
            },
            [&] {
                form->posicaoKeyPress(QLatin1Char('4'));
                QCoreApplication::processEvents();
            });
        const double fetchMs =
            bench::medianMs(9, [&] { dm->RecarregaEscopo(QStringLiteral("%")); });
        const QString sqlTEC = QStringLiteral(
            "SELECT posicao, tipo, ant, c, cod, naladi, descricao, ii, obsii, ipi, obsipi, icms, "
            "obsicms, dumping, obsdumping, gatt, obsgatt, sgpc, obssgpc, secex, obssecex, nve, "
            "obsnve, aladi, obsaladi, obsex, mercosul, obsmercosul, datainc, conv, bk, um, "
            "obstau, pis, obspis, confins, obsconfins, cide, obscide, nex, tsiscomex, "
            "tobssiscomex, tobsanvisa, tobsmapa FROM tec WHERE posicao like '%' "
            "ORDER BY posicao, tipo, ant");
        const double reloadClientMs = bench::mariadbClientMs(server, sqlTEC, 9);

        // Locating a typed eight-digit code, from the first row (the dataset alone), and one
        // row move with the panels refreshed.
        SqlDataset &q = dm->QTEC();
        q.last();
        const QString alvo = q.field(QStringLiteral("posicao")).asString().left(10);
        // Started on the found row, so that only the search is timed, not the panels.
        dm->LocalizaPosicao(alvo);
        const double locateMs = bench::medianMs(201, [&] { dm->LocalizaPosicao(alvo); });
        const double scanMs = bench::medianMs(
            201, [&] { q.setRecNo(q.recordCount()); },
            [&] { q.locate(QStringLiteral("posicao"), alvo, Dataset::PartialKey); });
        const double panelsMs = bench::medianMs(
            201, [&] { q.setRecNo(q.recordCount() / 2); }, [&] { q.next(); });
        const double moveMs = bench::medianMs(
            201, [&] { q.setRecNo(q.recordCount() / 2); },
            [&] {
                q.next();
                QCoreApplication::processEvents();
            });

        // Description search.
        std::printf("tariff rows: %d\n", rows);
        std::printf("start to main window:          first %8.1f ms, median %8.1f ms\n",
                    firstStartMs, startMs);
        std::printf("RSS with the whole tariff:     %8ld KiB (rise %ld KiB)\n", rssLoaded,
                    rssLoaded - rssBefore);
        std::printf("keystroke to grid, reload all: %8.1f ms (client %6.1f ms, ratio %.2f; goal "
                    "<= 2 and < 100 ms)\n",
                    reloadMs, reloadClientMs, reloadMs / reloadClientMs);
        std::printf("  of which the scope reload:  %8.1f ms\n", fetchMs);
        std::printf("locate '%s' (last code):  %8.1f us (goal < 1 ms)\n", qPrintable(alvo),
                    locateMs * 1000);
        std::printf("  the dataset's linear scan:   %8.3f ms\n", scanMs);
        std::printf("row move + panels + repaint:   %8.3f ms (goal < 2 ms)\n", moveMs);
        std::printf("  panels only, no repaint:     %8.3f ms\n", panelsMs);
        for (const char *palavra : {"PARAFUSOS", "CARNES"}) {
            for (const bool todas : {false, true}) {
                const QString texto = QLatin1String(palavra);
                const LikeWhere where =
                    todas ? SelecionarPalavraInteira(texto) : SelecionarInicio(texto);
                const double buscaMs = bench::medianMs(5, [&] {
                    form->Teste1Click();
                    form->findChild<QAbstractButton *>(QStringLiteral("inteira"))
                        ->setChecked(todas);
                    form->SelecionaLocal2(texto);
                });
                const int achados = form->QueryBuscaTEC().recordCount();
                const double cliente = bench::mariadbClientMs(server, comLiterais(where), 5);
                std::printf("search %-9s %-16s %8.1f ms, %4d lines (client %7.1f ms, ratio "
                            "%.2f)\n",
                            palavra, todas ? "all occurrences" : "start of item", buscaMs, achados,
                            cliente, buscaMs / cliente);
            }
        }
        if (!boxes.isEmpty())
            std::printf("boxes shown: %s\n", qPrintable(boxes.join(QStringLiteral(" | "))));
        form.reset();
        dm.reset();
        return 0;
    } catch (const TecError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
