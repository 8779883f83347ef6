#include "common/VelmTools.h"

#include "common/ConfigSettings.h"
#include "common/TecVersion.h"
#include "platform/Error.h"
#include "platform/IniFile.h"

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
#include <elf.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

// The first valid marker in data[from, to); empty when there is none.
QString versionMarkerIn(const char *data, qsizetype from, qsizetype to)
{
    // Built from pieces so that this routine's own text never reads as a marker.
    const QByteArray prefix = QByteArray("@(#)TEC-") + QByteArray("VERSION:");
    static const QRegularExpression versionText(
        QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,3}\\z"));
    // memmem: the C library's search runs several times faster over a program file.
    const auto find = [&](qsizetype at) -> qsizetype {
        const void *hit =
            ::memmem(data + at, size_t(to - at), prefix.constData(), size_t(prefix.size()));
        return hit ? static_cast<const char *>(hit) - data : -1;
    };
    for (qsizetype at = find(from); at >= 0; at = find(at + 1)) {
        const qsizetype start = at + prefix.size();
        const qsizetype end = QByteArrayView(data + start, to - start).indexOf('\0');
        if (end <= 0 || end > 40)
            continue;
        const QString version = QString::fromLatin1(data + start, end);
        if (versionText.match(version).hasMatch())
            return version;
    }
    return {};
}

// Where a 64-bit ELF program file keeps its read-only data (".rodata", where the marker is
// compiled), so that the search reads that part of the file and not the whole of it. Nothing
// when the file is something else or its tables do not fit in it.
std::optional<std::pair<qsizetype, qsizetype>> readOnlyData(const char *data, qsizetype size)
{
    Elf64_Ehdr header;
    if (size < qsizetype(sizeof header))
        return {};
    std::memcpy(&header, data, sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr) ||
        header.e_shstrndx >= header.e_shnum)
        return {};
    const auto fits = [size](quint64 offset, quint64 length) {
        return offset <= quint64(size) && length <= quint64(size) - offset;
    };
    if (!fits(header.e_shoff, quint64(header.e_shnum) * sizeof(Elf64_Shdr)))
        return {};
    const auto section = [&](unsigned index) {
        Elf64_Shdr s;
        std::memcpy(&s, data + header.e_shoff + quint64(index) * sizeof s, sizeof s);
        return s;
    };
    const Elf64_Shdr names = section(header.e_shstrndx);
    if (!fits(names.sh_offset, names.sh_size))
        return {};
    const QByteArrayView wanted(".rodata");
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr s = section(i);
        if (s.sh_type != SHT_PROGBITS || s.sh_name >= names.sh_size ||
            !fits(s.sh_offset, s.sh_size))
            continue;
        const char *name = data + names.sh_offset + s.sh_name;
        if (QByteArrayView(name, qstrnlen(name, uint(names.sh_size - s.sh_name))) == wanted)
            return std::pair{qsizetype(s.sh_offset), qsizetype(s.sh_offset + s.sh_size)};
    }
    return {};
}

} // namespace

QString ReadVersionMarker(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() == 0)
        return {};
    QByteArray whole;
    const char *data = reinterpret_cast<const char *>(f.map(0, f.size()));
    qsizetype size = f.size();
    if (!data) {
        whole = f.readAll();
        data = whole.constData();
        size = whole.size();
    }
    if (const auto part = readOnlyData(data, size)) {
        const QString version = versionMarkerIn(data, part->first, part->second);
        if (!version.isEmpty())
            return version;
    }
    return versionMarkerIn(data, 0, size);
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
