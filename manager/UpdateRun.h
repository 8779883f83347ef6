#pragma once

#include "manager/HelperAtualizador.h"
#include "platform/zip/ZipArchive.h"

#include <QObject>
#include <QStringList>

// One update run of Pellaro, without any window: compares the update site's index with the
// versions recorded in the settings, downloads and tests the password-protected archives, and
// either replaces table files with the server stopped (keeping the old files until the server is
// back and the tables check) or prepares program files in mysql/bin/scripts/. Every step is
// logged; the updater window shows the log and the progress it reports.
class UpdateRun : public QObject
{
    Q_OBJECT
public:
    // What the run is doing, for the updater's tray icon.
    enum class Stage
    {
        Downloading,
        Downloaded,
        Unpacking,
        Failed,
    };
    Q_ENUM(Stage)

    // What one download of a run may take. An archive longer than its kind's limit, or a
    // download not over by the deadline, is cut off as it goes and logged.
    struct Limits
    {
        // Far above any archive of the publisher.
        qint64 tableArchive = ZipArchive::MaxTableFile;
        qint64 programArchive = ZipArchive::MaxProgramFile;
        // 512 MB at about 450 KB/s; the publisher's archives are a small part of that.
        int deadlineMs = 20 * 60 * 1000;
    };

    explicit UpdateRun(QObject *parent = nullptr);

    void SetLimits(const Limits &limits) { m_limits = limits; }

    // With the flag, RunUpdate takes the whole remote index instead of the differences.
    void SetForce(bool force) { m_force = force; }

    // Clears the log and lists what the site offers beyond what is recorded; true when there is
    // something to update.
    bool CheckUpdates(UpdateKind kind);
    // The whole update of that kind. True when every listed entry was downloaded and went in.
    // A table run saves its log as updatelog.rtf beside Pellaro and leaves the server running.
    bool RunUpdate(UpdateKind kind);

    void Log(const QString &text);
    // Writes the lines logged since the last check to the update log, as rich text, in place of
    // what it held.
    void SaveLog();
    // The lines logged since the last check.
    const QStringList &LogLines() const { return m_log; }
    // What went wrong in this run, in the user's words, for the tray's notice; the log holds
    // every step.
    const QStringList &Problems() const { return m_problems; }
    // Where this run's log was last written: the update log, or a copy of the run's own when the
    // update log could not be written. Empty while nothing was written.
    const QString &LogFile() const { return m_logFile; }
    // The entries the last RunUpdate put in: tables applied, programs prepared.
    int Updated() const { return m_updated; }

    // Where a program file of the index is installed.
    static QString InstalledProgramPath(const QString &fileName);
    // The update log beside Pellaro.
    static QString UpdateLogFile();

signals:
    void logCleared();
    void logged(const QString &text);
    // The operation under way ("Requisitando informações."); empty when none.
    void operation(const QString &text);
    // The entries of the run ("name=version"), and the one at work (1-based, of `count`).
    void listed(const QStringList &entries);
    void entryStarted(int position, int count);
    // How far the step under way (the downloads, the unpacking) is over all its entries, 0 to
    // 100: the entries done and the part of the one at work.
    void totalProgress(int percent);
    // Progress of the file at work: bytes of a download, or percent of an unpacking (-1 at its
    // start).
    void downloadProgress(qint64 bytesRead, qint64 total, int percent);
    void unpackProgress(int percent);
    void stageChanged(UpdateRun::Stage stage);
    // A table download failed; the text says when the next attempt comes.
    void downloadsFailed(const QString &text);

private:
    // What became of an archive of the site.
    enum class Fetched
    {
        Ready,         // here and sound
        NotFetched,    // the download failed
        Refused,       // it arrived but does not pass the test
        WrongPassword, // the archive password does not open it
    };
    // A line for the log that the user must also see.
    void Fail(const QString &text);
    // Entry `row` of the list (1-based) is at work as the `step`-th of `count`.
    void StartEntry(int row, int step, int count);
    // The entry at work is `percent` done.
    void EntryProgress(int percent);
    // Writes to the update log what was logged since it was last written: in place of what it
    // held, or after it.
    void WriteLog(bool replace);
    // The site's index, with what it refused and why it could not be asked logged.
    QStringList RemoteIndex(UpdateKind kind);
    int GetUpdates(UpdateKind kind, QStringList &list);
    // The entries whose archives are here and sound. `retry`: a download failed or an archive
    // was refused, which the next check tries again.
    QStringList Download(UpdateKind kind, const QStringList &list, bool &allOk, bool &retry);
    QStringList ApplyTables(const QStringList &list);
    bool PreparePrograms(const QStringList &list);
    // Moves a checked program and its signature into the scripts folder, where they wait for
    // their move into place. Throws TecError when they cannot be moved.
    void PlaceInScripts(const QString &programFile, const QString &signatureFile,
                        const QString &program);
    // Why the download failed; empty when the file arrived.
    QString FetchFile(const QString &url, const QString &file, qint64 maxSize);
    Fetched DownloadAndTest(const QString &url, const QString &file, UpdateKind kind);
    // `maxEntrySize`: the ceiling of what the archive's kind holds (table or program files).
    Fetched TestArchive(const QString &file, qint64 maxEntrySize, bool quiet = false);
    // The table files of the archive opened by `reader`, all but `leaveOut`.
    QStringList UnzipArchive(const ZipArchive::Reader &reader, const QString &archive,
                             const QString &folder, const QString &leaveOut);

    QStringList m_log;
    QStringList m_runLog;  // every line of this run, also those before the last check
    qsizetype m_saved = 0; // lines of m_log already in the update log
    QStringList m_problems;
    QString m_logFile;
    int m_step = 0;
    int m_steps = 0;
    int m_updated = 0;
    bool m_force = false;
    Limits m_limits;
};
