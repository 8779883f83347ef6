/*
 * Runs TDMPrincipal against a live test server and the settings file it connects from. The
 * settings are saved once before the first case and written back before each one, so a case may
 * change keys freely. In place of the real server control the cases pass a function that only
 * notes the start flag of each connect. Results are read back through the test server's own
 * connection, apart from the module under test.
 */
#include "common/Cripto.h"
#include "common/DataModulePrincipal.h"
#include "common/VelmTools.h"
#include "platform/Error.h"
#include "platform/IniFile.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlDataset.h"
#include "tests/support/TestServer.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

namespace {

// Gives the first column of the first row. A failed statement and an empty result both give a null
// QVariant, which toInt() turns into 0, so the counts expected by the callers are not 0.
QVariant scalar(const QString &sql)
{
    QSqlQuery q(TestServer::instance().connection());
    return q.exec(sql) && q.next() ? q.value(0) : QVariant();
}

QByteArray settingsBytes()
{
    QFile f(GetIniFilename());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class tst_DataModulePrincipal : public QObject
{
    Q_OBJECT

    QByteArray original;
    QList<bool> starts; // what the server control was asked, per connect

    // The function keeps a pointer to the test object, which outlives the modules because they are
    // locals of the cases.
    TDMPrincipal::ServerControl recordStarts()
    {
        return [this](bool start) { starts << start; };
    }

private slots:
    void initTestCase()
    {
        // Comes before the settings are read, so anything this call changes in them is part of
        // what init() restores.
        TestServer::instance();
        original = settingsBytes();
    }
    void init()
    {
        starts.clear();
        // WriteOnly truncates the file, so keys added by the previous case, such as a bad port,
        // disappear.
        QFile f(GetIniFilename());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(original);
    }

    void connectsFromTheSettings_data()
    {
        QTest::addColumn<QString>("openPellaro"); // empty: key missing
        QTest::addColumn<bool>("start");
        QTest::newRow("missing") << QString() << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("1") << "1" << true;
    }
    void connectsFromTheSettings()
    {
        QFETCH(QString, openPellaro);
        QFETCH(bool, start);
        IniFile ini(GetIniFilename());
        if (openPellaro.isEmpty())
            ini.deleteKey("DATABASE", "OpenPellaro");
        else
            ini.writeString("DATABASE", "OpenPellaro", openPellaro);
        ini.deleteKey("DATABASE", "Base"); // the default database is "tec"

        TDMPrincipal dm(nullptr, recordStarts());
        QCOMPARE(DMPrincipal, &dm);
        QVERIFY(!dm.velmdb().isConnected()); // not before first use
        // The flag is true for statements that answer with rows, such as SELECT or OPTIMIZE, and
        // false for those that do not. The rows are closed again before RunSQL returns.
        dm.RunSQL("SELECT DATABASE()", true);
        QCOMPARE(starts, QList<bool>{start});
        QVERIFY(!dm.Query().isActive());
        dm.Query().setSql("SELECT DATABASE()");
        dm.Query().open();
        QCOMPARE(dm.Query().field("DATABASE()").asString(), QString("tec"));

        // A connection opened again reads the settings again.
        dm.velmdb().disconnect();
        dm.RunSQL("DO 1", false);
        QCOMPARE(starts.size(), 2);
    }

    void pellaroNeverStopsItself()
    {
        // Stopping the server under the program's own name must do nothing, unlike a start or stop
        // asked for by another caller.
        TDMPrincipal::serverControlFor(GetPellaroAppName())(false);
        QCOMPARE(scalar("SELECT 1").toInt(), 1); // the server still runs
    }

    void failuresAreReported()
    {
        TDMPrincipal dm(nullptr, recordStarts());
        QVERIFY_THROWS_EXCEPTION(TecError, dm.RunSQL("OPTIMIZE TABEL x", true));
        QVERIFY(!dm.Query().isActive());
        QVERIFY_THROWS_EXCEPTION(TecError, dm.RunSQL("DELETE FORM x", false));
        try { // the server answers this one with an error row, not an error
            dm.RunSQL("OPTIMIZE TABLE t_nao_existe", true);
            QFAIL("no error");
        } catch (const TecError &e) {
            QVERIFY2(e.message().contains("t_nao_existe"), qPrintable(e.message()));
        }
        QVERIFY(!dm.Query().isActive());

        // An error thrown by the server control must come out of RunSQL with its text unchanged.
        TDMPrincipal stopped(nullptr, [](bool) { throw TecError("servidor parado"); });
        try {
            stopped.RunSQL("DO 1", false);
            QFAIL("no error");
        } catch (const TecError &e) {
            QCOMPARE(e.message(), QString("servidor parado"));
        }

        // The port contains the letter o and is no number. The constructor still succeeds; the
        // error comes with the first statement, when the connection is opened.
        GravaIni("DATABASE", "Port", "33o6");
        TDMPrincipal badPort(nullptr, recordStarts());
        QVERIFY_THROWS_EXCEPTION(TecError, badPort.RunSQL("DO 1", false));
    }

    void statementsTakeEffect()
    {
        // The table is not dropped at the end, so one from an earlier run may still exist.
        TestServer::instance().exec("DROP TABLE IF EXISTS t_manut");
        TestServer::instance().exec("CREATE TABLE t_manut (a INT) ENGINE=MyISAM");
        {
            TDMPrincipal dm(nullptr, recordStarts());
            dm.RunSQL("INSERT INTO t_manut VALUES (1), (2)", false);
            dm.RunSQL("OPTIMIZE TABLE t_manut", true);
            QVERIFY(!dm.Query().isActive());
        }
        QCOMPARE(scalar("SELECT COUNT(*) FROM t_manut").toInt(), 2); // committed, not rolled back
    }

    void savesTableVersions()
    {
        TDMPrincipal dm(nullptr, recordStarts());
        dm.SaveTableVersions({});
        QCOMPARE(settingsBytes(), original);
        // Each line is split at its first equals sign: "moedas.zip=a=b" gives the key moedas.zip
        // and the value a=b. A line without the sign or with nothing before it is skipped, which
        // leaves two keys out of four lines.
        dm.SaveTableVersions({"tec.zip=2.0.0.10", "moedas.zip=a=b", "semnome", "=1"});
        QCOMPARE(ReadIni("TABLEVERSIONS", "tec.zip", ""), QString("2.0.0.10"));
        QCOMPARE(ReadIni("TABLEVERSIONS", "moedas.zip", ""), QString("a=b"));
        QCOMPARE(IniFile(GetIniFilename()).keys("TABLEVERSIONS"),
                 QStringList({"tec.zip", "moedas.zip"}));
        QVERIFY(starts.isEmpty()); // no connection needed
    }
};

// The guiless variant creates a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_DataModulePrincipal)
#include "tst_DataModulePrincipal.moc"
