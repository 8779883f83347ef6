#pragma once

#include <QString>

// Deletes every file in `folder` and its subfolders, subfolders included; the folder itself
// goes too when `removeFolder` is set. Read-only files and folders are made writable first;
// symbolic links are removed, never followed. Failures to delete are ignored.
void DeleteFolderFiles(const QString &folder, bool removeFolder);
