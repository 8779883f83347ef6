#include "common/UpdateFiles.h"

#include "common/ConfigSettings.h"
#include "common/ProcessTools.h"
#include "common/SignedUpdate.h"
#include "common/VelmTools.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/FileErrors.h"
#include "platform/process/ExecutableFile.h"
#include "platform/process/ProcessTable.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/signature/Signature.h"
#include "platform/zip/ZipArchive.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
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

// Whether the file lies in mysql/bin/scripts/, whatever path leads there: what waits there is
// ours to consume, what waits in the installer's LocalHosts folder is not.
bool inScriptsFolder(const QString &file)
{
    const QString folder = QFileInfo(QFileInfo(file).absolutePath()).canonicalFilePath();
    return !folder.isEmpty() && folder == QFileInfo(GetScriptsDir()).canonicalFilePath();
}

// Copies the regular file `from` (a link is followed; a pipe or device is refused, so that
// nothing waits on it) into the new file `to`, reading it once. False when `from` does not
// exist. Throws TecError when it cannot be copied whole or holds more than `limit` bytes.
bool copyRegularFile(const QString &from, const QString &to, qint64 limit)
{
    const auto fail = [&](const QString &why) {
        return TecError(QStringLiteral("Não foi possível copiar %1: %2")
                            .arg(QDir::toNativeSeparators(from), why));
    };
    const auto unread = [&](int error) {
        return fail(error == EACCES || error == EPERM
                        ? QStringLiteral("não há permissão para lê-lo")
                        : QStringLiteral("o sistema recusou a leitura (erro %1)").arg(error));
    };
    const int fd = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return false;
        throw unread(errno);
    }
    const auto closes = qScopeGuard([fd] { ::close(fd); });
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        throw fail(QStringLiteral("não é um arquivo comum"));
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw fail(WhyFileNotWritten(to));
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 read = ::read(fd, buffer.data(), size_t(buffer.size()));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            throw unread(errno);
        if (read == 0)
            return true;
        total += read;
        if (total > limit)
            throw fail(QStringLiteral("tem mais que %1 bytes").arg(limit));
        if (out.write(buffer.constData(), read) != read)
            throw fail(WhyFileNotWritten(to));
    }
}

// A waiting program file and its signature, copied into a private folder of ours (a unique
// name, readable by us only, removed with this object): what is checked and installed is read
// from the copy, so nothing put in the waiting file's place meanwhile can be installed.
class PrivateCopy
{
public:
    // Throws TecError when the file cannot be copied.
    PrivateCopy(const QString &source, const QString &name)
        : m_folder(TempDir() + QStringLiteral("TEC-programa-XXXXXX"))
    {
        if (!m_folder.isValid())
            throw TecError(
                QStringLiteral("Não foi possível criar uma pasta temporária em %1: %2")
                    .arg(QDir::toNativeSeparators(TempDir()), WhyFolderTakesNoFile(TempDir())));
        m_file = m_folder.filePath(name);
        if (!copyRegularFile(source, m_file, ZipArchive::MaxProgramFile))
            throw TecError(QStringLiteral("O arquivo %1 não existe mais.")
                               .arg(QDir::toNativeSeparators(source)));
        copyRegularFile(signatureOf(source), signatureOf(m_file), Signature::kSignatureBytes);
    }

    QString file() const { return m_file; }
    // For a program that ends without clean-up once its new version is in place.
    void remove() { m_folder.remove(); }

private:
    QTemporaryDir m_folder;
    QString m_file;
};

void logLines(const QStringList &lines)
{
    if (!AppendToUpdateLog(lines))
        qWarning("%s", qUtf8Printable(lines.join(QLatin1Char(' '))));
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
// file as target + ".old" until the new one is in place. On failure everything is as before and
// the reason is returned; empty on success.
QString replaceFile(const QString &source, const QString &target)
{
    const QString incoming = target + QStringLiteral(".new");
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return WhyFileNotWritten(incoming);
    const QString backup = target + QStringLiteral(".old");
    // Both are this unit's own names, left over from an interrupted update at most.
    QFile::remove(incoming);
    QFile::remove(backup);

    if (!QFile::copy(source, incoming) || !QFile::setPermissions(incoming, ProgramPermissions)) {
        QFile::remove(incoming);
        return QStringLiteral("não foi possível gravar %1: %2")
            .arg(QDir::toNativeSeparators(incoming), WhyFileNotWritten(incoming));
    }
    const bool hadTarget = QFileInfo::exists(target);
    if (hadTarget && !QFile::rename(target, backup)) {
        QFile::remove(incoming);
        return QStringLiteral("não foi possível mover %1 para %2: %3")
            .arg(QDir::toNativeSeparators(target), QDir::toNativeSeparators(backup),
                 WhyFileNotMoved(target, backup));
    }
    if (!QFile::rename(incoming, target)) {
        QFile::remove(incoming);
        if (hadTarget)
            QFile::rename(backup, target);
        return QStringLiteral("não foi possível mover %1 para %2: %3")
            .arg(QDir::toNativeSeparators(incoming), QDir::toNativeSeparators(target),
                 WhyFileNotMoved(incoming, target));
    }
    QFile::remove(backup);
    return {};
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

bool NewerThanInstalled(const QString &version, const QString &installed)
{
    return CompareVersions(version, GetAppVersion(installed)) > 0;
}

QString UpToDateText(const QString &installed, const QString &version)
{
    return QStringLiteral("O programa %1 já está atualizado: a versão instalada é %2 e a "
                          "oferecida é %3.")
        .arg(QFileInfo(installed).fileName(), GetAppVersion(installed), version);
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
    // The program the file would replace: the signature must be the publisher's for that one.
    const QString name = QFileInfo(installed).fileName();
    const auto refuse = [&](const QString &reason) {
        check.reason = reason;
        return check;
    };
    check.version = ReadVersionMarker(file);
    const QByteArray publicKey = ConfigSettings::ChavePublicaEditor();
    if (publicKey.isEmpty())
        return refuse(MissingPublisherKey() + QLatin1Char('.'));
    // Only a file that says which version it is counts as one of the programs.
    if (check.version.isEmpty())
        return refuse(QStringLiteral("O programa %1 não traz uma versão válida.").arg(name));
    QFile signature(signatureOf(file));
    if (!signature.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("O programa %1 não traz a sua assinatura (%2).")
                          .arg(name, name + QStringLiteral(".sig")));
    try {
        SignedUpdate signedUpdate(SignedUpdate::Kind::Program, name, check.version);
        signedUpdate.addFile(name, file);
        if (!signedUpdate.verify(signature.read(Signature::kSignatureBytes + 1), publicKey))
            return refuse(QStringLiteral("A assinatura não confere com a chave do editor para o "
                                         "programa %1 na versão %2.")
                              .arg(name, check.version));
    } catch (const TecError &error) {
        return refuse(error.message());
    }
    QString why;
    if (!process::IsExecutableForThisMachine(file, &why))
        return refuse(QStringLiteral("O arquivo %1 não é um programa para este computador: %2.")
                          .arg(name, why));
    // Asked last, so that a forged file is refused as such whatever version it claims.
    if (!NewerThanInstalled(check.version, installed)) {
        check.result = ProgramFileCheck::NotNewer;
        check.reason = UpToDateText(installed, check.version);
        return check;
    }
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
    // A marker that says the file is not newer spares copying it at every start; only the copy's
    // own marker lets a file in.
    const QString marker = ReadVersionMarker(source);
    if (!marker.isEmpty() && !NewerThanInstalled(marker, target))
        return UpdateResult::NotNeeded;

    const bool ours = inScriptsFolder(source);
    const QString name = QFileInfo(target).fileName();
    std::optional<PrivateCopy> copy;
    ProgramFileCheck check;
    try {
        copy.emplace(source, name);
        check = CheckProgramFile(copy->file(), target);
    } catch (const TecError &error) {
        logLines({QStringLiteral("Não foi possível instalar o programa %1: %2")
                      .arg(name, error.message()),
                  QStringLiteral("O programa instalado ficou como estava.")});
        return UpdateResult::Failed;
    }
    if (check.result == ProgramFileCheck::NotNewer)
        return UpdateResult::NotNeeded;
    if (check.result == ProgramFileCheck::Refused) {
        // Only what waits in our own folder is removed; the LocalHosts folder is the
        // installer's, and a refused file there is refused again at the next start.
        if (ours)
            removeWaiting(source);
        logLines({QStringLiteral("O arquivo %1 não substituiu %2.")
                      .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(target)),
                  check.reason,
                  ours ? QStringLiteral("O arquivo foi removido.")
                       : QStringLiteral("O arquivo fica onde está e será recusado de novo.")});
        return UpdateResult::Refused;
    }
    const QString program = name + QLatin1Char(' ') + check.version;
    const auto declined = [&] {
        logLines({QStringLiteral("A instalação do programa %1 não foi aceita; ela será oferecida "
                                 "de novo.")
                      .arg(program)});
        return UpdateResult::Declined;
    };
    const auto failed = [&](const QString &why) {
        logLines({QStringLiteral("Não foi possível instalar o programa %1: %2.").arg(program, why),
                  QStringLiteral("O programa instalado ficou como estava.")});
        return UpdateResult::Failed;
    };
    const auto installed = [&] {
        if (ours)
            removeWaiting(source); // one that cannot be removed is found equal next time
        logLines({QStringLiteral("Programa %1 instalado em %2.")
                      .arg(program, QDir::toNativeSeparators(target))});
    };

    if (!silent &&
        Dialogs::question(nullptr, Title,
                          QStringLiteral("Existe uma atualização para este aplicativo (") + name +
                              QStringLiteral("), Deseja atualizar agora?")) != QMessageBox::Yes)
        return declined();

    if (isRunningProgram(target)) {
        UpdateME(copy->file(), target, [&] {
            installed();
            copy->remove();
            if (beforeRestart)
                beforeRestart();
        });
        return failed(QStringLiteral("o programa em execução não pôde ser substituído"));
    }

    // A running copy may hold the user's unsaved work: it is never ended without asking.
    const std::vector<qint64> running = processesOf(target);
    if (!running.empty()) {
        if (silent) {
            logLines({QStringLiteral("O programa %1 está aberto: a versão %2 será instalada num "
                                     "próximo início, com ele fechado.")
                          .arg(name, check.version)});
            return UpdateResult::Waiting;
        }
        if (Dialogs::question(
                nullptr, Title,
                QStringLiteral(
                    "Este Programa esta sendo executado, Para continuar, precisa ser fechado!")) !=
            QMessageBox::Yes)
            return declined();
        if (!EndProcesses(running))
            return failed(QStringLiteral("o programa aberto não pôde ser fechado"));
    }
    if (const QString why = replaceFile(copy->file(), target); !why.isEmpty())
        return failed(why);
    installed();
    return UpdateResult::Updated;
}

bool UpdateME(const QString &source, const QString &target, const BeforeRestart &beforeRestart)
{
    if (!replaceFile(source, target).isEmpty())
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
        return GetScriptsDir();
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
    const QString exchange = GetScriptsDir();
    if (includeVelmora)
        UpdateFile(exchange + QStringLiteral("Velmora"), folder + QStringLiteral("Velmora"), false);
    UpdateFile(exchange + QStringLiteral("Pellaro"), GetPellaroApp(),
               !ConfigSettings::ConfirmaTroca(QStringLiteral("Pellaro")), beforeRestart);
}
