/*
 * Empties a folder depth first: a recursive call clears and removes each real subfolder, because
 * rmdir only takes an empty folder.
 */
#include "manager/FileTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void DeleteFolderFiles(const QString &folder, bool removeFolder)
{
    QDir dir(folder);
    if (!dir.exists())
        return;
    // On Unix, deleting an entry needs write and search permission on its folder, and listing
    // needs read.
    QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        // isDir is also true for a link to a folder.
        if (entry.isDir() && !entry.isSymLink()) {
            DeleteFolderFiles(entry.absoluteFilePath(), true);
            continue;
        }
        if (!entry.isSymLink() && !entry.isWritable())
            QFile::setPermissions(entry.absoluteFilePath(),
                                  entry.permissions() | QFileDevice::WriteOwner);
        QFile::remove(entry.absoluteFilePath());
    }
    if (removeFolder)
        dir.rmdir(dir.absolutePath());
}
