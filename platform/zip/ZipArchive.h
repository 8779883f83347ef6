#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

typedef struct zip zip_t;

// Password-protected ZIP archives (traditional PKWARE encryption) through libzip. Every entry
// name is checked before anything is written: an archive holding a single unexpected name is
// refused as a whole and leaves the target folder as it was.
namespace ZipArchive {

// Total progress of a write or an extraction, 0 to 100.
using Progress = std::function<void(int percent)>;

// Maps an entry name to the file name it is written under, an empty text to refuse it, or
// LeaveOut() to read it without writing it.
using EntryRule = std::function<QString(const QString &entryName)>;
const QString &LeaveOut();

// Each part of an entry's contents as it is read.
using Sink = std::function<void(QByteArrayView part)>;

// Ceilings for the size an entry declares, by what it holds: far above any real file of its
// kind, far below what a forged archive can claim (a few megabytes can declare gigabytes).
inline constexpr qint64 MaxTableFile = qint64(512) << 20;   // one file of a database table
inline constexpr qint64 MaxProgramFile = qint64(128) << 20; // a program and its companions

// A bare file name: no folder part, no "..", no drive or absolute path, no control characters.
bool IsPlainEntryName(const QString &name);

// An archive opened once: all that is read through it comes from that one opening, whatever
// is put at the archive's path meanwhile, so what is checked through it is what is extracted.
class Reader
{
public:
    // Throws TecError when the archive cannot be opened.
    Reader(const QString &archive, const QByteArray &password);
    ~Reader();
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    // The entry names in archive order.
    QStringList names() const;
    // The entries not enciphered with the traditional PKWARE encryption.
    QStringList notEnciphered() const;
    // The size entry `index` declares. Throws TecError when it is more than `maxEntrySize`.
    qint64 size(int index, qint64 maxEntrySize) const;
    // Reads entry `index` to its end, handing it to `sink` part by part; libzip checks its CRC
    // at the end. Throws TecError when it declares more than `maxEntrySize` bytes, holds other
    // than it declares or does not read.
    void read(int index, qint64 maxEntrySize, const Sink &sink) const;
    // As the free functions below, through this opening.
    bool test(qint64 maxEntrySize, QString *reason = nullptr) const;
    QStringList extract(const QString &folder, const EntryRule &rule, const Progress &progress = {},
                        qint64 maxEntrySize = MaxTableFile) const;

private:
    QString m_path;
    zip_t *m_archive = nullptr;
};

// The entry names in archive order. Throws TecError when the archive cannot be opened.
QStringList EntryNames(const QString &archive);

// Reads every entry to its end with the password, which checks its CRC. True when all entries
// read cleanly (an archive without entries passes); false on any error (missing or damaged
// archive, wrong password, an entry declaring more than `maxEntrySize` bytes or holding more
// than it declares). Reading never goes past an entry's declared size. On failure `reason`, when
// given, says what is wrong, for a log.
bool Test(const QString &archive, const QByteArray &password, qint64 maxEntrySize = MaxTableFile,
          QString *reason = nullptr);

// Whether the archive reads but the password does not open it: the check byte of an entry's
// encryption header refuses it, or the only entry's data does not decrypt (a wrong password of
// the traditional encryption passes one entry's check one time in 256). False for a missing or
// damaged archive, and when the password opens it.
bool PasswordRefused(const QString &archive, const QByteArray &password);

// Extracts every entry into `folder` under the name `rule` gives it, overwriting existing files,
// and returns the files written in archive order; meant for an empty staging folder. All names
// and declared sizes are checked first: an entry above `maxEntrySize`, or entries that together
// need more than the folder's free space, refuse the archive before anything is written. Each
// file is written to a temporary name and renamed only when its entry read cleanly, and never
// grows past its declared size. Throws TecError on a refused name, size or any error; files
// already written by this call are then removed again.
QStringList Extract(const QString &archive, const QByteArray &password, const QString &folder,
                    const EntryRule &rule, const Progress &progress = {},
                    qint64 maxEntrySize = MaxTableFile);

// Writes `files` into a new archive (replacing an existing one) under their bare file names,
// deflated at `level` and encrypted with the password. Returns the number of entries written.
// Throws TecError when a file cannot be read or the archive cannot be written; a failed write
// leaves no archive behind.
int Write(const QString &archive, const QByteArray &password, const QStringList &files, int level,
          const Progress &progress = {});

} // namespace ZipArchive
