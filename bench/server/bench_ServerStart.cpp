#include "common/ProcessTools.h"
#include "common/controls/MySqlManagerImpl.h"
#include "platform/Error.h"
#include "platform/Wait.h"
#include "platform/process/ProcessTable.h"
#include "setup/InstallationSetup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

// Time from starting a stopped server to the first successful connection with the
// installation's login: through TMySqlManager::Start, and by starting mariadbd by hand on the
// same option file and polling for a connection.
//   bench_ServerStart [rounds]

namespace {

bool connects(const InstallationSetup &setup)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("b"));
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(setup.port());
        db.setDatabaseName(QStringLiteral("tec"));
        db.setUserName(setup.user());
        db.setPassword(setup.password());
        db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=1"));
        ok = db.open();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("b"));
    return ok;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    QTemporaryDir folder;
    try {
        InstallationSetup::Options options;
        options.folder = folder.path();
        options.openPellaro = false;
        options.port = InstallationSetup::freePort();
        InstallationSetup setup(options);
        setup.run();
        TMySqlManager &manager = TMySqlManager::GetInstancia();
        manager.Stop(false);

        std::vector<double> managed, byHand;
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer clock;
            clock.start();
            manager.Start();
            WaitUntil([&] { return connects(setup); }, 60000, 1);
            managed.push_back(clock.nsecsElapsed() / 1e6);
            manager.Stop(false);

            clock.restart();
            const qint64 pid = process::startDetached(
                manager.MySqlFile(), {QStringLiteral("--defaults-file=") + manager.IniFile()},
                folder.path());
            if (pid == 0 || !WaitUntil([&] { return connects(setup); }, 60000, 10))
                throw TecError(QStringLiteral("mariadbd did not start by hand"));
            byHand.push_back(clock.nsecsElapsed() / 1e6);
            EndProcesses({pid});
        }
        const double a = median(managed), b = median(byHand);
        std::printf("server start to first connection, median of %d rounds:\n", rounds);
        std::printf("  TMySqlManager::Start      %8.1f ms\n", a);
        std::printf("  mariadbd started by hand  %8.1f ms\n", b);
        std::printf("  ratio                     %8.2f\n", a / b);
        return 0;
    } catch (const TecError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        EndProcesses(GetHandlesByPath(folder.path() + QStringLiteral("/mysql/bin/mysqld-opt")));
        return 1;
    }
}
