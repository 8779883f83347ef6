/*
 * Checks rules that need no database server, from update paths and version order to file names and
 * the undo of a table swap. Many tests come in pairs: a slot ending in _data lists inputs with
 * their expected results, and Qt Test runs the slot of the same name once per row. The later ones
 * work on real files in temporary folders, and one scans the source tree named by an environment
 * variable for tables that nobody has declared. The default locale, set once at the start, is the
 * only state the tests share.
 */
#include "common/ConfigSettings.h"
#include "common/UpdateFiles.h"
#include "manager/FileTools.h"
#include "manager/HelperAtualizador.h"
#include "manager/PersonalBackup.h"
#include "manager/TableFiles.h"
#include "manager/UnitAtualizadorNovo.h"
#include "manager/UnitGerenciador.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

// The pure rules of Pellaro: update channels and requests, reply checks, version order, names
// of archives and table files, intervals and folder clean-up.
class tst_ManagerRules : public QObject
{
    Q_OBJECT

private slots:
    // formatBytes expects a decimal comma, as in "1,5 KB". Without a fixed locale the result would
    // depend on the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    // Channels 0 and 1 share an index folder but download from different ones, and so do 90 and
    // 91. The other values still get an index folder, but their expected download path is empty.
    void channels_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("download");
        QTest::newRow("0") << "0"
                           << "atu2/"
                           << "atu2/";
        QTest::newRow("1") << "1"
                           << "atu2/"
                           << "atu2/desenv/";
        QTest::newRow("90") << "90"
                            << "atu3/"
                            << "atu3/";
        QTest::newRow("91") << "91"
                            << "atu3/"
                            << "atu3/desenv/";
        QTest::newRow("5 as text") << "5"
                                   << "atu3/"
                                   << "";
        QTest::newRow("10") << "10"
                            << "atu3/"
                            << "";
        QTest::newRow("empty") << ""
                               << "atu2/"
                               << "";
    }
    void channels()
    {
        QFETCH(QString, channel);
        QFETCH(QString, index);
        QFETCH(QString, download);
        QCOMPARE(GetIndexPath(channel), index);
        QCOMPARE(GetUpdatePath(channel), download);
    }

    // The request carries tp=1 for programs and tp=0 for tables, and the channel goes in lc. The
    // time is padded to nine digits: 7h 5m 3s 9ms becomes 07 05 03 009, written 070503009.
    void indexRequest()
    {
        QCOMPARE(IndexRequestURL("http://h/", "1", UpdateKind::Programs, QTime(7, 5, 3, 9)),
                 QString("http://h/atu2/?id=1&tp=1&lc=1&dt=070503009"));
        QCOMPARE(IndexRequestURL("http://h/", "90", UpdateKind::Tables, QTime(23, 59, 59, 999)),
                 QString("http://h/atu3/?id=1&tp=0&lc=90&dt=235959999"));
    }

    void replyChecks_data()
    {
        // The enum travels as an int, a type Qt Test can already store in a column, and the test
        // casts it back.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("accepted");
        QTest::addColumn<int>("rejected");
        // The carriage return is dropped from the version, and the blank line counts neither as an
        // entry nor as a refusal.
        QTest::newRow("tables") << int(UpdateKind::Tables) << "tec=2026.1\r\nnotas=3\n\n"
                                << QStringList{"tec=2026.1", "notas=3"} << 0;
        // Four lines are refused: two names with a slash, a version with a semicolon and a line
        // with no equals sign. One bad line does not spoil the rest, so ok_1 is still accepted.
        QTest::newRow("hostile table names")
            << int(UpdateKind::Tables) << "../../x=1\ntec/a=1\ntec=1;rm\n<html>\nok_1=1.2.3.4"
            << QStringList{"ok_1=1.2.3.4"} << 4;
        // For programs the name must be a known one, with or without .exe. The refusals are
        // evil.exe and the entry whose version is x.
        QTest::newRow("programs")
            << int(UpdateKind::Programs)
            << "Velmora.exe=1.10.0.0\nDravik=2.0.0.1\nevil.exe=1\nPellaro.exe=x"
            << QStringList{"Velmora.exe=1.10.0.0", "Dravik=2.0.0.1"} << 2;
    }
    void replyChecks()
    {
        QFETCH(int, kind);
        QFETCH(QString, reply);
        QFETCH(QStringList, accepted);
        QFETCH(int, rejected);
        QStringList out, refused;
        // Joins name and version again, so a line split at the wrong place fails the comparison as
        // well.
        for (const UpdateEntry &e : ParseUpdateReply(reply, UpdateKind(kind), &refused))
            out << e.name + "=" + e.version;
        QCOMPARE(out, accepted);
        QCOMPARE(refused.size(), rejected);
    }

    // Each entry is a download: an index of a hundred thousand names is cut at its limit.
    void longIndexIsCut()
    {
        QString reply;
        for (int i = 0; i < 100000; ++i)
            reply += QStringLiteral("t%1=1\n").arg(i);
        QStringList refused;
        const QList<UpdateEntry> entries = ParseUpdateReply(reply, UpdateKind::Tables, &refused);
        QCOMPARE(entries.size(), kMaxUpdateIndexLines);
        // Names count from t0, so with a limit of N the last entry is t(N-1). This shows that the
        // first lines are kept, in order.
        QCOMPARE(entries.last().name, QStringLiteral("t%1").arg(kMaxUpdateIndexLines - 1));
        // The whole surplus is reported as a single line with its count, so a huge index cannot
        // flood the list of refusals.
        QCOMPARE(refused, QStringList{QStringLiteral("%1 linhas além das %2 que a lista pode ter")
                                          .arg(100000 - kMaxUpdateIndexLines)
                                          .arg(kMaxUpdateIndexLines)});
    }

    void versions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("numbers, not text") << "1.10.0.0"
                                           << "1.9.0.0" << 1;
        QTest::newRow("last part") << "2.0.0.9"
                                   << "2.0.0.10" << -1;
        QTest::newRow("missing parts") << "2.0"
                                       << "2.0.0.0" << 0;
        QTest::newRow("nothing recorded") << "1.0.0.0"
                                          << "" << 1;
        QTest::newRow("junk") << "abc"
                              << "0.0.0.1" << -1;
    }
    void versions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(CompareVersions(a, b), order);
        // Swapping the arguments must turn the sign round, so each row also tests the opposite
        // case. Equal versions stay at 0.
        QCOMPARE(CompareVersions(b, a), -order);
    }

    // A larger unit is used only above its size, not at it: 1048576 bytes read "1024 KB", and one
    // byte more reads "1 MB" after rounding.
    void formatBytes_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("bytes") << qint64(1024) << "1024 B";
        QTest::newRow("kb") << qint64(1536) << "1,5 KB";
        QTest::newRow("1 MiB is KB") << qint64(1048576) << "1024 KB";
        QTest::newRow("mb") << qint64(1048577) << "1 MB";
        // The qint64 factor keeps the product, 3221225472, from overflowing a 32-bit int.
        QTest::newRow("gb") << qint64(3) * 1073741824 << "3 GB";
    }
    void formatBytes()
    {
        QFETCH(qint64, n);
        QFETCH(QString, text);
        QCOMPARE(FormatBytes(n), text);
    }

    // Text that is no number gives the default of 3 that the test passes, while zero and negative
    // values switch the check off with 0.
    void intervals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minutes");
        QTest::newRow("number") << "5" << 5;
        QTest::newRow("no number") << "abc" << 3;
        QTest::newRow("zero is off") << "0" << 0;
        QTest::newRow("negative is off") << "-4" << 0;
        // A Qt timer takes its milliseconds as an int. 35791 minutes are 2147460000 ms, just under
        // the limit of 2147483647, and one minute more would exceed it.
        QTest::newRow("huge fits a timer") << "99999999999" << 35791;
    }
    void intervals()
    {
        QFETCH(QString, text);
        QFETCH(int, minutes);
        QCOMPARE(ConfigSettings::MinutosDeVerificacao(text, 3), minutes);
    }

    // The first two calls pass. Each of the others changes a single argument of the first call, so
    // each condition is shown to refuse the run on its own.
    void scheduledRun()
    {
        QVERIFY(ScheduledUpdateAllowed("0", false, true));
        QVERIFY(ScheduledUpdateAllowed("91", false, true));
        QVERIFY(!ScheduledUpdateAllowed("2", false, true));
        QVERIFY(!ScheduledUpdateAllowed("0", true, true));
        QVERIFY(!ScheduledUpdateAllowed("0", false, false));
    }

    // Blank text falls back to the dated archive under the given base folder. Typed text keeps its
    // folder, loses its surrounding quotes and gains .bkp when it has none.
    void backupNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("archive");
        QTest::newRow("emptied edit") << "  "
                                      << "/inst/backup/2011/03/bkpTEC050311.bkp";
        QTest::newRow("no extension") << "/dados/copia"
                                      << "/dados/copia.bkp";
        QTest::newRow("quoted") << "\"/dados/copia.bkp\""
                                << "/dados/copia.bkp";
        // The extension is recognised in either case, so it is not added twice, and the typed
        // capitals are kept.
        QTest::newRow("upper case extension") << "/dados/COPIA.BKP"
                                              << "/dados/COPIA.BKP";
    }
    void backupNames()
    {
        QFETCH(QString, text);
        QFETCH(QString, archive);
        QCOMPARE(BackupArchiveName(text, "/inst/", QDate(2011, 3, 5)), archive);
    }

    // The table name becomes lower case and the extension takes its one accepted spelling: .frm,
    // .MYD or .MYI. This matters where the file system tells case apart. An empty result means the
    // entry is refused.
    void tableFileNames_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("file");
        QTest::newRow("windows case") << "Planilha.myd"
                                      << "planilha.MYD";
        QTest::newRow("index") << "item.MYI"
                               << "item.MYI";
        QTest::newRow("definition") << "ITEM.FRM"
                                    << "item.frm";
        QTest::newRow("other extension") << "item.txt"
                                         << "";
        // A folder part would let an entry name a place outside the target folder, so it is
        // refused and not trimmed.
        QTest::newRow("folder") << "x/item.frm"
                                << "";
        // In a regular expression a plain $ also matches before a final line break, so this row
        // needs a stricter end of match.
        QTest::newRow("line break") << "item.frm\n"
                                    << "";
    }
    void tableFileNames()
    {
        QFETCH(QString, entry);
        QFETCH(QString, file);
        QCOMPARE(NormaliseTableFileName(entry), file);
    }

    // Every table a statement of Velmora, Dravik or Pellaro writes is one that updates leave
    // alone and the backup holds, except the publisher's own that the programs touch. Read from
    // the source: a table written through a name filled in at run time counts for every table
    // of the schema that the same file names in a string of its own.
    void writtenTablesAreProtected()
    {
        const QString source = qEnvironmentVariable("TEC_SOURCE_DIR");
        // If the variable is not set, the path starts at the file system root and the test stops
        // here instead of scanning nothing.
        QVERIFY(QFileInfo(source + "/data/schema.sql").isReadable());
        QFile schemaFile(source + "/data/schema.sql");
        QVERIFY(schemaFile.open(QIODevice::ReadOnly));
        QSet<QString> schema;
        static const QRegularExpression created("CREATE TABLE IF NOT EXISTS `(\\w+)`");
        for (const auto &m : created.globalMatch(QString::fromUtf8(schemaFile.readAll())))
            schema << m.captured(1).toLower();
        // If the pattern no longer matched the schema, the set would be empty and tables named at
        // run time would go unnoticed.
        QVERIFY(schema.contains("planilha"));

        // Strings, and character literals so that a quote character starts none.
        static const QRegularExpression literal(
            "'(?:[^'\\\\\n]|\\\\.)'|\"((?:[^\"\\\\\n]|\\\\.)*)\"");
        // Captures the word after the statement, or a placeholder: "DELETE FROM `%1`" yields %1.
        // The match is case-sensitive and stays inside one string literal, so the keyword and the
        // table name must stand in the same literal.
        static const QRegularExpression write("\\b(?:INSERT\\s+(?:IGNORE\\s+)?INTO|REPLACE\\s+INTO|"
                                              "UPDATE|DELETE\\s+FROM|ALTER\\s+TABLE|"
                                              "TRUNCATE(?:\\s+TABLE)?|CREATE\\s+TABLE(?:\\s+IF\\s+"
                                              "NOT\\s+EXISTS)?|DROP\\s+TABLE(?:\\s+IF\\s+"
                                              "EXISTS)?|RENAME\\s+TABLE)\\s+`?(%\\d|\\w+)");
        // Finds tables that are written through a dataset without any SQL text. It is applied to
        // the whole file, because the call itself lies outside the string literals.
        static const QRegularExpression dataset("setUpdateTable\\(\\s*QStringLiteral\\(\"(\\w+)\"");
        QMap<QString, QString> written; // table -> a file that writes it
        int files = 0;
        for (const char *folder : {"browser", "calculator", "manager", "common", "platform"}) {
            QDirIterator it(source + "/" + folder, {"*.cpp", "*.h"}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                QVERIFY(file.open(QIODevice::ReadOnly));
                const QString text = QString::fromUtf8(file.readAll());
                ++files;
                QStringList strings;
                for (const auto &m : literal.globalMatch(text)) {
                    // Group 1 has no position for a character literal, so those are skipped. An
                    // empty string does have one and is kept.
                    if (m.capturedStart(1) >= 0)
                        strings << m.captured(1);
                }
                QSet<QString> tables;
                bool named = false;
                for (const QString &s : std::as_const(strings)) {
                    for (const auto &m : write.globalMatch(s)) {
                        if (m.captured(1).startsWith('%'))
                            named = true;
                        else
                            tables << m.captured(1).toLower();
                    }
                }
                for (const auto &m : dataset.globalMatch(text))
                    tables << m.captured(1).toLower();
                // Decided only after every string of the file has been read, as the table's name
                // may stand before or after the statement that uses it.
                if (named) {
                    for (const QString &s : std::as_const(strings)) {
                        // As the code spells tables: a column such as "SISCOMEX" is none.
                        if (schema.contains(s) || PersonalTables().contains(s))
                            tables << s;
                    }
                }
                // A later file replaces an earlier one under the same table, so a failure names
                // one writer of the table and not all of them.
                for (const QString &t : std::as_const(tables))
                    written.insert(t, QDir(source).relativeFilePath(file.fileName()));
            }
        }
        // A wrong root or a renamed folder would yield few files and let the test pass without
        // checking much. The next check does the same for the write patterns.
        QVERIFY(files > 100);
        QVERIFY(written.contains("favoritos"));
        // Replaced by every update of theirs: Dravik's added columns come back at its next
        // start, and the tip of the day's flag is a row of the publisher's help table.
        const QStringList publishers{"tec", "system"};
        QStringList missing;
        for (auto it = written.cbegin(); it != written.cend(); ++it) {
            if (!PersonalTables().contains(it.key()) && !publishers.contains(it.key()))
                missing << it.key() + " (" + it.value() + ")";
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
        // Keeps the exceptions real: a publisher's table listed as personal would be left alone by
        // the updates meant to replace it.
        for (const QString &table : publishers)
            QVERIFY(!PersonalTables().contains(table));
    }

    void deleteFolderFilesKeepsFolder()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath("w");
        QDir().mkpath(root + "/sub/deeper");
        QFile ro(root + "/ro.txt");
        QVERIFY(ro.open(QIODevice::WriteOnly));
        ro.close();
        // A read-only file can resist deletion on some platforms, and the clean-up has to remove
        // it all the same.
        QFile::setPermissions(root + "/ro.txt", QFileDevice::ReadOwner);
        QFile n(root + "/sub/deeper/n");
        QVERIFY(n.open(QIODevice::WriteOnly));
        n.close();
        // A link out of the folder is removed, never followed.
        QFile outside(dir.filePath("keep"));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.close();
        // The link points to the parent folder, which holds both "keep" and the folder being
        // cleaned, so following it would delete "keep".
        QVERIFY(QFile::link(dir.path(), root + "/link"));

        DeleteFolderFiles(root, false);
        QVERIFY(QDir(root).exists());
        // Hidden and System are included so that leftover dot files and broken links count as
        // well.
        QVERIFY(QDir(root).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                   QDir::System));
        QVERIFY(QFile::exists(dir.filePath("keep")));
        DeleteFolderFiles(root, true);
        QVERIFY(!QDir(root).exists());
    }

    // A swap of table files cut off by the end of the program (Pellaro killed) is undone at the
    // next start from its journal: every table as it was, also the files it had not moved yet.
    void interruptedTableSwapIsUndone_data()
    {
        QTest::addColumn<bool>("cutInsideTable"); // else: every file moved, nothing committed
        QTest::newRow("after the swap, before its checks") << false;
        QTest::newRow("after the first file of a table") << true;
    }
    // Table a exists and has a staged version, b exists and is not staged, and c is only staged.
    // So the undo must bring back a, leave b alone and remove c.
    void interruptedTableSwapIsUndone()
    {
        QFETCH(bool, cutInsideTable);
        QTemporaryDir root;
        const QDir dir(root.path());
        QVERIFY(dir.mkpath("data") && dir.mkpath("staging"));
        const auto write = [](const QString &path, const QByteArray &bytes) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
        };
        const auto read = [](const QString &path) {
            QFile f(path);
            // A missing file reads as "(none)", which tells it apart from an empty one in a failed
            // comparison.
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
        };
        const QStringList exts{".frm", ".MYD", ".MYI"};
        for (const QString &ext : exts) {
            QVERIFY(write(dir.filePath("data/a" + ext), "old a" + ext.toLatin1()));
            QVERIFY(write(dir.filePath("data/b" + ext), "old b" + ext.toLatin1()));
            QVERIFY(write(dir.filePath("staging/a" + ext), "new a" + ext.toLatin1()));
            QVERIFY(write(dir.filePath("staging/c" + ext), "new c" + ext.toLatin1()));
        }
        const QString keep = dir.filePath("keep");
        // Without a journal nothing counts as interrupted, so a first start has nothing to undo.
        QVERIFY(!TableFileSwap::Interrupted(keep));
        {
            TableFileSwap swap(dir.filePath("data"), dir.filePath("staging"), keep);
            QCOMPARE(swap.StagedTables(), QStringList({"a", "c"}));
            swap.Apply({"a", "c"});
            QCOMPARE(read(dir.filePath("data/a.MYD")), QByteArray("new a.MYD"));
        } // the program ends here: neither committed nor rolled back
        if (cutInsideTable) {
            // As if it had ended once a.frm was moved aside: the rest never moved.
            for (const QString &ext : exts.mid(1)) {
                QVERIFY(QFile::remove(dir.filePath("data/a" + ext)));
                QVERIFY(QFile::rename(dir.filePath("keep/a" + ext), dir.filePath("data/a" + ext)));
            }
            // The old a.frm is now only in "keep" and no new one is in place, which is the state
            // between the two moves of one file.
            QVERIFY(QFile::remove(dir.filePath("data/a.frm")));
            for (const QString &ext : exts)
                QVERIFY(QFile::remove(dir.filePath("data/c" + ext)));
        }
        QVERIFY(TableFileSwap::Interrupted(keep));
        // Both tables are listed even when the cut came before c was moved, so the journal must
        // name the whole swap and not only the finished moves.
        QCOMPARE(TableFileSwap::RecoverInterrupted(keep), QStringList({"a", "c"}));
        for (const QString &ext : exts) {
            QCOMPARE(read(dir.filePath("data/a" + ext)), "old a" + ext.toLatin1());
            QCOMPARE(read(dir.filePath("data/b" + ext)), "old b" + ext.toLatin1());
            // Table c had no earlier files, so undoing its swap means having none in the data
            // folder.
            QVERIFY(!QFile::exists(dir.filePath("data/c" + ext)));
        }
        QVERIFY(!TableFileSwap::Interrupted(keep));
        // The first recovery closes the journal, so a second one returns an empty list and a
        // repeated start does no harm.
        QVERIFY(TableFileSwap::RecoverInterrupted(keep).isEmpty()); // nothing left to undo
    }
};

QTEST_MAIN(tst_ManagerRules)
#include "tst_ManagerRules.moc"
