#include "manager/PersonalBackup.h"

#include "manager/TableFiles.h"
#include "platform/zip/ZipArchive.h"

#include <QDir>

namespace {

QString withoutQuotes(const QString &text)
{
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2).trimmed();
    return text;
}

} // namespace

QString DefaultBackupName(const QString &root, const QDate &date)
{
    return root + QStringLiteral("backup/") + date.toString(QStringLiteral("yyyy/MM/")) +
           QStringLiteral("bkpTEC") + date.toString(QStringLiteral("ddMMyy")) +
           QStringLiteral(".bkp");
}

QString BackupArchiveName(const QString &text, const QString &root, const QDate &date)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return DefaultBackupName(root, date);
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
    return ZipArchive::Write(archive, password, files, 6, progress);
}

QStringList UnpackBackup(const QString &archive, const QByteArray &password,
                         const QString &stagingFolder)
{
    return ZipArchive::Extract(archive, password, stagingFolder, [](const QString &entry) {
        const QString file = NormaliseTableFileName(entry);
        return PersonalTables().contains(TableOfFile(file)) ? file : QString();
    });
}
