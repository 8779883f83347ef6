#pragma once

#include <QElapsedTimer>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QNetworkAccessManager;
class QNetworkRequest;
class QSaveFile;

// What the progress callback receives for every chunk of a transfer.
struct TProgressoHTTP
{
    QString contentType;
    qint64 dataSize = -1; // -1 while the server has not said
    qint64 bytesRead = 0;
    qint64 elapsedMs = 0;
    qint64 remainingMs = -1; // -1 when it cannot be estimated yet
    int percent = 0;         // 0 to 100
    qint64 bytesPerSecond = 0;
};

// Proxy values as the settings file (section PROXY) or the settings dialog hold them.
struct TProxyHTTP
{
    bool useProxy = false; // false: the system's own proxy configuration
    QString host;
    QString password;
    QString user;
    bool useLogin = false;
    int port = 0;

    // Reads UseProxy, Host, Port, UseLogin, User and the enciphered Pass. Throws TecError when
    // the stored password is not a valid enciphered text.
    static TProxyHTTP fromSettings();
};

// The form body of name=value lines: lines with an empty value are left out, names and values are
// form-encoded so that a value holding the delimiter, "=" or accents arrives as sent.
QString GetDelimited(const QStringList &lines, QChar delimiter);

// The request URL with the "_t" parameter that keeps caches from answering; r is written in the
// locale's number format.
QString CacheBusterURL(const QString &url, double r);

// The status text of a failed request to `url`, before the generic one, in the user's words
// (the network library's own texts are English): the server that refused or did not answer,
// the file the server does not have. Empty when the request succeeded.
QString StatusDoErro(QNetworkReply::NetworkError error, int httpStatus, const QUrl &url = {});

// The address of the reachability check: "verificainternet.php" on the publisher's systems host,
// which the installation keeps in INTERNET/HostSistemas. Empty when no host is configured.
QString EnderecoVerificacao();

// Fetches one URL at a time: applies the proxy, waits with the event loop running (the window
// stays responsive) and reports status texts, progress and completion as it goes. All signals
// arrive on the thread that owns the module.
class TDMacHTTP : public QObject
{
    Q_OBJECT

public:
    // Velmora and Dravik send their own agent, ask caches not to answer and add a cache-buster;
    // Pellaro sends its requests as given.
    enum class Kind
    {
        Browser,
        Manager
    };

    explicit TDMacHTTP(Kind kind = Kind::Browser, QObject *parent = nullptr);
    ~TDMacHTTP() override;

    void SetOnProgress(std::function<void(const TProgressoHTTP &)> callback);
    void SetOnStatus(std::function<void(const QString &)> callback);

    // Body of the last successful response.
    const QString &Response() const { return m_response; }
    // Why the last request failed, as its specific status text said it; empty after a success.
    const QString &LastFailure() const { return m_failure; }

    // A request that receives nothing for this long is cancelled (15 s by default).
    void SetTimeOut(int milliseconds) { m_timeOut = milliseconds; }
    int TimeOut() const { return m_timeOut; }
    // A request not over this long after it began is cancelled, however it goes: a server
    // sending a byte now and then keeps the time-out above from ever coming (60 s by default).
    void SetDeadline(int milliseconds) { m_deadline = milliseconds; }
    int Deadline() const { return m_deadline; }
    // An answer, text or file, longer than this is refused as its bytes arrive: a server that
    // never stops sending must fill neither the memory nor the disk. 1 MB by default, which any
    // text answer (the update index, the reachability check) keeps well below.
    void SetMaxSize(qint64 bytes) { m_maxSize = bytes; }
    qint64 MaxSize() const { return m_maxSize; }

    void AjustaProxy(bool useProxy, const QString &host, const QString &password,
                     const QString &user, bool useLogin, int port);
    void AjustaProxy(const TProxyHTTP &proxy);
    // From the settings file.
    void AjustaProxy();

    // GET, or POST of the form body when fields are given; the body, or "" on any failure.
    QString GetURL(const QString &url, const QStringList &fields);
    QString GetURL(const QString &url) { return GetURL(url, {}); }

    // The reachability check with the given proxy values: true exactly when the body is "0 ok",
    // in any letter case.
    bool TestaProxy(bool useProxy, const QString &host, const QString &password,
                    const QString &user, bool useLogin, int port);

    // Fetches into a temporary file beside the target that takes the target's name only when the
    // whole body arrived with a success status. The caller applies the proxy beforehand.
    bool DownloadToFile(const QString &url, const QString &file);

    // Ends the running request as cancelled by the user.
    void Cancel();

    bool Busy() const { return !m_reply.isNull(); }

signals:
    void OnStatus(const QString &text);
    void OnProgress(const TProgressoHTTP &progress);
    void OnDone(bool success);

private:
    void ensureIdle() const;
    QNetworkRequest prepare(const QString &url) const;
    QString fetch(const QString &url, const QStringList &fields);
    bool execute(const QNetworkRequest &request, const QByteArray *postBody, QSaveFile *output);
    bool conclude(QNetworkReply &reply, QSaveFile *output);
    void fail(const QString &specific);
    void status(const QString &text) { emit OnStatus(text); }
    void answerProxyAuthentication(class QAuthenticator *authenticator);

    Kind m_kind;
    QNetworkAccessManager *m_manager; // owned as a child
    TProxyHTTP m_proxy;
    QString m_response;
    QString m_failure;
    int m_timeOut = 15000;
    int m_deadline = 60000;
    qint64 m_maxSize = qint64(1) << 20;
    QPointer<QNetworkReply> m_reply;
    bool m_timedOut = false;
    bool m_pastDeadline = false;
    bool m_cancelled = false;
    bool m_outputFailed = false;
    bool m_tooLong = false;
    bool m_proxyAnswered = false;
    QElapsedTimer m_clock;
    QMetaObject::Connection m_onProgress;
    QMetaObject::Connection m_onStatus;
};

// What the settings dialog's "Testar" runs: a fresh module and the reachability check with the
// proxy values as typed; nothing is saved.
bool TestarInternet(const TProxyHTTP &typed);
