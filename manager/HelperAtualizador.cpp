/*
 * Builds the update site's addresses from the host and channel settings, requests an index and
 * keeps only the entries whose name and version pass the patterns here. GetUpdateListByConfig
 * supplies the configured channel to GetUpdateList, which fetches the reply and hands it to
 * ParseUpdateReply. An empty site root ends the work before a request is sent.
 */
#include "manager/HelperAtualizador.h"

#include "common/ConfigSettings.h"
#include "common/DataModuleacHTTP.h"
#include "common/VelmTools.h"

#include "platform/Error.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace {

const QStringList &programNames()
{
    static const QStringList names{QStringLiteral("Velmora"), QStringLiteral("Dravik"),
                                   QStringLiteral("Pellaro")};
    return names;
}

} // namespace

QString GetIndexPath(const QString &channel)
{
    // Text order, not numeric: "0" and "1" sort before "10" and give atu2/, while "90" gives
    // atu3/, and so does "2".
    return channel < QLatin1String("10") ? QStringLiteral("atu2/") : QStringLiteral("atu3/");
}

QString GetUpdatePath(const QString &channel)
{
    if (channel == QLatin1String("0"))
        return QStringLiteral("atu2/");
    if (channel == QLatin1String("1"))
        return QStringLiteral("atu2/desenv/");
    if (channel == QLatin1String("90"))
        return QStringLiteral("atu3/");
    if (channel == QLatin1String("91"))
        return QStringLiteral("atu3/desenv/");
    return {};
}

QString GetUpdateSiteRoot()
{
    const QString host = ConfigSettings::HostAtualizacao();
    // "site:8080" matches, but a text with "/", "?" or "@" does not, since these would move the
    // end of the host in the address built below.
    static const QRegularExpression plainHost(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]{1,5})?$"));
    if (!plainHost.match(host).hasMatch())
        return {};
    return QStringLiteral("http://") + host + QLatin1Char('/');
}

QString GetUpdateBaseURL()
{
    const QString root = GetUpdateSiteRoot();
    return root.isEmpty() ? QString() : root + GetUpdatePath(ConfigSettings::CanalAtualizacao());
}

QString IndexRequestURL(const QString &root, const QString &channel, UpdateKind kind,
                        const QTime &time)
{
    // The channel is encoded so that an "&" in it cannot start another parameter. At 14:05:09.007
    // dt is 140509007.
    return root + GetIndexPath(channel) + QStringLiteral("?id=1&tp=") +
           (kind == UpdateKind::Tables ? QLatin1String("0") : QLatin1String("1")) +
           QStringLiteral("&lc=") + QString::fromLatin1(QUrl::toPercentEncoding(channel)) +
           QStringLiteral("&dt=") + time.toString(QStringLiteral("hhmmsszzz"));
}

bool IsValidTableArchiveName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]{1,64}\\z"));
    return re.match(name).hasMatch();
}

bool IsValidProgramFileName(const QString &name)
{
    // One lower-case ".exe" is dropped before the lookup, so "Dravik.exe" passes while
    // "Dravik.EXE" is refused.
    QString base = name;
    if (base.endsWith(QLatin1String(".exe")))
        base.chop(4);
    return programNames().contains(base);
}

bool IsValidVersion(const QString &version)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,3}\\z"));
    return re.match(version).hasMatch();
}

QList<UpdateEntry> ParseUpdateReply(const QString &reply, UpdateKind kind, QStringList *rejected)
{
    QList<UpdateEntry> entries;
    const QStringList lines = reply.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    int read = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        // Only non-blank lines count. With 203 of them, 200 are checked, and at the next one the
        // count from i onwards reports 3 in a single message.
        if (++read > kMaxUpdateIndexLines) {
            const auto rest = std::count_if(lines.cbegin() + i, lines.cend(), [](const QString &l) {
                return !l.trimmed().isEmpty();
            });
            if (rejected)
                *rejected << QStringLiteral("%1 linhas além das %2 que a lista pode ter")
                                 .arg(rest)
                                 .arg(kMaxUpdateIndexLines);
            break;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line without "=" becomes a name with an empty version, which IsValidVersion refuses.
        // The first "=" splits, so "a=1=2" has the version "1=2" and is refused too.
        const UpdateEntry entry{eq < 0 ? line : line.left(eq).trimmed(),
                                eq < 0 ? QString() : line.mid(eq + 1).trimmed()};
        const bool nameOk = kind == UpdateKind::Tables ? IsValidTableArchiveName(entry.name)
                                                       : IsValidProgramFileName(entry.name);
        if (nameOk && IsValidVersion(entry.version))
            entries << entry;
        else if (rejected)
            *rejected << line;
    }
    return entries;
}

void GetUpdateList(QStringList &list, const QString &channel, bool programFiles,
                   QStringList *rejected, QString *failure)
{
    // Cleared before the early return, so no entries of an earlier call remain.
    list.clear();
    const QString root = GetUpdateSiteRoot();
    if (root.isEmpty())
        return;
    const UpdateKind kind = programFiles ? UpdateKind::Programs : UpdateKind::Tables;
    TDMacHTTP http(TDMacHTTP::Kind::Manager);
    try {
        http.AjustaProxy();
    } catch (const TecError &) {
        // A damaged proxy password: ask without the proxy rather than not at all.
    }
    const QString reply = http.GetURL(IndexRequestURL(root, channel, kind, QTime::currentTime()));
    if (failure)
        *failure = http.LastFailure();
    // No accepted name or version can contain "=", so each joined line splits back without doubt.
    for (const UpdateEntry &entry : ParseUpdateReply(reply, kind, rejected))
        list << entry.name + QLatin1Char('=') + entry.version;
}

void GetUpdateListByConfig(QStringList &list, bool programFiles, QStringList *rejected,
                           QString *failure)
{
    GetUpdateList(list, ConfigSettings::CanalAtualizacao(), programFiles, rejected, failure);
}
