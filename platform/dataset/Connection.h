#pragma once

#include <QString>
#include <QVariantList>
#include <functional>

class QSqlDatabase;
class QSqlQuery;

// One connection to the database, opened on first use. A hook runs before every connect (the
// programs start the server and read the login there), also when the connection is reopened
// after it was lost. Every failure is a TecError carrying the server's message; a lost
// connection is closed, so the next use connects again instead of failing for ever.
class Connection
{
public:
    explicit Connection(const QString &driver = QStringLiteral("QMYSQL"));
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void setBeforeConnect(std::function<void(Connection &)> hook);
    void setHostName(const QString &host);
    void setPort(int port);
    void setDatabaseName(const QString &name);
    void setUserName(const QString &name);
    void setPassword(const QString &password);

    bool isConnected() const;
    void connect();
    void disconnect();

    // The open connection, connecting first when needed.
    QSqlDatabase database();
    // A statement prepared on the open connection (forward-only), for binding and exec().
    QSqlQuery prepare(const QString &sql);
    void exec(QSqlQuery &query);
    // Runs one statement with its values bound in order ("?"); returns the rows it changed.
    // Without values the text goes to the server as it is (it must hold no outside input).
    int execute(const QString &sql, const QVariantList &values = {});
    // Throws the query's error as a TecError.
    [[noreturn]] void fail(const QSqlQuery &query);

private:
    QString m_name;
    std::function<void(Connection &)> m_beforeConnect;
};
