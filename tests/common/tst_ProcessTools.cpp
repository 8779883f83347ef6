/*
 * Checks finding, ending and launching programs against real child processes instead of fakes.
 * Each test gets an executable from program(), which copies a system binary into an installation
 * folder inside the temporary root, and starts it with spawn(), which keeps the child in a shared
 * list. cleanup() ends that list after each test, so a later lookup by name or path can't hit an
 * earlier child. initTestCase() must run first: it sets both folder paths and makes the first one
 * the installation the tested functions work for.
 */
#include "common/ProcessTools.h"
#include "common/VelmTools.h"
#include "platform/Error.h"
#include "platform/process/ProcessTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <unistd.h>

// Real child processes stand in for the suite's programs: copies of `sleep` (and `sh`) under
// an installation folder of their own, another installation and, run as root, another user.
class tst_ProcessTools : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    // The slash matters because program() appends "mysql/bin/" directly.
    QString m_installation; // this installation, trailing "/"
    QString m_other;        // another installation of the same user
    // Owns the running children until cleanup(). QProcess can be neither copied nor moved, hence
    // the pointers.
    std::vector<std::unique_ptr<QProcess>> m_children;

    // Copies the binary on the first call for a path and reuses it afterwards, so several children
    // can run the same file. An existing file wins over the source argument: one name in one
    // installation must stay with one source binary.
    QString program(const QString &installation, const QString &name,
                    const QString &from = QStringLiteral("sleep"))
    {
        const QString path = installation + QStringLiteral("mysql/bin/") + name;
        if (!QFileInfo::exists(path)) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile::copy(QStandardPaths::findExecutable(from), path);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ExeGroup | QFile::ExeOther);
        }
        return path;
    }

    // Returns the child's pid, or 0 if it did not start, which callers must check. The pid is
    // known only once the start has succeeded, and is read before the pointer moves into the list.
    qint64 spawn(const QString &path, const QStringList &arguments = {QStringLiteral("60")})
    {
        auto child = std::make_unique<QProcess>();
        child->start(path, arguments);
        if (!child->waitForStarted())
            return 0;
        const qint64 pid = child->processId();
        m_children.push_back(std::move(child));
        return pid;
    }

    // A pid of 4321 gives "TecProbe4321". Two test runs alive at once have different pids, so
    // neither finds the other's probe.
    static QString probeName()
    {
        return QStringLiteral("TecProbe%1").arg(QCoreApplication::applicationPid());
    }

    // Reads the process table afresh at each call, so it can be polled with QTRY_VERIFY.
    static bool listed(qint64 pid)
    {
        for (const process::ProcessInfo &info : process::currentUserProcesses()) {
            if (info.pid == pid)
                return true;
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_installation = m_root.filePath(QStringLiteral("tec/"));
        m_other = m_root.filePath(QStringLiteral("other/"));
        SetTecFolderOverride(m_installation);
    }

    void cleanup()
    {
        // Runs after failed tests too. kill() sends SIGKILL, which even the shell that ignores
        // SIGTERM can't refuse, and waiting collects the child before its QProcess is destroyed.
        for (auto &child : m_children) {
            child->kill();
            child->waitForFinished();
        }
        m_children.clear();
    }

    void tableDescribesProcessByStartedName()
    {
        const QString pellaro = program(m_installation, QStringLiteral("Pellaro"));
        // Started through a link, as the server is: the link's name and path count.
        const QString link = m_installation + QStringLiteral("mysql/bin/mysqld-opt");
        QVERIFY(QFile::link(pellaro, link));
        const qint64 direct = spawn(pellaro);
        const qint64 linked = spawn(link);
        QVERIFY(direct && linked);

        // The comparisons in the loop run only for rows that are found. Without these flags a
        // table lacking both children would pass.
        bool sawDirect = false, sawLinked = false;
        for (const process::ProcessInfo &info : process::currentUserProcesses()) {
            if (info.pid == direct) {
                sawDirect = true;
                QCOMPARE(info.name, QStringLiteral("Pellaro"));
                QCOMPARE(info.path, pellaro);
            } else if (info.pid == linked) {
                sawLinked = true;
                QCOMPARE(info.name, QStringLiteral("mysqld-opt"));
                QCOMPARE(info.path, link);
                // Name and path follow the link, while exe is the file behind it. The canonical
                // form is needed because the temporary folder may itself be reached through a
                // link.
                QCOMPARE(info.exe, QFileInfo(pellaro).canonicalFilePath());
            }
        }
        QVERIFY(sawDirect && sawLinked);
        // Both children run the same file, yet only the one started through the link matches the
        // link's path.
        QCOMPARE(GetHandlesByPath(link), std::vector<qint64>{linked});
        QFile::remove(link);
    }

    // A server's main thread may end before the threads that still hold its port and files.
    void programRunsUntilItsLastThreadEnds()
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        // The script starts a thread that sleeps for 60 seconds, then ends only the main thread by
        // calling pthread_exit from the C library already loaded in the interpreter.
        const qint64 pid = spawn(
            python, {QStringLiteral("-c"),
                     QStringLiteral("import threading, time, ctypes\n"
                                    "threading.Thread(target=time.sleep, args=(60,)).start()\n"
                                    "ctypes.CDLL(None).pthread_exit(None)\n")});
        QVERIFY(pid);
        // In /proc/<pid>/stat the state letter follows the command name in parentheses. "Z" shows
        // that the main thread has ended; polling gives the interpreter time to get that far.
        QTRY_VERIFY([&] {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            return stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z ");
        }());
        // The state alone would suggest a dead process, but the sleeping thread still runs, so it
        // must count as alive and be listed.
        QVERIFY(process::isAlive(pid));
        QVERIFY(listed(pid));
        QVERIFY(process::terminate({pid}, 5000));
        QVERIFY(!process::isAlive(pid));
    }

    // "found" is the expectation for GetHandleByExe and "running" the one for IsRunning. They
    // differ in one row: a path with wholeName set is not found, yet IsRunning still sees the
    // program.
    void findByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("wholeName");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("running"); // IsRunning ignores the flag
        // Every process of the user is looked at, the copies of this test that other checkouts
        // run at the same time included: the name is this run's own.
        const QString probe = probeName();
        const QString exe = QStringLiteral(".exe");
        QTest::newRow("bare name") << probe << false << true << true;
        QTest::newRow("Windows name") << probe + exe << false << true << true;
        QTest::newRow("other letter case") << probe.toUpper() << false << true << true;
        QTest::newRow("path of any folder")
            << QStringLiteral("/nowhere/else/") + probe + exe << false << true << true;
        QTest::newRow("whole bare name") << probe << true << true << true;
        QTest::newRow("whole name with a path")
            << QStringLiteral("/nowhere/else/") + probe << true << false << true;
        // The running name is a prefix of this one, so matching by prefix would wrongly find it.
        QTest::newRow("another name") << probe + QStringLiteral("None") << false << false << false;
    }
    void findByName()
    {
        QFETCH(QString, name);
        QFETCH(bool, wholeName);
        QFETCH(bool, found);
        QFETCH(bool, running);
        // The rows share one file, but cleanup() ends the child between them, so the only pid that
        // can match is the new one.
        const qint64 pid = spawn(program(m_installation, probeName()));
        QVERIFY(pid);
        // A result of 0 means no match.
        const qint64 handle = GetHandleByExe(name, wholeName);
        QCOMPARE(handle != 0, found);
        if (found)
            QCOMPARE(handle, pid);
        QCOMPARE(IsRunning(name), running);
    }

    void otherUsersProcessesAreNeverSeen()
    {
        // An ordinary user already has a foreign process to look for, pid 1. Root has to create
        // one under another user id.
        if (::geteuid() != 0) {
            QVERIFY(!listed(1)); // init belongs to root
            return;
        }
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            QSKIP("setpriv is not installed");
        // setpriv changes the user and group ids and then replaces itself with sleep, so the pid
        // stays the same.
        const qint64 pid =
            spawn(setpriv,
                  {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                   QStringLiteral("--clear-groups"),
                   QStandardPaths::findExecutable(QStringLiteral("sleep")), QStringLiteral("60")});
        QVERIFY(pid);
        // Until setpriv has switched ids the child still belongs to root and may be listed, hence
        // the retry.
        QTRY_VERIFY(!listed(pid));
        QCOMPARE(GetHandleByExe(QStringLiteral("setpriv"), false), 0);
    }

    void killTaskEndsEveryMatchOfThisInstallationOnly()
    {
        const QString name = QStringLiteral("Worker");
        const qint64 first = spawn(program(m_installation, name));
        // program() returns the same path as for the first child, so two processes of one file
        // must both end.
        const qint64 second = spawn(program(m_installation, name));
        const qint64 elsewhere = spawn(program(m_other, name));
        QVERIFY(first && second && elsewhere);

        // The folder and ".exe" don't take part in the match: "/any/folder/Worker.exe" ends the
        // programs named "Worker".
        QVERIFY(KillTask(QStringLiteral("/any/folder/Worker.exe")));
        QVERIFY(!process::isAlive(first));
        QVERIFY(!process::isAlive(second));
        // This child has the same name and user; only its installation folder differs.
        QVERIFY(process::isAlive(elsewhere));
        // Nothing of this installation is left to end.
        QVERIFY(!KillTask(name));
        QVERIFY(process::isAlive(elsewhere));
    }

    void killTaskForcesAProgramThatIgnoresTheRequest()
    {
        const QString shell =
            program(m_installation, QStringLiteral("Stubborn"), QStringLiteral("sh"));
        // The shell says when it ignores the request: under load it may take its time.
        const QString ready = m_root.filePath(QStringLiteral("stubborn.ready"));
        // The arguments after the script become $0 and $1. The shell first ignores SIGTERM, then
        // creates the file named by $1, and loops so that it never ends by itself.
        const qint64 pid =
            spawn(shell, {QStringLiteral("-c"),
                          QStringLiteral("trap '' TERM; : > \"$1\"; while :; do sleep 0.1; done"),
                          QStringLiteral("Stubborn"), ready});
        QVERIFY(pid);
        // Without this wait the request could arrive before the trap is set, and the shell would
        // end without being forced.
        QTRY_VERIFY(QFileInfo::exists(ready));
        // Has to come before the call that logs the warning. It is also a check: the test fails if
        // no such warning appears.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("did not end"));
        QVERIFY(KillTask(QStringLiteral("Stubborn"), 300));
        QVERIFY(!process::isAlive(pid));
    }

    void execProcessOfAMissingFileRaisesTheError_data()
    {
        QTest::addColumn<bool>("wait");
        QTest::newRow("left running") << false;
        QTest::newRow("waited for") << true;
    }
    void execProcessOfAMissingFileRaisesTheError()
    {
        QFETCH(bool, wait);
        const QString missing = m_root.filePath(QStringLiteral("nothing/here"));
        try {
            ExecProcess(missing, {QStringLiteral("-a"), QStringLiteral("b c")}, kShowNormal, wait);
            QFAIL("no error raised");
        } catch (const TecError &error) {
            // The program is quoted but the arguments are joined by plain spaces, so {"-a", "b c"}
            // reads as -a b c.
            QCOMPARE(error.message(),
                     QStringLiteral("Não foi possivel executar o aplicativo: \r\n\"") + missing +
                         QStringLiteral("\" -a b c"));
        }
        // The same failure is reported here by a false result; an exception would leave the test.
        QVERIFY(!ExecAndWait(missing, {}, kShowNormal));
    }

    void execAndGoStartsInTheFilesFolderWithArgumentsAsGiven()
    {
        const QString sh = program(m_installation, QStringLiteral("Probe"), QStringLiteral("sh"));
        const QString out = m_root.filePath(QStringLiteral("probe.txt"));
        // One argument holding spaces and shell characters arrives as it was given.
        const qint64 pid = ExecAndGo(sh,
                                     {QStringLiteral("-c"),
                                      QStringLiteral("pwd > \"$1\"; printf %s \"$2\" >> \"$1\""),
                                      QStringLiteral("probe"), out, QStringLiteral("a b; $x")},
                                     kShowHide, false);
        QVERIFY(pid > 0);
        // The file exists as soon as pwd is redirected, before printf has written, so the process
        // must have ended as well.
        QTRY_VERIFY(!process::isAlive(pid) && QFileInfo::exists(out));
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()),
                 QDir::cleanPath(m_installation + QStringLiteral("mysql/bin")) +
                     QStringLiteral("\na b; $x"));
    }

    void execAndWaitKeepsEventsFlowing()
    {
        bool timerRan = false;
        // A zero timer fires only when events are processed. Nothing else here does that before
        // the check, so the flag shows that ExecAndWait did while it waited.
        QTimer::singleShot(0, this, [&] { timerRan = true; });
        QVERIFY(ExecAndWait(QStandardPaths::findExecutable(QStringLiteral("sleep")),
                            {QStringLiteral("0.3")}, kShowNormal));
        QVERIFY(timerRan);
    }
};

// No window is needed, but timers and applicationPid() rely on the QCoreApplication that this
// macro creates.
QTEST_GUILESS_MAIN(tst_ProcessTools)
#include "tst_ProcessTools.moc"
