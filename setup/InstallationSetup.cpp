/*
 * Brings an installation folder with its own MariaDB server to a working state, one step after
 * another. run() holds the order: folders and program link, data folder, port, server, database,
 * login, settings. The steps look at what is already on disk before they create, so the folder
 * itself records how far an earlier run came. New data folders are built under a ".new" name and
 * renamed when complete, and administration goes through the server's unix socket as the current
 * OS user. The steps share m_options, whose folder ends in a slash, and the cached connections in
 * m_admin; m_user and m_password stay empty until createLogin() has run.
 */
#include "setup/InstallationSetup.h"

#include "common/ConfigSettings.h"
#include "common/Cripto.h"
#include "common/VelmTools.h"
#include "common/controls/MySqlManagerImpl.h"
#include "platform/Error.h"
#include "platform/IniFile.h"
#include "platform/dataset/Connection.h"
#include "platform/process/ProcessTable.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLockFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

#include <pwd.h>
#include <unistd.h>

namespace {

// Also the name of the folder MariaDB keeps the database in, which recordedPort() and
// createDatabase() look for under the data folder.
const QString kDatabase = ConfigSettings::kBaseInstalacao;
const QString kLoginUser = QStringLiteral("tec");
const QStringList kSystemFolders = {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin"),
                                    QStringLiteral("/sbin")};

// The effective user's name, used both when the data folder is initialised and when connecting
// through the socket. The two must agree, or the socket login is refused.
QString osUser()
{
    const passwd *entry = ::getpwuid(::geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QStringLiteral("root");
}

// Searches PATH first, then the sbin folders, which an ordinary user's PATH often lacks. Empty
// when neither holds the program.
QString findProgram(const QString &name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, kSystemFolders);
    return path;
}

// Turns a text into a quoted SQL literal: a'b\c becomes 'a''b\\c'. Doubling the backslash fits the
// server's default SQL mode, where it is an escape character.
QString sqlText(QString text)
{
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Draws 24 characters from an alphabet of 57, about 140 bits, using the operating system's
// generator. The alphabet leaves out l, I, O, 0 and 1, which are easily misread, and has no quote
// or backslash.
QString randomPassword()
{
    static const QString alphabet =
        QStringLiteral("abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString password;
    for (int i = 0; i < 24; ++i)
        password += alphabet.at(int(QRandomGenerator::system()->bounded(alphabet.size())));
    return password;
}

// Copies a tree, hidden entries included. It stops at the first file that fails and leaves the
// partial copy behind, so the caller passes a building folder and not the final one.
void copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // With `from` /t and `to` /d.new, the file /t/mysql/db.frm goes to /d.new/mysql/db.frm.
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(it.filePath());
        if (it.fileInfo().isDir()) {
            QDir().mkpath(target);
        } else if (!QFile::copy(it.filePath(), target)) {
            throw TecError(
                QStringLiteral("Não foi possível copiar %1 para %2.").arg(it.filePath(), target));
        }
    }
}

// Gives an empty text both for a missing value and for one that does not decrypt; createLogin()
// takes either as having no login and makes a new one.
QString readLogin(const IniFile &file, const QString &key)
{
    const QString value = file.readString(QStringLiteral("LOGIN"), key);
    try {
        return value.isEmpty() ? QString() : DeCript(value, kChaveConfig);
    } catch (const TecError &) {
        return {};
    }
}

} // namespace

InstallationSetup::InstallationSetup(Options options) : m_options(std::move(options))
{
    // Absolute, cleaned and with exactly one slash at the end, since paths are built by plain
    // appending: "inst/" given in /srv becomes "/srv/inst/".
    m_options.folder = QDir::cleanPath(QDir(m_options.folder).absolutePath()) + QLatin1Char('/');
}

InstallationSetup::~InstallationSetup() = default;

// The order matters: recordedPort() looks for the database's folder in the data folder, the
// database and login need a running server, and createLogin() writes the port that choosePort()
// settled.
void InstallationSetup::run()
{
    createFolders();
    initialiseData();
    choosePort();
    startServer();
    // createDatabase() stands on the left of && so that it runs even when no sample is wanted. An
    // existing database gives false, which keeps its last update date as it is.
    const bool tablesLoaded = createDatabase() && m_options.loadSample;
    createLogin();
    writeUpdateSettings(tablesLoaded);
}

const QStringList &InstallationSetup::LoginPrivileges()
{
    // Reading and writing rows; ALTER for the columns Dravik adds to older tables at its start
    // (OPTIMIZE TABLE of the backup and CHECK TABLE after a table update need no more). Nothing
    // creates or drops tables, reads files through the server or hands rights on.
    static const QStringList privileges{QStringLiteral("SELECT"), QStringLiteral("INSERT"),
                                        QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
                                        QStringLiteral("ALTER")};
    return privileges;
}

// The path of the link inside the installation, not of the system's program it points to;
// createFolders() keeps the two together.
QString InstallationSetup::serverProgram() const
{
    return m_options.folder + QStringLiteral("mysql/bin/mysqld-opt");
}

QString InstallationSetup::dataFolder() const
{
    return m_options.folder + QStringLiteral("mysql/data/");
}

QString InstallationSetup::loginFile() const
{
    return m_options.folder + QStringLiteral("mysql/login.ini");
}

QString InstallationSetup::socketPath() const
{
    return TMySqlManager::SocketPathOf(dataFolder());
}

int InstallationSetup::port() const
{
    return TMySqlManager::PortOf(m_options.folder);
}

// The fallback path is returned without a check that it exists, so a link made from it can point
// at nothing until the server package is installed.
QString InstallationSetup::systemServerProgram()
{
    const QString found = findProgram(QStringLiteral("mariadbd"));
    return found.isEmpty() ? QStringLiteral("/usr/sbin/mariadbd") : found;
}

namespace {

// The first port the system hands out to outgoing connections (32768 when it cannot be read).
int firstEphemeralPort()
{
    // The file holds two numbers parted by a tab, such as "32768 60999"; simplified() turns the
    // tab into a space and the first section gives 32768.
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    bool ok = false;
    int first = 0;
    if (range.open(QIODevice::ReadOnly))
        first = QString::fromLatin1(range.readAll())
                    .simplified()
                    .section(QLatin1Char(' '), 0, 0)
                    .toInt(&ok);
    return ok && first > 0 ? first : 32768;
}

} // namespace

int InstallationSetup::freePort()
{
    // Below the ports the system hands out to outgoing connections: while the server is down
    // (stopped, or killed and about to be started again) any connection of the machine could
    // take one of those as its own end, and the server could not listen on it again.
    constexpr int kLowest = 10000;
    const int end = firstEphemeralPort();
    // The upper bound is exclusive: with `end` 32768 the draws run from 10000 to 32767, at most
    // 100 of them. When the system's range starts at 10001 or lower, the loop is skipped.
    for (int attempt = 0; end > kLowest + 1 && attempt < 100; ++attempt) {
        const int port = int(QRandomGenerator::global()->bounded(kLowest, end));
        if (TMySqlManager::PortIsFree(port))
            return port;
    }
    // Port 0 lets the system choose. The probe closes on return, so the number is a finding and
    // not a reservation.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        throw TecError(QStringLiteral("Nenhuma porta livre foi encontrada."));
    return probe.serverPort();
}

void InstallationSetup::createFolders()
{
    SetTecFolderOverride(m_options.folder);
    for (const char *sub : {"mysql/bin", "backup"}) {
        if (!QDir().mkpath(m_options.folder + QLatin1String(sub))) {
            throw TecError(QStringLiteral("Não foi possível criar a pasta %1.")
                               .arg(m_options.folder + QLatin1String(sub)));
        }
    }
    // The link follows the system's server program; a real file put there by hand is kept.
    const QString link = serverProgram();
    const QString target = systemServerProgram();
    const QFileInfo current(link);
    // Removes the link only, never the program it points to. A link that already has the right
    // target stays.
    if (current.isSymLink() && current.symLinkTarget() != target)
        QFile::remove(link);
    // exists() follows links and is false for one whose target is missing, so isSymLink() is asked
    // as well; without it, creating the link again over a dangling one would fail.
    if (!QFileInfo(link).isSymLink() && !QFileInfo::exists(link) && !QFile::link(target, link))
        throw TecError(QStringLiteral("Não foi possível criar o atalho %1.").arg(link));
}

void InstallationSetup::initialiseDataFolder(const QString &target)
{
    const QString installer = findProgram(QStringLiteral("mariadb-install-db"));
    if (installer.isEmpty()) {
        throw TecError(QStringLiteral("O programa mariadb-install-db não foi encontrado; instale o "
                                      "pacote mariadb-server-core."));
    }
    // Built in a sibling folder and renamed at the end, so a failed run leaves nothing half made.
    const QString building = QDir::cleanPath(target) + QStringLiteral(".new");
    // Clears what an interrupted run may have left under the building name.
    QDir(building).removeRecursively();
    QDir().mkpath(building);
    // MariaDB's programs take --no-defaults only as the first argument; it keeps the machine's own
    // option files out. --auth-root-socket-user names the OS user allowed in through the socket
    // without a password, the one adminConnection() uses.
    QStringList arguments = {QStringLiteral("--no-defaults"),
                             QStringLiteral("--datadir=") + building,
                             QStringLiteral("--auth-root-socket-user=") + osUser(),
                             QStringLiteral("--lower-case-table-names=1"),
                             QStringLiteral("--skip-test-db"),
                             QStringLiteral("--skip-innodb"),
                             QStringLiteral("--default-storage-engine=MyISAM"),
                             QStringLiteral("--skip-name-resolve")};
    // MariaDB refuses to run as root unless the user is named explicitly.
    if (::geteuid() == 0)
        arguments << QStringLiteral("--user=") + osUser();
    // The initialiser's server deletes the temporary files it finds when it starts, as any
    // server does: it gets the temporary folder of the server that uses this data folder.
    const QString tmp = TMySqlManager::TmpFolderOf(QDir::cleanPath(target) + QLatin1Char('/'));
    if (!QDir().mkpath(tmp))
        throw TecError(QStringLiteral("Não foi possível criar a pasta %1.").arg(tmp));
    const process::RunResult result = process::run(installer, arguments, building, false, {}, -1,
                                                   {QStringLiteral("TMPDIR=") + tmp});
    // A program that did not start, crashed or returned an error all count as failure. Only the
    // last 2000 bytes of output go into the message, as the cause usually stands at the end.
    if (!result.started || result.crashed || result.exitCode != 0) {
        QDir(building).removeRecursively();
        throw TecError(QStringLiteral("Não foi possível preparar a pasta de dados %1:\r\n%2")
                           .arg(target, QString::fromLocal8Bit(result.output.right(2000))));
    }
    // The rename needs the target name to be free, which is why `target` must not exist
    // beforehand.
    if (!QDir().rename(building, QDir::cleanPath(target))) {
        QDir(building).removeRecursively();
        throw TecError(
            QStringLiteral("Não foi possível preparar a pasta de dados %1.").arg(target));
    }
}

// Makes the shared template once, even when several processes ask for it together.
void InstallationSetup::ensureTemplate() const
{
    const QString templ = QDir::cleanPath(m_options.templateDataFolder);
    // The lock file lies beside the template, so the parent folder must exist before locking.
    QDir().mkpath(QFileInfo(templ).absolutePath());
    QLockFile lock(templ + QStringLiteral(".lock"));
    // With 0 a lock does not go stale by age. Under Qt's default of 30 seconds, a slow
    // initialisation could lose its lock to a waiting process.
    lock.setStaleLockTime(0);
    if (!lock.lock())
        throw TecError(QStringLiteral("Não foi possível bloquear %1.").arg(lock.error()));
    // Checked only once the lock is held: a process that waited finds the finished template and
    // skips the work. Since the folder gets its name by a rename at the end, its presence means it
    // is complete.
    if (!QFileInfo(templ + QStringLiteral("/mysql")).isDir())
        initialiseDataFolder(templ);
}

void InstallationSetup::initialiseData()
{
    const QString data = dataFolder();
    // The folder of the server's system tables marks a prepared data folder, which is left
    // untouched.
    if (QFileInfo(data + QStringLiteral("mysql")).isDir())
        return;
    // A data folder without the system tables holds nothing of ours yet.
    if (QFileInfo::exists(data) && !QDir(data).isEmpty()) {
        throw TecError(
            QStringLiteral("A pasta de dados %1 não está vazia e não foi preparada pelo servidor.")
                .arg(data));
    }
    // Only a missing or empty folder gets this far; removing it frees the name for the rename.
    QDir(data).removeRecursively();
    if (m_options.templateDataFolder.isEmpty()) {
        initialiseDataFolder(data);
        return;
    }
    ensureTemplate();
    const QString building = QDir::cleanPath(data) + QStringLiteral(".new");
    QDir(building).removeRecursively();
    // Copied under the building name first: a copy broken off halfway in the final place could
    // already hold the mysql folder and pass for a prepared one on the next run.
    copyFolder(m_options.templateDataFolder, building);
    if (!QDir().rename(building, QDir::cleanPath(data)))
        throw TecError(QStringLiteral("Não foi possível preparar a pasta de dados %1.").arg(data));
}

int InstallationSetup::recordedPort() const
{
    if (const int own = InstallationPortOf(m_options.folder); own > 0)
        return own;
    // A settings file alone does not count. During a first run the database's folder is not there
    // yet, so this gives 0 and choosePort() picks a port.
    if (QFileInfo::exists(m_options.folder + QStringLiteral("ConfigDataBase.ini")) &&
        QFileInfo(dataFolder() + kDatabase).isDir())
        return TMySqlManager::PortOf(m_options.folder);
    return 0;
}

void InstallationSetup::choosePort()
{
    SetTecFolderOverride(m_options.folder);
    // Neither a requested nor a recorded port is tested for being free, because this
    // installation's own server may be listening on it. With none of them and 3306 as a preferred
    // port already taken, freePort() decides.
    int chosen = m_options.port > 0 ? m_options.port : recordedPort();
    if (chosen <= 0) {
        chosen = TMySqlManager::PortIsFree(m_options.preferredPort) ? m_options.preferredPort
                                                                    : freePort();
    }
    IniFile(loginFile())
        .writeString(QStringLiteral("SERVIDOR"), QStringLiteral("Port"), QString::number(chosen));
    // Restricted to the owner now, before createLogin() puts the login into this file.
    QFile::setPermissions(loginFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Written only now, so that a new settings file gets this port and not the usual default.
    if (!QFileInfo::exists(GetIniFilename()))
        ConfigSettings::CriaPadrao();
    // Written for existing settings too, so that they and the login file name the same port.
    GravaIni(QStringLiteral("DATABASE"), QStringLiteral("Port"), QString::number(chosen));
}

void InstallationSetup::startServer()
{
    TMySqlManager &manager = TMySqlManager::GetInstancia();
    // The manager is a single shared instance, so it is given this installation's program before
    // it is asked about a server.
    manager.SetMySqlFile(serverProgram());
    // A server that runs with an older option file (its temporary files in the system's
    // folder, say) takes the options written now when it starts again.
    if (manager.IsServerRunning() && !manager.IniFileIsCurrent())
        manager.Stop(false);
    manager.Start();
}

// Keeps one connection per default database, made on first use and owned by m_admin, so the
// reference lasts as long as this object. No password is set, since the socket login goes by the
// OS user.
Connection &InstallationSetup::adminConnection(const QString &database)
{
    std::unique_ptr<Connection> &admin = m_admin[database];
    if (!admin) {
        admin = std::make_unique<Connection>();
        admin->setUserName(osUser());
        admin->setDatabaseName(database);
        admin->setConnectOptions(QStringLiteral("UNIX_SOCKET=") + socketPath());
    }
    return *admin;
}

void InstallationSetup::adminExec(const QString &sql, const QString &database)
{
    Connection &admin = adminConnection(database);
    // Noted before the statement, because the retry is meant only for a connection that was open
    // and is closed afterwards. An SQL error on a connection still open, or a first connection
    // that fails, goes straight to the caller.
    const bool wasConnected = admin.isConnected();
    try {
        admin.execute(sql);
    } catch (const TecError &) {
        // A server restarted since the last statement leaves the connection closed: once more.
        if (!wasConnected || admin.isConnected())
            throw;
        admin.execute(sql);
    }
}

// Runs a whole SQL file through the command line client. The client stops at the first error and
// returns a failure code, but statements that ran before it stay in effect, so the caller must
// deal with a half loaded file.
void InstallationSetup::loadSqlFile(const QString &path, const QString &database) const
{
    const QString client = findProgram(QStringLiteral("mariadb"));
    if (client.isEmpty())
        throw TecError(QStringLiteral("O programa mariadb (cliente) não foi encontrado."));
    const QStringList arguments = {QStringLiteral("--no-defaults"),
                                   QStringLiteral("--socket=") + socketPath(),
                                   QStringLiteral("--user=") + osUser(),
                                   QStringLiteral("--default-character-set=utf8mb4"),
                                   QStringLiteral("--batch"),
                                   database};
    const process::RunResult result = process::run(client, arguments, m_options.folder, true, path);
    if (!result.started || result.crashed || result.exitCode != 0) {
        throw TecError(QStringLiteral("Não foi possível carregar %1:\r\n%2")
                           .arg(path, QString::fromLocal8Bit(result.output.right(2000))));
    }
}

// Without a source folder or the file nothing is loaded and nothing is reported, so
// createDatabase() can succeed with no schema loaded.
void InstallationSetup::loadSourceFile(const QString &name, const QString &database) const
{
    if (m_options.sourceFolder.isEmpty())
        return;
    const QString file = m_options.sourceFolder + QStringLiteral("/data/") + name;
    if (QFileInfo::exists(file))
        loadSqlFile(file, database);
}

void InstallationSetup::loadSchema(const QString &database) const
{
    loadSourceFile(QStringLiteral("schema.sql"), database);
}

void InstallationSetup::loadSample(const QString &database) const
{
    if (m_options.sourceFolder.isEmpty())
        return;
    const QString builder = m_options.sourceFolder + QStringLiteral("/data/build-sample.sh");
    if (!QFileInfo::exists(builder))
        return;
    // The folder and the generated file are deleted when this function returns, so the load has to
    // finish within it.
    QTemporaryDir work;
    const QString out = work.filePath(QStringLiteral("sample.sql"));
    // Started through bash, so the script needs no execute permission.
    const process::RunResult built =
        process::run(QStringLiteral("/bin/bash"), {builder, out}, m_options.sourceFolder, true);
    // A script that reports success but writes no file is a failure too.
    if (!built.started || built.crashed || built.exitCode != 0 || !QFileInfo::exists(out)) {
        throw TecError(QStringLiteral("Não foi possível gerar os dados de exemplo:\r\n%1")
                           .arg(QString::fromLocal8Bit(built.output.right(2000))));
    }
    loadSqlFile(out, database);
}

bool InstallationSetup::createDatabase()
{
    // MariaDB keeps each database as a folder of the data folder, so looking on disk tells whether
    // it exists without a query.
    const QString marker = dataFolder() + kDatabase;
    if (QFileInfo(marker).isDir()) {
        // The schema loads again without touching a row: tables added since the installation
        // was set up appear.
        loadSchema();
        return false;
    }
    adminExec(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci")
                  .arg(kDatabase));
    // Only a new database is covered by this block. An error while the schema is loaded again into
    // an existing one goes to the caller above, and nothing is dropped.
    try {
        loadSchema();
        if (m_options.loadSample)
            loadSample();
    } catch (const TecError &) {
        // Left out whole, so that the next run loads it again.
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(kDatabase));
        throw;
    }
    return true;
}

// Makes the server's accounts, the login file and the settings agree on one user and password.
// Repeating it is harmless: a readable login is kept and applied again.
void InstallationSetup::createLogin()
{
    IniFile login(loginFile());
    m_user = readLogin(login, QStringLiteral("User"));
    m_password = readLogin(login, QStringLiteral("Pass"));
    // User and password are used only as a pair; when either is missing or unreadable, both are
    // replaced.
    if (m_user.isEmpty() || m_password.isEmpty()) {
        m_user = kLoginUser;
        m_password = randomPassword();
    }
    for (const char *host : {"localhost", "127.0.0.1"}) {
        const QString account = sqlText(m_user) + QLatin1Char('@') + sqlText(QLatin1String(host));
        adminExec(QStringLiteral("CREATE USER IF NOT EXISTS %1 IDENTIFIED BY %2")
                      .arg(account, sqlText(m_password)));
        // CREATE USER IF NOT EXISTS leaves an existing account's password alone, so it is set
        // here; otherwise a newly generated password would not match an older account.
        adminExec(
            QStringLiteral("ALTER USER %1 IDENTIFIED BY %2").arg(account, sqlText(m_password)));
        // Installations set up before held every right: start again from none.
        adminExec(QStringLiteral("REVOKE ALL PRIVILEGES, GRANT OPTION FROM %1").arg(account));
        // Granted on this one database only, so the login gets no server-wide rights.
        adminExec(QStringLiteral("GRANT %1 ON %2.* TO %3")
                      .arg(LoginPrivileges().join(QStringLiteral(", ")), kDatabase, account));
    }
    // Saved only after the server has accepted the accounts. If a statement above fails on a first
    // run, no login is recorded, and the next run makes a new password that ALTER USER applies to
    // whatever accounts exist.
    login.writeString(QStringLiteral("LOGIN"), QStringLiteral("User"),
                      EnCript(m_user, kChaveConfig));
    login.writeString(QStringLiteral("LOGIN"), QStringLiteral("Pass"),
                      EnCript(m_password, kChaveConfig));
    QFile::setPermissions(loginFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    SetTecFolderOverride(m_options.folder);
    const auto write = [](const char *key, const QString &value) {
        GravaIni(QStringLiteral("DATABASE"), QLatin1String(key), value);
    };
    write("User", EnCript(m_user, kChaveConfig));
    write("Pass", EnCript(m_password, kChaveConfig));
    write("Base", EnCript(kDatabase, kChaveConfig));
    // The numeric address makes the client library use TCP and the port below; "localhost" would
    // make it use a unix socket.
    write("Host", QStringLiteral("127.0.0.1"));
    write("Port", QString::number(port()));
    write("OpenPellaro", m_options.openPellaro ? QStringLiteral("1") : QStringLiteral("0"));
}

// Writes only what this run has to say: a false `tablesLoaded` or an empty option leaves the
// stored value as it was.
void InstallationSetup::writeUpdateSettings(bool tablesLoaded)
{
    SetTecFolderOverride(m_options.folder);
    if (tablesLoaded)
        ConfigSettings::GravaUltimaAtualizacao(QDate::currentDate());
    if (!m_options.archivePassword.isEmpty())
        ConfigSettings::GravaSenhaArquivo(m_options.archivePassword);
    if (!m_options.publisherKey.isEmpty())
        ConfigSettings::GravaChavePublicaEditor(m_options.publisherKey);
}
