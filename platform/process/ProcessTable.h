#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// The current user's processes, read from /proc. Other users' processes are never listed, so
// nothing built on this table can reach them.
namespace process {

struct ProcessInfo
{
    qint64 pid = 0;
    // The file name the program was started under (argv[0] or the kernel's command name). A
    // program started through a link keeps the link's name, as the server started through
    // "mysqld-opt" does.
    QString name;
    // The absolute path it was started under when argv[0] names one, else the executable the
    // kernel reports.
    QString path;
    // The executable after links are resolved, without a " (deleted)" suffix.
    QString exe;
};

// Live processes of the current user, zombies left out. An unreadable /proc gives an empty list.
std::vector<ProcessInfo> currentUserProcesses();

// The one process `pid` when it is a live process of the current user, described as in
// currentUserProcesses(); reads only that process's entries, not the whole table.
std::optional<ProcessInfo> currentUserProcess(qint64 pid);

// The process exists and has not ended (a zombie waiting for its parent counts as ended).
bool isAlive(qint64 pid);

// Asks every process to end (SIGTERM), waits up to `timeoutMs` for them to go and then forces
// the rest (SIGKILL). Returns true when none of them is left.
bool terminate(const std::vector<qint64> &pids, int timeoutMs);

// Sends SIGKILL at once and waits for the processes to go.
bool kill(const std::vector<qint64> &pids, int timeoutMs);

// Starts a program without a shell; it outlives us. Returns its pid, or 0 when it could not be
// started.
qint64 startDetached(const QString &program, const QStringList &arguments,
                     const QString &workingFolder);

// Runs a program without a shell and waits for it. With `processEvents` the wait keeps the
// event loop running; otherwise it blocks. `environment` ("NAME=value") is set over the
// inherited environment. Returns false when it could not be started.
struct RunResult
{
    bool started = false;
    int exitCode = -1;
    bool crashed = false;
    QByteArray output; // standard output and error, merged
};
RunResult run(const QString &program, const QStringList &arguments, const QString &workingFolder,
              bool processEvents, const QString &inputFile = {}, int timeoutMs = -1,
              const QStringList &environment = {});

} // namespace process
