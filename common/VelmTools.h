#pragma once

#include <QString>
#include <functional>

// Installation folder and shared settings file of the three programs.

// The folder of the running program, cut before a path component named "mysql", with a
// trailing "/". Pellaro runs from <folder>/mysql/bin/ and finds the same folder.
QString GetTecFolder();
// Cuts a program folder as GetTecFolder does (exposed for tests).
QString TecFolderOf(const QString &programFolder);
// Points GetTecFolder elsewhere; used by the set-up tool and by tests, which do not run from an
// installation. An empty path restores the default.
void SetTecFolderOverride(const QString &folder);

QString GetIniFilename();

// Each call opens the file afresh, so every read sees what any program last wrote. A missing
// file is first created with the settings dialog's defaults (see SetMissingIniHandler).
QString ReadIni(const QString &section, const QString &key, const QString &defaultValue);
void GravaIni(const QString &section, const QString &key, const QString &value);
void DeleteSecao(const QString &section);

// What creates a missing settings file. The settings dialog installs itself here.
void SetMissingIniHandler(std::function<void()> handler);

QString GetAppName(const QString &path = {});
QString GetPellaroApp();
QString GetPellaroAppName();
