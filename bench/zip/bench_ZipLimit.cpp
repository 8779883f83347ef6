// How long the archive test takes on the largest entry it accepts (a table file exactly at the
// limit, all zeros: the best-compressing content, so the smallest download for the longest
// test), next to `unzip -t` testing the same archive. A forged archive declaring a huge entry
// is refused without reading.
#include "platform/zip/ZipArchive.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {

const QByteArray kPassword = "bench";

qint64 timed(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.elapsed();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // A sparse file: zeros on reading, no room taken on disk.
    const QString table = dir.filePath(QStringLiteral("tec.MYD"));
    QFile source(table);
    if (!source.open(QIODevice::WriteOnly) || !source.resize(ZipArchive::MaxTableFile)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(table));
        return 1;
    }
    source.close();
    const QString archive = dir.filePath(QStringLiteral("tec.zip"));
    const qint64 writeMs = timed([&] { ZipArchive::Write(archive, kPassword, {table}, 6); });
    QFile::remove(table);

    bool passed = false;
    const qint64 testMs = timed([&] { passed = ZipArchive::Test(archive, kPassword); });
    int unzipExit = -1;
    const qint64 unzipMs = timed([&] {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), QStringLiteral("-P"),
                                              QString::fromLatin1(kPassword), archive});
        unzip.waitForFinished(-1);
        unzipExit = unzip.exitCode();
    });
    bool over = true;
    const qint64 overMs =
        timed([&] { over = ZipArchive::Test(archive, kPassword, ZipArchive::MaxTableFile - 1); });

    std::printf("entry of %lld bytes (the table-file limit) in an archive of %lld bytes, "
                "written in %lld ms\n",
                ZipArchive::MaxTableFile, QFileInfo(archive).size(), writeMs);
    std::printf("  ZipArchive::Test  %6lld ms (%s, %.0f MB/s)\n", testMs,
                passed ? "passed" : "FAILED",
                ZipArchive::MaxTableFile / 1048576.0 / (testMs / 1000.0));
    std::printf("  unzip -t          %6lld ms (exit %d)\n", unzipMs, unzipExit);
    std::printf("  one byte lower limit: refused in %lld ms (%s)\n", overMs,
                over ? "NOT refused" : "refused");
    return passed && !over ? 0 : 1;
}
