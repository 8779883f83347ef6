#include "common/UpdateFiles.h"

#include "common/ConfigSettings.h"
#include "common/ProcessTools.h"
#include "common/VelmTools.h"
#include "platform/Dialogs.h"
#include "platform/process/ProcessTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <vector>

namespace {

const QString Title = QStringLiteral("Atualização");

// Program files are started by the user and by the other programs.
constexpr QFileDevice::Permissions ProgramPermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
    QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser | QFileDevice::ReadGroup |
    QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool isRunningProgram(const QString &target)
{
    const QString running = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString canonical = QFileInfo(target).canonicalFilePath();
    return !canonical.isEmpty() && canonical == running;
}

// The current user's processes started from this very file, also those still running a copy
// that an earlier update replaced.
std::vector<qint64> processesOf(const QString &target)
{
    const QString path = cleanAbsolute(target);
    const QString canonical = QFileInfo(target).canonicalFilePath();
    std::vector<qint64> pids;
    for (const process::ProcessInfo &info : process::currentUserProcesses()) {
        if (info.path == path || (!canonical.isEmpty() && info.exe == canonical))
            pids.push_back(info.pid);
    }
    return pids;
}

// Copies the source beside the target and renames it over the target, keeping the installed
// file as target + ".old" until the new one is in place. On failure everything is as before.
bool replaceFile(const QString &source, const QString &target)
{
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    const QString incoming = target + QStringLiteral(".new");
    const QString backup = target + QStringLiteral(".old");
    // Both are this unit's own names, left over from an interrupted update at most.
    QFile::remove(incoming);
    QFile::remove(backup);

    if (!QFile::copy(source, incoming) || !QFile::setPermissions(incoming, ProgramPermissions)) {
        QFile::remove(incoming);
        return false;
    }
    const bool hadTarget = QFileInfo::exists(target);
    if (hadTarget && !QFile::rename(target, backup)) {
        QFile::remove(incoming);
        return false;
    }
    if (!QFile::rename(incoming, target)) {
        QFile::remove(incoming);
        if (hadTarget)
            QFile::rename(backup, target);
        return false;
    }
    QFile::remove(backup);
    // A waiting file that cannot be removed (a read-only folder) is found equal next time.
    QFile::remove(source);
    return true;
}

} // namespace

int CompareVersions(const QString &a, const QString &b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < qMax(left.size(), right.size()); ++i) {
        const qulonglong l = i < left.size() ? left[i].toULongLong() : 0;
        const qulonglong r = i < right.size() ? right[i].toULongLong() : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

UpdateResult UpdateFile(const QString &source, const QString &target, bool silent,
                        const BeforeRestart &beforeRestart)
{
    // Only a file that says which version it is counts as one of the programs.
    const QString waiting = ReadVersionMarker(source);
    if (waiting.isEmpty() || CompareVersions(GetAppVersion(target), waiting) >= 0)
        return UpdateResult::NotNeeded;

    if (!silent &&
        Dialogs::question(nullptr, Title,
                          QStringLiteral("Existe uma atualização para este aplicativo (") +
                              QFileInfo(target).fileName() +
                              QStringLiteral("), Deseja atualizar agora?")) != QMessageBox::Yes)
        return UpdateResult::Declined;

    if (isRunningProgram(target))
        return UpdateME(source, target, beforeRestart) ? UpdateResult::Updated
                                                       : UpdateResult::Failed;

    const std::vector<qint64> running = processesOf(target);
    if (!running.empty()) {
        if (!silent &&
            Dialogs::question(
                nullptr, Title,
                QStringLiteral(
                    "Este Programa esta sendo executado, Para continuar, precisa ser fechado!")) !=
                QMessageBox::Yes)
            return UpdateResult::Declined;
        if (!EndProcesses(running))
            return UpdateResult::Failed;
    }
    return replaceFile(source, target) ? UpdateResult::Updated : UpdateResult::Failed;
}

bool UpdateME(const QString &source, const QString &target, const BeforeRestart &beforeRestart)
{
    if (!replaceFile(source, target))
        return false;
    if (beforeRestart)
        beforeRestart();
    process::startDetached(target, QCoreApplication::arguments().mid(1),
                           QFileInfo(target).absolutePath());
    // At once and without clean-up, as the old version would otherwise go on running beside
    // the new one.
    std::_Exit(0);
}

QString ExchangeFolder()
{
    if (!ConfigSettings::AtualizacaoLocalPrimeiro())
        return GetTecFolder() + QStringLiteral("mysql/bin/scripts/");
    const QString local = ConfigSettings::PastaAtualizacaoLocal();
    if (local.isEmpty())
        return {};
    return QDir::cleanPath(local) + QLatin1Char('/');
}

void UpdateProgramsAtStart(const BeforeRestart &beforeRestart)
{
    const QString exchange = ExchangeFolder();
    if (exchange.isEmpty())
        return;
    const QString folder = GetTecFolder();
    struct Program
    {
        const char *file;
        const char *installedAs;
    };
    // Velmora before the others: replacing itself restarts the start-up, which then moves the
    // rest into place.
    const Program programs[] = {
        {"Velmora", "Velmora"},
        {"Dravik", "Dravik"},
        {"Pellaro", "mysql/bin/Pellaro"},
    };
    for (const Program &p : programs) {
        UpdateFile(exchange + QLatin1String(p.file), folder + QLatin1String(p.installedAs),
                   !ConfigSettings::ConfirmaTroca(QLatin1String(p.file)), beforeRestart);
    }
}

void UpdateProgramsAfterUpdateRun(bool includeVelmora, const BeforeRestart &beforeRestart)
{
    const QString folder = GetTecFolder();
    const QString exchange = folder + QStringLiteral("mysql/bin/scripts/");
    if (includeVelmora)
        UpdateFile(exchange + QStringLiteral("Velmora"), folder + QStringLiteral("Velmora"), false);
    UpdateFile(exchange + QStringLiteral("Pellaro"), GetPellaroApp(),
               !ConfigSettings::ConfirmaTroca(QStringLiteral("Pellaro")), beforeRestart);
}
