#include "common/MySQLTools.h"
#include "common/ProcessTools.h"
#include "common/VelmTools.h"
#include "common/controls/MySqlManagerImpl.h"
#include "platform/Error.h"
#include "platform/IniFile.h"
#include "platform/SingleInstance.h"
#include "platform/process/ProcessTable.h"
#include "setup/InstallationSetup.h"
#include "tests/support/TestServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The server manager and StartMySql against a real server in the test installation.
class tst_MySqlManager : public QObject
{
    Q_OBJECT

    TMySqlManager *m_manager = nullptr;
    QString m_server; // the installation's server program
    // Only supplies paths for a second installation; nothing is created below them.
    QTemporaryDir m_scratch;

    // A file that cannot be opened reads as an empty string, so a missing file and an empty one
    // look the same to the caller.
    static QString readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Passes if the action throws a TecError whose message contains the given part; other
    // exception types go through. A failed check returns from this helper and not from the test
    // that called it, which carries on with its next line.
    void expectError(const std::function<void()> &action, const QString &part)
    {
        try {
            action();
        } catch (const TecError &error) {
            QVERIFY2(error.message().contains(part), qPrintable(error.message()));
            return;
        }
        QFAIL("no error raised");
    }

    // A stand-in for Pellaro that only stays alive.
    static bool startFakePellaro(QProcess &fake)
    {
        // A copy of sleep under Pellaro's own path, so that a search by executable path finds it.
        // QFile::copy does not overwrite, so a test that leaves the file behind makes the next
        // call return false. The caller has to end the process and remove the copy.
        const QString pellaro = GetPellaroApp();
        if (!QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), pellaro))
            return false;
        fake.start(pellaro, {QStringLiteral("60")});
        return fake.waitForStarted();
    }

private slots:
    void initTestCase()
    {
        // The installation has to be there before the manager is first asked for, since the
        // manager is then expected to point at that installation's server without being told.
        TestServer::instance();
        m_manager = &TMySqlManager::GetInstancia();
        m_server = TestServer::instance().folder() + QStringLiteral("mysql/bin/mysqld-opt");
        QCOMPARE(m_manager->MySqlFile(), m_server);
        QVERIFY(m_manager->IsServerRunning());
    }

    void init()
    {
        // Runs before each test and each data row. The path comes first, because IsServerRunning
        // answers for the program set at that moment.
        m_manager->SetMySqlFile(m_server);
        // Drops the callback of the test before, which refers to local variables of a function
        // that has returned.
        m_manager->SetOnStatus({});
        if (!m_manager->IsServerRunning())
            m_manager->Start();
    }

    void optionFileIsWhatMariaDbUnderstands()
    {
        const QString folder = TestServer::instance().folder();
        QCOMPARE(m_manager->IniFile(), folder + QStringLiteral("mysql/bin/my.ini"));
        // Split into lines so that the wanted settings must match whole lines: port=33060 would
        // not pass for port=3306.
        const QStringList lines = readAll(m_manager->IniFile()).split(QLatin1Char('\n'));
        for (const QString &wanted :
             {QStringLiteral("[mysqld]"), QStringLiteral("skip-external-locking"),
              QStringLiteral("port=%1").arg(TestServer::instance().port()),
              QStringLiteral("datadir=") + folder + QStringLiteral("mysql/data/"),
              QStringLiteral("tmpdir=") + folder + QStringLiteral("mysql/tmp/"),
              QStringLiteral("socket=") + TestServer::instance().socketPath(),
              QStringLiteral("bind-address=127.0.0.1"), QStringLiteral("local_infile=0"),
              QStringLiteral("lower_case_table_names=1"),
              QStringLiteral("myisam-recover-options=BACKUP,FORCE"),
              QStringLiteral("default-storage-engine=MyISAM"),
              QStringLiteral("collation-server=utf8mb4_unicode_ci")}) {
            QVERIFY2(lines.contains(wanted), qPrintable(wanted));
        }
        // Windows path separators and the old set-variable syntax must not appear anywhere in the
        // file, not just in the lines checked above.
        for (const QString &line : lines) {
            QVERIFY2(!line.contains(QLatin1Char('\\')), qPrintable(line));
            QVERIFY2(!line.startsWith(QStringLiteral("set-variable")), qPrintable(line));
        }
        // The port follows the settings.
        const QString port = QString::number(TestServer::instance().port());
        // CreateIniFile reads the port from the settings at the time of the call. The line breaks
        // around the searched text keep 43210 from matching. The server already running is not
        // affected, since it reads its options at startup.
        GravaIni("DATABASE", "Port", "4321");
        m_manager->CreateIniFile();
        QVERIFY(readAll(m_manager->IniFile()).contains(QStringLiteral("\nport=4321\n")));
        // The true port goes back into both the settings and the option file, because later tests
        // start and reach the server through them.
        GravaIni("DATABASE", "Port", port);
        m_manager->CreateIniFile();
    }

    void deepInstallationsKeepTheSocketPathShort()
    {
        // A folder name of 120 characters is longer than a Unix socket address can hold (108 bytes
        // on Linux), so a socket inside the data folder could not be opened.
        const QString deep = QStringLiteral("/home/") + QString(120, QLatin1Char('x')) +
                             QStringLiteral("/tec/mysql/data/");
        const QString socket = TMySqlManager::SocketPathOf(deep);
        // Counted in encoded bytes and not in characters, as the system limit is.
        QVERIFY(socket.toLocal8Bit().size() <= 100);
        QVERIFY(
            socket.startsWith(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)));
        // The short path must still depend on the data folder, or two deep installations would
        // share one socket.
        QVERIFY(socket != TMySqlManager::SocketPathOf(deep + QStringLiteral("y/")));
    }

    void setMySqlFileMovesTheOptionFile()
    {
        const QString other = m_scratch.filePath(QStringLiteral("other/mysql/bin/mysqld-opt"));
        // Nothing exists at this path: the option file and the data folder are derived from the
        // program's path alone, my.ini beside the program and data/ next to bin/.
        m_manager->SetMySqlFile(other);
        QCOMPARE(m_manager->IniFile(),
                 m_scratch.filePath(QStringLiteral("other/mysql/bin/my.ini")));
        QCOMPARE(m_manager->DataFolder(), m_scratch.filePath(QStringLiteral("other/mysql/data/")));
        // A change of letter case is another file.
        m_manager->SetMySqlFile(m_server.toUpper());
        QCOMPARE(m_manager->MySqlFile(), m_server.toUpper());
        // The real server is still running, but under a path the manager no longer points to.
        // Setting the old path again finds it without a new start.
        QVERIFY(!m_manager->IsServerRunning());
        m_manager->SetMySqlFile(m_server);
        QVERIFY(m_manager->IsServerRunning());
    }

    // The running state is the process the installation's pid file names, looked up by itself:
    // a process started as the server program that the file does not name is not the
    // installation's server, nor is another program named by a file left behind.
    void runningStateIsThePidFilesServer()
    {
        QTemporaryDir installation;
        const QString program = installation.filePath(QStringLiteral("mysql/bin/mysqld-opt"));
        QVERIFY(QDir().mkpath(installation.filePath(QStringLiteral("mysql/bin"))));
        QVERIFY(QDir().mkpath(installation.filePath(QStringLiteral("mysql/data"))));
        const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
        // A copy of sleep plays the server program, so a process with the right executable path
        // can run without being a database server.
        QVERIFY(QFile::copy(sleep, program));
        QProcess stray;
        QProcess other;
        // Declared after the processes and the folder, so it runs before they are destroyed: the
        // programs have ended by the time their folder is deleted, and the manager no longer
        // points into it.
        const auto restore = qScopeGuard([&] {
            for (QProcess *p : {&stray, &other}) {
                p->kill();
                p->waitForFinished();
            }
            m_manager->SetMySqlFile(m_server);
        });
        stray.start(program, {QStringLiteral("60")});
        other.start(sleep, {QStringLiteral("60")});
        QVERIFY(stray.waitForStarted());
        QVERIFY(other.waitForStarted());
        m_manager->SetMySqlFile(program);
        // Writes the pid file as a server would, the number followed by a line break, and reports
        // whether that worked.
        const auto pidFileNames = [&](qint64 pid) {
            QFile file(m_manager->PidFile());
            return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                   file.write(QByteArray::number(pid) + '\n') > 0;
        };
        // The right program runs, but there is no pid file yet, so it does not count.
        QVERIFY(!m_manager->IsServerRunning());
        // The file names a live process, but one whose executable is another program.
        QVERIFY(pidFileNames(other.processId()));
        QVERIFY(!m_manager->IsServerRunning());
        QVERIFY(pidFileNames(stray.processId()));
        QVERIFY(m_manager->IsServerRunning());
        stray.kill();
        // Waiting also collects the ended child, so its process id is really gone. The pid file
        // still names it and must no longer count.
        QVERIFY(stray.waitForFinished());
        QVERIFY(!m_manager->IsServerRunning());
    }

    void startWhileRunningLeavesTheOptionFileAlone()
    {
        QFile ini(m_manager->IniFile());
        // A line that CreateIniFile would not write, so a rewrite by Start() would show as its
        // loss.
        QVERIFY(ini.open(QIODevice::Append));
        ini.write("# own line\n");
        ini.close();
        const QString before = readAll(m_manager->IniFile());
        m_manager->Start();
        QCOMPARE(readAll(m_manager->IniFile()), before);
    }

    void stopAndStartWaitForTheServer()
    {
        QList<bool> reports;
        m_manager->SetOnStatus([&](TMySqlManager *sender, bool running) {
            QCOMPARE(sender, m_manager);
            reports << running;
        });
        // An earlier poll may already have seen the server running; make sure one has.
        m_manager->FTimerOnTimer();
        QVERIFY(reports.size() <= 1);
        reports.clear();

        QVERIFY(m_manager->Stop(false));
        // Checked without waiting: Stop() must not return before the process has gone.
        QVERIFY(GetHandlesByPath(m_server).empty());
        QVERIFY(!m_manager->AcceptsConnections());
        QVERIFY(!QFileInfo::exists(m_manager->PidFile())); // a clean shutdown removes it
        // The report comes with a later timer tick, so this one is awaited.
        QTRY_COMPARE(reports, QList<bool>{false});
        QVERIFY(!m_manager->StoppedUnexpectedly()); // stopped here
        // Nothing left to stop is no failure.
        QVERIFY(m_manager->Stop(false));

        m_manager->Start();
        QVERIFY(m_manager->AcceptsConnections());
        // Exactly one report per change, in order. Repeated polls in the same state would lengthen
        // the list and fail the comparison.
        QTRY_COMPARE(reports, (QList<bool>{false, true}));
        // A real database login, which shows more than an open port does.
        QSqlDatabase db = TestServer::instance().connection(QStringLiteral("after-start"));
        QVERIFY(db.isOpen());
        db.close();
    }

    void serverStoppedElsewhereIsReportedWithinASecond()
    {
        QList<bool> reports;
        m_manager->SetOnStatus([&](TMySqlManager *, bool running) { reports << running; });
        m_manager->FTimerOnTimer(); // the manager has seen it running
        reports.clear();
        // Ends the server without going through the manager and waits up to 30 seconds for it, so
        // the time limit below measures the noticing and not the shutdown.
        QVERIFY(process::terminate(GetHandlesByPath(m_server), 30000));
        QTRY_COMPARE_WITH_TIMEOUT(reports, QList<bool>{false}, 2000);
        QVERIFY(m_manager->StoppedUnexpectedly()); // started here, ended elsewhere

        // Killed outright: the same, and the server starts again on its data.
        m_manager->Start();
        QTRY_COMPARE_WITH_TIMEOUT(reports, (QList<bool>{false, true}), 2000);
        // A start by the manager clears the unexpected stop recorded before.
        QVERIFY(!m_manager->StoppedUnexpectedly());
        TestServer::instance().killHard();
        QTRY_COMPARE_WITH_TIMEOUT(reports, (QList<bool>{false, true, false}), 2000);
        QVERIFY(m_manager->StoppedUnexpectedly());
        m_manager->Start();
        QVERIFY(m_manager->AcceptsConnections());
    }

    void portTakenIsReportedAndNothingRuns()
    {
        // The server has to give up its port before the test can occupy it.
        QVERIFY(m_manager->Stop(false));
        QTcpServer squatter;
        QVERIFY(squatter.listen(QHostAddress::LocalHost, quint16(TestServer::instance().port())));
        // The message must name the port, so that the user can tell which setting clashes.
        expectError([&] { m_manager->Start(); },
                    QStringLiteral("A porta %1 já está em uso").arg(TestServer::instance().port()));
        QVERIFY(!m_manager->IsServerRunning());
        squatter.close();
        // Once the port is free the same call succeeds: the failed start left nothing that blocks
        // a new one.
        m_manager->Start();
        QVERIFY(m_manager->AcceptsConnections());
    }

    void unusableInstallationsAreReported_data()
    {
        QTest::addColumn<bool>("withProgram");
        QTest::addColumn<QString>("dataFolder"); // what mysql/data holds
        QTest::addColumn<QString>("message");
        QTest::newRow("no server program") << false << ""
                                           << "não foi encontrado";
        QTest::newRow("no data folder") << true << ""
                                        << "pasta de dados";
        QTest::newRow("data folder not initialised") << true << "empty"
                                                     << "pasta de dados";
        // The data folder holds an empty mysql folder. That is enough to pass for an initialised
        // one, so the failure comes later, from the server that does not start.
        QTest::newRow("system tables missing") << true << "mysql"
                                               << "não iniciou";
    }
    void unusableInstallationsAreReported()
    {
        QFETCH(bool, withProgram);
        QFETCH(QString, dataFolder);
        QFETCH(QString, message);
        QTemporaryDir installation;
        const QString program = installation.filePath(QStringLiteral("mysql/bin/mysqld-opt"));
        QDir().mkpath(installation.filePath(QStringLiteral("mysql/bin")));
        // The program in the test installation is itself a link, so the new one points to its
        // target.
        if (withProgram)
            QVERIFY(QFile::link(QFileInfo(m_server).symLinkTarget(), program));
        // "empty" creates just mysql/data, "mysql" creates mysql/data/mysql as well, and an empty
        // value creates neither.
        if (!dataFolder.isEmpty()) {
            QDir().mkpath(installation.filePath(QStringLiteral("mysql/data/")) +
                          (dataFolder == QLatin1String("mysql") ? dataFolder : QString()));
        }
        // The test server keeps running on its own port. A free one here keeps the port check from
        // failing first with a different message.
        IniFile(installation.filePath(QStringLiteral("ConfigDataBase.ini")))
            .writeString("DATABASE", "Port", QString::number(InstallationSetup::freePort()));
        m_manager->SetMySqlFile(program);
        expectError([&] { m_manager->Start(); }, message);
        // The option file went to the new program's folder.
        QVERIFY(QFileInfo(installation.filePath(QStringLiteral("mysql/bin/my.ini"))).isFile());
        QVERIFY(!m_manager->IsServerRunning());
        // The row whose server does start and then gives up must not leave a process behind
        // either.
        QVERIFY(GetHandlesByPath(program).empty());
    }

    void startMySqlNeedsPellaro()
    {
        QVERIFY(!QFileInfo::exists(GetPellaroApp()));
        expectError([] { StartMySql(true, 1000); },
                    QStringLiteral("gerenciador do servidor de banco de dados não foi encontrado"));
    }

    // A server that does not answer on the settings' port: the wait goes on for as long as the
    // message says, the window keeps its events, and the seconds left are told as they pass.
    void startMySqlWaitIsTheOneItReports()
    {
        QProcess fake;
        // Kept so that the guard can write it back; the port is pointed at a silent listener
        // below.
        const QString port = ReadIni(QStringLiteral("DATABASE"), QStringLiteral("Port"), {});
        const auto restore = qScopeGuard([&] {
            GravaIni(QStringLiteral("DATABASE"), QStringLiteral("Port"), port);
            fake.kill();
            fake.waitForFinished();
            QFile::remove(GetPellaroApp());
        });
        QVERIFY(startFakePellaro(fake));
        // The system completes connections to a listening socket by itself, so connecting succeeds
        // although no greeting follows. An open port alone must not count as an answer.
        QTcpServer silent; // takes connections and never greets
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        GravaIni(QStringLiteral("DATABASE"), QStringLiteral("Port"),
                 QString::number(silent.serverPort()));

        int ticks = 0;
        QTimer window;
        // Ticks are counted only while an event loop runs. A wait that blocked the thread would
        // leave the count at 0.
        connect(&window, &QTimer::timeout, [&] { ++ticks; });
        window.start(50);
        QList<int> left;
        QElapsedTimer clock;
        clock.start();
        expectError([&] { StartMySql(true, 2000, [&](int s) { left << s; }); },
                    QStringLiteral("não respondeu em 2 segundos"));
        const qint64 waited = clock.elapsed();
        // Not before the promised 2 seconds, with up to 2 more allowed for a slow machine.
        QCOMPARE_GE(waited, 2000);
        QCOMPARE_LT(waited, 4000);
        // Two seconds have room for 40 ticks of 50 ms; a quarter of them is enough.
        QCOMPARE_GE(ticks, 10); // events kept coming all along
        // The first number told is the full wait. value(0) gives 0 for an empty list, so a
        // callback that was never called fails here instead of crashing.
        QCOMPARE(left.value(0), 2);
        QVERIFY(left.contains(1));
    }

    // Whether Pellaro runs is asked of its single-instance lock first; a lock that names no
    // running Pellaro still gets Pellaro started.
    void startMySqlStartsPellaroUnlessItsLockNamesIt_data()
    {
        QTest::addColumn<QString>("lock");
        QTest::newRow("no lock") << "";
        QTest::newRow("left by a Pellaro that ended") << "ended";
        QTest::newRow("naming another program") << "other";
    }
    void startMySqlStartsPellaroUnlessItsLockNamesIt()
    {
        QFETCH(QString, lock);
        const QString pellaro = GetPellaroApp();
        const QString starts = pellaro + QStringLiteral(".starts");
        const QString lockFile = SingleInstance(NomeInstanciaPellaro()).lockPath();
        const auto restore = qScopeGuard([&] {
            // Comes before the removals, since the processes are looked up by the path of the file
            // that is deleted next.
            process::terminate(GetHandlesByPath(pellaro), 10000);
            QFile::remove(lockFile);
            QFile::remove(pellaro);
            QFile::remove(starts);
        });
        // A Pellaro that notes its start, then stays under its own name.
        QFile script(pellaro);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Each start adds one line to the .starts file. exec then replaces the shell with sleep,
        // with the script's path as its process name, so it is still found as Pellaro.
        script.write("#!/bin/bash\necho >> \"$0.starts\"\nexec -a \"$0\" sleep 60\n");
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
        // Stays 0 for the row without a lock, and no lock file is written then.
        qint64 named = 0;
        if (lock == QLatin1String("ended")) {
            QProcess ended;
            // A process that really ran as Pellaro and was ended gives an id that once was valid
            // and now names nothing.
            ended.start(pellaro, {});
            QVERIFY(ended.waitForStarted());
            named = ended.processId();
            ended.kill();
            QVERIFY(ended.waitForFinished());
        } else if (lock == QLatin1String("other")) {
            // The test program's own id: certainly running, but not Pellaro.
            named = QCoreApplication::applicationPid();
        }
        if (named) {
            QFile file(lockFile);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Process id on the first line, program name on the second. The name says Pellaro even
            // when the id belongs to another program, so the name alone must not be believed.
            file.write(QByteArray::number(named) + "\nPellaro\n");
        }
        // The "ended" row may already have noted a start of its own, which must not count below.
        QFile::remove(starts);

        StartMySql(true, 5000);
        // Awaited, because the script needs a moment to turn into the process being looked for.
        QTRY_COMPARE(GetHandlesByPath(pellaro).size(), size_t(1));
        // One line means one start: Pellaro was started, and not a second time while waiting.
        QCOMPARE(readAll(starts).count(QLatin1Char('\n')), 1);
    }

    void startMySqlWaitsForTheServerPellaroRuns()
    {
        const QString pellaro = GetPellaroApp();
        QProcess fake;
        QVERIFY(startFakePellaro(fake));

        StartMySql(true, 5000); // the server runs: returns at once, starts nothing
        QCOMPARE(GetHandlesByPath(pellaro).size(), size_t(1));

        // Pellaro runs but the server does not (stopped by the user): the wait ends with what to
        // do, long before its limit, and says so rather than blaming a missing Pellaro.
        QVERIFY(m_manager->Stop(false));
        // The limit of 500 ms is reached here, and the message points the user to the command that
        // starts the server.
        expectError([] { StartMySql(true, 500); }, QStringLiteral("Iniciar MySql"));
        QElapsedTimer clock;
        clock.start();
        // Ten times the period after which a missing server is given up. Ending before five times
        // that period shows that the wait was cut short and did not run to its limit.
        expectError([] { StartMySql(true, 10 * kServerAbsentMs); },
                    QStringLiteral("não está em execução"));
        QVERIFY(clock.elapsed() < 5 * kServerAbsentMs);
        // A connection opened again while the program runs is told at once, without the wait
        // for Pellaro to start a server.
        clock.start();
        // With ServerAbsent::Fail even that first period is not waited for, so the call must
        // return in less than kServerAbsentMs.
        expectError([] { StartMySql(true, 10 * kServerAbsentMs, {}, ServerAbsent::Fail); },
                    QStringLiteral("não está em execução"));
        QVERIFY(clock.elapsed() < kServerAbsentMs);

        // The server was stopped above; it has to run again so that the next call has both
        // programs to end.
        m_manager->Start();
        StartMySql(false); // ends Pellaro and the server, and waits for both
        QVERIFY(GetHandlesByPath(pellaro).empty());
        // The process has already gone, but QProcess learns of it through events, so its state is
        // awaited.
        QTRY_COMPARE(fake.state(), QProcess::NotRunning);
        QVERIFY(!m_manager->IsServerRunning());
        StartMySql(false); // nothing runs: no error
        // Later users of this path expect no Pellaro there, and startFakePellaro cannot copy over
        // an existing file.
        QFile::remove(pellaro);
    }
};

// No window is shown here, so a QCoreApplication is enough and no display is needed. It still
// provides the event loop that the timers and processes rely on.
QTEST_GUILESS_MAIN(tst_MySqlManager)
#include "tst_MySqlManager.moc"
