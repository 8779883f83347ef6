#include "common/UpdateFiles.h"

#include "common/ConfigSettings.h"
#include "common/ProcessTools.h"
#include "common/VelmTools.h"
#include "platform/Dialogs.h"
#include "platform/process/ExecutableFile.h"
#include "platform/process/ProcessTable.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/signature/Signature.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdlib>
#include <vector>

namespace {

const QString Title = QStringLiteral("Atualização");

// Program files are started by the user and by the other programs.
constexpr QFileDevice::Permissions ProgramPermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
    QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser | QFileDevice::ReadGroup |
    QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

// The lines the update log keeps: enough for many runs, while refusals repeated at every start
// cannot grow it without end.
constexpr int LogLinesKept = 2000;

QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString scriptsFolder()
{
    return GetTecFolder() + QStringLiteral("mysql/bin/scripts/");
}

QString signatureOf(const QString &file)
{
    return file + QStringLiteral(".sig");
}

// A waiting program goes together with its signature.
void removeWaiting(const QString &source)
{
    QFile::remove(source);
    QFile::remove(signatureOf(source));
}

// Adds the lines to the document, one paragraph each, under the date and time, and writes it
// to `path`.
bool writeUpdateLog(QTextDocument &document, QStringList lines, const QString &path)
{
    lines.prepend(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    const bool empty = document.isEmpty();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0 || !empty)
            cursor.insertBlock();
        cursor.insertText(lines[i]);
    }
    if (document.blockCount() > LogLinesKept) {
        QTextCursor oldest(&document);
        oldest.setPosition(
            document.findBlockByNumber(document.blockCount() - LogLinesKept).position(),
            QTextCursor::KeepAnchor);
        oldest.removeSelectedText();
    }
    QSaveFile file(path);
    QDir().mkpath(QFileInfo(file.fileName()).path());
    return file.open(QIODevice::WriteOnly) && file.write(RtfWriter::write(&document)) >= 0 &&
           file.commit();
}

// Copies a program waiting outside our folder, with its signature, into scripts/ when its
// version marker says it is newer than the installed one. Empty when there is nothing to do.
QString stagedCopyOf(const QString &source, const QString &target)
{
    const QString version = ReadVersionMarker(source);
    if (!version.isEmpty() && CompareVersions(version, GetAppVersion(target)) <= 0)
        return {};
    const QString staged = scriptsFolder() + QFileInfo(source).fileName();
    removeWaiting(staged);
    if (!QDir().mkpath(scriptsFolder()) || !QFile::copy(source, staged))
        return {};
    QFile::copy(signatureOf(source), signatureOf(staged));
    return staged;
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
    removeWaiting(source);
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

QString MissingPublisherKey()
{
    if (!ConfigSettings::ChavePublicaEditor().isEmpty())
        return {};
    return ConfigSettings::ChavePublicaGravada()
               ? QStringLiteral("A chave pública do editor (ATUALIZACAO ChavePublica) não é "
                                "válida")
               : QStringLiteral("A chave pública do editor (ATUALIZACAO ChavePublica) não está "
                                "configurada");
}

ProgramFileCheck CheckProgramFile(const QString &file, const QString &installed)
{
    ProgramFileCheck check;
    const QString name = QFileInfo(file).fileName();
    const auto refuse = [&](const QString &reason) {
        check.reason = reason;
        return check;
    };
    check.version = ReadVersionMarker(file);
    if (!check.version.isEmpty() && CompareVersions(check.version, GetAppVersion(installed)) <= 0) {
        check.result = ProgramFileCheck::NotNewer;
        return refuse(QStringLiteral("O programa %1 (%2) não é mais novo que o instalado.")
                          .arg(name, check.version));
    }
    const QByteArray publicKey = ConfigSettings::ChavePublicaEditor();
    if (publicKey.isEmpty())
        return refuse(MissingPublisherKey() + QLatin1Char('.'));
    QFile program(file);
    QFile signature(signatureOf(file));
    if (!signature.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("O programa %1 não traz a sua assinatura (%2).")
                          .arg(name, QFileInfo(signature).fileName()));
    if (!program.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("Não foi possível ler %1.").arg(file));
    if (!Signature::Verify(program.readAll(), signature.read(Signature::kSignatureBytes + 1),
                           publicKey))
        return refuse(
            QStringLiteral("A assinatura do programa %1 não confere com a chave do editor.")
                .arg(name));
    QString why;
    if (!process::IsExecutableForThisMachine(file, &why))
        return refuse(QStringLiteral("O arquivo %1 não é um programa para este computador: %2.")
                          .arg(name, why));
    // Only a file that says which version it is counts as one of the programs.
    if (check.version.isEmpty())
        return refuse(QStringLiteral("O programa %1 não traz uma versão válida.").arg(name));
    check.result = ProgramFileCheck::Accepted;
    return check;
}

QString UpdateLogFile()
{
    return QFileInfo(GetPellaroApp()).absolutePath() + QStringLiteral("/updatelog.rtf");
}

bool WriteUpdateLog(const QStringList &lines, const QString &file)
{
    QTextDocument document;
    return writeUpdateLog(document, lines, file.isEmpty() ? UpdateLogFile() : file);
}

bool AppendToUpdateLog(const QStringList &lines)
{
    QTextDocument document;
    QFile existing(UpdateLogFile());
    if (existing.open(QIODevice::ReadOnly))
        RtfReader::read(existing.readAll(), &document);
    return writeUpdateLog(document, lines, UpdateLogFile());
}

UpdateResult UpdateFile(const QString &source, const QString &target, bool silent,
                        const BeforeRestart &beforeRestart)
{
    if (!QFileInfo::exists(source))
        return UpdateResult::NotNeeded;
    const bool ours =
        cleanAbsolute(QFileInfo(source).absolutePath()) == cleanAbsolute(scriptsFolder());
    // Others may write to the LocalHosts folder: a newer file there is checked and installed
    // from a copy in our own folder, so the bytes checked are the bytes installed.
    const QString waiting = ours ? source : stagedCopyOf(source, target);
    if (waiting.isEmpty())
        return UpdateResult::NotNeeded;
    const ProgramFileCheck check = CheckProgramFile(waiting, target);
    if (check.result == ProgramFileCheck::NotNewer) {
        if (!ours)
            removeWaiting(waiting);
        return UpdateResult::NotNeeded;
    }
    if (check.result == ProgramFileCheck::Refused) {
        // Only what waits in our own folder is removed; the LocalHosts folder is the
        // installer's, and a refused file there is refused again at the next start.
        removeWaiting(waiting);
        const QStringList lines{
            QStringLiteral("O arquivo %1 não substituiu %2.")
                .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(target)),
            check.reason,
            ours ? QStringLiteral("O arquivo foi removido.")
                 : QStringLiteral("O arquivo fica onde está e será recusado de novo.")};
        if (!AppendToUpdateLog(lines))
            qWarning("%s", qUtf8Printable(lines.join(QLatin1Char(' '))));
        return UpdateResult::Refused;
    }

    if (!silent &&
        Dialogs::question(nullptr, Title,
                          QStringLiteral("Existe uma atualização para este aplicativo (") +
                              QFileInfo(target).fileName() +
                              QStringLiteral("), Deseja atualizar agora?")) != QMessageBox::Yes)
        return UpdateResult::Declined;

    if (isRunningProgram(target)) {
        if (!ours)
            removeWaiting(source);
        return UpdateME(waiting, target, beforeRestart) ? UpdateResult::Updated
                                                        : UpdateResult::Failed;
    }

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
    if (!replaceFile(waiting, target))
        return UpdateResult::Failed;
    if (!ours)
        removeWaiting(source);
    return UpdateResult::Updated;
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
        return scriptsFolder();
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
    const QString exchange = scriptsFolder();
    if (includeVelmora)
        UpdateFile(exchange + QStringLiteral("Velmora"), folder + QStringLiteral("Velmora"), false);
    UpdateFile(exchange + QStringLiteral("Pellaro"), GetPellaroApp(),
               !ConfigSettings::ConfirmaTroca(QStringLiteral("Pellaro")), beforeRestart);
}
