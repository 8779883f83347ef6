#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class Connection;
class InstallationSetup;

// A private database server for one test program, set up by the same code as a real
// installation (OpenPellaro "0", a free port, the installation login). It starts on first use
// with database `tec` holding data/schema.sql and data/fixture.sql, and is stopped and removed
// when the program ends, also when a test fails. The installation folder becomes the one the
// settings functions (GetTecFolder, ReadIni) work on.
class TestServer
{
public:
    static TestServer &instance(); // started on first use, stopped and removed at program exit
    QString folder() const;        // installation folder, trailing "/"
    int port() const;
    QString user() const; // the installation login
    QString password() const;
    QString socketPath() const;
    // A connection (QMYSQL, 127.0.0.1:port, database tec, utf8mb4) registered under `name`.
    QSqlDatabase connection(const QString &name = QStringLiteral("tec-test"));
    // Points a Connection of the programs at database tec with the installation login.
    void configure(Connection &connection) const;
    void exec(const QString &sql);         // one statement as admin; throws TecError on failure
    void loadSqlFile(const QString &path); // a whole .sql script through the `mariadb` client
    void loadSchema();                     // $TEC_SOURCE_DIR/data/schema.sql (skip if missing)
    void loadFixture();                    // $TEC_SOURCE_DIR/data/fixture.sql (skip if missing)
    // The additions and debits keyed as installations set up before their row keys were: by
    // client, station and worksheet only.
    void useOlderWorksheetKeys();
    // Empties tec (every table dropped, the database itself kept so that open connections stay
    // usable), then loadSchema() + loadFixture().
    void resetDatabase();
    void stop(); // graceful, through TMySqlManager
    void start();
    void killHard(); // SIGKILL, for the crash-recovery test

    ~TestServer();
    TestServer(const TestServer &) = delete;
    TestServer &operator=(const TestServer &) = delete;

private:
    TestServer();
    void setUp();
    void shutDown();

    QTemporaryDir m_dir;
    std::unique_ptr<InstallationSetup> m_setup;
    QStringList m_connections;
};
