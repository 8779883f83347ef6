/*
 * Turns typed text into archive paths and carries the personal tables between the data folder and
 * a password-protected archive. Writing collects files in the order of PersonalTables, and
 * unpacking tests entries against that same list, so a change to the list affects both directions.
 * Nothing here stops the server; the caller does that before the table files are read.
 */
#include "manager/PersonalBackup.h"

#include "manager/TableFiles.h"
#include "platform/Error.h"
#include "platform/FileErrors.h"
#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString withoutQuotes(const QString &text)
{
    // The length test matters for a lone quote, which both starts and ends the text. One pair
    // comes off, and blanks inside it go too.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2).trimmed();
    return text;
}

} // namespace

QString DefaultBackupName(const QString &root, const QDate &date)
{
    // One name per day: a second backup on the same day gets the same path and replaces the first.
    return root + QStringLiteral("backup/") + date.toString(QStringLiteral("yyyy/MM/")) +
           QStringLiteral("bkpTEC") + date.toString(QStringLiteral("ddMMyy")) +
           QStringLiteral(".bkp");
}

QString BackupArchiveName(const QString &text, const QString &root, const QDate &date)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return DefaultBackupName(root, date);
    // Quotes go before the ending is tested; otherwise "a.bkp" in quotes would seem to lack it and
    // get a second one.
    QString name = withoutQuotes(trimmed);
    if (!name.endsWith(QLatin1String(".bkp"), Qt::CaseInsensitive))
        name += QStringLiteral(".bkp");
    return name;
}

QString RestoreArchiveName(const QString &text)
{
    return withoutQuotes(text.trimmed());
}

int WriteBackup(const QString &dataFolder, const QString &archive, const QByteArray &password,
                const std::function<void(int)> &progress)
{
    QStringList files;
    for (const QString &table : PersonalTables())
        files << ExistingTableFiles(dataFolder, table);
    // The archive holds the users' worksheets: readable by its owner only, like the settings
    // file. An archive made here first gets that mode before anything is written, so the
    // archive library, which keeps the mode of the file it replaces, never widens it.
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Remembered before the placeholder exists, because the cleanup below deletes just an archive
    // that this call created.
    const bool existed = QFileInfo::exists(archive);
    if (existed) {
        QFile::setPermissions(archive, ownerOnly);
    } else {
        QFile placeholder(archive);
        if (!placeholder.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
            throw TecError(QStringLiteral("Não foi possível criar o arquivo %1: %2")
                               .arg(QDir::toNativeSeparators(archive), WhyFileNotWritten(archive)));
    }
    try {
        const int written = ZipArchive::Write(archive, password, files, 6, progress);
        // Set again since the write may have put a new file in place. A failure here also lands in
        // the catch below.
        if (QFileInfo::exists(archive) && !QFile::setPermissions(archive, ownerOnly))
            throw TecError(QStringLiteral("Não foi possível proteger o arquivo %1.")
                               .arg(QDir::toNativeSeparators(archive)));
        return written;
    } catch (const TecError &) {
        if (!existed)
            QFile::remove(archive);
        throw;
    }
}

QStringList UnpackBackup(const QString &archive, const QByteArray &password,
                         const QString &stagingFolder)
{
    return ZipArchive::Extract(archive, password, stagingFolder, [](const QString &entry) {
        // The callback answers with the name to unpack under: "ITEM.myi" becomes "item.MYI", while
        // "tec.frm" gives an empty string.
        const QString file = NormaliseTableFileName(entry);
        return PersonalTables().contains(TableOfFile(file)) ? file : QString();
    });
}
