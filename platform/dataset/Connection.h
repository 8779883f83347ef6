#pragma once

#include <QString>
#include <QVariantList>
#include <functional>

class QSqlDatabase;
class QThread;
class QSqlQuery;

// One connection to the database, opened on first use. A hook runs before every connect (the
// programs start the server and read the login there), also when the connection is reopened
// after it was lost. Every failure is a TecError carrying the server's message; a lost
// connection is closed, so the next use connects again instead of failing for ever.
class Connection
{
public:
    // What a second connection to the same database needs: the driver and the settings the
    // connection opened with.
    struct Settings
    {
        QString driver;
        QString host;
        int port = -1;
        QString database;
        QString user;
        QString password;
        QString options;
    };

    explicit Connection(const QString &driver = QStringLiteral("QMYSQL"));
    // A connection of its own with those settings, and no hook. For another thread it is made
    // here and handed over with moveToThread.
    explicit Connection(const Settings &settings);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Hands the connection to another thread, which alone uses it from then on; called on the
    // thread that holds it, which closes it first (a connection serves only the thread it was
    // opened in). A connection is made and dropped on one thread, the program's own: Qt's
    // MySQL driver counts its instances in a plain integer, and ends the client library when
    // the count falls to zero, so one made or dropped on a worker races with every other.
    void moveToThread(QThread *thread);
    // Loads the plugin of a driver and the client library it links, without making a driver,
    // so that the first connection does not wait for them. Safe on any thread.
    static void loadDriver(const QString &driver = QStringLiteral("QMYSQL"));
    // The file of the plugin that provides a driver; empty when none does.
    static QString driverPlugin(const QString &driver);

    void setBeforeConnect(std::function<void(Connection &)> hook);
    void setHostName(const QString &host);
    void setPort(int port);
    void setDatabaseName(const QString &name);
    void setUserName(const QString &name);
    void setPassword(const QString &password);
    // Driver options such as "UNIX_SOCKET=<path>".
    void setConnectOptions(const QString &options);

    // The settings of this connection, connecting first (the hook may choose them).
    Settings settings();

    bool isConnected() const;
    void connect();
    void disconnect();

    // The open connection, connecting first when needed; for the dataset layer, which reads
    // table layouts. Everything else goes through the calls below.
    QSqlDatabase database();
    // The database of the open connection (the hook may choose it), connecting first.
    QString databaseName();
    // A statement prepared on the open connection (forward-only), for binding and exec(). A
    // connection found lost while preparing is opened again and the statement prepared anew.
    QSqlQuery prepare(const QString &sql);
    void exec(QSqlQuery &query);
    // Runs `attempt`, a read (statements that change nothing). When it fails because it found
    // the connection, open before, lost (the server went away and may be back), it connects
    // again and runs once more. Writes never go through here: they may have reached the server.
    void read(const std::function<void()> &attempt);
    // Runs one query with its values bound in order ("?") and returns it before its first row.
    // A read: repeated once on a lost connection (see read).
    QSqlQuery select(const QString &sql, const QVariantList &values = {});
    // The first column of the first row of a query; an invalid QVariant when there is no row
    // (a NULL column gives a valid, null one).
    QVariant value(const QString &sql, const QVariantList &values = {});
    // Runs one statement with its values bound in order ("?"); returns the rows it changed.
    // Without values the text goes to the server as it is (it must hold no outside input).
    int execute(const QString &sql, const QVariantList &values = {});
    // Throws the query's error as a TecError.
    [[noreturn]] void fail(const QSqlQuery &query);

private:
    QString m_name;
    std::function<void(Connection &)> m_beforeConnect;
    int m_lost = 0;     // connections found lost so far
    int m_connects = 0; // attempts to connect so far
};
