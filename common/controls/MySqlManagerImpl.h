#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

// The one object of each program that knows the installation's database server: where its
// program and option file are, whether it runs, how to start it and how to stop it.
//
// The server is the installation's mysql/bin/mysqld-opt (a link to the system's mariadbd),
// run as the current user on the installation's own data folder and found by the path it was
// started under, so no other user's or installation's server is ever touched. Start and stop
// return only once the server accepts connections or has really ended.
class TMySqlManager : public QObject
{
    Q_OBJECT

public:
    using StatusCallback = std::function<void(TMySqlManager *sender, bool running)>;

    // The instance, created on the first call and owned by the application object.
    static TMySqlManager &GetInstancia();

    // The server program; the option file and the data folder follow it (mysql/bin/my.ini and
    // mysql/data/ of the same installation).
    void SetMySqlFile(const QString &path);
    const QString &MySqlFile() const { return FMySqlFile; }
    const QString &IniFile() const { return FIniFile; }
    const QString &DataFolder() const { return FDataFolder; }

    // Stops the server (see KillAllMySQLServers); when it is still there afterwards, raises
    // "O processo já foi encerrado pelo usuário!" unless `ignoreFailure` is set.
    bool Stop(bool ignoreFailure);
    // Asks every instance of the server program to shut down, waits until it has ended and
    // forces it only after a time-out. True when none is left.
    bool KillAllMySQLServers();

    // Writes my.ini afresh and starts the server, unless it already runs; returns once the
    // server accepts connections. Throws TecError with a Portuguese message when the server
    // program or its data folder is missing, the port is taken, or the server ends or keeps
    // silent instead.
    void Start();

    // Writes the option file `fileName`; `folder` supplies the data folder when none is set.
    void WriteIniFile(const QString &folder, const QString &fileName);
    void CreateIniFile();
    // The option file holds what CreateIniFile writes now; false for one written by an older
    // version, which the server only takes in when it starts again.
    bool IniFileIsCurrent() const;

    void SetOnStatus(StatusCallback callback);
    // The installation's server runs: the process its pid file names (or the one Start began,
    // while it has not written that file yet) is alive, the current user's, and runs the
    // server program. Reads only that process's entries, so the poll costs the same however
    // many processes the machine runs.
    bool IsServerRunning() const;
    // The last change the poll reported was a server that had been started here and ended
    // without being stopped here (killed, crashed, or ended by another program).
    bool StoppedUnexpectedly() const { return FLost; }

    // The server answers a client on its port with its greeting within `timeoutMs`. Window
    // events go on while it waits, so a port that takes a connection and stays silent does not
    // freeze the window.
    bool AcceptsConnections(int timeoutMs = 3000) const;

    // What the option file says, read from the installation's settings and folders.
    int Port() const { return PortOf(InstallationFolder()); }
    QString SocketPath() const { return SocketPathOf(FDataFolder); }
    QString PidFile() const { return FDataFolder + QStringLiteral("mysqld.pid"); }
    QString ErrorLog() const { return FDataFolder + QStringLiteral("mysqld.err"); }
    QString TmpFolder() const { return TmpFolderOf(FDataFolder); }
    QString InstallationFolder() const;
    // The same for any installation folder and data folder (with trailing "/").
    static int PortOf(const QString &installationFolder);
    static QString SocketPathOf(const QString &dataFolder);
    // Nothing listens on TCP `port` of the loopback at the moment, so a server could take it.
    static bool PortIsFree(int port);
    // The server's own folder for its temporary files, mysql/tmp/ beside the data folder. A
    // server deletes every temporary file it finds there when it starts, so a folder shared
    // with other servers (the system's /tmp) would cost them the temporary tables of running
    // statements.
    static QString TmpFolderOf(const QString &dataFolder);

    // How long Start and Stop wait for the server.
    void SetTimeouts(int startMs, int stopMs);

public slots:
    // The poll: reports a change of the running state through the status callback.
    void FTimerOnTimer();

private:
    explicit TMySqlManager(QObject *owner);
    QByteArray iniFileText(const QString &folder) const;
    QString lastServerError() const;
    bool runsServer(qint64 pid) const;

    QString FIniFile;
    QString FMySqlFile;
    StatusCallback FOnStatus;
    qint64 FProcess = 0;
    bool FRunning = false;
    bool FWanted = false; // started here and not stopped since
    bool FLost = false;
    QTimer FTimer;
    QString FDataFolder;
    int FStartTimeoutMs = 120000;
    int FStopTimeoutMs = 60000;
};
