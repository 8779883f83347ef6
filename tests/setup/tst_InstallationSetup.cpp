#include "common/Cripto.h"
#include "common/ProcessTools.h"
#include "common/VelmTools.h"
#include "common/controls/MySqlManagerImpl.h"
#include "platform/Error.h"
#include "setup/InstallationSetup.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// The set-up of an installation folder, run twice over the same folder as the run command does,
// with a source folder of its own holding a small schema and sample builder.
class tst_InstallationSetup : public QObject
{
    Q_OBJECT

    QTemporaryDir m_source;
    QTemporaryDir m_installation;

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

private slots:
    void cleanupTestCase()
    {
        EndProcesses(
            GetHandlesByPath(m_installation.filePath(QStringLiteral("mysql/bin/mysqld-opt"))));
    }

    void firstRunBuildsTheInstallation()
    {
        writeSource("schema.sql",
                    "CREATE TABLE tec (ncm VARCHAR(10) PRIMARY KEY, descricao TEXT);\n");
        writeSource("build-sample.sh", "printf \"INSERT INTO tec VALUES ('0101.21.00', 'Cavalos "
                                       "reprodutores');\\n\" > \"$1\"\n");
        InstallationSetup setup(options());
        setup.run();

        const QString folder = m_installation.path() + QLatin1Char('/');
        QCOMPARE(QFileInfo(folder + QStringLiteral("mysql/bin/mysqld-opt")).symLinkTarget(),
                 InstallationSetup::systemServerProgram());
        QVERIFY(QFileInfo(folder + QStringLiteral("mysql/bin/my.ini")).isFile());
        QCOMPARE(GetTecFolder(), folder);
        QCOMPARE(ReadIni("DATABASE", "OpenPellaro", ""), QStringLiteral("1"));
        QCOMPARE(ReadIni("DATABASE", "Port", "").toInt(), setup.port());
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
