// Fetching the whole tariff (table `tec`) into a SqlDataset, next to the `mariadb` command-line
// client fetching the same rows in the same run. Run by hand:
//
//   cmake --build build --target bench && build/bench/bench_DatasetFetch [sample.sql|--synthetic]
//
// The sample is data/build-sample.sh's output (built here when no file is given); when it
// cannot be built, 14,500 synthetic rows of the same shape are used instead, and the report
// says so.
#include "bench/support/BenchSupport.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/SqlDataset.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kRuns = 7;

template <typename Run> double medianMs(Run run)
{
    return bench::medianMs(kRuns, run);
}

void insertSynthetic(TestServer &server)
{
    const QString obs = QStringLiteral("{\\rtf1 nota de exemplo}");
    for (int batch = 0; batch < 29; ++batch) {
        QStringList rows;
        for (int i = 0; i < 500; ++i) {
            const int c = batch * 500 + i + 1;
            rows << QStringLiteral("(%1,%1,'%2.%3.%4',%5,'Descrição sintética da posição %1 "
                                   "com texto de tamanho típico','14','5','','','','','','',"
                                   "'','2,1','9,65','','','UN','','','2024-01-01',%6)")
                        .arg(c)
                        .arg(c / 100 % 100, 4, 10, QLatin1Char('0'))
                        .arg(c / 10 % 100, 2, 10, QLatin1Char('0'))
                        .arg(c % 100, 2, 10, QLatin1Char('0'))
                        .arg(c % 5)
                        .arg(c % 7 ? QStringLiteral("NULL") : QLatin1Char('\'') + obs + '\'');
        }
        server.exec(QStringLiteral("INSERT INTO tec (c,cod,posicao,tipo,descricao,ii,ipi,icms,"
                                   "gatt,sgpc,dumping,secex,nve,aladi,pis,confins,cide,"
                                   "tsiscomex,um,bk,conv,datainc,obsii) VALUES ") +
                    rows.join(QLatin1Char(',')));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::useBuildTrees();

    try {
        TestServer &server = TestServer::instance();
        bench::emptyDatabase(server);
        QTemporaryDir dir;
        QString sample = app.arguments().value(1);
        const bool forceSynthetic = sample == QLatin1String("--synthetic");
        if (forceSynthetic)
            sample.clear();
        else {
            try {
                sample = bench::sampleFile(sample, dir);
            } catch (const TecError &) {
                sample.clear(); // no sample to be had: synthetic rows of the same shape
            }
        }
        const bool synthetic = sample.isEmpty();
        if (synthetic)
            insertSynthetic(server);
        else
            server.loadSqlFile(sample);

        Connection db;
        server.configure(db);
        db.connect();
        const QString sql = QStringLiteral("SELECT * FROM tec ORDER BY posicao, tipo, ant");

        // Memory: what the rows cost while held (the first fetch, before any caching).
        SqlDataset ds(db);
        ds.setSql(sql);
        const long before = bench::residentKiB();
        const long peakBefore = bench::peakKiB();
        ds.open();
        const long held = bench::residentKiB() - before;
        const long peak = bench::peakKiB() - std::max(peakBefore, before);
        const int rows = ds.recordCount();
        const int fields = ds.fieldCount();

        const double datasetMs = medianMs([&] { ds.refresh(); });

        DatasetModel model(&ds);
        const double reloadWithModelMs = medianMs([&] { ds.refresh(); });

        const double rawMs = medianMs([&] {
            QSqlQuery q(db.database());
            q.setForwardOnly(true);
            q.exec(sql);
            int n = 0;
            while (q.next())
                for (int c = 0; c < fields; ++c)
                    n += q.value(c).isNull();
            Q_UNUSED(n)
        });

        const double clientMs = bench::mariadbClientMs(server, sql, kRuns);

        const double locateMs = medianMs([&] {
            ds.first();
            ds.locate(QStringLiteral("posicao"), QStringLiteral("9999"), Dataset::PartialKey);
        });

        std::printf("rows: %d x %d fields (%s)\n", rows, fields,
                    synthetic ? "synthetic rows, sample unavailable" : "sample tariff");
        std::printf("SqlDataset open/refresh:    %8.1f ms (median of %d)\n", datasetMs, kRuns);
        std::printf("  with a DatasetModel:      %8.1f ms\n", reloadWithModelMs);
        std::printf("plain QSqlQuery loop:       %8.1f ms\n", rawMs);
        std::printf("mariadb --batch > null:     %8.1f ms\n", clientMs);
        std::printf("ratio dataset / client:     %8.2f (goal <= 2)\n", datasetMs / clientMs);
        std::printf("RSS held by the rows:       %8ld KiB (%.0f bytes per row)\n", held,
                    rows ? held * 1024.0 / rows : 0.0);
        std::printf("peak RSS rise while fetching:%7ld KiB\n", peak);
        std::printf("locate by prefix, no match: %8.2f ms\n", locateMs);
        return 0;
    } catch (const TecError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
