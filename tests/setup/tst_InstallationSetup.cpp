#include "common/ConfigSettings.h"
#include "common/Cripto.h"
#include "common/ProcessTools.h"
#include "common/VelmTools.h"
#include "common/controls/MySqlManagerImpl.h"
#include "platform/Error.h"
#include "platform/Wait.h"
#include "platform/process/ProcessTable.h"
#include "setup/InstallationSetup.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

// The set-up of an installation folder, run twice over the same folder as the run command does,
// with a source folder of its own holding a small schema and sample builder.
class tst_InstallationSetup : public QObject
{
    Q_OBJECT

    QTemporaryDir m_source;
    QTemporaryDir m_installation;
    // The system's temporary folder as the servers see it, holding a temporary file of another
    // server's: a server that shared the folder would delete it when it starts.
    QTemporaryDir m_systemTmp;
    QString m_otherServersFile;

    bool otherServersFileKept() const { return QFileInfo::exists(m_otherServersFile); }

    void writeSource(const QString &name, const QByteArray &text)
    {
        QDir().mkpath(m_source.filePath(QStringLiteral("data")));
        QFile file(m_source.filePath(QStringLiteral("data/") + name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    InstallationSetup::Options options() const
    {
        InstallationSetup::Options o;
        o.folder = m_installation.path();
        o.sourceFolder = m_source.path();
        o.port = InstallationSetup::freePort();
        return o;
    }

    static QVariant scalar(const InstallationSetup &setup, const QString &host, const QString &sql)
    {
        QVariant value;
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("t"));
            db.setHostName(host);
            db.setPort(setup.port());
            db.setDatabaseName(QStringLiteral("tec"));
            db.setUserName(setup.user());
            db.setPassword(setup.password());
            if (host == QLatin1String("localhost"))
                db.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + setup.socketPath());
            if (db.open()) {
                QSqlQuery query(db);
                if (query.exec(sql) && query.next())
                    value = query.value(0);
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("t"));
        return value;
    }

    // Whether the installation's login may run `sql` over TCP.
    static bool allowed(const InstallationSetup &setup, const QString &sql)
    {
        bool ok = false;
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("p"));
            db.setHostName(QStringLiteral("127.0.0.1"));
            db.setPort(setup.port());
            db.setDatabaseName(QStringLiteral("tec"));
            db.setUserName(setup.user());
            db.setPassword(setup.password());
            if (db.open()) {
                QSqlQuery query(db);
                // Maintenance statements report a refusal in their rows, not as an error.
                ok =
                    query.exec(sql) &&
                    !(query.next() && query.record().indexOf(QStringLiteral("Msg_type")) >= 0 &&
                      query.value(QStringLiteral("Msg_type")).toString() == QLatin1String("Error"));
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("p"));
        return ok;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_systemTmp.isValid());
        qputenv("TMPDIR", QFile::encodeName(m_systemTmp.path()));
        m_otherServersFile = m_systemTmp.filePath(QStringLiteral("#sql-temptable-de-outro"));
        QFile file(m_otherServersFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    void cleanupTestCase()
    {
        EndProcesses(
            GetHandlesByPath(m_installation.filePath(QStringLiteral("mysql/bin/mysqld-opt"))));
    }

    void firstRunBuildsTheInstallation()
    {
        writeSource(
            "schema.sql",
            "CREATE TABLE IF NOT EXISTS tec (ncm VARCHAR(10) PRIMARY KEY, descricao TEXT);\n");
        writeSource("build-sample.sh", "printf \"INSERT INTO tec VALUES ('0101.21.00', 'Cavalos "
                                       "reprodutores');\\n\" > \"$1\"\n");
        // A new installation takes the preferred port when it is free.
        InstallationSetup::Options o = options();
        o.port = 0;
        o.preferredPort = InstallationSetup::freePort();
        InstallationSetup setup(o);
        const QDate day = QDate::currentDate();
        setup.run();
        QCOMPARE(setup.port(), o.preferredPort);

        const QString folder = m_installation.path() + QLatin1Char('/');
        // Neither the data folder's initialisation nor the server touched another server's
        // temporary files: they keep theirs in the installation.
        QVERIFY(otherServersFileKept());
        QCOMPARE(scalar(setup, "127.0.0.1", "SELECT @@tmpdir").toString(),
                 folder + QStringLiteral("mysql/tmp/"));
        QCOMPARE(QFileInfo(folder + QStringLiteral("mysql/bin/mysqld-opt")).symLinkTarget(),
                 InstallationSetup::systemServerProgram());
        QVERIFY(QFileInfo(folder + QStringLiteral("mysql/bin/my.ini")).isFile());
        QCOMPARE(GetTecFolder(), folder);
        QCOMPARE(ReadIni("DATABASE", "OpenPellaro", ""), QStringLiteral("1"));
        QCOMPARE(ReadIni("DATABASE", "Port", "").toInt(), setup.port());
        // The tables put in place are the installation's first update, which the about box shows.
        const QString lastUpdate = ReadIni("UPDATE", "LastUpdate", "");
        QVERIFY2(lastUpdate == day.toString(QStringLiteral("dd/MM/yyyy")) ||
                     lastUpdate == QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")),
                 qPrintable(lastUpdate));
        // The login works over TCP and the socket, as the two accounts it has.
        for (const QString &host : {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}) {
            QCOMPARE(scalar(setup, host, "SELECT descricao FROM tec").toString(),
                     QStringLiteral("Cavalos reprodutores"));
        }
        QVERIFY(!scalar(setup, "127.0.0.1", "SELECT COUNT(*) FROM mysql.user").isValid());
        setup.adminExec("INSERT INTO tec.tec VALUES ('9999.99.99', 'linha do usuário')");
    }

    void secondRunReusesEverything()
    {
        const QString password = DeCript(ReadIni("DATABASE", "Pass", ""), kChaveConfig);
        const QString port = ReadIni("DATABASE", "Port", "");
        // Running while the server is up, and again after it stopped.
        for (bool stopFirst : {false, true}) {
            if (stopFirst)
                QVERIFY(TMySqlManager::GetInstancia().Stop(false));
            InstallationSetup::Options o = options();
            o.port = 0; // the run command's choice: keep the saved port
            InstallationSetup setup(o);
            setup.run();
            QCOMPARE(setup.password(), password);
            QCOMPARE(ReadIni("DATABASE", "Port", ""), port);
            QCOMPARE(scalar(setup, "127.0.0.1", "SELECT COUNT(*) FROM tec").toInt(), 2);
        }
    }

    // A server started by an older version, with its temporary files in the system's folder,
    // is started again by the set-up with its own.
    void rerunMovesAnOlderServerToItsOwnTemporaryFolder()
    {
        InstallationSetup::Options o = options();
        o.port = 0;
        TMySqlManager &manager = TMySqlManager::GetInstancia();
        QVERIFY(manager.Stop(false));
        QFile ini(manager.IniFile());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QByteArray older;
        for (const QByteArray &line : ini.readAll().split('\n'))
            if (!line.startsWith("tmpdir="))
                older += line + '\n';
        ini.close();
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(older.trimmed() + '\n');
        ini.close();
        QVERIFY(process::startDetached(manager.MySqlFile(),
                                       {QStringLiteral("--defaults-file=") + manager.IniFile()},
                                       m_installation.path()) > 0);
        QVERIFY(WaitUntil([&] { return manager.AcceptsConnections(1000); }, 60000));
        InstallationSetup before(o);
        before.createLogin();
        QCOMPARE(scalar(before, "127.0.0.1", "SELECT @@tmpdir").toString(), m_systemTmp.path());
        QFile(m_otherServersFile).open(QIODevice::WriteOnly); // that start deleted it

        InstallationSetup setup(o);
        setup.run();
        QCOMPARE(scalar(setup, "127.0.0.1", "SELECT @@tmpdir").toString(),
                 m_installation.path() + QStringLiteral("/mysql/tmp/"));
        QVERIFY(otherServersFileKept());
        QVERIFY(manager.IniFileIsCurrent());
    }

    // A second installation on the machine: while another server holds the preferred port the
    // new one takes a free one, and keeps it when it is set up again.
    void newInstallationTakesAFreePort()
    {
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::LocalHost));
        QTemporaryDir second;
        InstallationSetup::Options o = options();
        o.folder = second.path();
        o.port = 0;
        o.preferredPort = other.serverPort();
        const auto stopIt = qScopeGuard([&] {
            EndProcesses(GetHandlesByPath(second.filePath(QStringLiteral("mysql/bin/mysqld-opt"))));
        });
        int port = 0;
        {
            InstallationSetup setup(o);
            setup.run();
            port = setup.port();
            QVERIFY(port != o.preferredPort);
            // Below the ports of outgoing connections, which could take it while the server is
            // down.
            QFile range("/proc/sys/net/ipv4/ip_local_port_range");
            QVERIFY(range.open(QIODevice::ReadOnly));
            QVERIFY2(port < QString(range.readAll()).simplified().section(' ', 0, 0).toInt(),
                     qPrintable(QString::number(port)));
            QCOMPARE(scalar(setup, "127.0.0.1", "SELECT COUNT(*) FROM tec").toInt(), 1);
            QCOMPARE(InstallationPortOf(second.path() + QLatin1Char('/')), port);
            QCOMPARE(ConfigSettings::PortaBanco(), port);
        }
        other.close();
        InstallationSetup again(o);
        again.run();
        QCOMPARE(again.port(), port);
        QCOMPARE(InstallationPortOf(second.path() + QLatin1Char('/')), port);
    }

    // The login holds what the programs run and nothing more, also where an older set-up had
    // granted everything; the server reads no file for a client.
    void loginHoldsOnlyWhatTheProgramsUse()
    {
        InstallationSetup::Options o = options();
        o.port = 0;
        InstallationSetup setup(o);
        setup.run();
        for (const char *host : {"localhost", "127.0.0.1"})
            setup.adminExec(QStringLiteral("GRANT ALL PRIVILEGES ON tec.* TO '%1'@'%2'")
                                .arg(setup.user(), QLatin1String(host)));
        setup.run();

        setup.adminExec("CREATE TABLE tec.planilhacfg (ip VARCHAR(20)) ENGINE=MyISAM");
        for (const char *sql :
             {"SELECT COUNT(*) FROM tec", "INSERT INTO planilhacfg VALUES ('1.2.3.4')",
              "UPDATE planilhacfg SET ip = '4.3.2.1'", "DELETE FROM planilhacfg",
              "ALTER TABLE planilhacfg ADD `CLIENTE` VARCHAR(10)", "OPTIMIZE TABLE planilhacfg",
              "CHECK TABLE planilhacfg", "SELECT COUNT(*) FROM information_schema.PROCESSLIST"}) {
            QVERIFY2(allowed(setup, QLatin1String(sql)), sql);
        }
        for (const char *sql :
             {"DROP TABLE planilhacfg", "DROP DATABASE tec", "CREATE TABLE outra (n INT)",
              "TRUNCATE TABLE planilhacfg", "CREATE TEMPORARY TABLE t (n INT)",
              "LOCK TABLES tec READ", "GRANT SELECT ON tec.* TO 'outro'@'localhost'",
              "CREATE USER 'outro'@'localhost'", "SELECT * FROM mysql.user",
              "SELECT 1 INTO OUTFILE '/tmp/tec-nao-deve-existir'",
              "LOAD DATA INFILE '/etc/hostname' INTO TABLE planilhacfg", "FLUSH TABLES",
              "SHUTDOWN"}) {
            QVERIFY2(!allowed(setup, QLatin1String(sql)), sql);
        }
        QVERIFY(scalar(setup, "127.0.0.1", "SELECT LOAD_FILE('/etc/hostname')").isNull());
        QCOMPARE(scalar(setup, "127.0.0.1", "SELECT @@GLOBAL.local_infile").toInt(), 0);
        setup.adminExec("DROP TABLE tec.planilhacfg");
    }

    // The publisher's archive password and public key, written as the programs read them.
    void publisherValuesAreWritten()
    {
        InstallationSetup::Options o = options();
        o.port = 0;
        o.archivePassword = QStringLiteral("senha do editor");
        o.publisherKey = QByteArray(32, '\x5a');
        InstallationSetup(o).run();
        QCOMPARE(ConfigSettings::SenhaArquivo(), QString("senha do editor"));
        QVERIFY(ReadIni("ATUALIZACAO", "SenhaArquivo", "") != QLatin1String("senha do editor"));
        QCOMPARE(ConfigSettings::ChavePublicaEditor(), QByteArray(32, '\x5a'));
        // A later run without them keeps them.
        o.archivePassword.clear();
        o.publisherKey.clear();
        InstallationSetup(o).run();
        QCOMPARE(ConfigSettings::SenhaArquivo(), QString("senha do editor"));
        QCOMPARE(ConfigSettings::ChavePublicaEditor(), QByteArray(32, '\x5a'));
    }

    void failedSampleLeavesNoHalfDatabase()
    {
        writeSource("build-sample.sh", "echo 'sem rede' >&2; exit 3\n");
        InstallationSetup setup(options());
        setup.adminExec("DROP DATABASE tec");
        try {
            setup.createDatabase();
            QFAIL("no error raised");
        } catch (const TecError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("sem rede")),
                     qPrintable(error.message()));
        }
        QVERIFY(!QFileInfo::exists(setup.dataFolder() + QStringLiteral("tec")));
    }
};

QTEST_GUILESS_MAIN(tst_InstallationSetup)
#include "tst_InstallationSetup.moc"
