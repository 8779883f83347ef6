#include "common/VelmTools.h"

#include "platform/IniFile.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QString &folderOverride()
{
    static QString folder;
    return folder;
}

std::function<void()> &missingIniHandler()
{
    static std::function<void()> handler;
    return handler;
}

QString withSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

IniFile settingsFile()
{
    IniFile ini(GetIniFilename());
    // The handler writes through GravaIni itself; guard against coming back here meanwhile.
    static bool creating = false;
    if (!creating && !ini.exists() && missingIniHandler()) {
        creating = true;
        try {
            missingIniHandler()();
        } catch (...) {
            creating = false;
            throw;
        }
        creating = false;
    }
    return ini;
}

} // namespace

QString TecFolderOf(const QString &programFolder)
{
    const QString folder = withSlash(programFolder);
    // A whole component named "mysql" (case-sensitive), not at the very start.
    const int at = folder.indexOf(QStringLiteral("/mysql/"));
    if (at > 0)
        return folder.left(at + 1);
    return folder;
}

QString GetTecFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    return TecFolderOf(QCoreApplication::applicationDirPath());
}

void SetTecFolderOverride(const QString &folder)
{
    folderOverride() = folder.isEmpty() ? QString() : withSlash(folder);
}

QString GetIniFilename() { return GetTecFolder() + QStringLiteral("ConfigDataBase.ini"); }

QString ReadIni(const QString &section, const QString &key, const QString &defaultValue)
{
    return settingsFile().readString(section, key, defaultValue);
}

void GravaIni(const QString &section, const QString &key, const QString &value)
{
    settingsFile().writeString(section, key, value);
}

void DeleteSecao(const QString &section) { settingsFile().eraseSection(section); }

void SetMissingIniHandler(std::function<void()> handler)
{
    missingIniHandler() = std::move(handler);
}

QString GetAppName(const QString &path)
{
    const QString file = path.isEmpty() ? QCoreApplication::applicationFilePath() : path;
    return QFileInfo(file).completeBaseName();
}

QString GetPellaroApp() { return GetTecFolder() + QStringLiteral("mysql/bin/Pellaro"); }

QString GetPellaroAppName() { return GetAppName(GetPellaroApp()); }
