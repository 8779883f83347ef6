/*
 * Knows the table files on disk and replaces them as a group that can be undone. File names are
 * first brought to one normal form, on which the comparisons with PersonalTables depend.
 * CheckTableArchive judges an archive before its contents are used, and TableFileSwap then
 * exchanges staged files for current ones: Apply writes a journal and moves files, Rollback
 * reverses the moves, and Commit discards the old files. After a crash, RecoverInterrupted
 * rebuilds the swap from the journal alone. The server must be stopped during the moves.
 */
#include "manager/TableFiles.h"

#include "common/ConfigSettings.h"
#include "common/SignedUpdate.h"
#include "common/UpdateFiles.h"
#include "common/VelmTools.h"
#include "platform/Error.h"
#include "platform/FileErrors.h"
#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

namespace {

// The order is relied on: NormaliseTableFileName picks entries by index, and the swap moves files
// in this sequence.
const QStringList &extensions()
{
    static const QStringList list{QStringLiteral(".frm"), QStringLiteral(".MYD"),
                                  QStringLiteral(".MYI")};
    return list;
}

void moveFile(const QString &from, const QString &to)
{
    // QFile::rename does not overwrite, so an existing target has to go first.
    QFile::remove(to);
    if (!QFile::rename(from, to))
        throw TecError(QStringLiteral("Não foi possível mover %1 para %2: %3.")
                           .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to),
                                WhyFileNotMoved(from, to)));
}

} // namespace

const QStringList &PersonalTables()
{
    // Names must be lower-case, because lookups are case-sensitive and run on normalised names.
    // The backup window also treats the first six positions differently, so append new tables at
    // the end.
    static const QStringList tables{
        QStringLiteral("debito"), QStringLiteral("favoritos"), QStringLiteral("ids"),
        QStringLiteral("item"), QStringLiteral("planilha"), QStringLiteral("planilhacfg"),
        QStringLiteral("debitoatual"), QStringLiteral("diversos"), QStringLiteral("diversosatual"),
        QStringLiteral("itematual"), QStringLiteral("itemcalculo"), QStringLiteral("itensatual"),
        QStringLiteral("planilhaatual"), QStringLiteral("planilhacalculo"),
        QStringLiteral("planilhatual"),
        // Each station's last currency, ICMS rate and debit descriptions.
        QStringLiteral("usuariomail"),
        // Dravik's save journal: a backup taken after a save was cut off holds the new rows
        // under a provisional number, and only the journal makes them the worksheet again.
        QStringLiteral("gravacaopendente")};
    return tables;
}

QStringList PersonalTablesIn(const QStringList &fileNames)
{
    QStringList tables;
    for (const QString &name : fileNames) {
        // A name that is no table file becomes an empty string here and matches no table. The
        // three files of one table yield a single entry.
        const QString table = TableOfFile(NormaliseTableFileName(name));
        if (PersonalTables().contains(table) && !tables.contains(table))
            tables << table;
    }
    return tables;
}

QString NormaliseTableFileName(const QString &name)
{
    // The pattern admits no slash and no second dot, so "../item.frm" is rejected. "\z" is
    // stricter than "$", which would also accept a trailing line break.
    static const QRegularExpression re(QStringLiteral("^([A-Za-z0-9_]{1,64})\\.(frm|myd|myi)\\z"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(name);
    if (!m.hasMatch())
        return {};
    const QString ext = m.captured(2).toLower();
    return m.captured(1).toLower() + (ext == QLatin1String("frm")   ? extensions()[0]
                                      : ext == QLatin1String("myd") ? extensions()[1]
                                                                    : extensions()[2]);
}

QString TableOfFile(const QString &fileName)
{
    // Without a dot, lastIndexOf gives -1 and left(-1) returns the whole text, so an empty name
    // stays empty.
    return fileName.left(fileName.lastIndexOf(QLatin1Char('.')));
}

QStringList ExistingTableFiles(const QString &dataFolder, const QString &table)
{
    QStringList files;
    const QDir dir(dataFolder);
    for (const QString &ext : extensions()) {
        const QString path = dir.filePath(table + ext);
        if (QFile::exists(path))
            files << path;
    }
    return files;
}

// Returning without an exception is the approval. The cheap tests come first: the key, the
// encryption, then the presence of the signature entry. Contents are read after those.
void CheckTableArchive(const ZipArchive::Reader &reader, const QString &name,
                       const QString &version)
{
    const QString archive = name + version;
    const QByteArray publicKey = ConfigSettings::ChavePublicaEditor();
    if (publicKey.isEmpty())
        throw TecError(MissingPublisherKey() + QLatin1Char('.'));
    if (const QStringList plain = reader.notEnciphered(); !plain.isEmpty())
        throw TecError(
            QStringLiteral("O arquivo %1 não está cifrado com a senha dos arquivos (%2).")
                .arg(archive, plain.join(QStringLiteral(", "))));
    const QStringList names = reader.names();
    const QString signatureEntry = SignedUpdate::TableSignatureEntry(name);
    // Finds the first entry of that name. A second one would not be skipped below but would count
    // as signed content.
    const auto at = int(names.indexOf(signatureEntry));
    if (at < 0)
        throw TecError(QStringLiteral("O arquivo %1 não traz a assinatura do editor (%2).")
                           .arg(archive, signatureEntry));
    QByteArray signature;
    reader.read(at, Signature::kSignatureBytes,
                [&](QByteArrayView part) { signature += part.toByteArray(); });
    SignedUpdate signedUpdate(SignedUpdate::Kind::Tables, name, version);
    // Archive order is part of what is signed, so entries are fed in as they stand: beginFile with
    // name and size, then the data in pieces. Sorting them would make verification fail.
    for (int i = 0; i < int(names.size()); ++i) {
        if (i == at)
            continue;
        signedUpdate.beginFile(names[i], reader.size(i, ZipArchive::MaxTableFile));
        reader.read(i, ZipArchive::MaxTableFile,
                    [&](QByteArrayView part) { signedUpdate.addData(part); });
    }
    if (!signedUpdate.verify(signature, publicKey))
        throw TecError(QStringLiteral("A assinatura do arquivo %1 não confere com a chave do "
                                      "editor para a tabela %2 na versão %3.")
                           .arg(archive, name, version));
}

QByteArray ArchivePassword()
{
    QString password = ConfigSettings::SenhaArquivo();
    if (password.isEmpty())
        password = ConfigSettings::SenhaBanco();
    if (password.isEmpty())
        throw TecError(QStringLiteral("A senha dos arquivos compactados não está configurada."));
    // Latin-1 gives one byte per character, so "ç" is one byte where UTF-8 has two. Another
    // encoding would no longer open existing archives whose password has such letters.
    return password.toLatin1();
}

TableFileSwap::TableFileSwap(QString dataFolder, QString stagingFolder, QString keepFolder)
    : m_data(std::move(dataFolder)), m_staging(std::move(stagingFolder)),
      m_keep(std::move(keepFolder))
{}

QStringList TableFileSwap::StagedTables() const
{
    QStringList tables;
    for (const QString &file : QDir(m_staging).entryList(QDir::Files, QDir::Name)) {
        const QString table = TableOfFile(file);
        // Files not already in normal form are ignored, since Apply builds its paths from
        // normalised names.
        if (NormaliseTableFileName(file) == file && !tables.contains(table))
            tables << table;
    }
    return tables;
}

namespace {

// Shared by Apply, readJournal and Interrupted. With a new name, swaps cut off under the old one
// would go unnoticed.
const QString kJournal = QStringLiteral("troca-pendente.txt");

// The journal of a swap: the data folder, then one line per table with the extensions of the
// files it had there before ("item .frm .MYD .MYI"; "novo" alone when it had none).
QMap<QString, QStringList> readJournal(const QString &keepFolder, QString &dataFolder)
{
    QMap<QString, QStringList> before;
    QFile file(QDir(keepFolder).filePath(kJournal));
    // With no readable journal, dataFolder stays untouched, and the caller takes an empty one as
    // nothing to recover.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return before;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    dataFolder = lines.value(0);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QStringList words = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        const QString table = words.takeFirst();
        // Dropping the marker leaves an empty list, which tells Rollback that whatever files the
        // table has now came with the swap.
        words.removeAll(QStringLiteral("novo"));
        before.insert(table, words);
    }
    return before;
}

} // namespace

void TableFileSwap::Apply(const QStringList &tables)
{
    if (!QDir().mkpath(m_keep))
        throw TecError(QStringLiteral("Não foi possível criar a pasta %1.").arg(m_keep));
    // Written before the first file moves: a program that ends in the middle (killed, power
    // lost) leaves what is needed to put every table back as it was.
    QStringList lines{m_data};
    for (const QString &table : tables) {
        QStringList had;
        for (const QString &ext : extensions()) {
            if (QFile::exists(QDir(m_data).filePath(table + ext)))
                had << ext;
        }
        m_before.insert(table, had);
        lines << table + QLatin1Char(' ') +
                     (had.isEmpty() ? QStringLiteral("novo") : had.join(' '));
    }
    // QSaveFile writes to a temporary file and puts it in place on commit, so a crash leaves no
    // half-written journal. A failure here throws before a table file has moved.
    QSaveFile journal(QDir(m_keep).filePath(kJournal));
    if (!journal.open(QIODevice::WriteOnly) ||
        journal.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n') < 0 || !journal.commit())
        throw TecError(QStringLiteral("Não foi possível gravar %1: %2.")
                           .arg(QDir::toNativeSeparators(journal.fileName()),
                                WhyFileNotWritten(journal.fileName())));
    QStringList done;
    try {
        for (const QString &table : tables) {
            // Added before its files move, so that a table caught halfway is rolled back too.
            done << table;
            const QDir data(m_data), staging(m_staging), keep(m_keep);
            // Old files leave whether or not a replacement is staged. If item had three files and
            // just .frm and .MYD are staged, the old .MYI must not stay beside them.
            for (const QString &ext : extensions()) {
                if (QFile::exists(data.filePath(table + ext)))
                    moveFile(data.filePath(table + ext), keep.filePath(table + ext));
            }
            for (const QString &ext : extensions()) {
                if (QFile::exists(staging.filePath(table + ext)))
                    moveFile(staging.filePath(table + ext), data.filePath(table + ext));
            }
        }
    } catch (const TecError &) {
        Rollback(done);
        throw;
    }
}

void TableFileSwap::Rollback(const QStringList &tables)
{
    // Example: item had .frm, .MYD and .MYI, and the swap ended after moving .frm. Then .frm
    // returns from the keep folder and the other two are left alone. Running it again changes
    // nothing more. Pass just tables recorded in m_before: for an unknown one the list is empty,
    // and its current files would be deleted. The journal stays until Commit.
    const QDir data(m_data), keep(m_keep);
    for (const QString &table : tables) {
        for (const QString &ext : extensions()) {
            const QString kept = keep.filePath(table + ext);
            const QString current = data.filePath(table + ext);
            if (QFile::exists(kept))
                moveFile(kept, current);
            else if (!m_before.value(table).contains(ext))
                QFile::remove(current); // a file the swap brought; it was not there before
            // else: the swap stopped before it moved this one, which is still the old file
        }
    }
}

void TableFileSwap::Commit()
{
    // Takes the journal along with the old files, so after this the swap can no longer be undone.
    QDir(m_keep).removeRecursively();
}

QStringList TableFileSwap::RecoverInterrupted(const QString &keepFolder)
{
    QString dataFolder;
    // The staging folder can be empty because neither Rollback nor Commit uses it; the data folder
    // comes from the journal.
    TableFileSwap swap(QString(), QString(), keepFolder);
    swap.m_before = readJournal(keepFolder, dataFolder);
    if (dataFolder.isEmpty())
        return {};
    swap.m_data = dataFolder;
    // The keys of a QMap are sorted, so the tables come back in name order, not in the order of
    // Apply.
    const QStringList tables = swap.m_before.keys();
    swap.Rollback(tables); // throws when a file cannot be put back; the journal then stays
    swap.Commit();
    return tables;
}

bool TableFileSwap::Interrupted(const QString &keepFolder)
{
    return QFileInfo::exists(QDir(keepFolder).filePath(kJournal));
}
