#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

// The .bkp archive of the personal tables: its names and its contents. The windows of UBakup
// and URestauraBKP drive these with the server stopped.

// R + "backup/yyyy/mm/bkpTECddmmyy.bkp" for the installation folder R (trailing "/").
QString DefaultBackupName(const QString &root, const QDate &date);
// The archive a backup writes for the edit's text: the default name when it is empty; else the
// text without a pair of surrounding double quotes, with ".bkp" added when it does not end so.
QString BackupArchiveName(const QString &text, const QString &root, const QDate &date);
// The file a restore reads for the edit's text: trimmed, without a pair of surrounding quotes.
QString RestoreArchiveName(const QString &text);

// Writes the files of the personal tables that exist in `dataFolder` (tables missing from the
// installation are skipped) into `archive`, replacing it. Returns the number of files written.
int WriteBackup(const QString &dataFolder, const QString &archive, const QByteArray &password,
                const std::function<void(int)> &progress = {});

// Unpacks a backup into `stagingFolder` (which should be empty), accepting only the files of the
// personal tables, in any letter case, and normalising their names. Throws TecError, leaving
// nothing behind, when the archive holds anything else or does not read cleanly.
QStringList UnpackBackup(const QString &archive, const QByteArray &password,
                         const QString &stagingFolder);
