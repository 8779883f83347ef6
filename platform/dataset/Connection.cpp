/*
 * Wraps one entry of Qt's connection registry: the object keeps the entry's name and looks the
 * handle up for each call. Statements are prepared on database(), which connects on demand, and
 * their failures go to fail(), which closes a lost connection before it throws. Two counters, of
 * losses and of connect attempts, let read() decide whether a failed attempt deserves a second
 * run.
 */
#include "platform/dataset/Connection.h"

#include "platform/Error.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

namespace {

// Adding a connection under a name already in use would replace the older one, so names come from
// a process-wide counter, atomic because connections may be made on several threads.
QString uniqueName()
{
    static std::atomic<int> next{0};
    return QStringLiteral("tec-connection-%1").arg(next++);
}

// Client errors that mean the server is gone (CR_SERVER_GONE_ERROR, CR_SERVER_LOST,
// CR_SERVER_LOST_EXTENDED).
bool isConnectionLost(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("2006") || code == QLatin1String("2013") ||
           code == QLatin1String("2055");
}

} // namespace

Connection::Connection(const QString &driver) : m_name(uniqueName())
{
    QSqlDatabase::addDatabase(driver, m_name);
}

Connection::Connection(const Settings &settings) : Connection(settings.driver)
{
    // The false argument keeps the lookup from opening the connection, so the settings are in
    // place before connect() opens it.
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    db.setHostName(settings.host);
    db.setPort(settings.port);
    db.setDatabaseName(settings.database);
    db.setUserName(settings.user);
    db.setPassword(settings.password);
    db.setConnectOptions(settings.options);
}

Connection::~Connection()
{
    {
        // The inner scope destroys this handle before removeDatabase(), which warns when a handle
        // to the connection is still in use.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

void Connection::moveToThread(QThread *thread)
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    db.close();
    // Qt ties a connection to the thread of its driver object, and a QObject can be pushed to
    // another thread but not pulled, so the present holder has to make this call.
    db.driver()->moveToThread(thread);
}

QString Connection::driverPlugin(const QString &driver)
{
    for (const QString &folder : QCoreApplication::libraryPaths()) {
        QDirIterator plugins(folder + QStringLiteral("/sqldrivers"), QDir::Files);
        while (plugins.hasNext()) {
            const QString file = plugins.next();
            // metaData() reads the JSON embedded in the plugin file without loading the library.
            const QJsonArray keys = QPluginLoader(file)
                                        .metaData()
                                        .value(QLatin1String("MetaData"))
                                        .toObject()
                                        .value(QLatin1String("Keys"))
                                        .toArray();
            if (keys.contains(driver))
                return file;
        }
    }
    return {};
}

void Connection::loadDriver(const QString &driver)
{
    // Loaded, it stays so: the loader unloads only when asked to.
    if (const QString file = driverPlugin(driver); !file.isEmpty())
        QPluginLoader(file).load();
}

void Connection::setBeforeConnect(std::function<void(Connection &)> hook)
{
    // The hook may change the settings, but must not call settings(), databaseName() or anything
    // else that connects: the connection is still closed then, and connect() would call the hook
    // again without end.
    m_beforeConnect = std::move(hook);
}

void Connection::setHostName(const QString &host)
{
    // The temporary handle shares its data with the registry entry, so the setting lasts; like the
    // other setters, it takes effect at the next open.
    QSqlDatabase::database(m_name, false).setHostName(host);
}

void Connection::setPort(int port)
{
    QSqlDatabase::database(m_name, false).setPort(port);
}

void Connection::setDatabaseName(const QString &name)
{
    QSqlDatabase::database(m_name, false).setDatabaseName(name);
}

void Connection::setUserName(const QString &name)
{
    QSqlDatabase::database(m_name, false).setUserName(name);
}

void Connection::setPassword(const QString &password)
{
    QSqlDatabase::database(m_name, false).setPassword(password);
}

void Connection::setConnectOptions(const QString &options)
{
    QSqlDatabase::database(m_name, false).setConnectOptions(options);
}

Connection::Settings Connection::settings()
{
    const QSqlDatabase db = database();
    Settings settings;
    settings.driver = db.driverName();
    settings.host = db.hostName();
    settings.port = db.port();
    settings.database = db.databaseName();
    settings.user = db.userName();
    settings.password = db.password();
    settings.options = db.connectOptions();
    return settings;
}

QString Connection::databaseName()
{
    return database().databaseName();
}

bool Connection::isConnected() const
{
    return QSqlDatabase::database(m_name, false).isOpen();
}

void Connection::connect()
{
    if (isConnected())
        return;
    // Counted before the hook and the open, so that an attempt failing in either still shows in
    // read()'s comparison.
    ++m_connects;
    if (m_beforeConnect)
        m_beforeConnect(*this);
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!db.open())
        throw TecError(QStringLiteral("Não foi possível conectar ao banco de dados %1 em %2: %3")
                           .arg(db.databaseName(), db.hostName(), db.lastError().text()));
}

void Connection::disconnect()
{
    QSqlDatabase::database(m_name, false).close();
}

QSqlDatabase Connection::database()
{
    connect();
    return QSqlDatabase::database(m_name, false);
}

QSqlQuery Connection::prepare(const QString &sql)
{
    // Taken before database(), which may open the connection: a loss on one opened just now is
    // reported, not retried.
    const bool wasOpen = isConnected();
    QSqlQuery query(database());
    query.setForwardOnly(true);
    if (query.prepare(sql))
        return query;
    // Preparing is the first word with the server, and runs nothing: on a connection found
    // lost (the server went away since its last use, and may be back) it is simply done again
    // on a new one.
    if (wasOpen && isConnectionLost(query.lastError())) {
        // Counted here because this path does not pass through fail() for the first error. If the
        // second prepare fails too, its own error is the one reported.
        ++m_lost;
        disconnect();
        QSqlQuery again(database());
        again.setForwardOnly(true);
        if (again.prepare(sql))
            return again;
        fail(again);
    }
    fail(query);
}

void Connection::exec(QSqlQuery &query)
{
    if (!query.exec())
        fail(query);
}

void Connection::read(const std::function<void()> &attempt)
{
    const bool wasOpen = isConnected();
    // Example: the connection is open and exec() finds it lost, so m_lost goes from 0 to 1 while
    // m_connects stays, and the attempt runs again. Had prepare() already reconnected, m_connects
    // would have moved too and the error would go to the caller. Since `attempt` may run twice, it
    // must replace its results, not add to them.
    const int lostBefore = m_lost;
    const int connectsBefore = m_connects;
    try {
        attempt();
    } catch (const TecError &) {
        // Only a connection that was open before this read and was found lost by it: the server
        // went away since (and may be back). A connection that failed to open, here or while
        // the statement was prepared anew, is not tried again.
        if (!wasOpen || m_lost == lostBefore || m_connects != connectsBefore)
            throw;
        attempt();
    }
}

QSqlQuery Connection::select(const QString &sql, const QVariantList &values)
{
    QSqlQuery query;
    read([&] {
        // Assigned anew by each attempt, so values bound in a failed one do not pile up in the
        // next.
        query = prepare(sql);
        for (const QVariant &v : values)
            query.addBindValue(v);
        exec(query);
    });
    return query;
}

QVariant Connection::value(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = select(sql, values);
    return query.next() ? query.value(0) : QVariant();
}

int Connection::execute(const QString &sql, const QVariantList &values)
{
    if (values.isEmpty()) {
        // Sent as text: some maintenance statements cannot be prepared.
        QSqlQuery query(database());
        if (!query.exec(sql))
            fail(query);
        return query.numRowsAffected();
    }
    // Not wrapped in read(), as a repeated change could take effect twice; prepare() may still
    // reconnect, because nothing has run by then.
    QSqlQuery query = prepare(sql);
    for (const QVariant &v : values)
        query.addBindValue(v);
    exec(query);
    return query.numRowsAffected();
}

// Common end of the failing statements. A loss is counted before the throw, which is how read()
// recognises it; any other error leaves the connection open. The statement is cut to 300
// characters to keep the message readable.
void Connection::fail(const QSqlQuery &query)
{
    const QSqlError error = query.lastError();
    if (isConnectionLost(error)) {
        // Closed, so the next use connects again (and starts the local server when needed).
        ++m_lost;
        disconnect();
        qWarning("Conexão perdida: %s (%s)", qUtf8Printable(error.text()),
                 qUtf8Printable(query.lastQuery().left(300)));
        throw TecError(QStringLiteral(
            "A conexão com o servidor de banco de dados foi perdida e a operação não foi "
            "concluída.\nRepita a operação: a conexão é refeita assim que o servidor estiver de "
            "volta."));
    }
    throw TecError(QStringLiteral("Erro no banco de dados: %1\nComando: %2")
                       .arg(error.text(), query.lastQuery().left(300)));
}
