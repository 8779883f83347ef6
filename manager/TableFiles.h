#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

namespace ZipArchive {
class Reader;
}

// The MyISAM files of the database's tables: their names, the personal tables that backups
// hold, and replacing a set of tables' files with the server stopped.

// The tables that Velmora, Dravik and Pellaro write for their users, in backup order: the
// backup holds exactly these, and a table update never replaces them. The publisher's tables
// the programs touch are not among them: Dravik adds columns it reads to `tec`, and the tip of
// the day keeps its flag in a row of `system`; updates replace both whole.
const QStringList &PersonalTables();
// The personal tables that files of these names (entries of an archive) would replace.
QStringList PersonalTablesIn(const QStringList &fileNames);

// The file name a table file has in the data folder: lower-case table name and the extension as
// the server writes it (".frm", ".MYD", ".MYI"), whatever case the archive used. Empty when the
// name is no table file.
QString NormaliseTableFileName(const QString &name);
// The table a normalised file name belongs to.
QString TableOfFile(const QString &fileName);
// The files of `table` that exist in `dataFolder`, in the order .frm, .MYD, .MYI.
QStringList ExistingTableFiles(const QString &dataFolder, const QString &table);

// A table archive goes in only when it is the publisher's for its index entry `name`=`version`:
// every entry enciphered with the archive password, and its signature entry
// (SignedUpdate::TableSignatureEntry) the publisher's signature (ATUALIZACAO ChavePublica) of the
// name, the version and every other entry, names and contents in archive order. Nothing is
// written meanwhile. Throws TecError with the reason.
void CheckTableArchive(const ZipArchive::Reader &reader, const QString &name,
                       const QString &version);

// The password of update and backup archives: ATUALIZACAO/SenhaArquivo (enciphered as the other
// passwords of the settings file), else the database password of the settings. Throws TecError
// when neither is set.
QByteArray ArchivePassword();

// Replaces table files in `dataFolder` by the files staged in `stagingFolder` (normalised names),
// moving the files they replace, and those of the same tables that no longer come, into
// `keepFolder`. The server must be stopped. Commit or Rollback afterwards; Rollback puts the old
// files of the given tables back. A journal in `keepFolder` records, before anything moves, what
// was there, so that a swap cut off by the end of the program is undone at its next start.
class TableFileSwap
{
public:
    TableFileSwap(QString dataFolder, QString stagingFolder, QString keepFolder);

    // The tables whose files are staged.
    QStringList StagedTables() const;
    // Moves the staged files of `tables` in; throws TecError after putting back what it moved.
    void Apply(const QStringList &tables);
    void Rollback(const QStringList &tables);
    // Drops the kept files and the journal.
    void Commit();

    // A swap into `keepFolder` was begun and neither committed nor rolled back.
    static bool Interrupted(const QString &keepFolder);
    // Puts back the old files of such a swap (the server must be stopped) and returns its
    // tables; nothing when there is none. Throws TecError when a file cannot be put back.
    static QStringList RecoverInterrupted(const QString &keepFolder);

private:
    QString m_data;
    QString m_staging;
    QString m_keep;
    QMap<QString, QStringList> m_before; // table -> extensions of its files before the swap
};
