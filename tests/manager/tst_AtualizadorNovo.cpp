/*
 * Runs whole updates of tables and programs against a local HTTP site and a real MySQL server,
 * then checks the database, the version settings, the folders and the update log. A test builds
 * signed archives, places them in the site folder, sets the index text, and starts the update
 * through UpdateRun, the update form or the tray window. The HTTP handler, the index strings, the
 * settings file and the server are shared by the tests, so table names and versions are kept apart
 * and changed settings are put back. The publisher's key is set again before each test. Failure
 * cases matter as much as success: they check that nothing was replaced or recorded and that the
 * log gives the reason.
 */
#include "common/ConfigSettings.h"
#include "common/Cripto.h"
#include "common/DataModulePrincipal.h"
#include "common/VelmTools.h"
#include "common/controls/MySqlManagerImpl.h"
#include "manager/ServerControl.h"
#include "manager/TableFiles.h"
#include "manager/UnitAtualizadorNovo.h"
#include "manager/UnitGerenciador.h"
#include "manager/UpdateRun.h"
#include "platform/DesktopOpen.h"
#include "platform/IniFile.h"
#include "platform/richtext/RtfReader.h"
#include "platform/signature/Signature.h"
#include "platform/zip/ZipArchive.h"
#include "setup/ProgramSigning.h"
#include "tests/support/Atalhos.h"
#include "tests/support/DialogScript.h"
#include "tests/support/ForgedZip.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/PublisherSignature.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/RecordingProgram.h"
#include "tests/support/TestServer.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <elf.h>
#include <optional>

namespace {

// The password that both sides must share: archives are enciphered with it here, and initTestCase
// stores it in the settings for the update to read. The tests for a wrong password use another
// one.
const QByteArray kPassword = "senha-de-atualizacao";

// Returns the numbers of a table in ascending order. A failed query gives the single entry "erro",
// so a missing or unreadable table cannot be mistaken for an empty one.
QStringList values(const QString &table)
{
    // A session of its own that ends at once: the server restarts between uses, and an open
    // session would count as a program holding the database.
    QSqlDatabase db = TestServer::instance().connection(QStringLiteral("values"));
    QStringList out;
    {
        // The query lives in a block of its own so that it is destroyed before the session is
        // closed.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT n FROM `%1` ORDER BY n").arg(table)))
            out << QStringLiteral("erro");
        while (q.next())
            out << q.value(0).toString();
    }
    db.close();
    return out;
}

// Gives an empty array for a file that cannot be opened, so a missing file and an empty one look
// the same to the caller.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The text of the update log.
QString logText()
{
    // The log is stored as RTF, where accented letters may be escaped. Reading it into a document
    // gives back plain text that can be searched for the Portuguese messages as they are written.
    QTextDocument document;
    RtfReader::read(readAll(UpdateRun::UpdateLogFile()), &document);
    return document.toPlainText();
}

// Replaces whatever the file held. QVERIFY leaves just this function when opening fails: the test
// is marked as failed, but its caller carries on with the next statement.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

// One update run against a small update site on 127.0.0.1 and a real server: index replies,
// archives, a missing archive, an error status, a slow reply, and archives that must not go in.
class tst_AtualizadorNovo : public QObject
{
    Q_OBJECT

    LocalHttpServer site;
    // Holds the site folder, the signing key and the archives being built. It goes away with the
    // test object, so it outlasts every single test.
    QTemporaryDir work;
    // The replies for the two indexes, one name=version line per entry. The handler reads them at
    // each request, so a test may change them between two checks. They keep their value from one
    // test to the next, which is why tests that need one of them empty clear it.
    QString tableIndex;
    QString programIndex;
    // The publisher's key pair; the secret in a file, as tec-setup takes it.
    Signature::KeyPair publisher = Signature::Generate();
    QString secretKey;

    // The archive of a table as the publisher builds it with tec-setup: the server's files of a
    // table holding `rows`, under the lower-case names of the Windows programs, enciphered and
    // signed for the index entry `table`=`version`.
    QByteArray tableArchive(const QString &table, const QStringList &rows,
                            const QString &version = QStringLiteral("1.0"))
    {
        // The normal case: the signature names the same table and version as the index entry that
        // will offer the archive.
        return signedTableArchive(table, version, tableFiles(table, rows));
    }
    // Takes the files and the signed name and version separately. Tests use this to sign damaged
    // files, files of another table, or an older version than the one the index offers.
    QByteArray signedTableArchive(const QString &name, const QString &version,
                                  const QStringList &files)
    {
        const QString folder = work.filePath("built");
        QDir().mkpath(folder);
        return readAll(SignTableArchive(secretKey, kPassword, name, version, files, folder));
    }

    // Lets the real server make the files: a scratch table pub_<table> is filled, flushed, copied
    // out of the data folder under the wanted name and dropped. Returns three paths, or an empty
    // list if a copy fails. The live table of the same name is not touched.
    QStringList tableFiles(const QString &table, const QStringList &rows)
    {
        TestServer &server = TestServer::instance();
        server.exec(QStringLiteral("DROP TABLE IF EXISTS pub_%1").arg(table));
        server.exec(QStringLiteral("CREATE TABLE pub_%1 (n INT) ENGINE=MyISAM").arg(table));
        for (const QString &r : rows)
            server.exec(QStringLiteral("INSERT INTO pub_%1 VALUES (%2)").arg(table, r));
        // Makes the server write out and close the table, so that the files copied next hold all
        // the rows.
        server.exec(QStringLiteral("FLUSH TABLES pub_%1").arg(table));
        const QString src = server.folder() + "mysql/data/tec/pub_" + table;
        const QString dir = work.filePath(table);
        QDir().mkpath(dir);
        QStringList files;
        for (const auto &[from, to] :
             {std::pair{".frm", ".frm"}, {".MYD", ".myd"}, {".MYI", ".myi"}}) {
            // QFile::copy does not overwrite, and a test may build the same table twice with other
            // rows, so the earlier file goes first.
            QFile::remove(dir + "/" + table + to);
            if (!QFile::copy(src + from, dir + "/" + table + to))
                return {};
            files << dir + "/" + table + to;
        }
        server.exec(QStringLiteral("DROP TABLE pub_%1").arg(table));
        return files;
    }

    // The files of a table as they are on disk, once the server has written everything.
    static QList<QByteArray> tableBytes(const QString &table)
    {
        // Flushing first matters here as well: two snapshots can be compared byte for byte only if
        // neither misses rows the server still holds in memory.
        TestServer &server = TestServer::instance();
        server.exec(QStringLiteral("FLUSH TABLES `%1`").arg(table));
        QList<QByteArray> bytes;
        for (const char *ext : {".frm", ".MYD", ".MYI"})
            bytes << readAll(server.folder() + "mysql/data/tec/" + table + ext);
        return bytes;
    }

    QByteArray programArchive(const QList<std::pair<QString, QByteArray>> &entries)
    {
        // The entries are written as files because the archive writer takes paths. The folder
        // vanishes on return, so the finished archive is handed back as bytes.
        QTemporaryDir dir;
        QStringList files;
        for (const auto &[name, content] : entries) {
            writeFile(dir.filePath(name), content);
            files << dir.filePath(name);
        }
        const QString archive = dir.filePath("archive.zip");
        ZipArchive::Write(archive, kPassword, files, 6);
        return readAll(archive);
    }

    // A real program of this machine carrying a version marker.
    static QByteArray program(const QByteArray &version)
    {
        // Appends the marker and a closing zero byte to the system's own "true" program. Bytes
        // after the end of an ELF image do not stop it from being recognised or run, so the result
        // is a real program for this processor that also carries the wanted version.
        return readAll(QStandardPaths::findExecutable("true")) + "@(#)TEC-" + "VERSION:" + version +
               '\0';
    }

private slots:
    // Prepares what all tests share: the signing key as a file, the server program, the settings
    // that lead the update to the local site, and the site's handler. The handler captures this
    // object and looks up its index strings and folder at each request.
    void initTestCase()
    {
        secretKey = work.filePath("editor.chave");
        writeFile(secretKey, publisher.seed.toHex());
        TestServer &server = TestServer::instance();
        TMySqlManager::GetInstancia().SetMySqlFile(server.folder() + "mysql/bin/mysqld-opt");
        // The password setting is kept enciphered in the settings file, so it is enciphered here
        // with the same key that reading it uses.
        GravaIni("ATUALIZACAO", "SenhaArquivo",
                 EnCript(QString::fromLatin1(kPassword), kChaveConfig));
        // The local site's port is known only at run time, so the host setting is composed from
        // it.
        GravaIni("INTERNET", "HostAtualizacao", QStringLiteral("127.0.0.1:%1").arg(site.port()));
        GravaIni("INTERNET", "Local", "0");
        GravaIni("GERAL", "ShowUpdate", "0");
        // Answers in a fixed order: the index first, then the two names with special behaviour,
        // then files of the site folder, and 404 for the rest. Archives are requested by name and
        // version without dots, so the entry upda=1.0 is looked up as upda10.
        site.setHandler([this](const LocalHttpServer::Request &r) -> LocalHttpServer::Reply {
            const QByteArray path = r.path();
            if (path == "/atu2/")
                return {200,
                        (r.target.contains("tp=0") ? tableIndex : programIndex).toUtf8(),
                        {},
                        false,
                        -1};
            // The request path already starts with a slash, so /atu2/upda10 becomes
            // site/atu2/upda10 in the work folder.
            const QString file = work.filePath("site" + QString::fromLatin1(path));
            // Tested before the file lookup, so this name answers 500 whether or not a file exists
            // for it.
            if (path.endsWith("updc20"))
                return {500, "erro", {}, false, -1};
            if (path.endsWith("Dravik999"))
                return {200, {}, {}, true, -1}; // never answers
            if (QFile::exists(file))
                return {200, readAll(file), {}, false, -1};
            return {404, "not found", {}, false, -1};
        });
        // The tests write their archives straight into this folder, and writing a file does not
        // create missing folders.
        QDir().mkpath(work.filePath("site/atu2"));
    }

    // Runs before every test and every data row. Some rows blank or damage the key setting and one
    // test stores a different key; this puts the right one back for whatever comes next.
    void init() { ConfigSettings::GravaChavePublicaEditor(publisher.publicKey); }

    void tableUpdateAppliesWhatArrivedAndChecked()
    {
        // The two tables start with values the archives do not contain. Afterwards 1, 2, 3 in upda
        // proves the replacement, and 7 in updd proves that the old table was restored.
        TestServer &server = TestServer::instance();
        server.exec("CREATE TABLE upda (n INT) ENGINE=MyISAM");
        server.exec("INSERT INTO upda VALUES (99)");
        server.exec("CREATE TABLE updd (n INT) ENGINE=MyISAM");
        server.exec("INSERT INTO updd VALUES (7)");
        writeFile(work.filePath("site/atu2/upda10"), tableArchive("upda", {"1", "2", "3"}));
        // A definition file the server cannot read: the table must come back as it was.
        {
            const QString dir = work.filePath("broken");
            QDir().mkpath(dir);
            writeFile(dir + "/updd.frm", QByteArray(600, '\x07'));
            writeFile(dir + "/updd.MYD", QByteArray(10, '\0'));
            writeFile(dir + "/updd.MYI", QByteArray(2048, '\x01'));
            // The broken files carry a proper signature, so they pass the check of the archive and
            // the failure comes when the server tries to use the table. That is the path on which
            // the old table has to be brought back.
            writeFile(
                work.filePath("site/atu2/updd30"),
                signedTableArchive("updd", "3.0",
                                   {dir + "/updd.frm", dir + "/updd.MYD", dir + "/updd.MYI"}));
        }
        // Five lines, of which four may be offered: the last one holds a path instead of a table
        // name and must not reach the list. The other four cover success, a missing archive, an
        // error status and unreadable table files.
        tableIndex = "upda=1.0\nupdb=2.0\nupdc=2.0\nupdd=3.0\n../../evil=1\n";

        QDir().mkpath(GetScriptsDir());
        const QString waiting = GetScriptsDir() + "Dravik";
        writeFile(waiting, "preparado antes");

        TFormAtualizadorNovo form;
        QVERIFY2(Atalhos::Ambiguos(&form).isEmpty(),
                 qPrintable(Atalhos::Ambiguos(&form).join(QStringLiteral("; "))));
        QVERIFY(form.CheckTableUpdates());
        auto *list = form.findChild<QListWidget *>("ListBox1");
        QCOMPARE(list->count(), 4);
        // The index request carries the kind of update, the channel and a dt value that must be
        // exactly nine digits at the end of the address.
        const QByteArray index = site.requests().last().target;
        QVERIFY(index.startsWith("/atu2/?id=1&tp=0&lc=0&dt="));
        QVERIFY(QRegularExpression("dt=[0-9]{9}$").match(QString::fromLatin1(index)).hasMatch());

        // Taken before the run, because a run that passes midnight may record either day. The
        // check further down accepts both.
        const QDate day = QDate::currentDate();
        QVERIFY(!form.UpdateTables()); // updb is missing, updc answers 500, updd does not check
        QVERIFY(!form.isVisible());
        QVERIFY(TMySqlManager::GetInstancia().IsServerRunning());
        QCOMPARE(values("upda"), QStringList({"1", "2", "3"}));
        QCOMPARE(values("updd"), QStringList({"7"}));
        const QString log = form.findChild<QTextEdit *>("RichEdit1")->toPlainText();
        QVERIFY(log.contains("Restaurando a versão anterior de updd"));
        // Unpacked from the last entry to the first.
        QVERIFY(log.indexOf("Atualizando tabela updd") >= 0);
        QVERIFY(log.indexOf("Atualizando tabela updd") < log.indexOf("Atualizando tabela upda"));
        QCOMPARE(ReadIni("TABLEVERSIONS", "upda", "-"), QString("1.0"));
        // The day a table went in, which the about box shows.
        const QString lastUpdate = ReadIni("UPDATE", "LastUpdate", "-");
        QVERIFY2(lastUpdate == day.toString(QStringLiteral("dd/MM/yyyy")) ||
                     lastUpdate == QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")),
                 qPrintable(lastUpdate));
        // The "-" is the default given to ReadIni, so getting it back means that no version was
        // recorded. An entry for a table that did not go in would keep the next check from
        // offering it.
        QCOMPARE(ReadIni("TABLEVERSIONS", "updb", "-"), QString("-"));
        QCOMPARE(ReadIni("TABLEVERSIONS", "updd", "-"), QString("-"));
        QVERIFY(!QFile::exists(server.folder() + "mysql/data/evil"));
        QVERIFY(readAll(server.folder() + "mysql/bin/updatelog.rtf").startsWith("{\\rtf"));
        // The missing archive is named as it was asked for, and the log goes to the run's end.
        QVERIFY2(
            logText().contains(
                QString("O arquivo updb20 não existe no servidor 127.0.0.1:%1").arg(site.port())),
            qPrintable(logText()));
        QVERIFY(logText().contains("Atualização Finalizada!"));
        // Archives are removed after the run, both those that went in and those that failed.
        QVERIFY(QDir(GetDownloadsDir()).isEmpty());
        QVERIFY(QFile::remove(waiting)); // a prepared program survives a table update

        // The next check offers only what did not go in.
        QVERIFY(form.CheckTableUpdates());
        // Of the four offered before, upda now has its version recorded and drops out. The three
        // that failed are offered again.
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->item(0)->text(), QString("updb=2.0"));
    }

    // A scheduled run waits while other programs hold sessions on the server.
    void countsOtherSessions()
    {
        // The count is taken relative to a starting value, since other sessions may already exist
        // when this test begins.
        TDMPrincipal db(nullptr, [](bool) {});
        const int before = OtherClientConnections(db);
        {
            QSqlDatabase other = TestServer::instance().connection("other-program");
            QVERIFY(other.isOpen());
            QCOMPARE(OtherClientConnections(db), before + 1);
            other.close();
        }
        // Closing a session returns before the server has necessarily dropped it from its list, so
        // the count is polled until it falls back.
        QTRY_COMPARE(OtherClientConnections(db), before);
    }

    // A scheduled table update waits while Velmora or Dravik hold the database, tells the user
    // and the log, and goes in once they have gone; asked for by the user, it goes in at once.
    void postponedWhileProgramsHoldTheDatabase()
    {
        // Walks through three stages in one tray window: postponed while a session is open,
        // applied by the retry timer once it closes, and applied at once when the user confirms.
        // The second table exists so that the last stage still has something new to offer.
        TestServer &server = TestServer::instance();
        for (const char *table : {"updp", "updq"}) {
            server.exec(QStringLiteral("CREATE TABLE %1 (n INT) ENGINE=MyISAM").arg(table));
            server.exec(QStringLiteral("INSERT INTO %1 VALUES (0)").arg(table));
        }
        writeFile(work.filePath("site/atu2/updp10"), tableArchive("updp", {"5"}));
        writeFile(work.filePath("site/atu2/updq10"), tableArchive("updq", {"6"}));
        tableIndex = "updp=1.0\n";
        programIndex.clear();
        // Only the test's own sessions count as "Velmora": every other one goes.
        for (const QString &name : QSqlDatabase::connectionNames()) {
            // Sessions whose name starts with "tec-connection-" are left open; the others are
            // closed. The false argument fetches a connection without opening it, so that closing
            // does not first bring an idle one to life.
            if (!name.startsWith("tec-connection-"))
                QSqlDatabase::database(name, false).close();
        }
        TDMPrincipal db(nullptr, [](bool) {});
        DialogScript dialogs;
        TFormGerenciador tray;
        tray.ShowMenuWindow();
        auto *notice = tray.findChild<QLabel *>("lblAviso");

        QSqlDatabase velmora = server.connection("velmora-aberto");
        // The timer's handler is called directly, which makes this a scheduled run without waiting
        // for the timer.
        tray.Timer1Timer();
        QVERIFY(tray.TablesPostponed());
        QVERIFY(tray.TimerAdiada().isActive());
        QCOMPARE(ReadIni("TABLEVERSIONS", "updp", "-"), QString("-"));
        QVERIFY(notice->isVisible());
        QVERIFY2(notice->text().contains("adiada"), qPrintable(notice->text()));
        const QString log = logText();
        QVERIFY2(log.contains("Atualização da base de dados adiada"), qPrintable(log));
        QVERIFY(dialogs.texts().isEmpty()); // a scheduled run asks nothing
        QVERIFY(tray.findChild<QToolButton *>("btnVerLog")->isEnabled());

        // Velmora ends: the next look applies the update.
        velmora.close();
        // Shortens the retry interval to 50 ms so the test need not wait for the usual one. The
        // long limit below leaves time for the update itself.
        tray.TimerAdiada().setInterval(50);
        QTRY_COMPARE_WITH_TIMEOUT(ReadIni("TABLEVERSIONS", "updp", "-"), QString("1.0"), 60000);
        QVERIFY(!tray.TablesPostponed());
        QVERIFY(!tray.TimerAdiada().isActive());
        QCOMPARE(values("updp"), QStringList("5"));

        // With Velmora open again, "Atualizar" asks and, on Yes, updates now.
        tableIndex = "updp=1.0\nupdq=1.0\n";
        velmora = server.connection("velmora-aberto");
        // The answer has to be queued before the action starts, because the question is asked and
        // answered while ActionUpdateExecute is still running.
        dialogs.answer(QMessageBox::Yes);
        tray.ActionUpdateExecute();
        QCOMPARE(dialogs.texts().size(), 1);
        QVERIFY(dialogs.texts().first().contains("Deseja atualizar agora?"));
        // updp was already recorded as 1.0 in the stage before, so updq is the entry this run had
        // left to apply.
        QCOMPARE(ReadIni("TABLEVERSIONS", "updq", "-"), QString("1.0"));
        QVERIFY(!tray.TablesPostponed());
        velmora.close();
    }

    // Answering "Não" to "Atualizar" postpones the tables; the run's program steps still reach
    // the update log after the postponement.
    void declinedTableUpdateKeepsTheProgramSteps()
    {
        const QByteArray dravik = program("5.0.0.1");
        writeFile(work.filePath("site/atu2/Dravik5001"),
                  programArchive({{"Dravik", dravik},
                                  {"Dravik.sig", ProgramSignature("Dravik", "5.0.0.1", dravik,
                                                                  publisher.seed)}}));
        programIndex = "Dravik.exe=5.0.0.1\n";
        TestServer &server = TestServer::instance();
        server.exec("DROP TABLE IF EXISTS updk");
        server.exec("CREATE TABLE updk (n INT) ENGINE=MyISAM");
        writeFile(work.filePath("site/atu2/updk10"), tableArchive("updk", {"1"}));
        tableIndex = "updk=1.0\n";
        TDMPrincipal db(nullptr, [](bool) {});
        // This open session is what makes the action ask before it touches the tables.
        QSqlDatabase velmora = server.connection("velmora-aberto");
        DialogScript dialogs;
        dialogs.answer(QMessageBox::No);
        {
            TFormGerenciador tray;
            tray.ActionUpdateExecute();
        }
        velmora.close();
        // value(0) gives an empty string when no dialog appeared, so the test then fails with a
        // message instead of reading past the end of the list.
        QVERIFY2(dialogs.texts().value(0).contains("Deseja atualizar agora?"),
                 qPrintable(dialogs.texts().join('\n')));
        const QString log = logText();
        // Checks the order as well as the presence of both messages: the program step must be
        // added after the postponement, not replace it.
        QVERIFY2(log.contains("Atualização da base de dados adiada") &&
                     log.contains("Preparando arquivo Dravik.exe") &&
                     log.indexOf("adiada") < log.indexOf("Preparando arquivo Dravik.exe"),
                 qPrintable(log));
        QCOMPARE(ReadIni("TABLEVERSIONS", "updk", "-"), QString("-"));
        // The prepared files and the recorded version are removed, since later tests expect an
        // empty scripts folder and set the version they need themselves.
        for (const char *file : {"Dravik", "Dravik.sig"})
            QVERIFY(QFile::remove(GetScriptsDir() + file));
        IniFile(GetIniFilename()).deleteKey("VERSOES", "Dravik.exe");
    }

    // A table archive replaced by another between its check and its unpacking: what goes in is
    // what was checked.
    void tableArchiveSwappedAfterItsCheckIsNotApplied()
    {
        TestServer &server = TestServer::instance();
        server.exec("DROP TABLE IF EXISTS upds");
        server.exec("CREATE TABLE upds (n INT) ENGINE=MyISAM");
        writeFile(work.filePath("site/atu2/upds10"), tableArchive("upds", {"1"}));
        const QString swapped = work.filePath("upds-trocado");
        // The replacement holds the number 666 and no signature. Three entries confirm that the
        // table files are in it, so it would be a usable table if it were unpacked.
        QCOMPARE(ZipArchive::Write(swapped, kPassword, tableFiles("upds", {"666"}), 6), 3);
        tableIndex = "upds=1.0\n";

        UpdateRun run;
        bool done = false;
        // The swap is made when the run announces the unpacking stage, after the check. The
        // downloaded file keeps the dots of its version, so it is upds1.0 here although the site
        // serves it as upds10.
        connect(&run, &UpdateRun::stageChanged, this, [&](UpdateRun::Stage stage) {
            const QString archive = GetDownloadsDir() + "upds1.0";
            if (stage == UpdateRun::Stage::Unpacking && !done)
                done = QFile::remove(archive) && QFile::copy(swapped, archive);
        });
        QVERIFY(run.CheckUpdates(UpdateKind::Tables));
        QVERIFY(run.RunUpdate(UpdateKind::Tables));
        // Proves that the swap took place. If the file had another name, done would stay false,
        // and the value 1 below would say nothing about the case being tested.
        QVERIFY(done);
        QCOMPARE(values("upds"), QStringList("1"));
    }

    void emptyIndexChangesNothing()
    {
        // With no entries the check reports nothing to do and shows one line of text in the list,
        // which is why item(0) exists.
        tableIndex.clear();
        TFormAtualizadorNovo form;
        QVERIFY(!form.CheckTableUpdates());
        QCOMPARE(form.findChild<QListWidget *>("ListBox1")->item(0)->text(),
                 QString("Não é necessário atualizar."));
        // A forced run that got nothing from the site updated nothing, and says so.
        form.SetForce(true);
        QVERIFY(!form.UpdateTables());
        QVERIFY2(logText().contains("tente mais tarde"), qPrintable(logText()));
    }

    // A table archive that would replace a table of the users' own, or that declares more than
    // a table file can be, is refused whole with its reason in the update log; the users' table
    // stays byte for byte as it was.
    void refusedTableArchivesChangeNothing_data()
    {
        // The kind selects how the test builds its archive. Names without a branch of their own
        // are taken as the name of a users' table to be added, so the rows made from
        // PersonalTables need no extra code.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("logged");
        for (const QString &table : PersonalTables())
            QTest::newRow(qPrintable(table))
                << table << "traz a tabela " + table + ", que é dos usuários";
        QTest::newRow("a users' table in capitals") << "Planilha"
                                                    << "traz a tabela planilha, que é dos usuários";
        QTest::newRow("a petabyte declared") << "petabyte"
                                             << "mais que o limite";
        QTest::newRow("unsigned") << "unsigned"
                                  << "não traz a assinatura do editor (updu.sig)";
        QTest::newRow("zipped without the password") << "plain"
                                                     << "não está cifrado com a senha";
        QTest::newRow("signed with another key") << "other key"
                                                 << "não confere com a chave do editor";
        QTest::newRow("an older archive offered as the new version")
            << "older"
            << "não confere com a chave do editor para a tabela updu na versão 1.0";
        QTest::newRow("a table added after signing") << "added"
                                                     << "não confere com a chave do editor";
        QTest::newRow("no public key setting") << "no key"
                                               << "não está configurada";
    }
    void refusedTableArchivesChangeNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, logged);
        // updu holds 0 and the archives offer 5, so any part of an archive that went in would
        // show. The rows added to favoritos and planilha give those two tables contents to lose.
        TestServer &server = TestServer::instance();
        server.exec("DROP TABLE IF EXISTS updu");
        server.exec("CREATE TABLE updu (n INT) ENGINE=MyISAM");
        server.exec("INSERT INTO updu VALUES (0)");
        server.exec("INSERT INTO favoritos (c, posicao, ip, cliente) "
                    "VALUES (1, '0101.21.00', '0.0.0.0', '0')");
        server.exec("INSERT INTO planilha (ID, CODIGO) VALUES (1, '0000000001')");
        const QString archive = work.filePath("site/atu2/updu10");
        // The archive has the same name for every data row, and QFile::copy and QFile::rename
        // refuse an existing target.
        QFile::remove(archive);
        QStringList files = tableFiles("updu", {"5"});
        QCOMPARE(files.size(), 3);
        // The signature entry of `signedFiles` for updu=1.0, as the publisher's tool makes it.
        const auto signature = [&](const QStringList &signedFiles, const QByteArray &seed) {
            // Each file is added under its bare name, without its folder, because that is the name
            // it has inside the archive. The list of files is a parameter so that a row can sign
            // fewer files than it packs.
            SignedUpdate signedUpdate(SignedUpdate::Kind::Tables, "updu", "1.0");
            for (const QString &file : signedFiles)
                signedUpdate.addFile(QFileInfo(file).fileName(), file);
            const QString path = work.filePath("updu.sig");
            writeFile(path, signedUpdate.sign(seed));
            return path;
        };
        if (kind == "petabyte") {
            // Declares 1 << 50 bytes, about 1.1 quadrillion, for an entry with 4096 bytes of data.
            // The cast comes before the shift because a 32-bit int cannot be shifted by 50.
            writeFile(archive, ForgedZip("updu.MYD", qint64(1) << 50, QByteArray(4096, 'z')));
        } else if (kind == "unsigned") {
            // The right password but just the three table files: the missing signature entry is
            // the one thing wrong with it.
            QCOMPARE(ZipArchive::Write(archive, kPassword, files, 6), 3);
        } else if (kind == "plain") {
            // zip names what it writes ".zip".
            QProcess zip;
            // The system's zip tool writes a valid but unenciphered archive. -j drops the folders,
            // so entry names match the signed ones, and the signature is correct, which leaves the
            // missing encryption as the reason for refusal.
            zip.start("zip", QStringList{"-j", "-q", archive + ".zip"} + files +
                                 QStringList{signature(files, publisher.seed)});
            QVERIFY(zip.waitForFinished() && zip.exitCode() == 0);
            QVERIFY(QFile::rename(archive + ".zip", archive));
        } else if (kind == "other key") {
            // A complete archive in every respect, signed with a freshly generated key whose
            // public half is not in the settings.
            const QString otherKey = work.filePath("outra.chave");
            QFile::remove(otherKey);
            writeFile(otherKey, Signature::Generate().seed.toHex());
            QVERIFY(QDir().mkpath(work.filePath("other")));
            QVERIFY(QFile::copy(
                SignTableArchive(otherKey, kPassword, "updu", "1.0", files, work.filePath("other")),
                archive));
        } else if (kind == "older") {
            // A genuine archive signed as 0.9 but served under the name for 1.0. The signature
            // covers the version, so an old archive cannot pass as a new one.
            writeFile(archive, signedTableArchive("updu", "0.9", files));
        } else if (kind == "added") {
            // The signature is made over the three files of updu, and three files of updv are
            // packed beside them. With the signature entry that makes seven.
            const QString sig = signature(files, publisher.seed);
            QCOMPARE(ZipArchive::Write(archive, kPassword,
                                       files + tableFiles("updv", {"6"}) + QStringList{sig}, 6),
                     7);
        } else {
            // In the "no key" case the archive itself is in order and the blank setting is the
            // cause. It is signed with the secret key, so building it does not depend on that
            // setting.
            if (kind == "no key")
                GravaIni("ATUALIZACAO", "ChavePublica", "");
            else // the publisher's table and, beside it, one of the users'
                for (const QString &file : tableFiles(kind.toLower(), {"1"})) {
                    // Gives the files the case used in kind and an upper-case extension: for
                    // "Planilha", planilha.myd becomes Planilha.MYD. The table is built from the
                    // lower-case name, and the expected message is in lower case too.
                    const QString renamed = QFileInfo(file).path() + "/" + kind +
                                            file.mid(file.lastIndexOf('.')).toUpper();
                    QFile::remove(renamed);
                    QVERIFY(QFile::rename(file, renamed));
                    files << renamed;
                }
            // The extra table is covered by a correct signature, so the refusal has to come from
            // the rule about users' tables and not from the signature check.
            writeFile(archive, signedTableArchive("updu", "1.0", files));
        }
        tableIndex = "updu=1.0\n";
        // Taken after all preparation and just before the run, so a difference found later can
        // come only from the update.
        const QList<QByteArray> favoritos = tableBytes("favoritos");
        const QList<QByteArray> planilha = tableBytes("planilha");

        TFormAtualizadorNovo form;
        QVERIFY(form.CheckTableUpdates());
        QVERIFY(!form.UpdateTables());
        QCOMPARE(tableBytes("favoritos"), favoritos);
        QCOMPARE(tableBytes("planilha"), planilha);
        // The archive also holds a proper updu with the value 5. Finding 0 shows that an archive
        // is refused as a whole and not file by file.
        QCOMPARE(values("updu"), QStringList("0")); // nothing of the archive went in
        QCOMPARE(ReadIni("TABLEVERSIONS", "updu", "-"), QString("-"));
        QVERIFY2(logText().contains(logged), qPrintable(logText()));
        // Refused, not taken for a download that failed (without the key nothing is fetched).
        QVERIFY2((kind == "no key" || logText().contains("foi recusado")) &&
                     !logText().contains("Erro ao baixar"),
                 qPrintable(logText()));
        QVERIFY(QDir(GetDownloadsDir()).isEmpty());
        QVERIFY(TMySqlManager::GetInstancia().IsServerRunning());
    }

    // A table archive that floods is cut at the run's limit for table archives, one that drips
    // at its deadline: each logged, neither kept nor recorded. (The streams end by themselves far
    // past the limits, so that without them the run ends and the case fails.)
    void hostileDownloadsAreCut()
    {
        // The flood sends blocks of 64 KB without a pause, up to 64 MB. The drip sends one byte
        // every 20 ms, so its 1000 bytes would take 20 seconds.
        site.stream("/atu2/flood10", {64 * 1024, 0, qint64(64) << 20});
        site.stream("/atu2/drip10", {1, 20, 1000});
        tableIndex = "drip=1.0\nflood=1.0\n";
        UpdateRun run;
        UpdateRun::Limits limits;
        // Small limits keep the test short. They appear in the expected messages, 262144 bytes as
        // "256 KB" and 1000 ms as "1 s", so both must be changed together.
        limits.tableArchive = 256 * 1024;
        limits.deadlineMs = 1000;
        run.SetLimits(limits);
        QVERIFY(run.CheckUpdates(UpdateKind::Tables));
        QVERIFY(!run.RunUpdate(UpdateKind::Tables));
        const QString log = run.LogLines().join('\n');
        // The three lines are matched as one block, which also fixes their order: the reason
        // first, then the general error, then the archive concerned.
        QVERIFY2(log.contains("HTTP - A resposta passa de 256 KB e foi recusada.\n"
                              "HTTP - Algum erro ocorreu\n"
                              "Erro ao baixar arquivo: flood10"),
                 qPrintable(log));
        QVERIFY2(log.contains("HTTP - A transferência não terminou em 1 s e foi cancelada.\n"
                              "HTTP - Algum erro ocorreu\n"
                              "Erro ao baixar arquivo: drip10"),
                 qPrintable(log));
        QVERIFY(!log.contains("recebidos com sucesso"));
        QVERIFY(logText().contains("foi cancelada"));
        QCOMPARE(ReadIni("TABLEVERSIONS", "flood", "-"), QString("-"));
        QCOMPARE(ReadIni("TABLEVERSIONS", "drip", "-"), QString("-"));
        QVERIFY(QDir(GetDownloadsDir()).isEmpty());
    }

    // An archive the installation's password does not open is told as such, in Portuguese, and
    // is not downloaded again until the password changes.
    void wrongArchivePasswordIsNotFetchedAgain()
    {
        QTemporaryDir dir;
        // A well-formed archive with two entries, enciphered with a password that differs from the
        // installation's. Its contents do not matter, since the run is expected to stop at the
        // password.
        writeFile(dir.filePath("updw.MYD"), QByteArray(3000, 'w'));
        writeFile(dir.filePath("updw.frm"), "definição");
        QFile::remove(work.filePath("site/atu2/updw10"));
        QCOMPARE(ZipArchive::Write(work.filePath("site/atu2/updw10"), "senha de outro editor",
                                   {dir.filePath("updw.MYD"), dir.filePath("updw.frm")}, 6),
                 2);
        tableIndex = "updw=1.0\n";
        // Counts over all requests since the site started. An absolute count works because no
        // other test asks for this archive.
        const auto fetched = [this] {
            return std::count_if(site.requests().begin(), site.requests().end(),
                                 [](const auto &r) { return r.path() == "/atu2/updw10"; });
        };
        // Uses a new UpdateRun each time, so whatever keeps the second run from fetching again
        // must be stored outside the object. The log and the problem list are joined because a
        // message may appear in either.
        const auto run = [] {
            UpdateRun update;
            update.CheckUpdates(UpdateKind::Tables);
            const bool ok = update.RunUpdate(UpdateKind::Tables);
            return std::pair{ok,
                             update.LogLines().join('\n') + '\n' + update.Problems().join('\n')};
        };

        const auto [ok, log] = run();
        QVERIFY(!ok);
        QCOMPARE(fetched(), 1);
        // The message must name the archive and the option for setting the password. The texts
        // checked next are those of the zip library, of a failed download and of a retry, none of
        // which fits this case.
        for (const char *said : {"não abre o arquivo updw10 do editor", "--archive-password-file"})
            QVERIFY2(log.contains(QString::fromUtf8(said)), qPrintable(log));
        for (const char *unsaid : {"Wrong password", "Erro ao baixar arquivo", "nova tentativa"})
            QVERIFY2(!log.contains(QString::fromUtf8(unsaid)), qPrintable(log));

        const auto [again, logAgain] = run();
        QVERIFY(!again);
        QCOMPARE(fetched(), 1);
        QVERIFY2(logAgain.contains("não abre o arquivo updw10"), qPrintable(logAgain));

        // Another password: the archive is tried again.
        ConfigSettings::GravaSenhaArquivo("outra senha");
        run();
        // Puts the shared password back before the checks, as a failing check leaves the test at
        // once. The password tried in between is wrong as well, so the archive was fetched a
        // second time but did not go in.
        ConfigSettings::GravaSenhaArquivo(QString::fromLatin1(kPassword));
        QCOMPARE(fetched(), 2);
        QCOMPARE(ReadIni("TABLEVERSIONS", "updw", "-"), QString("-"));
    }

    // Pellaro's window shows what the last run did: a run that failed, whatever the reason,
    // replaces the notice of an earlier success with what went wrong.
    void noticeShowsTheLastRun_data()
    {
        // The N in a reason is replaced by the row's counter, because archive names contain the
        // version: in the third row, updmN0 becomes updm30.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason"); // N: the row's number
        QTest::newRow("site down") << "down"
                                   << "recusou a conexão";
        QTest::newRow("missing archive") << "missing"
                                         << "O arquivo updmN0 não existe no servidor";
        QTest::newRow("wrong password") << "password"
                                        << "não abre o arquivo updmN0 do editor";
        QTest::newRow("read-only data folder") << "data folder"
                                               << "mysql/data/tec/updm.frm: não há permissão";
        QTest::newRow("refused archive") << "refused"
                                         << "traz a tabela favoritos";
    }
    void noticeShowsTheLastRun()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        // Static, so it keeps counting over the data rows. Each row thus offers a version not yet
        // recorded, such as updn=2.0 in the second row, whose archive is updn20.
        static int n = 0;
        const QString row = QString::number(++n);
        TestServer &server = TestServer::instance();
        server.exec("DROP TABLE IF EXISTS updn");
        server.exec("CREATE TABLE updn (n INT) ENGINE=MyISAM");
        writeFile(work.filePath("site/atu2/updn" + row + "0"),
                  tableArchive("updn", {row}, row + ".0"));
        tableIndex = "updn=" + row + ".0\n";
        programIndex.clear();
        DialogScript dialogs;
        TFormGerenciador tray;
        tray.ShowMenuWindow();
        auto *notice = tray.findChild<QLabel *>("lblAviso");
        // The first run has to succeed and show its notice. Otherwise the later check that the
        // word "sucesso" is gone would prove nothing.
        tray.ActionUpdateExecute();
        QCOMPARE(values("updn"), QStringList(row));
        QVERIFY2(notice->text().contains("realizada com sucesso"), qPrintable(notice->text()));

        const QString host = ReadIni("INTERNET", "HostAtualizacao", "");
        const QString archive = work.filePath("site/atu2/updm" + row + "0");
        tableIndex = "updm=" + row + ".0\n";
        // Sets up the failure for the second run. The "missing" kind has no branch: no archive is
        // written for it, so the site answers 404.
        if (kind == "down") {
            // A port on which nothing listens refuses the connection at once, so the run need not
            // wait for a timeout.
            const quint16 port = ClosedPort();
            QVERIFY(port != 0);
            GravaIni("INTERNET", "HostAtualizacao", QStringLiteral("127.0.0.1:%1").arg(port));
        } else if (kind == "password") {
            QTemporaryDir dir;
            writeFile(dir.filePath("updm.MYD"), QByteArray(3000, 'm'));
            QCOMPARE(
                ZipArchive::Write(archive, "senha de outro editor", {dir.filePath("updm.MYD")}, 6),
                1);
        } else if (kind == "data folder") {
            writeFile(archive, tableArchive("updm", {"1"}, row + ".0"));
        } else if (kind == "refused") {
            // The signature is valid for updm, but the files belong to favoritos, a users' table,
            // which is what the notice must say.
            writeFile(archive,
                      signedTableArchive("updm", row + ".0", tableFiles("favoritos", {"1"})));
        }
        {
            // The optional makes the folder read-only for one kind alone and restores it at the
            // end of the block, before the checks and before the next row uses the server's files.
            std::optional<ReadOnlyFolder> readOnly;
            if (kind == "data folder") {
                readOnly.emplace(server.folder() + "mysql/data/tec");
                // Permissions do not bind every user, root among them. Where the folder stays
                // writable the failure cannot be produced, so the row is skipped.
                if (!readOnly->ok())
                    QSKIP("no folder can be made read-only here");
            }
            tray.ActionUpdateExecute();
        }
        // Restored before the checks, since a failing one returns at once and would leave the
        // following tests pointing at the closed port.
        GravaIni("INTERNET", "HostAtualizacao", host);
        const QString text = notice->text();
        QVERIFY2(!text.contains("sucesso"), qPrintable(text));
        QVERIFY2(text.contains(QString(reason).replace("N", row)), qPrintable(text));
        QVERIFY(notice->isVisible());
        // The window grows to show it whole, without squeezing its buttons.
        const auto *sair = tray.findChild<QToolButton *>("btnSair");
        // Polled because layouts are recalculated through the event loop. heightForWidth gives the
        // height the wrapped text needs at the label's present width.
        QTRY_VERIFY(notice->height() >= notice->heightForWidth(notice->width()) &&
                    sair->height() >= sair->sizeHint().height());
    }

    // A log that cannot be written is said, naming the folder, and "Ver o LOG" shows this run's
    // log rather than an earlier run's.
    void logThatCannotBeWrittenIsShownAllTheSame()
    {
        TestServer &server = TestServer::instance();
        server.exec("DROP TABLE IF EXISTS updl");
        server.exec("CREATE TABLE updl (n INT) ENGINE=MyISAM");
        writeFile(work.filePath("site/atu2/updl10"), tableArchive("updl", {"4"}));
        tableIndex = "updl=1.0\n";
        programIndex.clear();
        const QString log = UpdateRun::UpdateLogFile();
        QVERIFY(QDir().mkpath(GetDownloadsDir()));
        // Stands in for the desktop's opener and records its arguments, so the test learns which
        // file would have been shown and no viewer starts.
        const RecordingProgram xdgOpen(work.path(), "xdg-open", "exit 0");
        QVERIFY(xdgOpen.ok());
        xdgOpen.clear();
        DesktopOpen::setProgram(xdgOpen.path());
        DialogScript dialogs;
        {
            // The log's folder is read-only for this block alone, which covers both the run that
            // fails to write the log and the request to show it.
            const ReadOnlyFolder bin(QFileInfo(log).absolutePath());
            if (!bin.ok())
                QSKIP("no folder can be made read-only here");
            TFormGerenciador tray;
            tray.ShowMenuWindow();
            tray.ActionUpdateExecute();
            const QString notice = tray.findChild<QLabel *>("lblAviso")->text();
            QVERIFY2(notice.contains("Não foi possível gravar o log da atualização em " +
                                     QFileInfo(log).absolutePath() +
                                     ": não há permissão para gravar na pasta."),
                     qPrintable(notice));
            tray.ActionVerLogExecute();
            // The opener runs as a child process of the tray. Waiting until none is left makes
            // sure its arguments have been recorded before they are read.
            QTRY_VERIFY(tray.findChildren<QProcess *>().isEmpty());
        }
        DesktopOpen::setProgram({});
        QCOMPARE(xdgOpen.arguments().size(), 1);
        const QString shown = xdgOpen.arguments().first();
        // The path must differ from the usual log file, which could hold an earlier run at most.
        // Its content is then read as RTF and must mention this run's table.
        QVERIFY(shown != log);
        QTextDocument document;
        RtfReader::read(readAll(shown), &document);
        QVERIFY2(document.toPlainText().contains("Tabela updl atualizada para a versão 1.0."),
                 qPrintable(document.toPlainText()));
        QVERIFY(dialogs.texts().isEmpty());
    }

    // A program that cannot be put in the scripts folder to wait is not recorded, and the log
    // says why, naming the folder.
    void programThatCannotWaitSaysWhy()
    {
        const QByteArray dravik = program("7.0.0.1");
        writeFile(work.filePath("site/atu2/Dravik7001"),
                  programArchive({{"Dravik", dravik},
                                  {"Dravik.sig", ProgramSignature("Dravik", "7.0.0.1", dravik,
                                                                  publisher.seed)}}));
        tableIndex.clear();
        programIndex = "Dravik.exe=7.0.0.1\n";
        // A known older version makes the offer count as new and lets the last checks see that the
        // recorded value was not touched.
        GravaIni("VERSOES", "Dravik.exe", "2.0.0.0");
        const auto back =
            qScopeGuard([] { IniFile(GetIniFilename()).deleteKey("VERSOES", "Dravik.exe"); });
        // The folder has to exist before it can be made read-only.
        QVERIFY(QDir().mkpath(GetScriptsDir()));
        // Declared outside the block so that its log can be read after the folder is writable
        // again.
        UpdateRun run;
        {
            const ReadOnlyFolder scripts(GetScriptsDir());
            if (!scripts.ok())
                QSKIP("no folder can be made read-only here");
            QVERIFY(run.CheckUpdates(UpdateKind::Programs));
            QVERIFY(!run.RunUpdate(UpdateKind::Programs));
        }
        const QString log = run.LogLines().join('\n');
        // The folder is taken from the path of a file inside it, which removes the trailing slash
        // that GetScriptsDir ends with.
        QVERIFY2(log.contains("não há permissão para gravar na pasta (" +
                              QDir::toNativeSeparators(
                                  QFileInfo(GetScriptsDir() + "Dravik").absolutePath()) +
                              ")"),
                 qPrintable(log));
        QCOMPARE(ReadIni("VERSOES", "Dravik.exe", ""), QString("2.0.0.0"));
        QVERIFY(QDir(GetScriptsDir()).entryList(QDir::Files).isEmpty());
    }

    void programsArePreparedOnlyWhenTheyCheck()
    {
        const QByteArray velmora = program("1.10.0.0");
        writeFile(work.filePath("site/atu2/Velmora11000"),
                  programArchive({{"Velmora", velmora},
                                  {"Velmora.sig", ProgramSignature("Velmora", "1.10.0.0", velmora,
                                                                   publisher.seed)}}));
        const QByteArray pellaro = QByteArray("sem marcador de versão");
        writeFile(work.filePath("site/atu2/Pellaro2000"),
                  programArchive(
                      {{"Pellaro", pellaro},
                       {"Pellaro.sig", ProgramSignature("Pellaro", "", pellaro, publisher.seed)}}));
        GravaIni("VERSOES", "Velmora.exe", "1.9.0.0");
        // Dravik's archive never arrives (slow reply); evil is no program of the suite.
        programIndex = "Velmora.exe=1.10.0.0\nPellaro.exe=2.0.0.0\nDravik.exe=9.9.9\nevil.exe=1\n";

        // The update runs without any window.
        UpdateRun run;
        // Three of the four entries count as updates. The run then ends in failure, since two of
        // the three cannot be prepared, but the one that checks is still put in place.
        QVERIFY(run.CheckUpdates(UpdateKind::Programs));
        QVERIFY(run.LogLines().contains("3 atualizações encontradas."));
        QVERIFY(!run.RunUpdate(UpdateKind::Programs));
        const QString scripts = GetScriptsDir();
        // The program waits with its signature, which its move into place checks again.
        QCOMPARE(QDir(scripts).entryList(QDir::Files), QStringList({"Velmora", "Velmora.sig"}));
        QVERIFY(QFileInfo(scripts + "Velmora").isExecutable());
        QCOMPARE(readAll(scripts + "Velmora"), velmora);
        QCOMPARE(ReadIni("VERSOES", "Velmora.exe", ""), QString("1.10.0.0"));
        QVERIFY2(logText().contains("Programa Velmora 1.10.0.0 preparado"), qPrintable(logText()));
        QCOMPARE(ReadIni("VERSOES", "Pellaro.exe", "-"), QString("-"));
        QCOMPARE(ReadIni("VERSOES", "Dravik.exe", "-"), QString("-"));

        // Recorded now: 1.10.0.0 is not offered again.
        programIndex = "Velmora.exe=1.10.0.0\n";
        // The same object is used again, so this also shows that a new check reads the index and
        // the recorded versions afresh.
        QVERIFY(!run.CheckUpdates(UpdateKind::Programs));
        QVERIFY(QFile::remove(scripts + "Velmora"));
        QVERIFY(QFile::remove(scripts + "Velmora.sig"));
    }

    // A program the site offers in the version the installation already has is up to date,
    // whichever way the index names it and whether or not its version is recorded: a forced
    // run fetches nothing, logs it and ends without error, and the scheduled run finds nothing
    // to do. A forged program claiming that version under a newer entry is refused as forged.
    void installedProgramIsUpToDate_data()
    {
        // The program may be named with or without its extension in the index, while its version
        // is recorded under Dravik.exe. An empty second column means that nothing is recorded, so
        // the version must be found in the installed file.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("recorded"); // VERSOES Dravik.exe, as Velmora writes it
        QTest::newRow("Dravik.exe, not recorded") << "Dravik.exe"
                                                  << "";
        QTest::newRow("Dravik, recorded as Dravik.exe") << "Dravik"
                                                        << "4.0.0.0";
        QTest::newRow("Dravik, not recorded") << "Dravik"
                                              << "";
    }
    void installedProgramIsUpToDate()
    {
        QFETCH(QString, key);
        QFETCH(QString, recorded);
        const QByteArray dravik = program("4.0.0.0");
        const QString installed = GetTecFolder() + "Dravik";
        writeFile(installed, dravik);
        // Runs however the test ends. Both spellings of the key are deleted because the index uses
        // either one, and the installed copy must not make later tests find Dravik up to date.
        const auto back = qScopeGuard([&] {
            QFile::remove(installed);
            IniFile ini(GetIniFilename());
            ini.deleteKey("VERSOES", "Dravik.exe");
            ini.deleteKey("VERSOES", "Dravik");
        });
        // An earlier test may have left a version behind. Deleting it first makes the rows marked
        // "not recorded" true to their name.
        IniFile(GetIniFilename()).deleteKey("VERSOES", "Dravik.exe");
        if (!recorded.isEmpty())
            GravaIni("VERSOES", "Dravik.exe", recorded);
        writeFile(work.filePath("site/atu2/Dravik4000"),
                  programArchive({{"Dravik", dravik},
                                  {"Dravik.sig", ProgramSignature("Dravik", "4.0.0.0", dravik,
                                                                  publisher.seed)}}));
        tableIndex.clear();
        programIndex = key + "=4.0.0.0\n";
        const QString log = UpdateRun::UpdateLogFile();
        // Removes the log of earlier runs, so the message checked below must come from this one. A
        // log that does not exist yet is accepted as well.
        QVERIFY(!QFile::exists(log) || QFile::remove(log));
        // Marks where this test's requests begin. The site keeps all requests since it started,
        // and other tests do download Dravik.
        const qsizetype requestsBefore = site.requests().size();
        DialogScript dialogs;
        TFormGerenciador tray;
        tray.ShowMenuWindow();
        const auto *notice = tray.findChild<QLabel *>("lblAviso");

        tray.ActionForceProgramsExecute();
        QCOMPARE(notice->text(), QString("Não foram encontradas atualizações."));
        QVERIFY2(logText().contains("O programa Dravik já está atualizado: a versão instalada é "
                                    "4.0.0.0 e a oferecida é 4.0.0.0."),
                 qPrintable(logText()));
        tray.ActionUpdateExecute();
        QCOMPARE(notice->text(), QString("Não foram encontradas atualizações."));
        // The archive is available on the site, so this tells a run that decided not to fetch from
        // one that tried and failed.
        for (qsizetype i = requestsBefore; i < site.requests().size(); ++i)
            QVERIFY2(!site.requests()[i].path().startsWith("/atu2/Dravik"),
                     site.requests()[i].target.constData());
        QVERIFY(QDir(GetScriptsDir()).entryList(QDir::Files).isEmpty());
        QVERIFY(dialogs.texts().isEmpty());

        writeFile(work.filePath("site/atu2/Dravik4001"),
                  programArchive({{"Dravik", dravik},
                                  {"Dravik.sig", ProgramSignature("Dravik", "4.0.0.0", dravik,
                                                                  Signature::Generate().seed)}}));
        programIndex = key + "=4.0.0.1\n";
        tray.ActionForceProgramsExecute();
        QVERIFY2(notice->text().startsWith("Erro no processo de atualização dos programas.") &&
                     notice->text().contains("não confere com a chave do editor"),
                 qPrintable(notice->text()));
        QVERIFY(QDir(GetScriptsDir()).entryList(QDir::Files).isEmpty());
        // With nothing recorded the default is the empty string, which equals the row's second
        // column, so one comparison serves both cases.
        QCOMPARE(ReadIni("VERSOES", "Dravik.exe", ""), recorded);
    }

    // The publisher's site of scripts/update-site.py, laid out as the README says: each
    // channel's indexes beside its archives, a table archive and a signed program made with
    // tec-setup's own steps. Tables through channel 0, the program through channel 91 (index
    // under atu3/, downloads from atu3/desenv/); an archive the index names but the folder
    // lacks is logged as missing under the name asked for.
    void siteScriptServesAnUpdate()
    {
        TestServer &server = TestServer::instance();
        server.exec("CREATE TABLE upde (n INT) ENGINE=MyISAM");
        server.exec("INSERT INTO upde VALUES (0)");
        QTemporaryDir siteFolder;
        // A separate folder is used so that the script serves exactly what this test lays out, not
        // the archives of the other tests.
        QVERIFY(siteFolder.isValid());
        const QString tables = siteFolder.filePath("atu2/");
        const QString programs = siteFolder.filePath("atu3/desenv/");
        QVERIFY(QDir().mkpath(tables));
        QVERIFY(QDir().mkpath(programs));
        writeFile(tables + "upde10", tableArchive("upde", {"4", "5"}));
        // updf is listed without an archive to back it. This makes the table run end in failure
        // although upde goes in.
        writeFile(tables + "tabelas.txt", "upde=1.0\nupdf=2.0\n");
        const QByteArray dravik = program("6.0.0.1");
        writeFile(work.filePath("Dravik"), dravik);
        // Signing works on a file and writes the signature beside it under the same name with .sig
        // added, which is the path it returns.
        QCOMPARE(SignProgram(secretKey, work.filePath("Dravik")), work.filePath("Dravik.sig"));
        writeFile(programs + "Dravik6001",
                  programArchive(
                      {{"Dravik", dravik}, {"Dravik.sig", readAll(work.filePath("Dravik.sig"))}}));
        writeFile(programs + "programas.txt", "Dravik.exe=6.0.0.1\n");

        QProcess script;
        // Error output goes straight to the test's own, so the standard output read below holds
        // just what the script announces.
        script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Port 0 lets the system choose a free port. The script announces the one it got, and the
        // test reads it from there.
        script.start("python3", {qEnvironmentVariable("TEC_SOURCE_DIR") + "/scripts/update-site.py",
                                 siteFolder.path(), "127.0.0.1:0"});
        QVERIFY2(script.waitForStarted(), qPrintable(script.errorString()));
        QByteArray said;
        // Output may arrive in pieces, so each poll adds to what was read before until a whole
        // line is there. The second condition ends the wait early if the script stops.
        QTRY_VERIFY_WITH_TIMEOUT((said += script.readAllStandardOutput()).contains('\n') ||
                                     script.state() == QProcess::NotRunning,
                                 60000);
        // The comma after the digits belongs to the pattern, so a port number cut off halfway is
        // not accepted.
        const QRegularExpressionMatch listening =
            QRegularExpression("127\\.0\\.0\\.1:([0-9]+),").match(QString::fromUtf8(said));
        QVERIFY2(listening.hasMatch(), said.constData());
        const QString host = "127.0.0.1:" + listening.captured(1);
        // Later tests expect the built-in site, channel 0 and an empty scripts folder. The guard
        // restores these even when a check fails halfway.
        const auto back = qScopeGuard([this] {
            GravaIni("INTERNET", "HostAtualizacao",
                     QStringLiteral("127.0.0.1:%1").arg(site.port()));
            GravaIni("INTERNET", "Local", "0");
            QFile::remove(GetScriptsDir() + "Dravik");
            QFile::remove(GetScriptsDir() + "Dravik.sig");
        });
        GravaIni("INTERNET", "HostAtualizacao", host);

        UpdateRun run;
        QVERIFY(run.CheckUpdates(UpdateKind::Tables));
        // The result is false because of updf, while the next line shows that upde was applied all
        // the same.
        QVERIFY(!run.RunUpdate(UpdateKind::Tables));
        QCOMPARE(values("upde"), QStringList({"4", "5"}));
        QVERIFY2(logText().contains("O arquivo updf20 não existe no servidor " + host),
                 qPrintable(logText()));

        // The channel is changed between two checks of the same run object, so it must be read
        // from the settings at each check. Channel 91 leads to the other folder prepared above.
        GravaIni("INTERNET", "Local", "91");
        GravaIni("VERSOES", "Dravik.exe", "2.0.0.0");
        QVERIFY(run.CheckUpdates(UpdateKind::Programs));
        QVERIFY2(run.RunUpdate(UpdateKind::Programs), qPrintable(run.LogLines().join('\n')));
        QCOMPARE(readAll(GetScriptsDir() + "Dravik"), dravik);
        QCOMPARE(ReadIni("VERSOES", "Dravik.exe", ""), QString("6.0.0.1"));
    }

    // A program archive that is not exactly the publisher's signed program for this machine is
    // refused and logged, and nothing waits to replace the installed program.
    void forgedProgramsChangeNothing_data()
    {
        // Each row spoils one property of an otherwise correct archive, so the logged reason shows
        // which check caught it.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("logged");
        QTest::newRow("unsigned") << "unsigned"
                                  << "não traz o programa e a sua assinatura";
        QTest::newRow("signed with another key") << "other key"
                                                 << "não confere com a chave do editor";
        QTest::newRow("changed after signing") << "changed"
                                               << "não confere com a chave do editor";
        QTest::newRow("the publisher's Pellaro as Dravik")
            << "other program"
            << "não confere com a chave do editor para o programa Dravik";
        QTest::newRow("a shell script") << "script"
                                        << "não é um programa ELF";
        QTest::newRow("for another processor") << "machine"
                                               << "feito para outro processador";
        QTest::newRow("an extra entry") << "extra"
                                        << "entrada inesperada";
        QTest::newRow("damaged public key setting") << "bad key"
                                                    << "não é válida";
        QTest::newRow("no public key setting") << "no key"
                                               << "não está configurada";
    }
    void forgedProgramsChangeNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, logged);
        const Signature::KeyPair other = Signature::Generate();
        // Overrides the key that init has just stored. The next call of init puts it back.
        if (kind == "no key")
            GravaIni("ATUALIZACAO", "ChavePublica", "");
        if (kind == "bad key")
            GravaIni("ATUALIZACAO", "ChavePublica", "00ff");

        static int n = 0;
        const QString version = QStringLiteral("3.0.0.%1").arg(++n);
        QByteArray dravik = program(version.toLatin1());
        // The script carries the right version marker and is signed below like a proper program,
        // so being no ELF file is its only difference.
        if (kind == "script")
            dravik =
                "#!/bin/sh\n@(#)TEC-" + QByteArray("VERSION:") + version.toLatin1() + '\0' + "\n";
        if (kind == "machine") {
            // Swaps the processor in the ELF header for the other of the two, whichever this
            // machine has. It happens before signing, so the signature matches and the processor
            // check has to refuse the program.
            auto *header = reinterpret_cast<Elf64_Ehdr *>(dravik.data());
            header->e_machine = header->e_machine == EM_AARCH64 ? EM_X86_64 : EM_AARCH64;
        }
        // Made after the changes for "script" and "machine" but before the one for "changed". This
        // order decides whether a row tests the content or the signature.
        QByteArray signature =
            ProgramSignature(kind == "other program" ? "Pellaro" : "Dravik", version, dravik,
                             kind == "other key" ? other.seed : publisher.seed);
        // One extra byte after signing is enough to make the signature no longer match.
        if (kind == "changed")
            dravik.append("#");
        QList<std::pair<QString, QByteArray>> entries{{"Dravik", dravik}};
        if (kind != "unsigned")
            entries.append({"Dravik.sig", signature});
        if (kind == "extra")
            entries.append({"Pellaro", dravik});
        const QString archive = "Dravik" + QString(version).remove('.');
        writeFile(work.filePath("site/atu2/" + archive), programArchive(entries));
        // A known version lower than the offered ones: it makes each row's program count as an
        // update and must still be there at the end.
        GravaIni("VERSOES", "Dravik.exe", "2.0.0.0");
        programIndex = "Dravik.exe=" + version + "\n";

        const qsizetype requestsBefore = site.requests().size();
        UpdateRun run;
        QVERIFY(run.CheckUpdates(UpdateKind::Programs));
        QVERIFY(!run.RunUpdate(UpdateKind::Programs));
        const QString log = run.LogLines().join('\n');
        QVERIFY2(log.contains(logged), qPrintable(log));
        // The refusal is in the update log too, and the archive is gone.
        QVERIFY2(logText().contains(logged), qPrintable(logText()));
        QVERIFY(QDir(GetDownloadsDir()).entryList(QDir::Files).isEmpty());
        QVERIFY(QDir(GetScriptsDir()).entryList(QDir::Files).isEmpty());
        QCOMPARE(ReadIni("VERSOES", "Dravik.exe", ""), QString("2.0.0.0"));
        bool fetched = false;
        for (qsizetype i = requestsBefore; i < site.requests().size(); ++i)
            fetched = fetched || site.requests()[i].path().endsWith(archive.toLatin1());
        // Without a key nothing is even fetched.
        QCOMPARE(fetched, kind != "no key" && kind != "bad key");
    }

    // The total bar goes with the files: with a single file it is never ahead of that file.
    void totalBarFollowsTheFile()
    {
        // Any valid key will do here, since the downloaded bytes are no archive. A missing or
        // damaged key would stop the run before the download whose progress is being watched.
        ConfigSettings::GravaChavePublicaEditor(Signature::Generate().publicKey);
        // A file that arrives a part at a time (and then is no archive at all).
        site.stream("/atu2/Dravik9001", {64 * 1024, 10, 1 << 20, true});
        GravaIni("VERSOES", "Dravik.exe", "2.0.0.0");
        programIndex = "Dravik.exe=9.0.0.1\n";
        TFormAtualizadorNovo form;
        // Scales a bar to percent of its own range, so bars with different limits can be compared.
        // With a range of 0 to 200, a value of 50 gives 25; fractions are dropped.
        const auto percent = [&form](const char *name) {
            const auto *bar = form.findChild<QProgressBar *>(name);
            return (bar->value() - bar->minimum()) * 100 / (bar->maximum() - bar->minimum());
        };
        // The file comes as 1 MB in parts of 64 KB, sixteen in all with a pause of 10 ms, so there
        // are values to sample between start and end.
        QList<std::pair<int, int>> seen; // total and file, as the file arrives
        connect(&form.Run(), &UpdateRun::downloadProgress, this, [&] {
            seen << std::pair{percent("ProgressTotal"), percent("ProgressBar1")};
        });
        QVERIFY(form.CheckProgramUpdates());
        QVERIFY(!form.UpdatePrograms());
        // Requires at least one sample from the middle of the file. Without it the loop below
        // would pass on an empty list, or on samples of 0 and 100 alone.
        QVERIFY(std::any_of(seen.begin(), seen.end(),
                            [](const auto &s) { return s.second > 0 && s.second < 100; }));
        for (const auto &[total, file] : seen)
            QVERIFY2(total <= file, qPrintable(QString("%1% > %2%").arg(total).arg(file)));
        // The total reaches the end even though the run failed: a file that was dealt with counts,
        // whatever its outcome.
        QCOMPARE(percent("ProgressTotal"), 100);
    }
};

// These tests create widgets, so they need the full application object and not the version without
// a GUI.
QTEST_MAIN(tst_AtualizadorNovo)
#include "tst_AtualizadorNovo.moc"
