#include "common/VelmTools.h"

#include "common/ConfigSettings.h"
#include "common/TecVersion.h"
#include "platform/Error.h"
#include "platform/IniFile.h"
#include "platform/process/ExecutableFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString &folderOverride()
{
    static QString folder;
    return folder;
}

AvisoConfiguracao &avisoConfiguracao()
{
    static AvisoConfiguracao handler;
    return handler;
}

QString withSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString runningProgram()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

IniFile settingsFile()
{
    IniFile ini(GetIniFilename());
    // Files whose trouble the user was told about: once per run is enough, the defaults stand in.
    static QSet<QString> told;
    if (told.contains(ini.path()))
        return ini;
    if (ini.exists()) {
        if (const QString problem = ini.check(); !problem.isEmpty()) {
            told.insert(ini.path());
            AvisaConfiguracao(problem, true);
        }
        return ini;
    }
    // Marked first: telling the user may run events that read the settings again.
    told.insert(ini.path());
    try {
        const QStringList problems = ConfigSettings::CriaPadrao();
        told.remove(ini.path());
        AvisaConfiguracao(ConfigSettings::kMensagemSalvo, false);
        if (!problems.isEmpty())
            AvisaConfiguracao(problems.join(QLatin1Char('\n')), true);
    } catch (const TecError &e) {
        // Could not be made: reads give the defaults, writes fail.
        AvisaConfiguracao(e.message(), true);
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
    return TecFolderOf(QFileInfo(runningProgram()).absolutePath());
}

void SetTecFolderOverride(const QString &folder)
{
    folderOverride() = folder.isEmpty() ? QString() : withSlash(folder);
}

QString GetIniFilename()
{
    return GetTecFolder() + QStringLiteral("ConfigDataBase.ini");
}

QString ReadIni(const QString &section, const QString &key, const QString &defaultValue)
{
    return settingsFile().readString(section, key, defaultValue);
}

void GravaIni(const QString &section, const QString &key, const QString &value)
{
    settingsFile().writeString(section, key, value);
}

void DeleteSecao(const QString &section)
{
    settingsFile().eraseSection(section);
}

void SetMissingIniHandler(AvisoConfiguracao handler)
{
    avisoConfiguracao() = std::move(handler);
}

void AvisaConfiguracao(const QString &texto, bool problema)
{
    // One file's trouble shows in many reads and writes: the user hears of it once.
    static QSet<QString> problemas;
    if (problema && problemas.contains(texto))
        return;
    if (problema)
        problemas.insert(texto);
    if (avisoConfiguracao())
        avisoConfiguracao()(texto, problema);
    else
        std::fprintf(stderr, "%s\n", qPrintable(texto));
}

InstallationLogin GetInstallationLogin()
{
    const IniFile ini(GetTecFolder() + QStringLiteral("mysql/login.ini"));
    const auto clear = [&](const QString &key) {
        try {
            return DeCript(ini.readString(QStringLiteral("LOGIN"), key), kChaveConfig);
        } catch (const TecError &) {
            return QString();
        }
    };
    return {clear(QStringLiteral("User")), clear(QStringLiteral("Pass"))};
}

int GetInstallationPort()
{
    return InstallationPortOf(GetTecFolder());
}

int InstallationPortOf(const QString &installationFolder)
{
    const IniFile ini(installationFolder + QStringLiteral("mysql/login.ini"));
    bool ok = false;
    const int port = ini.readString(QStringLiteral("SERVIDOR"), QStringLiteral("Port")).toInt(&ok);
    return ok && port > 0 && port < 65536 ? port : 0;
}

QString GetAppName(const QString &path)
{
    return QFileInfo(path.isEmpty() ? runningProgram() : path).completeBaseName();
}

namespace {

// The first valid marker in `data`; empty when there is none.
QString versionMarkerIn(QByteArrayView data)
{
    // Built from pieces so that this routine's own text never reads as a marker.
    const QByteArray prefix = QByteArray("@(#)TEC-") + QByteArray("VERSION:");
    static const QRegularExpression versionText(
        QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,3}\\z"));
    if (data.size() < prefix.size())
        return {}; // also a file emptied meanwhile: memmem must not be handed its null data
    // memmem: the C library's search runs several times faster over a program file.
    const auto find = [&](qsizetype at) -> qsizetype {
        const void *hit = ::memmem(data.data() + at, size_t(data.size() - at), prefix.constData(),
                                   size_t(prefix.size()));
        return hit ? static_cast<const char *>(hit) - data.data() : -1;
    };
    for (qsizetype at = find(0); at >= 0; at = find(at + 1)) {
        const QByteArrayView rest = data.sliced(at + prefix.size());
        const qsizetype end = rest.indexOf('\0');
        if (end <= 0 || end > 40)
            continue;
        const QString version = QString::fromLatin1(rest.first(end));
        if (versionText.match(version).hasMatch())
            return version;
    }
    return {};
}

} // namespace

QString ReadVersionMarker(const QString &path)
{
    // Read, never mapped: a mapped file that an installer rewrites meanwhile ends the program.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() == 0)
        return {};
    // A program keeps the marker in its read-only data: that part is read first, not the whole.
    if (const auto part = process::ElfFile(f).section(".rodata"); part && f.seek(part->first)) {
        const QString version = versionMarkerIn(f.read(part->second - part->first));
        if (!version.isEmpty())
            return version;
    }
    // Anything else is searched whole, a part at a time; each part begins again a little before
    // the end of the previous one, so that a marker cut by the end of one is whole in the next.
    constexpr qint64 kPart = 1 << 20;
    constexpr qint64 kOverlap = 64; // more than a whole marker
    for (qint64 at = 0; at < f.size(); at += kPart - kOverlap) {
        if (!f.seek(at))
            return {};
        const QByteArray data = f.read(kPart);
        const QString version = versionMarkerIn(data);
        if (!version.isEmpty() || at + data.size() >= f.size())
            return version;
    }
    return {};
}

QString GetAppVersion(const QString &path)
{
    // The running program carries the project's version: no need to read its file for it.
    if (path.isEmpty())
        return QStringLiteral(TEC_PROGRAM_VERSION);
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("0");
    const QString marker = ReadVersionMarker(path);
    if (!marker.isEmpty())
        return marker;
    return info.lastModified().toString(QStringLiteral("yyyy.MM.dd.HHmm"));
}

QString GetPellaroApp()
{
    return GetTecFolder() + QStringLiteral("mysql/bin/Pellaro");
}

QString GetPellaroAppName()
{
    return GetAppName(GetPellaroApp());
}

QString GetDataTecDir()
{
    return GetTecFolder() + QStringLiteral("mysql/data/tec/");
}

QString GetDownloadsDir()
{
    return GetTecFolder() + QStringLiteral("mysql/bin/downloads/");
}

QString GetScriptsDir()
{
    return GetTecFolder() + QStringLiteral("mysql/bin/scripts/");
}

QString NomeDaInstalacao(const QString &nome)
{
    const QByteArray key =
        QCryptographicHash::hash(GetTecFolder().toUtf8(), QCryptographicHash::Sha1).toHex();
    return nome + QLatin1Char('-') + QString::fromLatin1(key.left(12));
}

QString NomeInstanciaPellaro()
{
    return NomeDaInstalacao(GetPellaroAppName());
}

QString TituloDaInstalacao(const QString &titulo)
{
    QString pasta = QDir::cleanPath(GetTecFolder());
    const QString casa = QDir::cleanPath(QDir::homePath());
    if (pasta.startsWith(casa + QLatin1Char('/')))
        pasta = QLatin1Char('~') + pasta.mid(casa.size());
    return titulo + QStringLiteral(" - ") + QDir::toNativeSeparators(pasta);
}

namespace {

// A folder that only we can enter: ours, a real folder (not a link), mode 0700.
bool isPrivateFolder(const QString &folder)
{
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st
    {
    };
    if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if ((st.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0)
        return false;
    return true;
}

void pruneOldFiles(const QString &folder)
{
    const QDateTime limit = QDateTime::currentDateTime().addDays(-3);
    QDirIterator it(folder, {QStringLiteral("TEC-*")}, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().lastModified() < limit)
            QFile::remove(it.filePath());
    }
}

} // namespace

QString TempDir()
{
    static QString folder;
    if (!folder.isEmpty() && isPrivateFolder(folder.chopped(1)))
        return folder;
    // The system's temporary folder is shared by every user: use a folder of our own there,
    // and fall back to the user's cache folder when someone else holds that name.
    const QString candidates[] = {
        QDir::tempPath() + QStringLiteral("/tec-") + QString::number(::getuid()),
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
            QStringLiteral("/tec-tmp"),
    };
    for (const QString &candidate : candidates) {
        QDir().mkpath(QFileInfo(candidate).absolutePath());
        if (isPrivateFolder(candidate)) {
            folder = withSlash(candidate);
            pruneOldFiles(folder);
            return folder;
        }
    }
    throw TecError(QStringLiteral("Não foi possível criar uma pasta temporária particular em %1.")
                       .arg(QDir::tempPath()));
}

QString TempFile(const QString &extension)
{
    const QString base = TempDir() + QStringLiteral("TEC-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    for (int n = 0; n < 10000; ++n) {
        const QString name = n == 0 ? base : base + QLatin1Char('-') + QString::number(n);
        QFile f(name + extension);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return name;
        if (f.exists())
            continue;
        throw TecError(QStringLiteral("Não foi possível criar o arquivo temporário %1: %2")
                           .arg(f.fileName(), f.errorString()));
    }
    throw TecError(
        QStringLiteral("Não foi possível criar um arquivo temporário em %1.").arg(TempDir()));
}
