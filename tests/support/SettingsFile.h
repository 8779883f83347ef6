#pragma once

#include "common/VelmTools.h"

#include <QFile>

// Points the programs at a test folder that already has a (blank) settings file, so that the
// first settings access does not create one with the dialog and its message box.
inline bool UseSettingsFolder(const QString &folder)
{
    SetTecFolderOverride(folder);
    QFile file(GetIniFilename());
    return file.exists() || file.open(QIODevice::WriteOnly);
}
