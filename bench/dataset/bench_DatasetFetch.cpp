// Fetching the whole tariff (table `tec`) into a SqlDataset, at one and at ten times the sample
// tariff, next to a plain QSqlQuery loop and the `mariadb` command-line client fetching the
// same rows in the same run, and read on two connections at once in two key ranges joined in
// order. Run by hand:
//
//   cmake --build build --target bench && build/bench/bench_DatasetFetch [sample.sql
//   [sample10.sql] | --synthetic]
//
// The samples are data/build-sample.sh's output (built here when no file is given, the larger
// one with --copies 10); when they cannot be built, 14,500 and 145,000 synthetic rows of the
// same shape are used instead, and the report says so.
#include "bench/support/BenchSupport.h"
#include "platform/Error.h"
#include "platform/dataset/BackgroundRead.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/SqlDataset.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

// Shared by the dataset, the plain loop and the command-line client, so their medians rest on
// equally many runs.
constexpr int kRuns = 7;

template <typename Run> double medianMs(Run run)
{
    return bench::medianMs(kRuns, run);
}

// Fills `tec` with 29 statements of 500 rows for each copy: 14,500 rows at one copy, 145,000 at
// ten. Joining 500 rows into one INSERT saves a round trip to the server per row.
void insertSynthetic(TestServer &server, int copies)
{
    const QString obs = QStringLiteral("{\\rtf1 nota de exemplo}");
    for (int batch = 0; batch < 29 * copies; ++batch) {
        QStringList rows;
        for (int i = 0; i < 500; ++i) {
            // Runs on across batches (batch 1 starts at 501), so each row gets its own key.
            const int c = batch * 500 + i + 1;
            // For c = 12345 the position is '0123.34.45' and the type 0. Hundreds and last two
            // digits together identify c below 1,000,000, so positions do not repeat, and the
            // highest one here starts with 1450. One row in seven carries the note; its quotes
            // come with the argument because NULL must stand without them.
            rows << QStringLiteral("(%1,%1,'%2.%3.%4',%5,'Descrição sintética da posição %1 "
                                   "com texto de tamanho típico','14','5','','','','','','',"
                                   "'','2,1','9,65','','','UN','','','2024-01-01',%6)")
                        .arg(c)
                        .arg(c / 100 % 10000, 4, 10, QLatin1Char('0'))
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

// The lines' keys in the dataset's order, to tell two orders apart.
QStringList keys(Dataset &ds)
{
    QStringList out;
    out.reserve(ds.recordCount());
    // Looked up once, not once per row.
    const int c = ds.fieldIndex(QStringLiteral("c"));
    for (int row = 0; row < ds.recordCount(); ++row)
        out << ds.valueAt(row, c).toString();
    return out;
}

// The yardstick for SqlDataset: the same SQL through a bare query, with each value read but none
// kept.
double plainLoopMs(Connection &db, const QString &sql)
{
    return medianMs([&] {
        QSqlQuery q(db.database());
        // Has to be set before exec; it lets the driver hand over rows without keeping them for
        // moving backwards.
        q.setForwardOnly(true);
        q.exec(sql);
        // The column count is known only after exec, as it describes the result.
        const int fields = q.record().count();
        int n = 0;
        // Asking each value whether it is null makes the loop fetch every field of every row, as a
        // real reader would.
        while (q.next())
            for (int c = 0; c < fields; ++c)
                n += q.value(c).isNull();
        Q_UNUSED(n)
    });
}

// The results of measure at one scale. The times are medians of kRuns runs; the two memory figures
// come from a single fetch and are not repeated.
struct Figures
{
    int rows = 0;
    int fields = 0;
    double orderedMs = 0;       // SqlDataset, rows ordered in the program
    double twoRangesMs = 0;     // the same read on two connections in two key ranges
    double serverOrderMs = 0;   // SqlDataset, ORDER BY on the server
    double withModelMs = 0;     // the same with a grid model attached
    double unorderedMs = 0;     // SqlDataset, no order
    double loopOrderedMs = 0;   // plain QSqlQuery loop, ORDER BY
    double loopUnorderedMs = 0; // plain QSqlQuery loop, no order
    double clientOrderedMs = 0;
    double clientUnorderedMs = 0;
    long heldKiB = 0;
    long peakKiB = 0;
    double locateMs = 0;
    bool sameOrder = false;
    bool sameOrderTwo = false;
};

// Takes the readings in a fixed order: memory first, while the process has not yet fetched this
// table, then the times. The connection is opened once and shared by the datasets and the plain
// loops, so connecting is not in their times.
Figures measure(TestServer &server)
{
    Connection db;
    server.configure(db);
    db.connect();
    const QString all = QStringLiteral("SELECT * FROM tec");
    const QString ordered = all + QStringLiteral(" ORDER BY posicao, tipo, ant");
    Figures f;

    // Memory: what the rows cost while held (the first fetch, before any caching).
    {
        SqlDataset ds(db);
        ds.setSql(all);
        // Set before open, so the memory readings around open include what the ordering in the
        // program needs.
        ds.setOrder({QStringLiteral("posicao"), QStringLiteral("tipo"), QStringLiteral("ant")});
        const long before = bench::residentKiB();
        const long peakBefore = bench::peakKiB();
        ds.open();
        f.heldKiB = bench::residentKiB() - before;
        // The baseline is the larger of the two earlier readings, so only a rise above both
        // counts: with 100,000 KiB resident, an earlier peak of 150,000 and a new peak of 180,000
        // the result is 30,000.
        f.peakKiB = bench::peakKiB() - std::max(peakBefore, before);
        f.rows = ds.recordCount();
        f.fields = ds.fieldCount();
        f.orderedMs = medianMs([&] { ds.refresh(); });
        f.locateMs = medianMs([&] {
            // Puts the cursor back on the first row, so each search starts from the same place.
            ds.first();
            ds.locate(QStringLiteral("posicao"), QStringLiteral("9999"), Dataset::PartialKey);
        });

        // The reference for row order: it is read from the server with ORDER BY, and the keys of
        // ds are compared with it twice.
        SqlDataset byServer(db);
        byServer.setSql(ordered);
        byServer.open();
        // Compared before the two-range read below, which puts its own rows into ds.
        f.sameOrder = keys(ds) == keys(byServer);
        // Each run makes a new BackgroundRead and waits for its delivery, so starting it is in the
        // time. Afterwards ds holds the rows of the last run, and the next comparison checks how
        // the two ranges were joined.
        f.twoRangesMs = medianMs([&] {
            BackgroundRead read(ds, BackgroundRead::Connections::Two);
            read.deliver();
        });
        f.sameOrderTwo = keys(ds) == keys(byServer);
        f.serverOrderMs = medianMs([&] { byServer.refresh(); });
        // Attached only after serverOrderMs is taken, so the difference between the two figures is
        // what the model adds to a refresh. It must stay alive through the next line.
        DatasetModel model(&byServer);
        f.withModelMs = medianMs([&] { byServer.refresh(); });
    }
    {
        // The datasets above are gone by now, so their rows are not held in memory during this
        // reading.
        SqlDataset ds(db);
        ds.setSql(all);
        ds.open();
        f.unorderedMs = medianMs([&] { ds.refresh(); });
    }
    f.loopOrderedMs = plainLoopMs(db, ordered);
    f.loopUnorderedMs = plainLoopMs(db, all);
    f.clientOrderedMs = bench::mariadbClientMs(server, ordered, kRuns);
    f.clientUnorderedMs = bench::mariadbClientMs(server, all, kRuns);
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::useBuildTrees();

    try {
        TestServer &server = TestServer::instance();
        QTemporaryDir dir;
        // value(1) gives an empty string when there is no argument, so no count is checked first.
        const bool forceSynthetic = app.arguments().value(1) == QLatin1String("--synthetic");
        bool synthetic = forceSynthetic;
        std::vector<Figures> scales;
        for (const int copies : {1, 10}) {
            // Without this the ten-times rows would be added to those of the first pass.
            bench::emptyDatabase(server);
            QString sample;
            if (!synthetic) {
                try {
                    sample =
                        bench::sampleFile(app.arguments().value(copies == 1 ? 1 : 2), dir, copies);
                } catch (const TecError &) {
                    // The flag stays set for the rest of the loop: when the 1x sample fails, the
                    // 10x pass goes straight to synthetic rows.
                    synthetic = true; // no sample to be had: synthetic rows of the same shape
                }
            }
            if (synthetic)
                insertSynthetic(server, copies);
            else
                server.loadSqlFile(sample);
            scales.push_back(measure(server));
        }

        // The loop above pushes 1x first, so the index tells the scale.
        const Figures &one = scales[0];
        const Figures &ten = scales[1];
        std::printf("rows: %d and %d x %d fields (%s)\n", one.rows, ten.rows, one.fields,
                    synthetic ? "synthetic rows, sample unavailable" : "sample tariff, 1x and 10x");
        std::printf("%-44s %10s %10s %7s\n", "", "1x", "10x", "10x/1x");
        const auto line = [](const char *what, double a, double b) {
            // The last column shows growth: 10 means time rises in step with the rows, and 200 ms
            // against 2300 ms prints 11.50.
            std::printf("%-44s %7.1f ms %7.1f ms %7.2f\n", what, a, b, b / a);
        };
        line("ordered fetch, sorted in the program", one.orderedMs, ten.orderedMs);
        line("  two key ranges on two connections at once", one.twoRangesMs, ten.twoRangesMs);
        line("SqlDataset open/refresh, ORDER BY on server", one.serverOrderMs, ten.serverOrderMs);
        line("  with a DatasetModel", one.withModelMs, ten.withModelMs);
        line("SqlDataset, no order", one.unorderedMs, ten.unorderedMs);
        line("plain QSqlQuery loop, ORDER BY", one.loopOrderedMs, ten.loopOrderedMs);
        line("plain QSqlQuery loop, no order", one.loopUnorderedMs, ten.loopUnorderedMs);
        line("mariadb --batch > null, ORDER BY", one.clientOrderedMs, ten.clientOrderedMs);
        line("mariadb --batch > null, no order", one.clientUnorderedMs, ten.clientUnorderedMs);
        line("locate by prefix, no match", one.locateMs, ten.locateMs);
        // Prints a ratio for each scale; below 1 the first-named side is faster. The goal is only
        // text beside the figures and is not tested.
        const auto ratio = [](const char *what, double a, double b, const char *goal) {
            std::printf("%-44s %10.2f %10.2f   %s\n", what, a, b, goal);
        };
        ratio("ratio ordered fetch / client, no order", one.orderedMs / one.clientUnorderedMs,
              ten.orderedMs / ten.clientUnorderedMs, "(goal <= 1.2)");
        ratio("  two key ranges / client, no order", one.twoRangesMs / one.clientUnorderedMs,
              ten.twoRangesMs / ten.clientUnorderedMs, "(goal <= 1.2)");
        ratio("ratio ordered fetch / client, ORDER BY", one.orderedMs / one.clientOrderedMs,
              ten.orderedMs / ten.clientOrderedMs, "");
        ratio("ratio SqlDataset / plain loop, no order", one.unorderedMs / one.loopUnorderedMs,
              ten.unorderedMs / ten.loopUnorderedMs, "(goal <= 1.2)");
        ratio("ratio dataset (ORDER BY) / client", one.serverOrderMs / one.clientOrderedMs,
              ten.serverOrderMs / ten.clientOrderedMs, "(goal <= 2)");
        std::printf("same order as ORDER BY on the server:        %10s %10s\n",
                    one.sameOrder ? "yes" : "NO", ten.sameOrder ? "yes" : "NO");
        std::printf("  the same, two key ranges:                  %10s %10s\n",
                    one.sameOrderTwo ? "yes" : "NO", ten.sameOrderTwo ? "yes" : "NO");
        // KiB are turned into bytes before dividing: 14,160 KiB over 14,500 rows prints 1000 bytes
        // per row. With no rows it prints 0 instead of dividing by zero.
        std::printf("RSS held by the rows:      %8ld KiB (%.0f bytes per row), 10x %8ld KiB (%.0f "
                    "bytes per row)\n",
                    one.heldKiB, one.rows ? one.heldKiB * 1024.0 / one.rows : 0.0, ten.heldKiB,
                    ten.rows ? ten.heldKiB * 1024.0 / ten.rows : 0.0);
        std::printf("peak RSS rise while fetching: %7ld KiB, 10x %7ld KiB\n", one.peakKiB,
                    ten.peakKiB);
        return 0;
    } catch (const TecError &e) {
        // A failure at either scale ends here with exit code 1, before the table is printed,
        // because printing starts only when both scales are done.
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
