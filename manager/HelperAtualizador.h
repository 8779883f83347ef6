#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

// The requests to the publisher's update site: the index of table archives and of program files,
// and the base address of the downloads, all taken from the update channel in the settings.
//
// The site's address is a setting of the installation: INTERNET/HostAtualizacao, a host name
// with an optional ":port". Without it no request is made.

// One line of an index reply that passed the checks.
struct UpdateEntry
{
    QString name;
    QString version;
    bool operator==(const UpdateEntry &) const = default;
};

enum class UpdateKind
{
    Tables,
    Programs
};

// The index path of a channel: the channel text compared with "10" as text.
QString GetIndexPath(const QString &channel);
// The download path of a channel; empty (the site root) for unknown channels.
QString GetUpdatePath(const QString &channel);
// "http://" + host + "/", or empty when the host setting is missing or is no plain host[:port].
QString GetUpdateSiteRoot();
QString GetUpdateBaseURL();
// The index request for a site root at a given time of day.
QString IndexRequestURL(const QString &root, const QString &channel, UpdateKind kind,
                        const QTime &time);

// Names and versions from the site become file names, addresses and settings keys, so only these
// pass: a table archive is letters, digits and "_"; a program file is one of the suite's programs,
// with or without ".exe"; a version is one to four dot-separated numbers.
bool IsValidTableArchiveName(const QString &name);
bool IsValidProgramFileName(const QString &name);
bool IsValidVersion(const QString &version);

// An index holds at most this many lines: the site lists one archive for each of the publisher's
// tables and one for each program, and each entry costs a download.
inline constexpr int kMaxUpdateIndexLines = 200;

// The entries of an index reply of that kind; lines that fail the checks are left out and named
// in `rejected` (blank lines are ignored). Lines past kMaxUpdateIndexLines are refused unread,
// counted in one line of `rejected`.
QList<UpdateEntry> ParseUpdateReply(const QString &reply, UpdateKind kind,
                                    QStringList *rejected = nullptr);

// Sends the index request and replaces `list` with the "name=value" lines of the entries that
// passed the checks; an empty list when the request fails or nothing is configured. `failure`
// receives why the request failed (empty when the site answered).
void GetUpdateList(QStringList &list, const QString &channel, bool programFiles,
                   QStringList *rejected = nullptr, QString *failure = nullptr);
void GetUpdateListByConfig(QStringList &list, bool programFiles, QStringList *rejected = nullptr,
                           QString *failure = nullptr);
