#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Finding, ending and starting the programs of the suite and the database server.
//
// Programs are named by the file name they were started under. Only the current user's
// processes are ever seen, and only processes of this installation (started from below
// GetTecFolder()) are ever ended.

// Show modes of the callers; Linux programs choose their own windows, so they are not used.
inline constexpr int kShowHide = 0;
inline constexpr int kShowNormal = 1;
inline constexpr int kShow = 5;

// How long a program gets to end by itself before it is forced.
inline constexpr int kEndTimeoutMs = 30000;

// The file name a program has here: "Pellaro.exe" is "Pellaro", "mysqld-opt.exe" is "mysqld-opt".
// Names arriving from the update site or older settings carry the ".exe".
QString LinuxFileName(const QString &name);

// The first process whose name equals the file-name part of `name` (wholeName off), or whose
// name equals `name` as a whole (wholeName on: a path then matches nothing). 0 when none.
qint64 GetHandleByExe(const QString &name, bool wholeName);
bool IsRunning(const QString &name);

// Ends every process of this installation named as the file-name part of `name`: asked to end,
// forced after `timeoutMs`. True when some ran and none is left; false when nothing ran.
bool KillTask(const QString &name, int timeoutMs = kEndTimeoutMs);

// The current user's processes started as exactly `program` (an absolute path).
std::vector<qint64> GetHandlesByPath(const QString &program);
// The process `pid` is one of them; reads only that process's entries, not the whole table.
bool RunsProgram(qint64 pid, const QString &program);
// Asks the processes to end, forces them after `timeoutMs`; true when none is left.
bool EndProcesses(const std::vector<qint64> &pids, int timeoutMs = kEndTimeoutMs);

// Starts `file` with `parameters` (no shell) in the file's own folder; with `wait`, blocks until
// it ends. Throws TecError "Não foi possivel executar o aplicativo: \r\n" + command line when it
// cannot be started. Returns the pid of a program left running, else 0.
qint64 ExecProcess(const QString &file, const QStringList &parameters, int showMode, bool wait);
qint64 ExecAndGo(const QString &file, const QStringList &parameters, int showMode, bool wait);

// Runs `file` and keeps the event loop running until it ends; false when it could not start.
bool ExecAndWait(const QString &file, const QStringList &parameters, int showMode);

// The command line as the error messages show it: the quoted file, a space, the parameters.
QString CommandLine(const QString &file, const QStringList &parameters);
