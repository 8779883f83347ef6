/*
 * Carries out one update of tables or programs, from the site's index to the installed or prepared
 * files and the log. RunUpdate leads the way: it picks the index lines to take, Download turns
 * them into tested local archives, and then ApplyTables swaps table files while the server is
 * down, or PreparePrograms leaves checked programs in the scripts folder for a later move.
 * CheckUpdates does the choosing alone and reports what it found. An entry travels through all
 * steps as its plain "name=version" line, and a step hands on just the lines it succeeded with, so
 * one bad entry does not hold back the others. Failures inside a step are thrown as TecError or
 * returned as a status, and end up in the shared problem list and log.
 */
#include "manager/UpdateRun.h"

#include "common/ConfigSettings.h"
#include "common/DataModulePrincipal.h"
#include "common/DataModuleacHTTP.h"
#include "common/ProcessTools.h"
#include "common/SignedUpdate.h"
#include "common/UpdateFiles.h"
#include "common/VelmTools.h"
#include "common/controls/MySqlManagerImpl.h"
#include "manager/FileTools.h"
#include "manager/ServerControl.h"
#include "manager/TableFiles.h"
#include "platform/Error.h"
#include "platform/FileErrors.h"
#include "platform/dataset/Connection.h"
#include "platform/zip/ZipArchive.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <vector>

namespace {

// Splits at the first '=': "abc=12" gives "abc". A line without '=' comes back whole, because
// left() with -1 returns the entire string.
QString nameOf(const QString &line)
{
    return line.left(line.indexOf(QLatin1Char('=')));
}

// The counterpart of nameOf: "abc=12" gives "12". Without an '=' the index is -1 + 1 = 0, so the
// whole line is returned here too.
QString versionOf(const QString &line)
{
    return line.mid(line.indexOf(QLatin1Char('=')) + 1);
}

// The archive of a program file on the site.
QString programArchiveName(const QString &line)
{
    return SignedUpdate::ArchiveName(LinuxFileName(nameOf(line)), versionOf(line));
}

// The local name is name and version run together, so "abc=12" becomes "abc12" in the downloads
// folder. With the version in it, an archive kept from another version is not taken for this one.
// Download and ApplyTables both need this same path.
QString tableArchiveFile(const QString &line)
{
    return GetDownloadsDir() + nameOf(line) + versionOf(line);
}

// A mark of the archive password, kept with an archive that it did not open: that archive is
// fetched again only once the password has changed. Empty when no password is configured.
QString passwordMark()
{
    try {
        // Keeps 16 hex digits, the first 8 bytes of the digest: enough to notice a changed
        // password without storing the password itself.
        return QString::fromLatin1(QCryptographicHash::hash("TEC-arquivos:" + ArchivePassword(),
                                                            QCryptographicHash::Sha256)
                                       .toHex()
                                       .left(16));
    } catch (const TecError &) {
        // A missing password is no error at this point; the empty mark makes Download skip the
        // comparison with the stored one.
        return {};
    }
}

// The text depends on the archive name alone, so Fail lists it once per archive, however often
// that archive is refused.
QString wrongPasswordText(const QString &archive)
{
    return QStringLiteral(
               "A senha de arquivos desta instalação (ATUALIZACAO SenhaArquivo) não abre "
               "o arquivo %1 do editor. Peça ao editor a senha dos arquivos de "
               "atualização e grave-a com o programa de instalação (tec-setup <pasta "
               "da instalação> --archive-password-file <arquivo com a senha>); até lá "
               "este arquivo não é baixado de novo.")
        .arg(archive);
}

} // namespace

UpdateRun::UpdateRun(QObject *parent) : QObject(parent) {}

// Pellaro's own path comes from GetPellaroApp; other programs sit directly in the Tec folder. The
// name is converted first, so the names of the index and local names lead to the same file.
QString UpdateRun::InstalledProgramPath(const QString &fileName)
{
    const QString name = LinuxFileName(fileName);
    return name == QLatin1String("Pellaro") ? GetPellaroApp() : GetTecFolder() + name;
}

// The leading :: picks the global function; without it the method would call itself without end.
QString UpdateRun::UpdateLogFile()
{
    return ::UpdateLogFile();
}

// Keeps two lists because they live differently: CheckUpdates empties m_log, which WriteLog saves
// in parts, while m_runLog keeps the earlier lines too and serves as the copy when the update log
// cannot be written.
void UpdateRun::Log(const QString &text)
{
    m_log << text;
    m_runLog << text;
    emit logged(text);
}

// A repeated problem is logged each time but listed once, so a notice built from the list does not
// say the same thing twice.
void UpdateRun::Fail(const QString &text)
{
    Log(text);
    if (!m_problems.contains(text))
        m_problems << text;
}

// `row` is the entry's place in the list shown, `step` its turn in the work. They differ in
// ApplyTables, which walks the list backwards. Both counters must be set before EntryProgress,
// which computes the total from them.
void UpdateRun::StartEntry(int row, int step, int count)
{
    m_step = step;
    m_steps = count;
    emit entryStarted(row, count);
    EntryProgress(0);
}

// Each entry is an equal share of the total. With 4 entries, the third at 50 percent gives (2 *
// 100 + 50) / 4 = 62. A negative percentage, such as one for an unknown size, counts as 0, and the
// guard avoids dividing by zero before a first StartEntry.
void UpdateRun::EntryProgress(int percent)
{
    if (m_steps > 0)
        emit totalProgress(((m_step - 1) * 100 + std::clamp(percent, 0, 100)) / m_steps);
}

// Rejected lines are only logged, while a failure to get the index also becomes a problem of the
// run. The accepted lines are returned in either case.
QStringList UpdateRun::RemoteIndex(UpdateKind kind)
{
    QStringList remote, rejected;
    QString failure;
    GetUpdateListByConfig(remote, kind == UpdateKind::Programs, &rejected, &failure);
    for (const QString &line : std::as_const(rejected))
        Log(QStringLiteral("Entrada ignorada na lista do servidor: ") + line);
    if (!failure.isEmpty())
        Fail(failure);
    return remote;
}

// Returns how many lines the site offered, not how many were chosen, so callers can tell "nothing
// came" (0) from "all up to date" (positive, with an empty list). When nothing came, `list` is
// left as it was.
int UpdateRun::GetUpdates(UpdateKind kind, QStringList &list)
{
    const bool programs = kind == UpdateKind::Programs;
    const QStringList remote = RemoteIndex(kind);
    if (remote.isEmpty())
        return 0;
    list.clear();
    for (const QString &line : std::as_const(remote)) {
        if (programs) {
            // Only newer programs, than the one recorded and than the one in place: an older
            // one offered by the site would be a downgrade, an equal one a download for nothing.
            const QString recorded = ConfigSettings::VersaoPrograma(nameOf(line));
            // Both comparisons are needed because PreparePrograms records a version before the
            // file is moved into place. With 2.0 installed and 2.1 prepared and recorded, an
            // offered 2.1 is newer than the file but not than the record, so it is not downloaded
            // a second time.
            if (CompareVersions(versionOf(line), recorded) > 0 &&
                NewerThanInstalled(versionOf(line), InstalledProgramPath(nameOf(line))))
                list << line;
        } else {
            // Any difference counts for tables: the publisher may take a table back.
            if (ConfigSettings::VersaoTabela(nameOf(line)) != versionOf(line))
                list << line;
        }
    }
    return int(remote.size());
}

// Downloads nothing and records nothing; the result says whether there is something to take.
bool UpdateRun::CheckUpdates(UpdateKind kind)
{
    m_log.clear();
    // m_saved is a position in m_log, so the two must be reset together; a leftover value would
    // make WriteLog skip the first lines of the new log.
    m_saved = 0;
    emit logCleared();
    emit operation(QStringLiteral("Requisitando informações."));
    QStringList list;
    if (GetUpdates(kind, list) == 0 && kind == UpdateKind::Tables)
        Log(QStringLiteral("Atualização do servidor VELMORA em andamento, tente mais tarde!"));
    const bool found = !list.isEmpty();
    if (found) {
        emit listed(list);
        Log(list.size() == 1 ? QStringLiteral("%1 atualização encontrada.").arg(list.size())
                             : QStringLiteral("%1 atualizações encontradas.").arg(list.size()));
    } else {
        emit listed({QStringLiteral("Não é necessário atualizar.")});
        Log(QStringLiteral("Não foram encontradas atualizações!"));
    }
    emit operation({});
    return found;
}

// Returns false when any entry failed or the run could not start, and true when there was simply
// nothing newer. A TecError thrown on the way ends the main part only: the server start, the
// cleanup and the log that follow are still carried out.
bool UpdateRun::RunUpdate(UpdateKind kind)
{
    bool result = true;
    m_updated = 0;
    // The scripts folder is left alone by a table run: program files prepared earlier wait there
    // for their move, and their versions are already recorded, so deleting them would lose the
    // update.
    try {
        if (GetUpdateSiteRoot().isEmpty())
            throw TecError(QStringLiteral("Nenhum site de atualização configurado."));
        // Without the publisher's key no update can be checked, so none is fetched.
        if (const QString missing = MissingPublisherKey(); !missing.isEmpty())
            throw TecError(missing + (kind == UpdateKind::Programs
                                          ? QStringLiteral("; nenhum programa foi atualizado.")
                                          : QStringLiteral("; nenhuma tabela foi atualizada.")));
        QStringList list;
        int offered = 0;
        // A forced table run takes every accepted line, even those whose version is already
        // recorded, which lets it replace damaged tables. A forced program run skips the recorded
        // version but still compares with the file in place.
        if (m_force) {
            list = RemoteIndex(kind);
            offered = int(list.size());
            // Forced or not, a program is fetched only when it is newer than the one in place.
            if (kind == UpdateKind::Programs)
                list.removeIf([this](const QString &line) {
                    const QString installed = InstalledProgramPath(nameOf(line));
                    if (NewerThanInstalled(versionOf(line), installed))
                        return false;
                    // Says in the log why a forced run passes over this program.
                    Log(UpToDateText(installed, versionOf(line)));
                    return true;
                });
        } else {
            offered = GetUpdates(kind, list);
        }
        // Nothing came: the run did not update anything and must not pass for one that did.
        if (offered == 0)
            throw TecError(
                QStringLiteral("Atualização do servidor VELMORA em andamento, tente mais tarde!"));
        emit listed(list);

        bool allOk = true;
        bool retry = false;
        // `ready` may be shorter than `list`; the entries that did arrive are still applied below,
        // even when allOk is false.
        const QStringList ready = Download(kind, list, allOk, retry);
        if (!allOk) {
            result = false;
            if (kind == UpdateKind::Tables) {
                // An archive the password does not open is not tried again within the hour.
                const QString text =
                    retry ? QStringLiteral("Erro ao tentar atualizar a TEC. \n"
                                           "Uma nova tentativa de atualização será "
                                           "realizada em 1 hora.")
                          : QStringLiteral("Erro ao tentar atualizar a TEC: a senha de arquivos "
                                           "desta instalação não abre os arquivos do editor.");
                Log(text);
                emit stageChanged(Stage::Failed);
                emit downloadsFailed(text);
            }
        }
        if (kind == UpdateKind::Tables) {
            const QStringList done = ApplyTables(ready);
            // Fewer lines back than handed in means that some archive was refused, not swapped in,
            // or rolled back.
            if (done.size() != ready.size())
                result = false;
            // Recorded only now, so a table that did not go in is fetched again at the next
            // check.
            for (const QString &line : done) {
                ConfigSettings::GravaVersaoTabela(nameOf(line), versionOf(line));
                Log(QStringLiteral("Tabela %1 atualizada para a versão %2.")
                        .arg(nameOf(line), versionOf(line)));
            }
            // The date of the last update moves only when at least one table went in, so a failed
            // run does not look like a recent update.
            if (!done.isEmpty())
                ConfigSettings::GravaUltimaAtualizacao(QDate::currentDate());
            // Tables are counted here, by index entry; for programs PreparePrograms counts as it
            // goes.
            m_updated = int(done.size());
        } else if (!PreparePrograms(ready)) {
            result = false;
        }
    } catch (const TecError &error) {
        Fail(error.message());
        result = false;
    }
    // Outside the try block above on purpose: ApplyTables may have thrown with the server stopped,
    // and this is the last chance to bring it back before the run ends. A failure here is reported
    // like any other and does not prevent the log from being written.
    if (kind == UpdateKind::Tables) {
        try {
            if (!TMySqlManager::GetInstancia().IsServerRunning())
                StartServer();
        } catch (const TecError &error) {
            Fail(error.message());
            result = false;
        }
        DeleteFolderFiles(GetDownloadsDir(), false);
    }
    Log(QStringLiteral("Atualização Finalizada!"));
    // A table run's log takes the place of the last one; a program run's goes after it.
    WriteLog(kind == UpdateKind::Tables);
    return result;
}

// Returns an empty string on success and the reason otherwise. The size limit and the deadline
// have to be set before the download starts.
QString UpdateRun::FetchFile(const QString &url, const QString &file, qint64 maxSize)
{
    emit stageChanged(Stage::Downloading);
    QDir().mkpath(QFileInfo(file).path());
    TDMacHTTP http(TDMacHTTP::Kind::Manager);
    http.SetMaxSize(maxSize);
    http.SetDeadline(m_limits.deadlineMs);
    connect(&http, &TDMacHTTP::OnStatus, this, &UpdateRun::Log);
    // The same figures feed two displays: the bytes of this file and, through EntryProgress, its
    // share of the whole run.
    connect(&http, &TDMacHTTP::OnProgress, this, [this](const TProgressoHTTP &progress) {
        emit downloadProgress(progress.bytesRead, progress.dataSize, progress.percent);
        EntryProgress(progress.percent);
    });
    try {
        http.AjustaProxy();
    } catch (const TecError &error) {
        // Failing proxy settings do not end the fetch: it is logged and the download is tried
        // anyway.
        Log(error.message());
    }
    const bool ok = http.DownloadToFile(url, file);
    emit stageChanged(Stage::Downloaded);
    if (ok)
        return {};
    // Callers take an empty string for success, so a failure without a text of its own gets this
    // general one.
    return http.LastFailure().isEmpty() ? QStringLiteral("Erro ao baixar ") + url
                                        : http.LastFailure();
}

// Asks about the password only after the test has failed, to tell a password that does not fit
// from a damaged or oversized archive. WrongPassword is returned without a report, as Download
// words that one itself; a missing password throws and ends as Refused. `quiet` silences the
// report, not the result.
UpdateRun::Fetched UpdateRun::TestArchive(const QString &file, qint64 maxEntrySize, bool quiet)
{
    QString reason;
    try {
        const QByteArray password = ArchivePassword();
        if (ZipArchive::Test(file, password, maxEntrySize, &reason))
            return Fetched::Ready;
        if (ZipArchive::PasswordRefused(file, password))
            return Fetched::WrongPassword;
    } catch (const TecError &error) {
        reason = error.message();
    }
    if (!quiet)
        Fail(QStringLiteral("O arquivo %1 foi recusado: %2")
                 .arg(QFileInfo(file).fileName(), reason));
    return Fetched::Refused;
}

// Two limits apply: one to the archive while it downloads, another to the entries when it is
// tested. The local file stays only when the result is Ready; in the other cases it is removed, so
// a partial or refused archive does not wait in the downloads folder.
UpdateRun::Fetched UpdateRun::DownloadAndTest(const QString &url, const QString &file,
                                              UpdateKind kind)
{
    const bool tables = kind == UpdateKind::Tables;
    if (const QString failure =
            FetchFile(url, file, tables ? m_limits.tableArchive : m_limits.programArchive);
        !failure.isEmpty()) {
        QFile::remove(file);
        if (!m_problems.contains(failure))
            m_problems << failure; // the download's own status already logged it
        return Fetched::NotFetched;
    }
    const Fetched tested =
        TestArchive(file, tables ? ZipArchive::MaxTableFile : ZipArchive::MaxProgramFile);
    if (tested != Fetched::Ready) {
        QFile::remove(file);
        return tested;
    }
    Log(QStringLiteral("Arquivo \"%1\" salvo!").arg(QDir::toNativeSeparators(file)));
    return Fetched::Ready;
}

// Returns the lines whose archives are on disk and tested, in list order. `allOk` turns false with
// any failure; `retry` turns true only when a later attempt could help, which is not so for a
// password that does not fit. If one entry fails to download and another has the wrong password,
// both flags report it: allOk false, retry true.
QStringList UpdateRun::Download(UpdateKind kind, const QStringList &list, bool &allOk, bool &retry)
{
    QStringList ready;
    allOk = true;
    retry = false;
    const bool tables = kind == UpdateKind::Tables;
    const QString base = GetUpdateBaseURL();
    const QString mark = passwordMark();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString name = nameOf(list[i]);
        const QString archive = tables ? SignedUpdate::ArchiveName(name, versionOf(list[i]))
                                       : programArchiveName(list[i]);
        const QString local = tables ? tableArchiveFile(list[i]) : GetDownloadsDir() + archive;
        StartEntry(int(i + 1), int(i + 1), int(list.size()));
        // Lets the window repaint and react between entries.
        QCoreApplication::processEvents();
        // An archive left from an earlier attempt saves the download if it still passes the test.
        // The test is quiet because a bad one is no problem: it is simply fetched again. Programs
        // skip this shortcut.
        if (tables && QFile::exists(local) &&
            TestArchive(local, ZipArchive::MaxTableFile, true) == Fetched::Ready) {
            Log(QStringLiteral("Arquivo '%1' já existe!").arg(name));
            ready << list[i];
            continue;
        }
        const QString refusedWith = ConfigSettings::SenhaRecusada(archive);
        // The same password would be refused again, so the archive is not fetched, but the run
        // still counts as failed and the user is told why. An empty mark means no password could
        // be read, and then nothing is concluded from the stored one.
        if (!mark.isEmpty() && refusedWith == mark) {
            Log(QStringLiteral("Arquivo %1 não baixado: a senha de arquivos não mudou desde que "
                               "ele foi recusado.")
                    .arg(archive));
            Fail(wrongPasswordText(archive));
            allOk = false;
            continue;
        }
        Log(tables ? QStringLiteral("Baixando arquivo '%1'").arg(name)
                   : QStringLiteral("Baixando Arquivo ") + name);
        // Without a base address there is nothing to ask, so the entry takes the path of a failed
        // download.
        const Fetched fetched =
            base.isEmpty() ? Fetched::NotFetched : DownloadAndTest(base + archive, local, kind);
        // Past the check above, a stored mark no longer matches the current password and says
        // nothing useful, so it is dropped unless this attempt was refused for the password again.
        if (!refusedWith.isEmpty() && fetched != Fetched::WrongPassword)
            ConfigSettings::GravaSenhaRecusada(archive, {});
        // `continue` goes on to the next entry of the loop, while `break` only leaves the switch
        // and falls to the line that clears allOk. A new case must choose between the two
        // accordingly.
        switch (fetched) {
        case Fetched::Ready:
            ready << list[i];
            continue;
        case Fetched::NotFetched:
            Log(QStringLiteral("Erro ao baixar arquivo: ") + archive);
            retry = true;
            break;
        // TestArchive has already reported the reason.
        case Fetched::Refused:
            retry = true;
            break;
        case Fetched::WrongPassword:
            // Remembers which password was refused, so the next run can skip the download until it
            // changes.
            ConfigSettings::GravaSenhaRecusada(archive, mark);
            Fail(wrongPasswordText(archive));
            break;
        }
        allOk = false;
    }
    return ready;
}

// Unpacks from the reader the caller has already checked. `leaveOut` names the one entry that is
// not written, for tables their signature; the others get their normalised file name. If
// extraction throws, the archive is not deleted here and the exception reaches the caller.
QStringList UpdateRun::UnzipArchive(const ZipArchive::Reader &reader, const QString &archive,
                                    const QString &folder, const QString &leaveOut)
{
    Log(QStringLiteral("Descompactando %1").arg(QDir::toNativeSeparators(archive)));
    emit stageChanged(Stage::Unpacking);
    // -1 is sent before the first percentage, while no progress is known yet.
    emit unpackProgress(-1);
    const QStringList files = reader.extract(
        folder,
        [&](const QString &entry) {
            return entry == leaveOut ? ZipArchive::LeaveOut() : NormaliseTableFileName(entry);
        },
        [this](int percent) {
            emit unpackProgress(percent);
            EntryProgress(percent);
        });
    QFile::remove(archive);
    Log(QStringLiteral("Arquivo \"%1\" descompactado e excluído.")
            .arg(QDir::toNativeSeparators(archive)));
    return files;
}

// Works in a fixed order: unpack and check everything, stop the server, swap the files, start it,
// check the tables, roll back the failed ones, commit. The slow part thus happens before the stop,
// which keeps the downtime short. Returns the lines whose tables passed; RunUpdate records just
// those versions.
QStringList UpdateRun::ApplyTables(const QStringList &list)
{
    // Each archive is unpacked into a staging folder of its own while the server still runs;
    // one that does not unpack cleanly is left out as a whole.
    struct Staged
    {
        // The index line, kept to name the entry in the log and to return it as done.
        QString line;
        // Owns the exchange of this entry's files, so that each entry can be applied or rolled
        // back alone.
        std::unique_ptr<TableFileSwap> swap;
        // The tables this entry brings, used alike to apply, check and roll back.
        QStringList tables;
    };
    std::vector<Staged> staged;
    const QString work = GetDownloadsDir() + QStringLiteral("staging/");
    // Goes from the last entry to the first, so row and step run opposite ways: with 3 entries, i
    // = 2 is row 3 but step 1.
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        const QString name = nameOf(list[i]);
        const QString folder = work + name + QLatin1Char('/');
        StartEntry(int(i + 1), int(list.size() - i), int(list.size()));
        // Clears what an interrupted run may have left, which would otherwise be taken for tables
        // of this archive.
        DeleteFolderFiles(folder, true);
        try {
            // Opened once: what is checked is what is unpacked.
            const QString archive = tableArchiveFile(list[i]);
            const ZipArchive::Reader reader(archive, ArchivePassword());
            // Comes before anything is unpacked, with the name and version of the index line, so
            // an archive that fails the check puts no file in the staging folder.
            CheckTableArchive(reader, name, versionOf(list[i]));
            // Table archives carry the publisher's tables only: one that would replace a table
            // of the users' own is refused as a whole.
            const QStringList personal = PersonalTablesIn(reader.names());
            if (!personal.isEmpty())
                throw TecError(
                    (personal.size() == 1
                         ? QStringLiteral("O arquivo %1 traz a tabela %2, que é dos usuários e "
                                          "que nenhuma atualização substitui.")
                         : QStringLiteral("O arquivo %1 traz as tabelas %2, que são dos usuários "
                                          "e que nenhuma atualização substitui."))
                        .arg(name + versionOf(list[i]), personal.join(QStringLiteral(", "))));
            UnzipArchive(reader, archive, folder, SignedUpdate::TableSignatureEntry(name));
            auto swap = std::make_unique<TableFileSwap>(GetDataTecDir(), folder,
                                                        work + QStringLiteral("old-") + name);
            // Read before the swap is moved into the vector, since the local pointer is null
            // afterwards.
            QStringList tables = swap->StagedTables();
            staged.push_back({list[i], std::move(swap), std::move(tables)});
        } catch (const TecError &error) {
            Fail(error.message());
            Log(QStringLiteral("O arquivo %1 foi recusado; nenhuma tabela dele foi aplicada.")
                    .arg(name + versionOf(list[i])));
        }
    }
    // Nothing usable was unpacked, so the server is not stopped for nothing.
    if (staged.empty())
        return {};

    Log(QStringLiteral("Parando servidor MySQL"));
    // Pellaro's own connection is closed before the server goes down. DMPrincipal can be null,
    // hence the test.
    if (DMPrincipal)
        DMPrincipal->velmdb().disconnect();
    // Table files must not be exchanged under a server that may still have them open, so without a
    // confirmed stop the whole step ends here.
    if (!StopServerConfirmed()) {
        Fail(QStringLiteral(
            "O servidor de banco de dados não parou; nenhuma tabela foi substituída."));
        return {};
    }
    // Points into `staged`, which must not grow from here on: a reallocation would leave these
    // pointers dangling.
    std::vector<Staged *> applied;
    for (Staged &s : staged) {
        Log(QStringLiteral("Atualizando tabela ") + nameOf(s.line));
        emit entryStarted(int(list.indexOf(s.line) + 1), int(list.size()));
        try {
            // An entry that throws here is not added to `applied`, so the checks, the rollback and
            // the commit below pass over it while the other entries go on.
            s.swap->Apply(s.tables);
            applied.push_back(&s);
        } catch (const TecError &error) {
            Fail(error.message());
        }
    }

    Log(QStringLiteral("Reiniciando servidor MySQL"));
    try {
        StartServer();
    } catch (const TecError &error) {
        // The server does not come up with the new files: all of them go back.
        Fail(error.message());
        // The old files return only once the server is confirmed down, for the same reason as
        // before the swap. No entry counts as done then, so no version is recorded. If the second
        // start fails too, its exception goes to RunUpdate, which tries once more.
        if (StopServerConfirmed()) {
            for (Staged *s : applied)
                s->swap->Rollback(s->tables);
        }
        StartServer();
        return {};
    }

    // A replaced table counts only when the server opens it and its check passes; otherwise
    // the old files go back.
    std::vector<Staged *> failed;
    QStringList done;
    for (Staged *s : applied) {
        // An entry stands or falls as a whole: if one of its three tables fails the check, all
        // three go back to the previous version and the line is not returned.
        const auto errors = FailedTableChecks(s->tables);
        for (const auto &[table, reason] : errors)
            Fail(QStringLiteral("Tabela %1 com erro: %2").arg(table, reason));
        if (errors.empty())
            done << s->line;
        else
            failed.push_back(s);
    }
    if (!failed.empty()) {
        if (DMPrincipal)
            DMPrincipal->velmdb().disconnect();
        if (StopServerConfirmed()) {
            for (Staged *s : failed) {
                Log(QStringLiteral("Restaurando a versão anterior de ") + nameOf(s->line));
                s->swap->Rollback(s->tables);
            }
        }
        // If this start throws, the lines in `done` are not returned either; their versions stay
        // unrecorded and the tables are taken again at the next check.
        StartServer();
    }
    // Comes after the checks and any rollback, because until then the previous files may still be
    // needed.
    for (Staged *s : applied)
        s->swap->Commit();
    return done;
}

// Leaves program and signature side by side in the scripts folder, or neither: when one move
// fails, both targets are deleted and a TecError is thrown.
void UpdateRun::PlaceInScripts(const QString &programFile, const QString &signatureFile,
                               const QString &program)
{
    QDir().mkpath(GetScriptsDir());
    const QString target = GetScriptsDir() + program;
    // The signature goes first, so the new program does not appear in the folder before its
    // signature is there.
    for (const auto &[from, to] : {std::pair{signatureFile, target + QStringLiteral(".sig")},
                                   std::pair{programFile, target}}) {
        // QFile::rename does not overwrite, so a file left from an earlier preparation has to go
        // first.
        QFile::remove(to);
        if (!QFile::rename(from, to)) {
            // The reason is worked out before the cleanup below changes the files it looks at.
            const QString why = WhyFileNotMoved(from, to);
            QFile::remove(target);
            QFile::remove(target + QStringLiteral(".sig"));
            throw TecError(QStringLiteral("Não foi possível gravar %1: %2.")
                               .arg(QDir::toNativeSeparators(to), why));
        }
    }
    // Adds read and execute for the owner to the rights the unpacked file has, as it could not be
    // started otherwise.
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ExeOwner |
                                      QFileDevice::ReadOwner);
}

// Handles each entry on its own: a refused one makes the result false, but the next is still
// prepared. Nothing in the installation is replaced here. An empty list gives true.
bool UpdateRun::PreparePrograms(const QStringList &list)
{
    bool allOk = true;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString fileName = nameOf(list[i]);
        const QString program = LinuxFileName(fileName);
        const QString signature = program + QStringLiteral(".sig");
        Log(QStringLiteral("Preparando arquivo ") + fileName);
        StartEntry(int(i + 1), int(i + 1), int(list.size()));
        const QString archive = GetDownloadsDir() + programArchiveName(list[i]);
        const QString staging = GetDownloadsDir() + QStringLiteral("prepare/");
        // The staging folder is shared by all entries, so it is emptied before and after each one;
        // files of one program must not be taken for those of the next.
        DeleteFolderFiles(staging, true);
        try {
            // The archive holds exactly the program and its detached signature, which wait in
            // the scripts folder together: every move into place checks them again.
            const QStringList files = ZipArchive::Extract(
                archive, ArchivePassword(), staging,
                [&](const QString &entry) {
                    // Archives may name the program with or without ".exe": "Pellaro.exe" and
                    // "Pellaro.exe.sig" are unpacked as "Pellaro" and "Pellaro.sig". Other entries
                    // are given no name.
                    const QString exe = program + QStringLiteral(".exe");
                    if (entry == program || entry == exe)
                        return program;
                    if (entry == signature || entry == exe + QStringLiteral(".sig"))
                        return signature;
                    return QString();
                },
                {}, ZipArchive::MaxProgramFile);
            QString programFile, signatureFile;
            // Whatever is not the program is taken for the signature, which holds because the
            // callback above hands out just these two names.
            for (const QString &file : files)
                (QFileInfo(file).fileName() == program ? programFile : signatureFile) = file;
            if (programFile.isEmpty() || signatureFile.isEmpty())
                throw TecError(
                    QStringLiteral("O arquivo %1 não traz o programa e a sua assinatura (%2).")
                        .arg(QDir::toNativeSeparators(archive), signature));
            const ProgramFileCheck check =
                CheckProgramFile(programFile, InstalledProgramPath(fileName));
            if (check.result == ProgramFileCheck::Refused)
                throw TecError(check.reason);
            // Not a failure: the result stays true, but m_updated does not count it and no version
            // is recorded.
            if (check.result == ProgramFileCheck::NotNewer) {
                // The publisher's program, which the installation already has: nothing to do.
                Log(check.reason);
            } else {
                PlaceInScripts(programFile, signatureFile, program);
                // Recorded after the files are in place, so a failed move leaves the old record
                // and the program is offered again. The version is the one found by the check, not
                // the one the index line claims.
                ConfigSettings::GravaVersaoPrograma(fileName, check.version);
                Log(QStringLiteral("Programa %1 %2 preparado; será instalado em %3.")
                        .arg(program, check.version,
                             QDir::toNativeSeparators(InstalledProgramPath(fileName))));
                ++m_updated;
            }
        } catch (const TecError &error) {
            Fail(error.message());
            Log(QStringLiteral("Atualização de %1 recusada; nada foi substituído.").arg(fileName));
            allOk = false;
        }
        // Taken in or refused, the archive has served.
        QFile::remove(archive);
        DeleteFolderFiles(staging, true);
        EntryProgress(100);
    }
    return allOk;
}

// Writes the whole of m_log over the update log, including lines already saved.
void UpdateRun::SaveLog()
{
    WriteLog(true);
}

// With `replace` the whole log is written, otherwise only the lines added since the last write:
// with 12 lines and m_saved at 8, the last 4 are appended. With no lines to write, the log file
// and m_logFile stay as they are.
void UpdateRun::WriteLog(bool replace)
{
    const QStringList lines = replace ? m_log : m_log.mid(m_saved);
    if (lines.isEmpty())
        return;
    const QString log = UpdateLogFile();
    const bool written = replace ? WriteUpdateLog(lines) : AppendToUpdateLog(lines);
    // Set before the failure is reported below, so that report lies past the mark and is still
    // included in the next append.
    m_saved = m_log.size();
    if (written) {
        m_logFile = log;
        return;
    }
    Fail(QStringLiteral("Não foi possível gravar o log da atualização em %1: %2.")
             .arg(QDir::toNativeSeparators(QFileInfo(log).absolutePath()), WhyFileNotWritten(log)));
    // The update log still holds an earlier run's: this run's goes to a copy of its own, which
    // "Ver o LOG" opens instead.
    try {
        const QString copy = TempFile(QStringLiteral(".rtf")) + QStringLiteral(".rtf");
        // Takes m_runLog rather than `lines`, since this copy stands alone and has to hold the run
        // from its start. m_logFile changes only if the copy was really written.
        if (WriteUpdateLog(m_runLog, copy))
            m_logFile = copy;
    } catch (const TecError &) {
        // Then the tray's notice is all the user gets; it names the problem.
    }
}
