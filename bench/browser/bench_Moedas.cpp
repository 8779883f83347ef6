// The currency windows over the full sample tariff: the rate browser opened as the user opens
// it (on the period in force), the rates of the sample's latest period, and the report of all
// of them to PDF; next to the `mariadb` client running the same statements.
// Run by hand:
//
//   cmake --build build --target bench && build/bench/browser/bench_Moedas [sample.sql]
//
// Without an argument build/data/sample.sql is used, or data/build-sample.sh builds one.
#include "bench/browser/AberturaVelmora.h"
#include "bench/support/BenchSupport.h"
#include "browser/DataForm.h"
#include "browser/FrmMoedas.h"
#include "browser/UnitDMMoedas.h"
#include "browser/reports/RepMoedas.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlDataset.h"
#include "platform/report/PageStore.h"
#include "platform/report/Report.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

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
        const QDate ultimo = db.value(QStringLiteral("SELECT MAX(dtini) FROM codfator")).toDate();
        const QDate fim =
            db.value(QStringLiteral("SELECT MAX(dtfim) FROM codfator WHERE dtini = ?"), {ultimo})
                .toDate();
        const int total = db.value(QStringLiteral("SELECT COUNT(*) FROM codfator")).toInt();

        // The browser as the main window opens it: created, shown, its rates in the grid.
        int abertas = 0;
        const double abre = bench::medianMs(15, [&] {
            TMoedas moedas(dm);
            moedas.show();
            if (!QTest::qWaitFor([&] { return moedas.qMoeda().isActive(); }, 20000))
                throw TecError(QStringLiteral("o navegador de cotações não abriu"));
            abertas = moedas.qMoeda().recordCount();
        });
        const QString hoje = QDate::currentDate().toString(Qt::ISODate);
        const double abreCliente = bench::mariadbClientMs(
            server,
            QStringLiteral("SELECT DISTINCT dtini FROM codfator WHERE dtini <= '%1' ORDER BY dtini "
                           "DESC LIMIT 1; SELECT DISTINCT codpais.descricao, codpais.codigo, "
                           "codpais.pais, codpais.simbolo, codfator.fator, codfator.dtini, "
                           "codfator.dtfim FROM codpais, codfator WHERE codpais.cod = "
                           "codfator.codpais AND (('%2' <= codfator.dtini AND codfator.dtini <= "
                           "'%1') OR ('%2' <= codfator.dtfim AND codfator.dtfim <= '%1')) ORDER BY "
                           "codpais.descricao, codfator.dtini")
                .arg(hoje, Moedas::UltimoInicio(db, QDate::currentDate()).toString(Qt::ISODate)),
            15);
        std::printf("rate browser opened on the period in force (%d of %d rates): median %.1f ms "
                    "of 15; the mariadb client, the same two statements: %.1f ms\n",
                    abertas, total, abre, abreCliente);

        // The latest period of the sample, then all its rows to PDF.
        TMoedas moedas(dm);
        const double busca =
            bench::medianMs(15, [&] { moedas.SQLBusca(Moedas::kTodas, ultimo, fim); });
        const int linhas = moedas.qMoeda().recordCount();
        std::printf("rates of the latest period %s to %s (%d rows): median %.1f ms of 15\n",
                    qPrintable(ultimo.toString(QStringLiteral("dd/MM/yyyy"))),
                    qPrintable(fim.toString(QStringLiteral("dd/MM/yyyy"))), linhas, busca);

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("moedas.pdf"));
        int paginas = 0;
        const double relatorio = bench::medianMs(7, [&] {
            RepMoedas::Relatorio r(db, moedas.Periodo(),
                                   Moedas::Linhas(moedas.qMoeda(), Moedas::Opcao::Todas, {}, {}));
            paginas = r.Prepara();
            r.report().sharedPages()->writePdf(pdf);
        });
        std::printf("report of all %d rows to PDF: median %.1f ms of 7, %d page(s), %lld bytes\n",
                    linhas, relatorio, paginas, QFileInfo(pdf).size());
    } catch (const TecError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
