/*
 * Lists, describes, signals and starts processes through /proc, POSIX signals and QProcess.
 * Whether a process lives is decided by the state letters in its stat files: isAlive reads them,
 * describe and signalAll ask isAlive, and terminate and kill wait on allGone until the processes
 * are gone or the time is up. Nothing is cached, so a process may vanish between two reads; its
 * entries then read as empty, which counts as not alive.
 */
#include "platform/process/ProcessTable.h"

#include "platform/Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace process {

namespace {

QByteArray readProcFile(qint64 pid, const char *entry)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(entry)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The state letter of /proc/PID/stat; the command name may hold spaces and parentheses, so
// look after the last ')'.
char stateIn(const QByteArray &stat)
{
    // In "42 (a) b) S 1" the last ')' is at index 8 and the state letter two further on, at 10.
    // Empty or cut-off text gives 0, which callers take as no such process.
    const int close = stat.lastIndexOf(')');
    if (close < 0 || close + 2 >= stat.size())
        return 0;
    return stat.at(close + 2);
}

char stateOf(qint64 pid)
{
    return stateIn(readProcFile(pid, "stat"));
}

bool ended(char state)
{
    return state == 'Z' || state == 'X';
}

bool ownedByCurrentUser(qint64 pid)
{
    struct stat st
    {
    };
    const QByteArray dir = QByteArrayLiteral("/proc/") + QByteArray::number(pid);
    return ::stat(dir.constData(), &st) == 0 && st.st_uid == ::geteuid();
}

// The kernel adds this suffix to the target of /proc/PID/exe once the file of a running program
// has been deleted.
QString withoutDeletedSuffix(QString path)
{
    static const QString suffix = QStringLiteral(" (deleted)");
    if (path.endsWith(suffix))
        path.chop(suffix.size());
    return path;
}

bool describe(qint64 pid, ProcessInfo &info)
{
    if (!isAlive(pid))
        return false;
    info.pid = pid;
    info.exe = withoutDeletedSuffix(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)));
    const QByteArray cmdline = readProcFile(pid, "cmdline");
    const QString argv0 = QString::fromLocal8Bit(cmdline.left(cmdline.indexOf('\0')));
    if (argv0.contains(QLatin1Char('/'))) {
        // A relative argv[0] is resolved against the process's current folder: "bin/tool" in /srv
        // becomes "/srv/bin/tool". An absolute one ignores the folder.
        const QString cwd = QFile::symLinkTarget(QStringLiteral("/proc/%1/cwd").arg(pid));
        info.path = QDir::cleanPath(QDir(cwd).absoluteFilePath(argv0));
        info.name = QFileInfo(argv0).fileName();
    } else {
        info.path = info.exe;
        info.name = argv0;
    }
    // argv[0] can be empty; the kernel's own command name then stands in, trimmed because comm
    // ends with a newline.
    if (info.name.isEmpty())
        info.name = QString::fromLocal8Bit(readProcFile(pid, "comm")).trimmed();
    return !info.name.isEmpty();
}

bool allGone(const std::vector<qint64> &pids)
{
    for (qint64 pid : pids) {
        if (isAlive(pid))
            return false;
    }
    return true;
}

void signalAll(const std::vector<qint64> &pids, int signal)
{
    for (qint64 pid : pids) {
        // kill(2) takes 0 and negative numbers as process groups, or as every process it may
        // signal for -1, so only positive pids get through. The `::` picks the system call over
        // process::kill.
        if (pid > 0 && isAlive(pid))
            ::kill(pid_t(pid), signal);
    }
}

} // namespace

std::vector<ProcessInfo> currentUserProcesses()
{
    std::vector<ProcessInfo> list;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        // /proc also holds folders that are not processes, such as "sys"; only names that are
        // numbers are pids.
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || !ownedByCurrentUser(pid))
            continue;
        ProcessInfo info;
        if (describe(pid, info))
            list.push_back(info);
    }
    return list;
}

std::optional<ProcessInfo> currentUserProcess(qint64 pid)
{
    ProcessInfo info;
    if (pid <= 0 || !ownedByCurrentUser(pid) || !describe(pid, info))
        return std::nullopt;
    return info;
}

bool isAlive(qint64 pid)
{
    const char state = stateOf(pid);
    if (state == 0)
        return false;
    if (!ended(state))
        return true;
    // The main thread of a program can end before its other threads, which still hold its
    // files and sockets: the program has ended only when every thread has.
    const QStringList threads =
        QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &thread : threads) {
        const char threadState =
            stateIn(readProcFile(pid, ("task/" + thread.toLatin1() + "/stat").constData()));
        // State 0 means the thread went away after the folder was listed, so it does not keep the
        // process alive.
        if (threadState != 0 && !ended(threadState))
            return true;
    }
    return false;
}

bool terminate(const std::vector<qint64> &pids, int timeoutMs)
{
    signalAll(pids, SIGTERM);
    if (WaitUntil([&] { return allGone(pids); }, timeoutMs))
        return true;
    qWarning("Processes did not end within %d ms; forcing them.", timeoutMs);
    // Forcing has its own 5 seconds on top of `timeoutMs`: with 3000 the call can take about 8
    // seconds. Processes that have ended by now are skipped by signalAll.
    return kill(pids, 5000);
}

bool kill(const std::vector<qint64> &pids, int timeoutMs)
{
    signalAll(pids, SIGKILL);
    return WaitUntil([&] { return allGone(pids); }, timeoutMs);
}

qint64 startDetached(const QString &program, const QStringList &arguments,
                     const QString &workingFolder)
{
    qint64 pid = 0;
    if (!QProcess::startDetached(program, arguments, workingFolder, &pid))
        return 0;
    return pid;
}

RunResult run(const QString &program, const QStringList &arguments, const QString &workingFolder,
              bool processEvents, const QString &inputFile, int timeoutMs,
              const QStringList &environment)
{
    RunResult result;
    QProcess child;
    child.setProgram(program);
    child.setArguments(arguments);
    child.setWorkingDirectory(workingFolder);
    if (!environment.isEmpty()) {
        // setProcessEnvironment replaces the whole environment, so the inherited variables are the
        // starting point.
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        // Splits at the first '=' only, so a value may hold more of them: "OPTS=a=b" sets OPTS to
        // "a=b".
        for (const QString &entry : environment)
            variables.insert(entry.section(QLatin1Char('='), 0, 0),
                             entry.section(QLatin1Char('='), 1));
        child.setProcessEnvironment(variables);
    }
    child.setProcessChannelMode(QProcess::MergedChannels);
    if (!inputFile.isEmpty())
        child.setStandardInputFile(inputFile);
    child.start();
    // On a failed start the result keeps its defaults: not started, exit code -1, no output.
    if (!child.waitForStarted(-1))
        return result;
    result.started = true;
    if (processEvents) {
        WaitUntil([&] { return child.state() == QProcess::NotRunning; }, timeoutMs);
    } else {
        child.waitForFinished(timeoutMs);
    }
    // Still running here means the time ran out. The child is killed and reported as crashed, and
    // the short wait lets its end be noticed before the output and exit code are read.
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(5000);
        result.crashed = true;
    }
    result.output = child.readAll();
    result.crashed = result.crashed || child.exitStatus() == QProcess::CrashExit;
    result.exitCode = child.exitCode();
    return result;
}

} // namespace process
