/*
 * Starts, watches and stops the database server that belongs to one installation. The path of the
 * server program fixes the option file and the data folder, and the port, socket, pid file and log
 * are worked out from these, so changing that path moves them all. Start writes the option file,
 * checks what the server needs, launches it and waits for its greeting. A one-second timer
 * compares the running state with the last one seen and reports changes; FWanted, set by Start and
 * cleared by KillAllMySQLServers, lets it tell a requested stop from a lost server.
 */
#include "common/controls/MySqlManagerImpl.h"

#include "common/ProcessTools.h"
#include "common/VelmTools.h"
#include "platform/Error.h"
#include "platform/FileErrors.h"
#include "platform/IniFile.h"
#include "platform/Wait.h"
#include "platform/process/ProcessTable.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

#include <pwd.h>
#include <unistd.h>

namespace {

QPointer<TMySqlManager> &instance()
{
    // A QPointer turns null when the application object deletes the manager, so no dangling
    // address is left behind.
    static QPointer<TMySqlManager> manager;
    return manager;
}

QString slashes(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString currentUserName()
{
    const passwd *entry = ::getpwuid(::geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(::geteuid());
}

// Unix socket paths are limited to 107 bytes; a deep installation puts its socket in the
// user's runtime folder instead.
constexpr int kMaxSocketPath = 100;

} // namespace

TMySqlManager &TMySqlManager::GetInstancia()
{
    if (!instance()) {
        Q_ASSERT_X(QCoreApplication::instance(), "TMySqlManager::GetInstancia",
                   "needs the application object");
        instance() = new TMySqlManager(QCoreApplication::instance());
    }
    return *instance();
}

TMySqlManager::TMySqlManager(QObject *owner) : QObject(owner)
{
    // Still null here although GetInstancia is creating the object: the pointer is stored only
    // after the constructor returns.
    Q_ASSERT_X(!instance(), "TMySqlManager",
               "TMySqlManager é um singleton. Use o método GetInstancia()");
    SetMySqlFile(GetTecFolder() + QStringLiteral("mysql/bin/mysqld-opt"));
    FTimer.setInterval(1000);
    connect(&FTimer, &QTimer::timeout, this, &TMySqlManager::FTimerOnTimer);
    FTimer.start();
}

void TMySqlManager::SetMySqlFile(const QString &path)
{
    if (path == FMySqlFile)
        return;
    FMySqlFile = path;
    // For /opt/tec/mysql/bin/mysqld-opt the folder is /opt/tec/mysql/bin/, the option file
    // /opt/tec/mysql/bin/my.ini and the data folder /opt/tec/mysql/data/, since cleanPath resolves
    // the "..". An option file name already in use is carried over to the new folder.
    const QString folder = withSlash(QFileInfo(path).absolutePath());
    const QString iniName =
        FIniFile.isEmpty() ? QStringLiteral("my.ini") : QFileInfo(FIniFile).fileName();
    FIniFile = folder + iniName;
    FDataFolder = withSlash(QDir::cleanPath(folder + QStringLiteral("../data")));
}

QString TMySqlManager::InstallationFolder() const
{
    return TecFolderOf(QFileInfo(FMySqlFile).absolutePath());
}

int TMySqlManager::PortOf(const QString &installationFolder)
{
    const ::IniFile settings(installationFolder + QStringLiteral("ConfigDataBase.ini"));
    bool ok = false;
    // A missing, non-numeric or out-of-range entry falls back to 3306: "3307" gives 3307, while
    // "70000" and "abc" give 3306.
    const int port =
        settings.readString(QStringLiteral("DATABASE"), QStringLiteral("Port")).toInt(&ok);
    return ok && port > 0 && port < 65536 ? port : 3306;
}

QString TMySqlManager::SocketPathOf(const QString &dataFolder)
{
    const QString inData = dataFolder + QStringLiteral("mysqld.sock");
    // Measured in encoded bytes, since an accented letter can take more than one. The file name
    // adds 11 bytes, so a data folder of up to 89 bytes keeps its socket inside.
    if (inData.toLocal8Bit().size() <= kMaxSocketPath)
        return inData;
    // The name depends on the data folder alone, so programs that use the same folder arrive at
    // the same socket, and other folders in practice get other names.
    const QByteArray hash =
        QCryptographicHash::hash(dataFolder.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/tec-") + QString::fromLatin1(hash.left(16)) + QStringLiteral(".sock");
}

bool TMySqlManager::PortIsFree(int port)
{
    // The probe closes when it goes out of scope, which releases the port before the server tries
    // to bind it.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, quint16(port));
}

QString TMySqlManager::TmpFolderOf(const QString &dataFolder)
{
    return withSlash(QDir::cleanPath(dataFolder + QStringLiteral("../tmp")));
}

void TMySqlManager::SetTimeouts(int startMs, int stopMs)
{
    FStartTimeoutMs = startMs;
    FStopTimeoutMs = stopMs;
}

bool TMySqlManager::Stop(bool ignoreFailure)
{
    FTimer.start();
    const bool stopped = KillAllMySQLServers();
    if (!stopped && !ignoreFailure)
        throw TecError(QStringLiteral("O processo já foi encerrado pelo usuário!"));
    return stopped;
}

bool TMySqlManager::KillAllMySQLServers()
{
    // Cleared before the processes end: the poll derives FLost from FWanted, so a requested stop
    // is not reported as a lost server.
    FWanted = false;
    FLost = false;
    const std::vector<qint64> servers = GetHandlesByPath(FMySqlFile);
    if (servers.empty())
        return true;
    FTimer.start();
    return EndProcesses(servers, FStopTimeoutMs);
}

void TMySqlManager::Start()
{
    FLost = false;
    if (IsServerRunning()) {
        FWanted = true;  // one already running is kept running from now on
        FTimerOnTimer(); // seen running, so that its end is noticed however soon it comes
        return;
    }
    // An option file that cannot be removed is used as it stands.
    QFile::remove(FIniFile);
    if (!QFileInfo::exists(FIniFile))
        CreateIniFile();
    FTimer.start();

    if (!QFileInfo(FMySqlFile).isExecutable()) {
        throw TecError(QStringLiteral("O servidor de banco de dados não foi encontrado:\r\n%1")
                           .arg(FMySqlFile));
    }
    // The mysql subfolder holds the server's system tables, so a data folder that exists but was
    // never initialised is refused here, before the launch.
    const QFileInfo data(FDataFolder);
    if (!data.isDir() || !data.isWritable() || !QFileInfo(FDataFolder + "mysql").isDir()) {
        throw TecError(
            QStringLiteral(
                "A pasta de dados do servidor de banco de dados não pode ser usada:\r\n%1")
                .arg(FDataFolder));
    }
    if (!QDir().mkpath(TmpFolder())) {
        throw TecError(
            QStringLiteral("A pasta temporária do servidor de banco de dados não pode ser "
                           "criada:\r\n%1")
                .arg(TmpFolder()));
    }
    const int port = Port();
    // Our own server was ruled out at the top, so whoever holds the port is another program.
    if (!PortIsFree(port)) {
        throw TecError(QStringLiteral("A porta %1 já está em uso por outro programa; o servidor de "
                                      "banco de dados não pode ser iniciado.")
                           .arg(port));
    }

    // The server accepts --defaults-file only as its first argument.
    const qint64 pid =
        ExecAndGo(FMySqlFile, {QStringLiteral("--defaults-file=") + FIniFile}, kShowHide, false);
    FProcess = pid;
    // The wait also ends when the process dies, so a server that fails at once is reported without
    // sitting out the time-out. That is why a true result does not yet mean success, and the
    // process is checked again below.
    const bool ready = WaitUntil([&] { return !process::isAlive(pid) || AcceptsConnections(); },
                                 FStartTimeoutMs, 20, UserInput::Held);
    if (ready && process::isAlive(pid)) {
        FWanted = true;
        FTimerOnTimer();
        return;
    }
    if (!process::isAlive(pid)) {
        throw TecError(QStringLiteral("O servidor de banco de dados não iniciou.\r\n%1")
                           .arg(lastServerError()));
    }
    throw TecError(QStringLiteral("O servidor de banco de dados não respondeu em %1 segundos.")
                       .arg(FStartTimeoutMs / 1000));
}

QString TMySqlManager::lastServerError() const
{
    QFile log(ErrorLog());
    if (!log.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("Veja o registro do servidor em %1").arg(ErrorLog());
    const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'));
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (line->contains(QStringLiteral("[ERROR]")))
            return line->trimmed();
    }
    return QStringLiteral("Veja o registro do servidor em %1").arg(ErrorLog());
}

QByteArray TMySqlManager::iniFileText(const QString &folder) const
{
    const QString base = withSlash(slashes(folder));
    const QString data =
        FDataFolder.isEmpty() ? base + QStringLiteral("data/") : slashes(FDataFolder);
    // IniFileIsCurrent compares this text byte for byte, so it must come out the same for the same
    // settings: a date or other varying value would make a fresh file look outdated.
    const QStringList lines = {
        QStringLiteral("# Arquivo de Configuração do Servidor VELMORA"),
        QStringLiteral("[mysqld]"),
        QStringLiteral("user=") + currentUserName(),
        QStringLiteral("skip-name-resolve"),
        QStringLiteral("skip-external-locking"),
        QStringLiteral("skip-innodb"),
        QStringLiteral("server_id=1"),
        QStringLiteral("query_cache_type=0"),
        QStringLiteral("max_allowed_packet=32M"),
        QStringLiteral("table_open_cache=64"),
        QStringLiteral("sort_buffer_size=64K"),
        QStringLiteral("net_buffer_length=1M"),
        QStringLiteral("max_connections=30"),
        QStringLiteral("wait_timeout=57600"),
        QStringLiteral("port=%1").arg(Port()),
        QStringLiteral("bind-address=127.0.0.1"),
        // No program loads files through the server; a client may not make it read one.
        QStringLiteral("local_infile=0"),
        QStringLiteral("datadir=") + data,
        QStringLiteral("tmpdir=") + TmpFolderOf(data),
        QStringLiteral("socket=") + slashes(SocketPath()),
        QStringLiteral("pid-file=") + slashes(PidFile()),
        QStringLiteral("log-error=") + slashes(ErrorLog()),
        QStringLiteral("lower_case_table_names=1"),
        QStringLiteral("myisam-recover-options=BACKUP,FORCE"),
        QStringLiteral("default-storage-engine=MyISAM"),
        QStringLiteral("character-set-server=utf8mb4"),
        QStringLiteral("collation-server=utf8mb4_unicode_ci"),
    };
    return lines.join(QLatin1Char('\n')).toUtf8() + '\n';
}

void TMySqlManager::WriteIniFile(const QString &folder, const QString &fileName)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    // QSaveFile replaces the target only at commit, so a failed write leaves the earlier file as
    // it was; a failed open or commit falls through to the throw.
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(iniFileText(folder));
        if (file.commit())
            return;
    }
    throw TecError(QStringLiteral("Não foi possível gravar o arquivo %1:\r\n%2.")
                       .arg(fileName, WhyFileNotWritten(fileName)));
}

void TMySqlManager::CreateIniFile()
{
    WriteIniFile(QFileInfo(FIniFile).absolutePath(), FIniFile);
}

bool TMySqlManager::IniFileIsCurrent() const
{
    QFile file(FIniFile);
    return file.open(QIODevice::ReadOnly) &&
           file.readAll() == iniFileText(QFileInfo(FIniFile).absolutePath());
}

void TMySqlManager::SetOnStatus(StatusCallback callback)
{
    FOnStatus = std::move(callback);
}

bool TMySqlManager::runsServer(qint64 pid) const
{
    return RunsProgram(pid, FMySqlFile);
}

bool TMySqlManager::IsServerRunning() const
{
    QFile pidFile(PidFile());
    if (pidFile.open(QIODevice::ReadOnly)) {
        bool number = false;
        const qint64 pid = pidFile.read(32).trimmed().toLongLong(&number);
        // A file left by a server that was killed may name a process that is not ours now.
        if (number && runsServer(pid))
            return true;
    }
    return FProcess > 0 && runsServer(FProcess);
}

bool TMySqlManager::AcceptsConnections(int timeoutMs) const
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(Port()));
    // A local server greets within a millisecond or two: looked for as often, so that every
    // program's start does not wait a whole poll for it.
    WaitUntil(
        [&] {
            // A refused connection returns the socket to UnconnectedState and ends the wait early.
            // Five bytes are the least that reach the first byte after the packet header.
            return socket.state() == QAbstractSocket::UnconnectedState ||
                   socket.bytesAvailable() >= 5;
        },
        timeoutMs, 1, UserInput::Held);
    // A packet header of four bytes, then the greeting's protocol version 10 (or an error
    // packet, 0xff, which still comes from a server that is up).
    const QByteArray greeting = socket.read(5);
    // For example, 4a 00 00 00 0a is a header followed by version 10. The cast matters for 0xff: a
    // signed char would hold -1 and never equal 255.
    return greeting.size() == 5 && (greeting.at(4) == 0x0a || uchar(greeting.at(4)) == 0xff);
}

void TMySqlManager::FTimerOnTimer()
{
    const bool running = IsServerRunning();
    if (running == FRunning)
        return;
    FRunning = running;
    // Gone without a stop of ours: killed, crashed, or stopped by hand.
    FLost = !running && FWanted;
    // Updated after FLost, which needs the old value. A crash with FWanted set gives FLost true
    // and FWanted false; after KillAllMySQLServers both are false. They are settled before the
    // callback, which may ask StoppedUnexpectedly.
    FWanted = running && FWanted;
    if (FOnStatus)
        FOnStatus(this, running);
}
