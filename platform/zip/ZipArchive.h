#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// Password-protected ZIP archives (traditional PKWARE encryption) through libzip. Every entry
// name is checked before anything is written: an archive holding a single unexpected name is
// refused as a whole and leaves the target folder as it was.
namespace ZipArchive {

// Total progress of a write or an extraction, 0 to 100.
using Progress = std::function<void(int percent)>;

// Maps an entry name to the file name it is written under, or an empty text to refuse it.
using EntryRule = std::function<QString(const QString &entryName)>;

// A bare file name: no folder part, no "..", no drive or absolute path, no control characters.
bool IsPlainEntryName(const QString &name);

// The entry names in archive order. Throws TecError when the archive cannot be opened.
QStringList EntryNames(const QString &archive);

// Reads every entry to its end with the password, which checks its CRC. True when all entries
// read cleanly (an archive without entries passes); false on any error (missing or damaged
// archive, wrong password).
bool Test(const QString &archive, const QByteArray &password);

// Whether the archive reads but the password does not open it: libzip refuses the password, or
// the first entry's check fails (which a wrong password of the traditional encryption gives one
// time in 256). False for a missing or damaged archive, and when the password opens it.
bool PasswordRefused(const QString &archive, const QByteArray &password);

// Extracts every entry into `folder` under the name `rule` gives it, overwriting existing files,
// and returns the files written in archive order; meant for an empty staging folder. All names
// are checked first; each file is
// written to a temporary name and renamed only when its entry read cleanly. Throws TecError on a
// refused name or any error; files already written by this call are then removed again.
QStringList Extract(const QString &archive, const QByteArray &password, const QString &folder,
                    const EntryRule &rule, const Progress &progress = {});

// Writes `files` into a new archive (replacing an existing one) under their bare file names,
// deflated at `level` and encrypted with the password. Returns the number of entries written.
// Throws TecError when a file cannot be read or the archive cannot be written; a failed write
// leaves no archive behind.
int Write(const QString &archive, const QByteArray &password, const QStringList &files, int level,
          const Progress &progress = {});

} // namespace ZipArchive
