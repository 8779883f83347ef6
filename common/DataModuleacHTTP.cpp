/*
 * Performs one HTTP request at a time and waits for it in a nested event loop, so callers get a
 * plain result while timers, clicks and network signals keep running. The public requests first
 * check that none is in flight, then build the request and meet in execute, which sets the limits
 * and waits, and conclude, which settles on one outcome. A broken limit sets its own flag and
 * aborts the reply; conclude reads the flags to tell those aborts apart. Messages travel through
 * status, and a TecError caught on the way becomes a failed result.
 */
#include "common/DataModuleacHTTP.h"

#include "common/ConfigSettings.h"
#include "common/Cripto.h"
#include "common/VelmTools.h"
#include "platform/Error.h"
#include "platform/FileErrors.h"

#include <QAuthenticator>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <tuple>

namespace {

const QString kBrowserAgent = QStringLiteral("Mozilla/4.0 (Velmora)");
const QString kManagerAgent = QStringLiteral("Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1)");
const QString kAlgumErro = QStringLiteral("HTTP - Algum erro ocorreu");
const QString kEnderecoNaoEncontrado = QStringLiteral("Endereço não encontrado ");

// "Preconfigured" access: whatever the desktop or the environment says for each request.
class SystemProxyFactory : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        return systemProxyForQuery(query);
    }
};

// Qt does not allow a reply to be deleted directly from a slot handling its finished signal, so
// the owning pointer leaves the deletion to the event loop.
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

int validPort(int port)
{
    // Without this check the later cast to quint16 would wrap: 65537 would become port 1. Port 0
    // stands for a number out of range.
    return port >= 0 && port <= 65535 ? port : 0;
}

TProgressoHTTP progressOf(const QNetworkReply &reply, qint64 received, qint64 total,
                          qint64 elapsedMs)
{
    TProgressoHTTP p;
    p.contentType = reply.header(QNetworkRequest::ContentTypeHeader).toString();
    p.dataSize = total;
    p.bytesRead = received;
    p.elapsedMs = elapsedMs;
    // For 500000 of 1000000 bytes after 2000 ms this gives 250000 bytes per second, 50 percent and
    // 2000 ms remaining. At 0 ms elapsed the speed is 0 instead of a division by zero.
    p.bytesPerSecond = elapsedMs > 0 ? received * 1000 / elapsedMs : 0;
    // Qt passes -1 when the server declares no length; percent and remaining time then keep their
    // initial values.
    if (total > 0) {
        p.percent = int(std::clamp<qint64>(received * 100 / total, 0, 100));
        if (p.bytesPerSecond > 0)
            p.remainingMs = qMax<qint64>(0, total - received) * 1000 / p.bytesPerSecond;
    }
    return p;
}

// A download that cannot be stored says where and why, in the user's words.
QString outputFailure(const QString &file)
{
    // Both values go in with one call, so a file name that itself contains "%2" is not substituted
    // again.
    return QStringLiteral("UPDATE - Não foi possível gravar o arquivo %1: %2.")
        .arg(QDir::toNativeSeparators(file), WhyFileNotWritten(file));
}

} // namespace

TProxyHTTP TProxyHTTP::fromSettings()
{
    TProxyHTTP p;
    p.port = ConfigSettings::ProxyPorta();
    p.useLogin = ConfigSettings::ProxyComLogin();
    p.user = ConfigSettings::ProxyUsuario();
    p.password = ConfigSettings::ProxySenha();
    p.host = ConfigSettings::ProxyHost();
    p.useProxy = ConfigSettings::UsaProxy();
    return p;
}

// Builds a form body from "name=value" lines, splitting at the first "=": "a b=c&d" becomes
// "a%20b=c%26d". Lines without "=" or with nothing after it are left out. The delimiter is
// inserted unencoded, while one inside a name or value is encoded when it is "&".
QString GetDelimited(const QStringList &lines, QChar delimiter)
{
    QStringList pairs;
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || eq == line.size() - 1)
            continue;
        pairs << QString::fromLatin1(QUrl::toPercentEncoding(line.left(eq))) + QLatin1Char('=') +
                     QString::fromLatin1(QUrl::toPercentEncoding(line.mid(eq + 1)));
    }
    return pairs.join(delimiter);
}

// A changing parameter makes each address new to any cache on the way. The number follows the
// default locale, so 0.25 is written "0,25" where the decimal sign is a comma.
QString CacheBusterURL(const QString &url, double r)
{
    const QString separator =
        url.contains(QLatin1Char('?')) ? QStringLiteral("&_t=") : QStringLiteral("?_t=");
    return url + separator + QLocale().toString(r, 'g', 15);
}

// Picks the most telling message: first the connection errors named in the switch, then the HTTP
// status, then a general failure. An empty string means success, and conclude relies on that.
QString StatusDoErro(QNetworkReply::NetworkError error, int httpStatus, const QUrl &url)
{
    // QUrl gives -1 when the address names no port, so only an explicit one is shown.
    const QString server =
        url.port() > 0 ? url.host() + QLatin1Char(':') + QString::number(url.port()) : url.host();
    // An address ending in a slash has no file name; the message then shows its path.
    const QString file = url.fileName().isEmpty() ? url.path() : url.fileName();
    switch (error) {
    case QNetworkReply::NoError:
        break;
    case QNetworkReply::HostNotFoundError:
        return kEnderecoNaoEncontrado;
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("HTTP - O servidor %1 recusou a conexão; ele pode estar fora do ar.")
            .arg(server);
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("HTTP - Conexão perdida: o servidor %1 encerrou a conexão antes do "
                              "fim da resposta.")
            .arg(server);
    case QNetworkReply::TimeoutError:
        return QStringLiteral("HTTP - O servidor %1 não respondeu a tempo.").arg(server);
    case QNetworkReply::ProxyConnectionRefusedError:
        return QStringLiteral("PROXY - O servidor proxy recusou a conexão.");
    case QNetworkReply::ProxyConnectionClosedError:
        return QStringLiteral("PROXY - O servidor proxy encerrou a conexão antes do fim.");
    case QNetworkReply::ProxyNotFoundError:
        return QStringLiteral("PROXY - O servidor proxy não foi encontrado.");
    case QNetworkReply::ProxyTimeoutError:
        return QStringLiteral("PROXY - O servidor proxy não respondeu a tempo.");
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("PROXY - O servidor proxy recusou o usuário e a senha.");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("HTTP - Não foi possível estabelecer uma conexão segura com %1.")
            .arg(server);
    // Qt reports HTTP failures such as 404 as network errors too. They fall through to the status
    // checks below, which can say more.
    default:
        break;
    }
    // A missing file is named as it was asked for: a publisher sees at once which name the
    // program wanted.
    if (httpStatus == 404)
        return QStringLiteral("HTTP - O arquivo %1 não existe no servidor %2.").arg(file, server);
    // A status of 0 means that no HTTP answer arrived, so it is left to the general message. A
    // final 3xx answer counts as a failure here.
    if (httpStatus > 0 && (httpStatus < 200 || httpStatus > 299))
        return QStringLiteral("HTTP - Erro na requisição de URL: o servidor %1 respondeu %2 a %3.")
            .arg(server)
            .arg(httpStatus)
            .arg(file);
    if (error != QNetworkReply::NoError)
        return QStringLiteral("HTTP - Falha na comunicação com o servidor %1.").arg(server);
    return {};
}

// A bare host gains both scheme and slash, while one that has them gains only the file name. An
// empty host gives an empty address, which TestaProxy reports as not found.
QString EnderecoVerificacao()
{
    QString host = ConfigSettings::HostSistemas();
    if (host.isEmpty())
        return {};
    if (!host.contains(QLatin1String("://")))
        host.prepend(QLatin1String("http://"));
    if (!host.endsWith(QLatin1Char('/')))
        host += QLatin1Char('/');
    return host + QStringLiteral("verificainternet.php");
}

TDMacHTTP::TDMacHTTP(Kind kind, QObject *parent)
    : QObject(parent), m_kind(kind), m_manager(new QNetworkAccessManager(this))
{
    // Direct until a request applies the settings.
    m_manager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    // Qt reads the authenticator as soon as the signal returns, so the slot must fill it in
    // directly; a queued connection would answer too late.
    connect(m_manager, &QNetworkAccessManager::proxyAuthenticationRequired, this,
            [this](const QNetworkProxy &, QAuthenticator *authenticator) {
                answerProxyAuthentication(authenticator);
            });
    // The origin server gets no credentials of ours; its request is only reported.
    connect(m_manager, &QNetworkAccessManager::authenticationRequired, this,
            [this] { status(QStringLiteral("HTTP - PasswordRequest")); });
}

TDMacHTTP::~TDMacHTTP()
{
    if (m_reply)
        m_reply->abort();
}

// A new callback replaces the previous one instead of adding to it, and an empty one only removes
// it. Other listeners of the signal are not affected.
void TDMacHTTP::SetOnProgress(std::function<void(const TProgressoHTTP &)> callback)
{
    disconnect(m_onProgress);
    if (callback)
        m_onProgress = connect(this, &TDMacHTTP::OnProgress, this, std::move(callback));
}

void TDMacHTTP::SetOnStatus(std::function<void(const QString &)> callback)
{
    disconnect(m_onStatus);
    if (callback)
        m_onStatus = connect(this, &TDMacHTTP::OnStatus, this, std::move(callback));
}

// The password comes before the user, as in TProxyHTTP. Both are strings, so swapping them would
// still compile.
void TDMacHTTP::AjustaProxy(bool useProxy, const QString &host, const QString &password,
                            const QString &user, bool useLogin, int port)
{
    AjustaProxy(TProxyHTTP{useProxy, host, password, user, useLogin, port});
}

void TDMacHTTP::AjustaProxy(const TProxyHTTP &proxy)
{
    status(QStringLiteral("PROXY - Configurando..."));
    // Cleared first so that the system proxy is never offered a login left over from an earlier
    // call.
    m_proxy = TProxyHTTP{};
    if (!proxy.useProxy) {
        m_manager->setProxyFactory(new SystemProxyFactory); // the manager owns it
        return;
    }
    m_proxy = proxy;
    m_proxy.port = validPort(proxy.port);
    // An empty user is what tells answerProxyAuthentication to give no answer.
    if (!proxy.useLogin) {
        m_proxy.user.clear();
        m_proxy.password.clear();
    }
    // The credentials are given only when the proxy asks for them (see below), and only to it.
    m_manager->setProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, m_proxy.host, quint16(m_proxy.port)));
}

void TDMacHTTP::AjustaProxy()
{
    AjustaProxy(TProxyHTTP::fromSettings());
}

// Runs while execute is waiting. The status text shows the user but masks the password.
void TDMacHTTP::answerProxyAuthentication(QAuthenticator *authenticator)
{
    status(QStringLiteral("PROXY - Autenticação requerida. Informando (") + m_proxy.user +
           QStringLiteral(":xxxxx)"));
    // Once per request: a proxy that refuses these credentials ends the request.
    if (m_proxyAnswered || m_proxy.user.isEmpty())
        return;
    // Cleared again by execute. When the proxy asks a second time the authenticator stays
    // unfilled, and Qt then ends the request with an authentication error.
    m_proxyAnswered = true;
    authenticator->setUser(m_proxy.user);
    authenticator->setPassword(m_proxy.password);
}

QNetworkRequest TDMacHTTP::prepare(const QString &url) const
{
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Accept", "*/*");
    if (m_kind == Kind::Browser) {
        request.setHeader(QNetworkRequest::UserAgentHeader, kBrowserAgent);
        // The attribute bypasses Qt's own cache, while the two headers ask caches along the way to
        // fetch afresh.
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::AlwaysNetwork);
        request.setRawHeader("Cache-Control", "no-cache");
        request.setRawHeader("Pragma", "no-cache");
    } else {
        request.setHeader(QNetworkRequest::UserAgentHeader, kManagerAgent);
    }
    return request;
}

// Returns an empty string on failure, but also for an empty answer, so the result alone does not
// tell them apart. The proxy settings are read again on every call.
QString TDMacHTTP::GetURL(const QString &url, const QStringList &fields)
{
    try {
        // Comes before the clearing, so a call refused as busy leaves the state of the running
        // request alone.
        ensureIdle();
        m_response.clear();
        AjustaProxy();
        return fetch(url, fields);
    } catch (const TecError &e) {
        status(e.message());
        return {};
    }
}

QString TDMacHTTP::fetch(const QString &url, const QStringList &fields)
{
    // The extra parameter goes only into the request; the status below shows the address as the
    // caller gave it.
    const QString target = m_kind == Kind::Browser
                               ? CacheBusterURL(url, QRandomGenerator::global()->generateDouble())
                               : url;
    QNetworkRequest request = prepare(target);
    status(QStringLiteral("HTTP - Enviando solicitação \n") + url);
    // No fields means GET. Any field means POST, even when GetDelimited drops them all and the
    // body is empty, because execute looks only at whether the body pointer is null.
    if (fields.isEmpty())
        return execute(request, nullptr, nullptr) ? m_response : QString();
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    const QByteArray body = GetDelimited(fields, QLatin1Char('&')).toUtf8();
    return execute(request, &body, nullptr) ? m_response : QString();
}

// The proxy under test stays set on this object afterwards, until the next AjustaProxy.
bool TDMacHTTP::TestaProxy(bool useProxy, const QString &host, const QString &password,
                           const QString &user, bool useLogin, int port)
{
    try {
        ensureIdle();
        m_response.clear();
        AjustaProxy(useProxy, host, password, user, useLogin, port);
        const QString url = EnderecoVerificacao();
        if (url.isEmpty()) {
            fail(kEnderecoNaoEncontrado);
            return false;
        }
        // The whole answer must be "0 ok", apart from case; a page some other server sends instead
        // counts as no connection, and so would a trailing line break.
        return fetch(url, {}).compare(QLatin1String("0 ok"), Qt::CaseInsensitive) == 0;
    } catch (const TecError &e) {
        status(e.message());
        return false;
    }
}

// Uses the proxy left by an earlier call, since it does not apply the settings itself; on a new
// object that means a direct connection.
bool TDMacHTTP::DownloadToFile(const QString &url, const QString &file)
{
    try {
        ensureIdle();
        m_failure.clear();
        status(QStringLiteral("UPDATE - Iniciando Download de ") + url + QStringLiteral(" em ") +
               file);
        // Whatever stood under the name before must not pass for this download.
        if (QFile::exists(file) && !QFile::remove(file)) {
            fail(outputFailure(file));
            return false;
        }
        QSaveFile output(file); // uncommitted, it removes its temporary file
        if (!output.open(QIODevice::WriteOnly)) {
            fail(outputFailure(file));
            return false;
        }
        return execute(prepare(url), nullptr, &output) && QFile::exists(file);
    } catch (const TecError &e) {
        status(e.message());
        return false;
    }
}

// The wait keeps the event loop running, so a timer or a click may ask again meanwhile.
void TDMacHTTP::ensureIdle() const
{
    if (m_reply)
        throw TecError(QStringLiteral("HTTP - Já existe uma solicitação em andamento"));
}

void TDMacHTTP::Cancel()
{
    if (!m_reply)
        return;
    // conclude tests this flag first, so the user reads of the cancellation and not of a network
    // error.
    m_cancelled = true;
    m_reply->abort();
}

// Keeps one failure text but may send two statuses: the specific one, then the general one. With
// an empty argument only the general one is sent.
void TDMacHTTP::fail(const QString &specific)
{
    m_failure = specific.isEmpty() ? kAlgumErro : specific;
    if (!specific.isEmpty())
        status(specific);
    status(kAlgumErro);
}

bool TDMacHTTP::execute(const QNetworkRequest &request, const QByteArray *postBody,
                        QSaveFile *output)
{
    // The flags belong to a single request; one left set would make conclude report an old
    // failure.
    m_timedOut = m_pastDeadline = m_cancelled = m_outputFailed = m_tooLong = m_proxyAnswered =
        false;
    m_failure.clear();

    std::unique_ptr<QNetworkReply, DeleteLater> reply(postBody ? m_manager->post(request, *postBody)
                                                               : m_manager->get(request));
    // Borrowed from the owner above. While it is set, ensureIdle refuses new requests and Cancel
    // has something to abort.
    m_reply = reply.get();
    m_clock.start();

    // The time-out counts from the last sign of life, so a long download that keeps receiving
    // is not cut by it; the deadline counts from the start, so one that a trickle keeps alive is.
    QTimer idle, deadline;
    // Both timers share this set-up, but each has its own flag, which lets conclude tell silence
    // from a transfer that took too long.
    for (const auto &[timer, interval, flag] :
         {std::tuple{&idle, m_timeOut, &m_timedOut}, {&deadline, m_deadline, &m_pastDeadline}}) {
        timer->setSingleShot(true);
        timer->setInterval(interval);
        connect(timer, &QTimer::timeout, reply.get(), [flag, r = reply.get()] {
            *flag = true;
            r->abort();
        });
    }
    connect(reply.get(), &QNetworkReply::uploadProgress, &idle, qOverload<>(&QTimer::start));
    // An unknown length arrives as -1 and loses to the received count, so the limit still holds
    // without a declared length.
    connect(reply.get(), &QNetworkReply::downloadProgress, &idle,
            [this, &idle, r = reply.get()](qint64 received, qint64 total) {
                // The length the server declares counts as much as what it has sent.
                if (std::max(received, total) > m_maxSize) {
                    m_tooLong = true;
                    r->abort();
                    return;
                }
                idle.start();
                emit OnProgress(progressOf(*r, received, total, m_clock.elapsed()));
            });
    connect(reply.get(), &QNetworkReply::redirected, this,
            [this] { status(QStringLiteral("HTTP - Redirected")); });
    if (output)
        connect(reply.get(), &QNetworkReply::readyRead, this, [this, output, r = reply.get()] {
            // Counts what is already written plus what is waiting: with a limit of 1000, 900
            // written and 200 waiting stop the download before the write. Writing on arrival keeps
            // a large file from piling up in memory.
            if (output->pos() + r->bytesAvailable() > m_maxSize) {
                m_tooLong = true;
                r->abort();
            } else if (output->write(r->readAll()) < 0) {
                m_outputFailed = true;
                r->abort();
            }
        });

    QEventLoop wait;
    connect(reply.get(), &QNetworkReply::finished, &wait, &QEventLoop::quit);
    idle.start();
    deadline.start();
    // A reply already finished may have sent its signal before the connection was made, and the
    // loop would then have nothing to end it.
    if (!reply->isFinished())
        wait.exec();
    // The disconnect below cuts only signals the reply sends. The timers send theirs to the reply,
    // so they are stopped separately.
    idle.stop();
    deadline.stop();
    reply->disconnect(); // nothing of this wait may be called once it is over
    // Cleared before conclude, so that a listener of OnDone can start the next request without
    // being refused as busy.
    m_reply = nullptr;
    return conclude(*reply, output);
}

// The flags come before the reply's own error, because an aborted reply reports a cancelled
// operation and StatusDoErro would turn every such case into the general message.
bool TDMacHTTP::conclude(QNetworkReply &reply, QSaveFile *output)
{
    // Without an HTTP answer the attribute is invalid and toInt gives 0, the value StatusDoErro
    // takes for no status.
    const int http = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    bool success = false;
    if (m_cancelled) {
        fail(QStringLiteral("INFO - Cancelado pelo Usuário"));
    } else if (m_timedOut) {
        fail(QStringLiteral("Tempo limite de operação alcançado. Cancelando pedido."));
    } else if (m_pastDeadline) {
        fail(QStringLiteral("HTTP - A transferência não terminou em %1 s e foi cancelada.")
                 .arg(m_deadline / 1000.0));
    } else if (m_outputFailed) {
        fail(outputFailure(output->fileName()));
    } else if (m_tooLong) {
        fail(QStringLiteral("HTTP - A resposta passa de %1 KB e foi recusada.")
                 .arg(m_maxSize / 1024));
    } else if (const QString failure = StatusDoErro(reply.error(), http, reply.url());
               !failure.isEmpty()) {
        fail(failure);
    } else if (output) {
        // The readyRead handler has stored the earlier parts; this takes whatever is still unread.
        // The file appears under its final name only with the commit.
        const QByteArray rest = reply.readAll();
        if (output->write(rest) < 0 || !output->commit()) {
            fail(outputFailure(output->fileName()));
        } else {
            status(QStringLiteral("UPDATE - Arquivo salvo em ") + output->fileName());
            status(QString::number(QFile(output->fileName()).size()) +
                   QStringLiteral(" bytes recebidos com sucesso"));
            success = true;
        }
    } else {
        // The text is decoded as UTF-8 whatever character set the server declares.
        m_response = QString::fromUtf8(reply.readAll());
        success = true;
    }
    // Sent last, when the response, the failure text and the saved file are in their final state.
    emit OnDone(success);
    return success;
}

// Tries the typed values on an object of its own, so the settings are not changed and other
// requests keep their proxy.
bool TestarInternet(const TProxyHTTP &typed)
{
    TDMacHTTP http;
    return http.TestaProxy(typed.useProxy, typed.host, typed.password, typed.user, typed.useLogin,
                           typed.port);
}
