#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

class Connection;

// Sets up (or brings up to date) an installation folder with its own database server: the
// folder layout, the server program link, the data folder, database `tec` with its schema and
// sample data, and the installation's database login. The project's set-up command and the
// test server run this same code. Running it again reuses everything and loses nothing.
class InstallationSetup
{
public:
    struct Options
    {
        QString folder;          // the installation folder
        bool openPellaro = true; // DATABASE/OpenPellaro: "1" for a desktop, "0" for tests
        // 0: the installation's own port when it has one, else `preferredPort` when it is
        // free, else a free one.
        int port = 0;
        int preferredPort = 3306;
        QString sourceFolder;   // holds data/schema.sql and data/build-sample.sh; empty: none
        bool loadSample = true; // also load what data/build-sample.sh writes
        // A cached, freshly initialised data folder to copy instead of initialising anew; it is
        // created here first when missing (guarded against parallel creation).
        QString templateDataFolder;
        // The publisher's values, the same on every installation it sets up; empty: keep what
        // the settings hold.
        QString archivePassword; // of update archives and backups
        QByteArray publisherKey; // Ed25519 public key that program updates are signed with
    };

    // What the installation's login may do in database `tec`: what the three programs run.
    static const QStringList &LoginPrivileges();

    explicit InstallationSetup(Options options);
    ~InstallationSetup();
    InstallationSetup(const InstallationSetup &) = delete;
    InstallationSetup &operator=(const InstallationSetup &) = delete;

    // Every step below, in order; the server is left running.
    void run();

    void createFolders();
    void initialiseData();
    // Records the server's port as the installation's own (mysql/login.ini) and in the
    // settings; a new settings file is written here, with every default and that port.
    void choosePort();
    // Leaves the server running with the option file written now: one started with an older
    // option file is started again.
    void startServer();
    // Creates database `tec` when missing and loads schema and sample into it; an existing one
    // gets the tables the schema added since. True when new.
    bool createDatabase();
    void createLogin();
    // Writes the publisher's archive password and public key when the options hold them.
    // `tablesLoaded`: the sample tables were just put in place, the first "last update".
    void writeUpdateSettings(bool tablesLoaded);

    const QString &folder() const { return m_options.folder; }
    QString serverProgram() const;
    QString dataFolder() const;
    QString socketPath() const;
    int port() const;
    const QString &user() const { return m_user; }
    const QString &password() const { return m_password; }

    // Administration through the server's unix socket as the current OS user. Each throws
    // TecError on failure.
    // `database` empty: no default database.
    void adminExec(const QString &sql, const QString &database = {});
    void loadSqlFile(const QString &path, const QString &database = QStringLiteral("tec")) const;
    // Runs data/build-sample.sh of the source folder and loads its output; nothing when absent.
    void loadSample(const QString &database = QStringLiteral("tec")) const;
    void loadSchema(const QString &database = QStringLiteral("tec")) const;
    // Loads data/`name` of the source folder when it exists.
    void loadSourceFile(const QString &name, const QString &database = QStringLiteral("tec")) const;

    // The login file of the installation: mysql/login.ini.
    QString loginFile() const;

    // A TCP port on the loopback that nothing listens on at the moment, below the range the
    // system hands out to outgoing connections (within it only when none is free below).
    static int freePort();
    // The system's database server program and its initialiser.
    static QString systemServerProgram();
    // Creates a new data folder at `target` (which must not exist) with the initialiser, which
    // keeps its temporary files in the server's own temporary folder beside it.
    static void initialiseDataFolder(const QString &target);

private:
    Connection &adminConnection(const QString &database);
    // The port of an installation set up before: the one recorded as its own, else (set up by
    // an older version) the one in its settings once its database exists; 0 for a new one.
    int recordedPort() const;
    void ensureTemplate() const;

    Options m_options;
    std::map<QString, std::unique_ptr<Connection>> m_admin; // by default database
    QString m_user;
    QString m_password;
};
