/*
 * Finds processes by name or by path among the current user's, ends them, and starts programs in
 * the program file's own folder. A search by name goes through LinuxFileName and ignores case,
 * while a search by path needs an exact match. KillTask also tests that a process lies in the
 * installation before it hands the pids to EndProcesses, which takes its pids as given. A failed
 * start throws in ExecProcess but comes back as false from ExecAndWait.
 */
#include "common/ProcessTools.h"

#include "common/VelmTools.h"
#include "platform/Error.h"
#include "platform/process/ProcessTable.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString fileNamePart(const QString &name)
{
    return QFileInfo(name).fileName();
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The installation folder as given and with its links resolved, each with a trailing "/".
QStringList installationFolders()
{
    QStringList folders;
    // The slash at the end keeps sibling folders out: "/opt/tec/" is no prefix of
    // "/opt/tec2/mysqld", while "/opt/tec" would be.
    const QString folder = QDir::cleanPath(GetTecFolder()) + QLatin1Char('/');
    folders << folder;
    // The canonical path is empty when the folder does not exist; the folder as given then stands
    // alone in the list.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (!canonical.isEmpty() && canonical + QLatin1Char('/') != folder)
        folders << canonical + QLatin1Char('/');
    return folders;
}

bool belongsToInstallation(const process::ProcessInfo &info, const QStringList &folders)
{
    for (const QString &folder : folders) {
        if (info.path.startsWith(folder) || info.exe.startsWith(folder))
            return true;
    }
    return false;
}

// The path a process started as `program` has in the process table.
QString startedAs(const QString &program)
{
    return QDir::cleanPath(QFileInfo(program).absoluteFilePath());
}

} // namespace

// Drops one ending, in upper or lower case: "PELLARO.EXE" gives "PELLARO", which sameName still
// matches with "Pellaro".
QString LinuxFileName(const QString &name)
{
    static const QString exe = QStringLiteral(".exe");
    if (name.endsWith(exe, Qt::CaseInsensitive))
        return name.left(name.size() - exe.size());
    return name;
}

qint64 GetHandleByExe(const QString &name, bool wholeName)
{
    // The ".exe" is dropped in both modes; wholeName only decides whether a folder part stays in
    // the name.
    const QString wanted = LinuxFileName(wholeName ? name : fileNamePart(name));
    for (const process::ProcessInfo &info : process::currentUserProcesses()) {
        if (sameName(info.name, wanted))
            return info.pid;
    }
    return 0;
}

bool IsRunning(const QString &name)
{
    return GetHandleByExe(name, false) != 0;
}

bool KillTask(const QString &name, int timeoutMs)
{
    const QString wanted = LinuxFileName(fileNamePart(name));
    const QStringList folders = installationFolders();
    std::vector<qint64> pids;
    for (const process::ProcessInfo &info : process::currentUserProcesses()) {
        if (sameName(info.name, wanted) && belongsToInstallation(info, folders))
            pids.push_back(info.pid);
    }
    // No match gives false before EndProcesses is reached, so a caller cannot tell "nothing ran"
    // from "some are left".
    return !pids.empty() && EndProcesses(pids, timeoutMs);
}

std::vector<qint64> GetHandlesByPath(const QString &program)
{
    const QString wanted = startedAs(program);
    std::vector<qint64> pids;
    for (const process::ProcessInfo &info : process::currentUserProcesses()) {
        if (info.path == wanted)
            pids.push_back(info.pid);
    }
    return pids;
}

bool RunsProgram(qint64 pid, const QString &program)
{
    const std::optional<process::ProcessInfo> info = process::currentUserProcess(pid);
    return info && info->path == startedAs(program);
}

bool EndProcesses(const std::vector<qint64> &pids, int timeoutMs)
{
    return process::terminate(pids, timeoutMs);
}

// Text for messages only: parameters are joined without quotes, so one that holds a space reads
// like two. The programs are started from the separate list instead.
QString CommandLine(const QString &file, const QStringList &parameters)
{
    return QLatin1Char('"') + file + QStringLiteral("\" ") + parameters.join(QLatin1Char(' '));
}

qint64 ExecProcess(const QString &file, const QStringList &parameters, int showMode, bool wait)
{
    Q_UNUSED(showMode);
    const QString folder = QFileInfo(file).absolutePath();
    qint64 pid = 0;
    bool started = false;
    // A program that was waited for leaves no pid to return, so success is kept apart in `started`
    // and the result stays 0. Its exit code is not looked at.
    if (wait) {
        started = process::run(file, parameters, folder, false).started;
    } else {
        pid = process::startDetached(file, parameters, folder);
        started = pid != 0;
    }
    if (!started) {
        throw TecError(QStringLiteral("Não foi possivel executar o aplicativo: \r\n") +
                       CommandLine(file, parameters));
    }
    return pid;
}

qint64 ExecAndGo(const QString &file, const QStringList &parameters, int showMode, bool wait)
{
    return ExecProcess(file, parameters, showMode, wait);
}

bool ExecAndWait(const QString &file, const QStringList &parameters, int showMode)
{
    Q_UNUSED(showMode);
    return process::run(file, parameters, QFileInfo(file).absolutePath(), true).started;
}
