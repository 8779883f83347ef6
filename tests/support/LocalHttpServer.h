#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>

// A tiny HTTP/1.1 server for network tests, listening on 127.0.0.1 on a free port. It runs on
// the test's own thread: it answers while the code under test waits in its event loop.
// Every request is recorded. It also serves as an HTTP proxy: a proxied request arrives with
// the absolute URL as its target.
class LocalHttpServer : public QObject
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray target; // as in the request line: a path, or an absolute URL through a proxy
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        QByteArray path() const
        {
            QByteArray t = target;
            if (const qsizetype scheme = t.indexOf("://"); scheme >= 0)
                t = t.mid(t.indexOf('/', scheme + 3));
            return t.left(t.indexOf('?') < 0 ? t.size() : t.indexOf('?'));
        }
    };
    struct Reply
    {
        int status = 200;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers;
        bool silent = false;     // accept the request and never answer
        qsizetype cutAfter = -1; // close the connection after this many body bytes
    };
    using Handler = std::function<Reply(const Request &)>;
    // A body of `chunk` bytes every `intervalMs` (0: as fast as the client takes them) until
    // `total` bytes are sent, when the connection closes; it declares its length when
    // `declared` (so that the client can tell how far it is).
    struct Stream
    {
        qsizetype chunk = 64 * 1024;
        int intervalMs = 0;
        qint64 total = 0;
        bool declared = false;
    };

    LocalHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    bool listening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
    }

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // Answers one path (query ignored) with a fixed reply; other paths get 404.
    void route(const QByteArray &path, const Reply &reply) { m_routes[path] = reply; }
    // Answers one path (query ignored) with a stream; streams go before the handler and routes.
    void stream(const QByteArray &path, const Stream &stream) { m_streams[path] = stream; }

    const QList<Request> &requests() const { return m_requests; }

private:
    void serve(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request request;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers[lines[i].left(colon).trimmed().toLower()] =
                    lines[i].mid(colon + 1).trimmed();
        }
        const qsizetype length = request.headers.value("content-length").toLongLong();
        if (buffer.size() < end + 4 + length)
            return;
        request.body = buffer.mid(end + 4, length);
        m_buffers.remove(socket);
        m_requests << request;

        if (m_streams.contains(request.path())) {
            const Stream stream = m_streams.value(request.path());
            socket->write("HTTP/1.1 200 X\r\nConnection: close\r\n" +
                          (stream.declared
                               ? "Content-Length: " + QByteArray::number(stream.total) + "\r\n"
                               : QByteArray()) +
                          "\r\n");
            auto *tick = new QTimer(socket);
            connect(tick, &QTimer::timeout, socket,
                    [socket, tick, stream, sent = qint64(0)]() mutable {
                        if (sent >= stream.total) {
                            tick->stop();
                            socket->disconnectFromHost();
                        } else if (socket->bytesToWrite() < 4 * stream.chunk) {
                            sent += socket->write(
                                QByteArray(qMin<qint64>(stream.chunk, stream.total - sent), 'x'));
                        }
                    });
            tick->start(stream.intervalMs);
            return;
        }
        const Reply reply = m_handler ? m_handler(request) : routed(request);
        if (reply.silent)
            return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n";
        for (const auto &[name, value] : reply.headers)
            out += name + ": " + value + "\r\n";
        out += "Content-Length: " + QByteArray::number(reply.body.size()) +
               "\r\nConnection: close\r\n\r\n";
        if (reply.cutAfter >= 0) {
            socket->write(out + reply.body.left(reply.cutAfter));
            socket->flush();
            socket->abort();
            return;
        }
        socket->write(out + reply.body);
        socket->disconnectFromHost();
    }

    Reply routed(const Request &request) const
    {
        return m_routes.value(request.path(), Reply{404, "not found", {}, false, -1});
    }

    QTcpServer m_server;
    Handler m_handler;
    QHash<QByteArray, Reply> m_routes;
    QHash<QByteArray, Stream> m_streams;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<Request> m_requests;
};

// A port on 127.0.0.1 where nothing listens: a server that is down.
inline quint16 ClosedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}
