#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Moves program files that wait in an exchange folder into their place in the installation,
// when they are newer than the installed ones. Pellaro's updater unpacks them into
// mysql/bin/scripts/; an installer may leave them in the UPDATE LocalHosts folder. Each waits
// with its detached signature beside it (<program>.sig).

// Compares version texts number by number ("2.0.0.10" is newer than "2.0.0.9"); a missing
// part counts as 0. Negative, zero or positive, as a is older, equal or newer than b.
int CompareVersions(const QString &a, const QString &b);

// Whether `version` is newer than that of the program file `installed` (GetAppVersion): only a
// newer program ever replaces an installed one.
bool NewerThanInstalled(const QString &version, const QString &installed);
// For the log: the program file `installed` is up to date with `version` offered.
QString UpToDateText(const QString &installed, const QString &version);

// The one check every program file passes before it is installed, whichever way it came (the
// update site, the UPDATE LocalHosts folder, a file waiting in mysql/bin/scripts/): its
// signature `file` + ".sig" is the publisher's (ATUALIZACAO ChavePublica) for the program
// `installed` names in the version its marker carries, it is a program for this machine, and
// that version is newer than the installed file's.
struct ProgramFileCheck
{
    enum Result
    {
        Accepted,
        // The publisher's sound program, but not newer than the installed one: the installation
        // is up to date, nothing to refuse.
        NotNewer,
        Refused,
    };
    Result result = Refused;
    QString version; // the file's version marker
    QString reason;  // why it is not accepted, for the update log
};
ProgramFileCheck CheckProgramFile(const QString &file, const QString &installed);

// Why no program file can be checked: the publisher's key is missing or damaged. Empty when it
// is set.
QString MissingPublisherKey();

// updatelog.rtf beside Pellaro: the log of the update runs, one paragraph a line, each run's
// lines under its date and time. It keeps its most recent lines only. The writers answer false
// when the log cannot be written.
QString UpdateLogFile();
// The log of a table run, in place of what the log held; or in `file` instead of the update
// log (a run's own copy when the update log cannot be written).
bool WriteUpdateLog(const QStringList &lines, const QString &file = {});
// Adds the lines after what the log holds.
bool AppendToUpdateLog(const QStringList &lines);

enum class UpdateResult
{
    NotNeeded, // nothing waits, or the waiting file is not newer
    Declined,  // the user said no
    Updated,   // the new file is in place; a file waiting in mysql/bin/scripts/ is gone
    Failed,    // the installed file is as it was and the waiting file still waits
    Refused,   // the waiting file failed the check: logged, and removed from scripts/
    Waiting,   // the program is open: the file waits for a start when it is not
};

// Called just before the running program replaces itself and starts its new version; the
// program gives up what would keep the new one from starting (its single-instance lock).
using BeforeRestart = std::function<void()>;

// Replaces `target` by `source` when the source is newer. The waiting file and its signature are
// first copied into a private folder of ours, and that copy is what is checked
// (CheckProgramFile) and installed, whatever happens to the waiting file meanwhile. A file
// waiting in mysql/bin/scripts/ is consumed by its installation or refusal; one in the
// installer's LocalHosts folder is left where it is. Unless `silent`, the user is asked first.
// A copy of the target that is running (the current user's, started from that very file) holds
// the user's work: silently it is left alone and the file waits for a start when it does not
// run; otherwise the user is asked before it is ended. The installed file is moved to target +
// ".old" until the copy is in place, and put back when the copy fails. When the target is the
// running program, UpdateME takes over. Every outcome but NotNeeded goes to the update log.
UpdateResult UpdateFile(const QString &source, const QString &target, bool silent,
                        const BeforeRestart &beforeRestart = {});

// Replaces the running program and starts the new one with the same arguments, then ends this
// process at once. A running program file can be replaced by a rename on Linux (the process
// keeps the old file's contents), so no helper script waits for it to end. Returns false, and
// the program carries on, only when the new file could not be put in place.
bool UpdateME(const QString &source, const QString &target,
              const BeforeRestart &beforeRestart = {});

// The folder waiting program files are taken from at Velmora's start, with a trailing "/":
// mysql/bin/scripts/ of the installation, or the UPDATE LocalHosts folder when UPDATE
// LocalFirst is "1" (empty when that folder is not set).
QString ExchangeFolder();

// Velmora's start: Velmora, Dravik and Pellaro from the exchange folder, each replaced silently
// when its ATUALIZACAO confirmation key is "0", else after the questions.
void UpdateProgramsAtStart(const BeforeRestart &beforeRestart = {});

// Pellaro, after an update run: from mysql/bin/scripts/, Velmora (always asked) when
// `includeVelmora` (the scheduled run), then Pellaro itself, silently when ATUALIZACAO
// ConfirmarPellaro is "0".
void UpdateProgramsAfterUpdateRun(bool includeVelmora, const BeforeRestart &beforeRestart = {});
