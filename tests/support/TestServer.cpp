#include "tests/support/TestServer.h"

#include "common/ProcessTools.h"
#include "common/controls/MySqlManagerImpl.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/process/ProcessTable.h"
#include "setup/InstallationSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TestServer *g_server = nullptr;

QString fromEnvironment(const char *name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

// A test program that dies (a crash, a time-out of the test runner) must not leave its server
// behind. A watcher, detached from this process so that killing the test's process tree spares
// it, notes the pid of the running server and, once this process has gone (the pipe it holds
// closes), asks that server to shut down if it is still the one started with our option file.
// Only async-signal-safe calls run in the watcher.
void startWatcher(const QByteArray &pidFile, const QByteArray &iniFile)
{
    int lifeline[2];
    if (::pipe2(lifeline, O_CLOEXEC) != 0)
        return;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(lifeline[0]);
        ::close(lifeline[1]);
        return;
    }
    if (child > 0) {
        ::close(lifeline[0]);
        ::waitpid(child, nullptr, 0);
        return; // the write end stays open until this process ends
    }
    if (::fork() != 0)
        ::_exit(0);
    ::setsid();
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd)
        ::dup2(null, fd);
    for (int fd = 3; fd < 1024; ++fd) {
        if (fd != lifeline[0])
            ::close(fd);
    }
    char buffer[4096];
    pid_t server = 0;
    for (;;) {
        int fd = ::open(pidFile.constData(), O_RDONLY);
        if (fd >= 0) {
            const ssize_t got = ::read(fd, buffer, 31);
            ::close(fd);
            buffer[got > 0 ? got : 0] = 0;
            server = pid_t(std::strtol(buffer, nullptr, 10));
        }
        pollfd watch{lifeline[0], POLLIN, 0};
        if (::poll(&watch, 1, 200) != 0)
            break; // the pipe closed: the test program has ended
    }
    if (server <= 0)
        ::_exit(0);
    char cmdline[64] = "/proc/";
    std::snprintf(cmdline + 6, sizeof cmdline - 6, "%d/cmdline", int(server));
    const int fd = ::open(cmdline, O_RDONLY);
    if (fd < 0)
        ::_exit(0);
    const ssize_t got = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (got > 0 && ::memmem(buffer, size_t(got), iniFile.constData(), size_t(iniFile.size())))
        ::kill(server, SIGTERM);
    ::_exit(0);
}

} // namespace

TestServer &TestServer::instance()
{
    static TestServer server;
    return server;
}

TestServer::TestServer() : m_dir(QDir::tempPath() + QStringLiteral("/tec-server-XXXXXX"))
{
    if (!m_dir.isValid())
        throw TecError(QStringLiteral("Não foi possível criar a pasta do servidor de teste."));
    setUp();
    g_server = this;
    // Stop while the application object and the SQL drivers still exist.
    qAddPostRoutine([] {
        if (g_server)
            g_server->shutDown();
    });
}

TestServer::~TestServer()
{
    shutDown();
    g_server = nullptr;
}

void TestServer::setUp()
{
    InstallationSetup::Options options;
    options.folder = m_dir.path();
    options.openPellaro = false;
    options.sourceFolder = fromEnvironment("TEC_SOURCE_DIR");
    options.loadSample = false;
    const QString build = fromEnvironment("TEC_BINARY_DIR");
    if (!build.isEmpty())
        options.templateDataFolder = build + QStringLiteral("/test-server/data-template");

    // Another program may take the free port between choosing and listening: try again.
    for (int attempt = 1;; ++attempt) {
        options.port = InstallationSetup::freePort();
        m_setup = std::make_unique<InstallationSetup>(options);
        m_setup->createFolders();
        m_setup->initialiseData();
        m_setup->choosePort();
        try {
            m_setup->startServer();
            break;
        } catch (const TecError &) {
            if (attempt == 3)
                throw;
        }
    }
    startWatcher(TMySqlManager::GetInstancia().PidFile().toLocal8Bit(),
                 TMySqlManager::GetInstancia().IniFile().toLocal8Bit());
    m_setup->createDatabase();
    m_setup->createLogin();
    loadFixture();
}

void TestServer::shutDown()
{
    if (!m_setup)
        return;
    for (const QString &name : std::as_const(m_connections)) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    m_connections.clear();
    const QString program = m_setup->serverProgram();
    m_setup.reset();
    EndProcesses(GetHandlesByPath(program));
}

QString TestServer::folder() const
{
    return m_setup->folder();
}
int TestServer::port() const
{
    return m_setup->port();
}
QString TestServer::user() const
{
    return m_setup->user();
}
QString TestServer::password() const
{
    return m_setup->password();
}
QString TestServer::socketPath() const
{
    return m_setup->socketPath();
}

QSqlDatabase TestServer::connection(const QString &name)
{
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase("QMYSQL", name);
    if (!m_connections.contains(name))
        m_connections << name;
    if (db.isOpen())
        return db;
    db.setHostName(QStringLiteral("127.0.0.1"));
    db.setPort(port());
    db.setDatabaseName(QStringLiteral("tec"));
    db.setUserName(user());
    db.setPassword(password());
    if (!db.open()) {
        throw TecError(QStringLiteral("Não foi possível conectar ao servidor de teste:\r\n%1")
                           .arg(db.lastError().text()));
    }
    return db;
}

void TestServer::configure(Connection &connection) const
{
    connection.setHostName(QStringLiteral("127.0.0.1"));
    connection.setPort(port());
    connection.setDatabaseName(QStringLiteral("tec"));
    connection.setUserName(user());
    connection.setPassword(password());
}

void TestServer::exec(const QString &sql)
{
    m_setup->adminExec(sql, QStringLiteral("tec"));
}

void TestServer::loadSqlFile(const QString &path)
{
    m_setup->loadSqlFile(path);
}

void TestServer::loadSchema()
{
    m_setup->loadSchema();
}

void TestServer::loadFixture()
{
    m_setup->loadSourceFile(QStringLiteral("fixture.sql"));
}

void TestServer::useOlderWorksheetKeys()
{
    for (const char *t : {"item", "itematual"})
        exec(QStringLiteral(
                 "ALTER TABLE %1 DROP KEY item_linha, ADD KEY item_estacao (CLIENTE, IP, PLANILHA)")
                 .arg(QLatin1String(t)));
    for (const char *t : {"debito", "debitoatual"})
        exec(QStringLiteral("ALTER TABLE %1 DROP KEY debito_linha, ADD KEY debito_estacao "
                            "(CLIENTE, ip, Planilha)")
                 .arg(QLatin1String(t)));
}

void TestServer::resetDatabase()
{
    // A connection kept from before a server restart still counts as open but fails its first
    // statement: each reset lists the tables over a fresh one, and every step is checked.
    const QString name = QStringLiteral("tec-test-reset");
    if (QSqlDatabase::contains(name))
        QSqlDatabase::database(name, false).close();
    const auto tablesOfTec = [&] {
        QSqlQuery tables(connection(name));
        if (!tables.exec(QStringLiteral("SELECT table_name, table_type FROM "
                                        "information_schema.tables WHERE table_schema = 'tec'")))
            throw TecError(QStringLiteral("Não foi possível listar as tabelas de teste:\r\n%1")
                               .arg(tables.lastError().text()));
        QStringList dropTables, dropViews;
        while (tables.next()) {
            const QString quoted = QLatin1Char('`') + tables.value(0).toString() + QLatin1Char('`');
            (tables.value(1).toString() == QLatin1String("VIEW") ? dropViews : dropTables)
                << quoted;
        }
        return std::pair{dropTables, dropViews};
    };
    const auto [dropTables, dropViews] = tablesOfTec();
    if (!dropViews.isEmpty())
        exec(QStringLiteral("DROP VIEW IF EXISTS ") + dropViews.join(QLatin1Char(',')));
    if (!dropTables.isEmpty())
        exec(QStringLiteral("DROP TABLE IF EXISTS ") + dropTables.join(QLatin1Char(',')));
    const auto [leftTables, leftViews] = tablesOfTec();
    if (!leftTables.isEmpty() || !leftViews.isEmpty())
        throw TecError(QStringLiteral("As tabelas de teste não foram apagadas: %1")
                           .arg((leftTables + leftViews).join(QLatin1Char(','))));
    loadSchema();
    loadFixture();
}

void TestServer::stop()
{
    TMySqlManager &manager = TMySqlManager::GetInstancia();
    manager.SetMySqlFile(m_setup->serverProgram());
    manager.Stop(false);
}

void TestServer::start()
{
    try {
        m_setup->startServer();
    } catch (const TecError &e) {
        // The test runner reports an exception without its text.
        qWarning("The test server did not start: %s", qPrintable(e.message()));
        throw;
    }
    // Connections held across a stop or a kill point at a server that is gone: they open again
    // on their next use.
    for (const QString &name : std::as_const(m_connections))
        if (QSqlDatabase::contains(name))
            QSqlDatabase::database(name, false).close();
}

void TestServer::killHard()
{
    std::vector<qint64> servers = GetHandlesByPath(m_setup->serverProgram());
    if (!process::kill(servers, 10000))
        throw TecError(QStringLiteral("O servidor de teste não terminou."));
    // The pid file outlives a killed server; its number may soon belong to another process.
    QFile::remove(m_setup->dataFolder() + QStringLiteral("mysqld.pid"));
}
