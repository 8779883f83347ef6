#pragma once

#include "common/Cripto.h"

#include <QString>
#include <functional>

// Installation folder, shared settings file, program names and versions, temporary files.

// The folder of the running program, cut before a path component named "mysql", with a
// trailing "/". Pellaro runs from <folder>/mysql/bin/ and finds the same folder.
QString GetTecFolder();
// Cuts a program folder as GetTecFolder does (exposed for tests).
QString TecFolderOf(const QString &programFolder);
// Points GetTecFolder elsewhere; used by the set-up tool and by tests, which do not run from an
// installation. An empty path restores the default.
void SetTecFolderOverride(const QString &folder);

QString GetIniFilename();

// Each call opens the file afresh, so every read sees what any program last wrote. None opens
// a window. A missing file is first created with every default of the settings dialog
// (ConfigSettings), and the user is told so. A file that cannot be read, or holds lines that
// are no settings, is reported; reads then give what can be read, or the defaults. Writes
// throw TecError when the file cannot be written, and never replace a file that could not be
// read; the programs write through the typed writers of ConfigSettings, which tell the user
// instead.
QString ReadIni(const QString &section, const QString &key, const QString &defaultValue);
void GravaIni(const QString &section, const QString &key, const QString &value);
void DeleteSecao(const QString &section);

// How the user learns about the settings file: that a missing one was created, that it cannot
// be read or written. Each program's start-up installs a handler that shows the text; without
// one (tests, tools) it goes to the standard error. The same problem is told once per run.
using AvisoConfiguracao = std::function<void(const QString &texto, bool problema)>;
void SetMissingIniHandler(AvisoConfiguracao handler);
void AvisaConfiguracao(const QString &texto, bool problema);

// The installation's own database login, written by the set-up (enciphered) into
// <installation>/mysql/login.ini. Empty texts when the file is missing or does not decode.
struct InstallationLogin
{
    QString user;
    QString password;
};
InstallationLogin GetInstallationLogin();
// The port of the installation's own server, recorded by the set-up in the same file; 0 when
// none is recorded (an installation set up by an older version).
int GetInstallationPort();
int InstallationPortOf(const QString &installationFolder);

// File name without extension; of the running program when the path is empty.
QString GetAppName(const QString &path = {});

// Version of a program file without running it: the version marker compiled into it
// (common/VersionMarker.h), else its modification time as "yyyy.MM.dd.HHmm", or "0" when the
// file does not exist. When the path is empty, the running program's: the project version its
// marker carries.
QString GetAppVersion(const QString &path = {});
// Just the marker's version text; empty when the file carries no valid marker.
QString ReadVersionMarker(const QString &path);

QString GetPellaroApp();
QString GetPellaroAppName();

// The folders of the installation that updates go through, with a trailing "/": the table files
// of database tec (mysql/data/tec/), the updater's downloaded archives (mysql/bin/downloads/) and
// the program files waiting to be moved into place (mysql/bin/scripts/).
QString GetDataTecDir();
QString GetDownloadsDir();
QString GetScriptsDir();

// `nome` + "-" + a short key of the installation folder: the name of a lock or local socket
// that belongs to this installation only (one Pellaro, one settings dialog per installation).
QString NomeDaInstalacao(const QString &nome);
// The name of the single-instance lock of this installation's Pellaro.
QString NomeInstanciaPellaro();
// A window title that names the installation, so that the windows of two installations tell
// apart: `titulo` + " - " + the installation folder (the home folder as "~").
QString TituloDaInstalacao(const QString &titulo);

// The user's private temporary folder (mode 0700, with a trailing "/"), inside the system's
// temporary folder. TEC files left there for more than three days are removed on first use.
// Throws TecError when no private folder can be made.
QString TempDir();
// A new name "TEC-" + yyyyMMddhhmmsszzz in TempDir, without extension; the caller appends
// `extension` (such as ".pdf") and writes that file. The file name + `extension` is reserved by
// an empty file, which the caller's file then replaces, so two calls never return the same name,
// in one program or in several ("-1", "-2"... are added within one millisecond), and nothing
// else is left beside it.
QString TempFile(const QString &extension = QString());
