/*
 * Uses a lock file to decide which process is the first instance and a local socket to carry a
 * short message to it. acquire() takes the lock before it touches the socket, because holding the
 * lock is what entitles it to clear a leftover socket file. A start that fails to acquire can call
 * activateRunning(), whose message reaches the holder as a signal.
 */
#include "platform/SingleInstance.h"

#include "platform/process/ProcessTable.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace {

const QByteArray kActivate = QByteArrayLiteral("activate\n");

} // namespace

SingleInstance::SingleInstance(const QString &name, const QString &folder, QObject *parent)
    : QObject(parent), m_folder(folder), m_name(name)
{
    if (m_folder.isEmpty())
        m_folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (m_folder.isEmpty())
        m_folder = QDir::tempPath();
}

// Defined here, where QLockFile is a complete type, as the unique_ptr needs to delete it.
SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockPath() const
{
    return QDir(m_folder).filePath(m_name + QStringLiteral(".lock"));
}

QString SingleInstance::socketPath() const
{
    return QDir(m_folder).filePath(m_name + QStringLiteral(".socket"));
}

void SingleInstance::release()
{
    // The server closes while the lock is still held; the other way round, closing could remove
    // the socket of a new holder.
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    m_lock.reset();
}

bool SingleInstance::acquire()
{
    // A failed attempt leaves m_lock set but not locked, so both are tested.
    if (m_lock && m_lock->isLocked())
        return true;
    QDir().mkpath(m_folder);
    m_lock = std::make_unique<QLockFile>(lockPath());
    // Never stale by age: only a lock whose process has gone is taken over.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0))
        return false;
    // The lock is ours, so a socket file left here belongs to a crashed instance.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains(kActivate.trimmed()))
                    emit activationRequested();
            });
        }
    });
    m_server->listen(socketPath());
    return true;
}

bool SingleInstance::activateRunning(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kActivate);
    // Waits because the socket is destroyed on return. The timeout applies to each wait
    // separately, so the call can last longer than timeoutMs.
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return sent;
}

qint64 SingleInstance::holder() const
{
    qint64 pid = 0;
    if (!QLockFile(lockPath()).getLockInfo(&pid, nullptr, nullptr))
        return 0;
    // A crashed process leaves its lock file behind, so the pid in it counts just while that
    // process lives.
    return process::isAlive(pid) ? pid : 0;
}
