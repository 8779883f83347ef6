#pragma once

// What the benchmarks share: the source and build trees, medians of timed runs, the process's
// memory, the `mariadb` command-line client as the yardstick, and the full sample tariff.

#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "tests/support/TestServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <unistd.h>
#include <utility>
#include <vector>

namespace bench {

// The trees the build was made from, unless the caller's environment names others.
inline void useBuildTrees()
{
    if (qEnvironmentVariableIsEmpty("TEC_SOURCE_DIR"))
        qputenv("TEC_SOURCE_DIR", TEC_SOURCE_DIR_DEFAULT);
    if (qEnvironmentVariableIsEmpty("TEC_BINARY_DIR"))
        qputenv("TEC_BINARY_DIR", TEC_BINARY_DIR_DEFAULT);
}

// Resident and peak memory of this process, in KiB.
inline long residentKiB()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

inline long peakKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Median of `runs` timed runs, in milliseconds; `before` runs untimed ahead of each.
template <typename Before, typename Run> double medianMs(int runs, Before before, Run run)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        before();
        QElapsedTimer t;
        t.start();
        run();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return median(std::move(times));
}

template <typename Run> double medianMs(int runs, Run run)
{
    return medianMs(
        runs, [] {}, run);
}

// The same statements through the `mariadb` client (`--batch`, output discarded), median of
// `runs` runs, its process start included.
inline double mariadbClientMs(TestServer &server, const QString &sql, int runs)
{
    return medianMs(runs, [&] {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MYSQL_PWD"), server.password());
        p.setProcessEnvironment(env);
        p.setStandardOutputFile(QProcess::nullDevice());
        QStringList args{QStringLiteral("--batch"), QStringLiteral("--host=127.0.0.1"),
                         QStringLiteral("--port=%1").arg(server.port()),
                         QStringLiteral("--user=") + server.user(), QStringLiteral("tec")};
        // One argument holds at most 128 KiB: longer statements go through the client's input.
        const bool entrada = sql.size() > 100000;
        if (!entrada)
            args << QStringLiteral("-e") << sql;
        p.start(QStringLiteral("mariadb"), args);
        if (entrada) {
            p.write(sql.toUtf8());
            p.closeWriteChannel();
        }
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            throw TecError(QStringLiteral("mariadb falhou: ") +
                           QString::fromLocal8Bit(p.readAllStandardError()));
    });
}

// A value as an SQL literal, for statements timed by the server itself.
inline QString sqlLiteral(const QVariant &value)
{
    QString text = value.toString();
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// The server's own time, in milliseconds, for `runs` runs of `sql` with its "?" replaced by
// `values`, one after the other in one session (SET profiling): the statement as the server
// runs it, rows sent included, without the start of a client process.
inline std::vector<double> serverMs(QSqlDatabase db, const QString &sql, const QVariantList &values,
                                    int runs)
{
    QString text;
    qsizetype next = 0;
    for (const QChar c : sql)
        text += c == QLatin1Char('?') ? sqlLiteral(values.value(next++)) : QString(c);
    QSqlQuery q(db);
    const auto run = [&](const QString &statement) {
        if (!q.exec(statement))
            throw TecError(QStringLiteral("o servidor recusou: ") + q.lastError().text());
        while (q.next()) {
        }
    };
    run(QStringLiteral("SET profiling_history_size = 100"));
    run(QStringLiteral("SET profiling = 1"));
    for (int i = 0; i < runs; ++i)
        run(text);
    if (!q.exec(QStringLiteral("SHOW PROFILES")))
        throw TecError(q.lastError().text());
    std::vector<double> all;
    while (q.next())
        all.push_back(q.value(1).toDouble() * 1000);
    if (all.size() < size_t(runs))
        throw TecError(QStringLiteral("o servidor não mediu os comandos"));
    return std::vector<double>(all.end() - runs, all.end());
}

// The SQL of the full sample tariff, its tariff lines `copies` times (data/build_sample.py
// --copies): `given` when named, else build/data/sample.sql (sample10.sql for ten copies) when
// the `sample-data` (`sample-data-10`) target made it, else a new one built by
// data/build-sample.sh into `scratch`.
inline QString sampleFile(const QString &given, const QTemporaryDir &scratch, int copies = 1)
{
    if (!given.isEmpty())
        return given;
    const QString name =
        copies == 1 ? QStringLiteral("sample.sql") : QStringLiteral("sample%1.sql").arg(copies);
    const QString built = qEnvironmentVariable("TEC_BINARY_DIR") + QStringLiteral("/data/") + name;
    if (QFile::exists(built))
        return built;
    const QString out = scratch.filePath(name);
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("bash"),
            {qEnvironmentVariable("TEC_SOURCE_DIR") + QStringLiteral("/data/build-sample.sh"), out,
             QStringLiteral("--copies"), QString::number(copies)});
    if (!p.waitForFinished(300000) || p.exitCode() != 0)
        throw TecError(QStringLiteral("não foi possível gerar a amostra"));
    return out;
}

// Every table of database tec emptied, so that loaded rows never meet the test fixture's.
inline void emptyDatabase(TestServer &server)
{
    QSqlQuery q(server.connection());
    q.exec(QStringLiteral("SHOW TABLES"));
    QStringList tables;
    while (q.next())
        tables << q.value(0).toString();
    for (const QString &t : tables)
        server.exec(QStringLiteral("TRUNCATE TABLE `%1`").arg(t));
}

// The full sample tariff (see sampleFile) in place of the fixture.
inline void loadSample(TestServer &server, const QString &given, const QTemporaryDir &scratch,
                       int copies = 1)
{
    const QString sample = sampleFile(given, scratch, copies);
    emptyDatabase(server);
    server.loadSqlFile(sample);
}

// Answers every box with Ok, nothing may wait for a user here; keeps the texts in `seen`.
inline void answerBoxes(QStringList *seen = nullptr)
{
    Dialogs::setHook([seen](const Dialogs::Request &r) {
        if (seen)
            *seen << r.text;
        return Dialogs::Answer{QMessageBox::Ok, {}};
    });
}

} // namespace bench
