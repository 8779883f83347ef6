#include "common/Cripto.h"
#include "common/VelmTools.h"
#include "common/controls/MySqlManagerImpl.h"
#include "platform/Error.h"
#include "platform/IniFile.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestServer.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QTest>

// The private server every database test relies on, and the installation it is set up as.
class tst_TestServer : public QObject
{
    Q_OBJECT

    static QVariant scalar(QSqlDatabase db, const QString &sql)
    {
        QSqlQuery query(db);
        if (!query.exec(sql) || !query.next())
            return QVariant();
        return query.value(0);
    }

private slots:
    void installationIsSetUpWithItsOwnLogin()
    {
        // The set-up shows nothing: tests that answer boxes start the server too.
        DialogScript boxes;
        TestServer &server = TestServer::instance();
        QCOMPARE(boxes.texts(), QStringList());
        QCOMPARE(ReadIni("GERAL", "ShowUpdate", ""), QStringLiteral("0")); // the defaults are there
        QCOMPARE(GetTecFolder(), server.folder());
        QCOMPARE(ReadIni("DATABASE", "OpenPellaro", ""), QStringLiteral("0"));
        QCOMPARE(ReadIni("DATABASE", "Host", ""), QStringLiteral("127.0.0.1"));
        QCOMPARE(ReadIni("DATABASE", "Port", "").toInt(), server.port());
        QCOMPARE(DeCript(ReadIni("DATABASE", "Base", ""), kChaveConfig), QStringLiteral("tec"));
        QCOMPARE(DeCript(ReadIni("DATABASE", "User", ""), kChaveConfig), server.user());
        QCOMPARE(DeCript(ReadIni("DATABASE", "Pass", ""), kChaveConfig), server.password());
        QVERIFY(server.password().size() >= 16);

        const QString login = server.folder() + QStringLiteral("mysql/login.ini");
        // Readable by its owner only.
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QVERIFY(!(QFile::permissions(login) & others));
        QVERIFY(QFile::permissions(login) & QFile::ReadOwner);
        const IniFile file(login);
        QCOMPARE(DeCript(file.readString("LOGIN", "User"), kChaveConfig), server.user());
        QCOMPARE(DeCript(file.readString("LOGIN", "Pass"), kChaveConfig), server.password());
        QCOMPARE(GetInstallationLogin().user, server.user());
        QCOMPARE(GetInstallationLogin().password, server.password());
    }

    void loginReachesTecOnly()
    {
        QSqlDatabase db = TestServer::instance().connection();
        QCOMPARE(scalar(db, "SELECT DATABASE()").toString(), QStringLiteral("tec"));
        QCOMPARE(scalar(db, "SELECT @@character_set_connection").toString(),
                 QStringLiteral("utf8mb4"));
        QCOMPARE(scalar(db, "SELECT @@collation_database").toString(),
                 QStringLiteral("utf8mb4_unicode_ci"));
        QSqlQuery query(db);
        // Tables are the set-up's: the login reads and writes rows only.
        QVERIFY(!query.exec("CREATE TABLE own_rows (a INT)"));
        TestServer::instance().exec("CREATE TABLE own_rows (a INT)");
        QVERIFY2(query.exec("INSERT INTO own_rows VALUES (1)"),
                 qPrintable(query.lastError().text()));
        QCOMPARE(scalar(db, "SELECT engine FROM information_schema.tables "
                            "WHERE table_schema = 'tec' AND table_name = 'own_rows'")
                     .toString(),
                 QStringLiteral("MyISAM"));
        QVERIFY(!query.exec("CREATE DATABASE elsewhere"));
        // Temporary tables stay in the test installation, out of other servers' reach.
        QCOMPARE(scalar(db, "SELECT @@tmpdir").toString(),
                 TestServer::instance().folder() + QStringLiteral("mysql/tmp/"));
        QVERIFY(!query.exec("SELECT COUNT(*) FROM mysql.user"));
    }

    void scriptsKeepTheirTextAndResetEmptiesTec()
    {
        TestServer &server = TestServer::instance();
        QTemporaryFile script;
        QVERIFY(script.open());
        script.write("CREATE TABLE tst_notas (id INT PRIMARY KEY, texto VARCHAR(40));\n"
                     "INSERT INTO tst_notas VALUES (1, 'Ação; \"aspas\" e ''apóstrofo''');\n");
        script.close();
        server.loadSqlFile(script.fileName());
        QSqlDatabase db = server.connection();
        QCOMPARE(scalar(db, "SELECT texto FROM tst_notas WHERE id = 1").toString(),
                 QStringLiteral("Ação; \"aspas\" e 'apóstrofo'"));
        // Accent- and case-insensitive searches rest on the collation.
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM tst_notas WHERE texto LIKE 'acao%'").toInt(), 1);

        server.exec("CREATE VIEW tst_notas_v AS SELECT * FROM tst_notas");
        QVERIFY_THROWS_EXCEPTION(TecError, server.exec("SELECT * FROM no_such_table"));
        server.resetDatabase();
        QVERIFY(!scalar(db, "SELECT COUNT(*) FROM tst_notas").isValid());
        QVERIFY(!scalar(db, "SELECT COUNT(*) FROM tst_notas_v").isValid());
        // The open connection is still usable after the reset.
        QCOMPARE(scalar(db, "SELECT DATABASE()").toString(), QStringLiteral("tec"));
    }

    void stopAndStartAgain()
    {
        TestServer &server = TestServer::instance();
        server.stop();
        QVERIFY(!TMySqlManager::GetInstancia().IsServerRunning());
        QVERIFY(!TMySqlManager::GetInstancia().AcceptsConnections());
        server.start();
        QSqlDatabase db = server.connection(QStringLiteral("after-restart"));
        QCOMPARE(scalar(db, "SELECT 1").toInt(), 1);

        // A reset after the restart empties tec again and loads the fixture once.
        server.exec("CREATE TABLE after_restart (a INT)");
        QVERIFY_THROWS_NO_EXCEPTION(server.resetDatabase());
        QVERIFY(!scalar(db, "SELECT COUNT(*) FROM after_restart").isValid());
    }

    // Rows a user's statements wrote survive a server that is killed outright; the next start
    // repairs the table that was left open.
    void killedServerLosesNoWrittenRow()
    {
        TestServer &server = TestServer::instance();
        server.exec("CREATE TABLE crash_rows (id INT PRIMARY KEY, txt VARCHAR(20), KEY (txt)) "
                    "ENGINE=MyISAM");
        QSqlDatabase db = server.connection(QStringLiteral("before-crash"));
        QSqlQuery insert(db);
        QVERIFY(insert.prepare("INSERT INTO crash_rows VALUES (?, ?)"));
        for (int i = 1; i <= 500; ++i) {
            insert.addBindValue(i);
            insert.addBindValue(QStringLiteral("linha %1").arg(i));
            QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        }
        // The table stays open (and its index marked as changed) in the server at the kill.
        server.killHard();
        QVERIFY(!TMySqlManager::GetInstancia().IsServerRunning());

        server.start();
        db.close();
        QVERIFY(db.open());
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM crash_rows").toInt(), 500);
        QCOMPARE(scalar(db, "SELECT txt FROM crash_rows WHERE id = 500").toString(),
                 QStringLiteral("linha 500"));
        // The server found the table left open and repaired it on first use.
        QFile log(TMySqlManager::GetInstancia().ErrorLog());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("Checking table:   './tec/crash_rows'"));
        QSqlQuery check(db);
        QVERIFY(check.exec("CHECK TABLE crash_rows"));
        QVERIFY(check.last());
        QCOMPARE(check.value(3).toString(), QStringLiteral("OK"));
    }
};

QTEST_GUILESS_MAIN(tst_TestServer)
#include "tst_TestServer.moc"
