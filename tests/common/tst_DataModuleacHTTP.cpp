/*
 * Exercises TDMacHTTP against HTTP servers on the local machine, some of them playing a proxy. A
 * case usually compares three things: the text or file returned, the status lines collected by
 * record(), and the requests the server saw. GetURL() returns only when the request is over, but
 * events are still handled while it waits, so a timer set beforehand can call into the module in
 * the middle of a request. Proxy and host come from the settings file, which init() deletes, so a
 * case writes what it needs before it creates the module.
 */
#include "common/ConfigSettings.h"
#include "common/Cripto.h"
#include "common/DataModuleacHTTP.h"
#include "common/VelmTools.h"
#include "tests/support/LocalHttpServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using Reply = LocalHttpServer::Reply;
// Lets a Reply be stored in a column of test data; the macro must stand outside any namespace. In
// the replies below, true as the fourth member leaves the request waiting, and the last member is
// the number of body bytes after which the connection is cut, or -1 for no cut.
Q_DECLARE_METATYPE(LocalHttpServer::Reply)

namespace {

// The login flag follows from the user: an empty name saves "0". The password is saved enciphered
// with kChaveConfig, the form in which the module expects to find it.
void saveProxy(const QString &use, quint16 port, const QString &user = {},
               const QString &password = {})
{
    GravaIni("PROXY", "UseProxy", use);
    GravaIni("PROXY", "Host", "127.0.0.1");
    GravaIni("PROXY", "Port", QString::number(port));
    GravaIni("PROXY", "UseLogin", user.isEmpty() ? "0" : "1");
    GravaIni("PROXY", "User", user);
    GravaIni("PROXY", "Pass", EnCript(password, kChaveConfig));
}

} // namespace

class tst_DataModuleacHTTP : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    QStringList m_status;

    // Clears the lines of earlier cases first, so that the list describes this module alone. A
    // case that never calls this must not look at m_status.
    void record(TDMacHTTP &http)
    {
        m_status.clear();
        http.SetOnStatus([this](const QString &text) { m_status << text; });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        SetTecFolderOverride(m_folder.path());
        // Requests with the system's proxy go straight to the test server.
        for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                 "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
            qunsetenv(name);
    }
    void init()
    {
        // A case then sees only the settings it saves itself; the one without a configured host
        // depends on this.
        QFile::remove(GetIniFilename());
        SetTecFolderOverride(m_folder.path());
    }

    void formBody_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("body");
        QTest::newRow("plain") << QStringList{"id=12", "tp=T"} << "id=12&tp=T";
        // A line without an equals sign is dropped just like one with an empty value, so only b=2
        // is left.
        QTest::newRow("empty values left out") << QStringList{"a=", "b=2", "c"} << "b=2";
        QTest::newRow("all empty") << QStringList{"a=", "b="} << "";
        // The name ends at the first equals sign. The rest is the value, so its delimiter becomes
        // %26 and its own equals sign %3D, and the server cannot take them for another field.
        QTest::newRow("delimiter and equals in a value")
            << QStringList{"q=a&b=c", "r=x&&y"} << "q=a%26b%3Dc&r=x%26%26y";
        // Values are encoded as UTF-8 before escaping, which makes ã the two bytes C3 A3, and a
        // space becomes %20 rather than a plus sign.
        QTest::newRow("accents and spaces")
            << QStringList{"nome=São Paulo"} << "nome=S%C3%A3o%20Paulo";
    }
    void formBody()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, body);
        QCOMPARE(GetDelimited(lines, '&'), body);
    }

    void smallRules_data()
    {
        // The functions are called while the table is built, so one short test body can compare
        // the results of several of them.
        QTest::addColumn<QString>("got");
        QTest::addColumn<QString>("expected");
        // The number is an argument, which makes the result predictable here. It is joined with a
        // question mark, or with an ampersand when the address already has a query.
        QTest::newRow("buster without query")
            << CacheBusterURL("http://h/p", 0.5) << "http://h/p?_t=0.5";
        QTest::newRow("buster after query")
            << CacheBusterURL("http://h/p?a=1", 0.25) << "http://h/p?a=1&_t=0.25";
        // Blanks around the number are ignored, but a letter after it makes the whole text
        // invalid, which gives 0.
        QTest::newRow("port") << QString::number(ConfigSettings::PortaDoTexto(" 8080 ")) << "8080";
        QTest::newRow("port not a number")
            << QString::number(ConfigSettings::PortaDoTexto("80a")) << "0";
        QTest::newRow("port empty") << QString::number(ConfigSettings::PortaDoTexto("")) << "0";
        // The highest port is 65535, so 70000 gives 0 instead of being cut down to 16 bits.
        QTest::newRow("port out of range")
            << QString::number(ConfigSettings::PortaDoTexto("70000")) << "0";
        // Failures in the user's words, naming the server and the file asked for.
        const QUrl url("http://site:8080/atu2/Velmora1100");
        // The space at the end is part of the text; the case without a configured host looks for
        // the same string.
        QTest::newRow("host not found")
            << StatusDoErro(QNetworkReply::HostNotFoundError, 0, url) << "Endereço não encontrado ";
        QTest::newRow("connection lost")
            << StatusDoErro(QNetworkReply::RemoteHostClosedError, 0, url)
            << "HTTP - Conexão perdida: o servidor site:8080 encerrou a conexão antes do fim da "
               "resposta.";
        // The file is the last part of the path, so /atu2/Velmora1100 is reported as Velmora1100.
        // A 404 has a sentence of its own, while a 500 gets the general one with the status number
        // in it.
        QTest::newRow("missing file")
            << StatusDoErro(QNetworkReply::ContentNotFoundError, 404, url)
            << "HTTP - O arquivo Velmora1100 não existe no servidor site:8080.";
        QTest::newRow("error status")
            << StatusDoErro(QNetworkReply::InternalServerError, 500, url)
            << "HTTP - Erro na requisição de URL: o servidor site:8080 respondeu 500 a "
               "Velmora1100.";
        QTest::newRow("refused")
            << StatusDoErro(QNetworkReply::ConnectionRefusedError, 0, url)
            << "HTTP - O servidor site:8080 recusou a conexão; ele pode estar fora do ar.";
        // An empty text stands for success.
        QTest::newRow("success") << StatusDoErro(QNetworkReply::NoError, 200, url) << "";
    }
    void smallRules()
    {
        QFETCH(QString, got);
        QFETCH(QString, expected);
        QCOMPARE(got, expected);
    }

    void getReturnsTheBody()
    {
        LocalHttpServer server;
        server.route("/index.php", Reply{200, "linha=1", {}, false, -1});
        TDMacHTTP http;
        record(http);
        bool done = false;
        // The signal is emitted before GetURL() returns, so the local it writes to still exists
        // and can be checked right after the call.
        connect(&http, &TDMacHTTP::OnDone, this, [&](bool ok) { done = ok; });

        const QString url = server.url("/index.php?id=3");
        QCOMPARE(http.GetURL(url), QString("linha=1"));
        QCOMPARE(http.Response(), QString("linha=1"));
        QVERIFY(done);
        // The whole list is compared: a success adds no line after the request is announced, and
        // the address is shown without the cache-buster.
        QCOMPARE(m_status,
                 (QStringList{"PROXY - Configurando...", "HTTP - Enviando solicitação \n" + url}));
        // A copy: the server's list grows (and may move) with the second request below.
        const LocalHttpServer::Request request = server.requests().constLast();
        QCOMPARE(request.method, QByteArray("GET"));
        // The address already had a query, so the cache-buster follows an ampersand.
        QVERIFY(request.target.startsWith("/index.php?id=3&_t="));
        QCOMPARE(request.headers.value("user-agent"), QByteArray("Mozilla/4.0 (Velmora)"));
        QCOMPARE(request.headers.value("cache-control"), QByteArray("no-cache"));
        QCOMPARE(request.headers.value("accept"), QByteArray("*/*"));
        QVERIFY(!request.headers.contains("authorization"));

        // A second request on the same module gets a fresh cache-buster.
        QCOMPARE(http.GetURL(server.url("/index.php")), QString("linha=1"));
        QVERIFY(server.requests().constLast().target.startsWith("/index.php?_t="));
        QVERIFY(server.requests().constLast().target != request.target);
    }

    void redirectIsFollowedAndReported()
    {
        LocalHttpServer server;
        // Location holds only a path, which has to be resolved against the address first asked
        // for.
        server.route("/old", Reply{302, {}, {{"Location", "/new"}}, false, -1});
        server.route("/new", Reply{200, "moved", {}, false, -1});
        TDMacHTTP http;
        record(http);
        QCOMPARE(http.GetURL(server.url("/old")), QString("moved"));
        QVERIFY(m_status.contains("HTTP - Redirected"));
    }

    void oneRequestAtATime()
    {
        LocalHttpServer server;
        server.route("/slow", Reply{200, {}, {}, true, -1});
        TDMacHTTP http;
        http.SetTimeOut(500);
        record(http);
        // Starts with a text no request returns, so an empty string afterwards proves that the
        // inner call ran and was refused.
        QString second = "unset";
        // Fires 50 ms into the outer GetURL(), long before its 500 ms time-out, so the second call
        // is made from inside the first.
        QTimer::singleShot(50, &http, [&] { second = http.GetURL(server.url("/slow")); });
        QCOMPARE(http.GetURL(server.url("/slow")), QString());
        QCOMPARE(second, QString());
        QVERIFY(m_status.contains("HTTP - Já existe uma solicitação em andamento"));
        QVERIFY(m_status.contains("Tempo limite de operação alcançado. Cancelando pedido."));
        // The refused call never reached the server, and the single proxy line below shows that it
        // was turned away before the proxy was set up.
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(m_status.count("PROXY - Configurando..."), 1);

        // A download asked for meanwhile leaves the file it would replace alone.
        QTemporaryDir dir;
        const QString file = dir.filePath("keep.zip");
        QFile keep(file);
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.close();
        bool downloaded = true;
        // A download normally removes the file it is about to replace, as the failed downloads
        // further down show. The check for a running request must therefore come before that
        // removal.
        QTimer::singleShot(50, &http,
                           [&] { downloaded = http.DownloadToFile(server.url("/slow"), file); });
        QCOMPARE(http.GetURL(server.url("/slow")), QString());
        QVERIFY(!downloaded);
        QVERIFY(QFile::exists(file));
    }

    void managerSendsTheUrlAsGiven()
    {
        LocalHttpServer server;
        server.route("/atu3/index.php", Reply{200, "ok", {}, false, -1});
        TDMacHTTP http(TDMacHTTP::Kind::Manager);
        QCOMPARE(http.GetURL(server.url("/atu3/index.php?dt=1")), QString("ok"));
        // A reference is enough here, because no further request is made that could move the
        // server's list.
        const auto &request = server.requests().constLast();
        // This kind adds no cache-buster and no cache-control header, and it names itself
        // differently.
        QCOMPARE(request.target, QByteArray("/atu3/index.php?dt=1"));
        QCOMPARE(request.headers.value("user-agent"),
                 QByteArray("Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1)"));
        QVERIFY(!request.headers.contains("cache-control"));
    }

    void postsTheFields()
    {
        LocalHttpServer server;
        // The reply repeats the method and body received, so the returned text shows what was
        // sent.
        server.setHandler([](const LocalHttpServer::Request &r) {
            return Reply{200, r.method + " " + r.body, {}, false, -1};
        });
        TDMacHTTP http;
        // Passing fields turns the request into a POST. The body follows the same rules as
        // GetDelimited(): the empty c is left out and the ampersand inside b is escaped.
        QCOMPARE(http.GetURL(server.url("/f"), {"a=1", "b=x&y", "c="}),
                 QString("POST a=1&b=x%26y"));
        QCOMPARE(server.requests().constLast().headers.value("content-type"),
                 QByteArray("application/x-www-form-urlencoded"));
        // With all the values empty the request is still a POST, only with an empty body.
        QCOMPARE(http.GetURL(server.url("/f"), {"a=", "b="}), QString("POST "));
    }

    void failuresGiveAnEmptyResult_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QStringList>("tail"); // SERVER: the test server's host and port
        // These failures end with their own sentence followed by the same general line.
        const auto error = [](const QString &specific) {
            return QStringList{specific, "HTTP - Algum erro ocorreu"};
        };
        QTest::newRow("404") << Reply{404, "no such page", {}, false, -1}
                             << error("HTTP - O arquivo x não existe no servidor SERVER.");
        QTest::newRow("500") << Reply{500, "boom", {}, false, -1}
                             << error("HTTP - Erro na requisição de URL: o servidor SERVER "
                                      "respondeu 500 a x.");
        // The module has no password to offer for a site, so it reports the question and then
        // treats the 401 like any other error status.
        QTest::newRow("server asks for a password")
            << Reply{401, {}, {{"WWW-Authenticate", "Basic realm=\"x\""}}, false, -1}
            << QStringList{"HTTP - PasswordRequest"} +
                   error("HTTP - Erro na requisição de URL: o servidor SERVER respondeu 401 a x.");
        // The body has 4000 bytes and the connection closes after 100. The part that arrived is
        // not returned.
        QTest::newRow("cut in the middle")
            << Reply{200, QByteArray(4000, 'x'), {}, false, 100}
            << error("HTTP - Conexão perdida: o servidor SERVER encerrou a conexão antes do fim "
                     "da resposta.");
        // One byte over the limit is enough to be refused: 1024 KB is 1048576 bytes and the body
        // has 1048577.
        QTest::newRow("longer than any index")
            << Reply{200, QByteArray(TDMacHTTP().MaxSize() + 1, '\n'), {}, false, -1}
            << QStringList{"HTTP - A resposta passa de 1024 KB e foi recusada.",
                           "HTTP - Algum erro ocorreu"};
    }
    void failuresGiveAnEmptyResult()
    {
        QFETCH(Reply, reply);
        QFETCH(QStringList, tail);
        LocalHttpServer server;
        server.route("/x", reply);
        TDMacHTTP http;
        record(http);
        // Starts as true, so the check passes only if the signal really came with false.
        bool done = true;
        connect(&http, &TDMacHTTP::OnDone, this, [&](bool ok) { done = ok; });
        QCOMPARE(http.GetURL(server.url("/x")), QString());
        QCOMPARE(http.Response(), QString());
        QVERIFY(!done);
        // The port is known only once the server runs, so the expected lines carry a placeholder
        // until here.
        tail.replaceInStrings("SERVER", QString("127.0.0.1:%1").arg(server.port()));
        // Only the end of the list is compared, since the lines before it announce the request and
        // are not what this case is about.
        QCOMPARE(m_status.mid(m_status.size() - tail.size()), tail);
    }

    void refusedConnection()
    {
        TDMacHTTP http;
        record(http);
        // Nothing listens on this port, so the connection is refused at once instead of timing
        // out.
        const quint16 port = ClosedPort();
        QCOMPARE(http.GetURL(QString("http://127.0.0.1:%1/x").arg(port)), QString());
        QCOMPARE(m_status.mid(m_status.size() - 2),
                 (QStringList{QString("HTTP - O servidor 127.0.0.1:%1 recusou a conexão; ele pode "
                                      "estar fora do ar.")
                                  .arg(port),
                              "HTTP - Algum erro ocorreu"}));
    }

    void silentServerTimesOut()
    {
        LocalHttpServer server;
        server.route("/slow", Reply{200, {}, {}, true, -1});
        TDMacHTTP http;
        QCOMPARE(http.TimeOut(), 15000);
        http.SetTimeOut(300);
        record(http);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(http.GetURL(server.url("/slow")), QString());
        // The bound leaves room for a slow machine but lies well under the default of 15 seconds,
        // so the case would fail if the 300 ms were ignored.
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(m_status.mid(m_status.size() - 2),
                 (QStringList{"Tempo limite de operação alcançado. Cancelando pedido.",
                              "HTTP - Algum erro ocorreu"}));
    }

    // A server that floods is cut at the size limit as the bytes arrive, and one that sends a
    // byte now and then, restarting the time-out each time, at the deadline; text answers and
    // files alike, nothing is kept and the reason is reported. (Each stream ends by itself, far
    // past the limits, so that without them the case fails instead of waiting for ever.)
    void hostileServersAreCut_data()
    {
        QTest::addColumn<int>("intervalMs");
        QTest::addColumn<bool>("toFile");
        QTest::addColumn<QString>("reason");
        const QString tooLong = "HTTP - A resposta passa de 256 KB e foi recusada.";
        // The deadline is set in milliseconds but reported in seconds: 500 becomes 0.5.
        const QString late = "HTTP - A transferência não terminou em 0.5 s e foi cancelada.";
        QTest::newRow("flood into a file") << 0 << true << tooLong;
        QTest::newRow("flood of text") << 0 << false << tooLong;
        QTest::newRow("drip into a file") << 20 << true << late;
        QTest::newRow("drip of text") << 20 << false << late;
    }
    void hostileServersAreCut()
    {
        QFETCH(int, intervalMs);
        QFETCH(bool, toFile);
        QFETCH(QString, reason);
        LocalHttpServer server;
        QVERIFY(server.listening());
        // The flood sends pieces of 64 KB without a pause, up to 64 MB, which is 256 times the
        // limit set below. The drip sends one byte each 20 ms for 1000 bytes, about 20 seconds
        // against a deadline of half a second.
        if (intervalMs == 0)
            server.stream("/x", {64 * 1024, 0, qint64(64) << 20});
        else
            server.stream("/x", {1, intervalMs, 1000});
        TDMacHTTP http(TDMacHTTP::Kind::Manager);
        // The defaults are checked before they are lowered: one minute, and 1 MB for a module of
        // this kind.
        QCOMPARE(http.Deadline(), 60000);
        QCOMPARE(http.MaxSize(), qint64(1) << 20);
        http.SetMaxSize(256 * 1024);
        http.SetDeadline(500);
        record(http);
        qint64 received = 0;
        http.SetOnProgress([&](const TProgressoHTTP &p) { received = p.bytesRead; });
        QTemporaryDir dir;
        const QString file = dir.filePath("a.zip");
        if (toFile)
            QVERIFY(!http.DownloadToFile(server.url("/x"), file));
        else
            QCOMPARE(http.GetURL(server.url("/x")), QString());
        QCOMPARE(m_status.mid(m_status.size() - 2),
                 (QStringList{reason, "HTTP - Algum erro ocorreu"}));
        // Progress must not report more than the limit either, so the bytes that go over it are
        // not counted as received.
        QVERIFY(received <= 256 * 1024);
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void cancelEndsTheWait()
    {
        LocalHttpServer server;
        server.route("/slow", Reply{200, {}, {}, true, -1});
        TDMacHTTP http;
        record(http);
        // Runs while GetURL() is waiting. A failed QVERIFY leaves only this function, so Cancel()
        // would then be skipped and the request would run into its time-out.
        QTimer::singleShot(100, &http, [&] {
            QVERIFY(http.Busy());
            http.Cancel();
        });
        QCOMPARE(http.GetURL(server.url("/slow")), QString());
        QVERIFY(m_status.contains("INFO - Cancelado pelo Usuário"));
        QVERIFY(!http.Busy());
    }

    void reachability_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<bool>("reached");
        QTest::newRow("0 ok") << Reply{200, "0 ok", {}, false, -1} << true;
        QTest::newRow("capitals") << Reply{200, "0 OK", {}, false, -1} << true;
        // Capitals make no difference, but the rest of the body must match exactly: a line break
        // is not trimmed away.
        QTest::newRow("line break after") << Reply{200, "0 ok\r\n", {}, false, -1} << false;
        QTest::newRow("other body") << Reply{200, "1 erro", {}, false, -1} << false;
        // The right body is not enough when the status is an error.
        QTest::newRow("error page saying 0 ok") << Reply{500, "0 ok", {}, false, -1} << false;
    }
    void reachability()
    {
        QFETCH(Reply, reply);
        QFETCH(bool, reached);
        LocalHttpServer server;
        server.route("/verificainternet.php", reply);
        GravaIni("INTERNET", "HostSistemas", QString("127.0.0.1:%1").arg(server.port()));
        TDMacHTTP http;
        QCOMPARE(http.TestaProxy(false, {}, {}, {}, false, 0), reached);
        // One answer settles the question, so a failure is not tried again.
        QCOMPARE(server.requests().size(), 1);
    }

    void reachabilityWithoutAConfiguredHost()
    {
        TDMacHTTP http;
        record(http);
        QVERIFY(!http.TestaProxy(false, {}, {}, {}, false, 0));
        QVERIFY(m_status.contains("Endereço não encontrado "));
    }

    void downloadToFile()
    {
        LocalHttpServer server;
        QByteArray body;
        // The letters repeat with a period of 26, so a lost, doubled or misplaced piece would most
        // likely show in the comparison.
        for (int i = 0; i < 20000; ++i)
            body += char('a' + i % 26);
        server.route("/tabela.zip",
                     Reply{200, body, {{"Content-Type", "application/zip"}}, false, -1});
        QTemporaryDir dir;
        const QString file = dir.filePath("tabela.zip");
        TDMacHTTP http(TDMacHTTP::Kind::Manager);
        record(http);
        TProgressoHTTP last;
        // Keeps only the latest report, so the checks below describe the final one: 20000 of 20000
        // bytes, or 100 percent.
        http.SetOnProgress([&](const TProgressoHTTP &p) { last = p; });

        QVERIFY(http.DownloadToFile(server.url("/tabela.zip"), file));
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), body);
        QCOMPARE(server.requests().constLast().target, QByteArray("/tabela.zip"));
        // The first line is that of the download itself, ahead of any line from the request.
        QCOMPARE(m_status.first(),
                 "UPDATE - Iniciando Download de " + server.url("/tabela.zip") + " em " + file);
        QCOMPARE(m_status.mid(m_status.size() - 2),
                 (QStringList{"UPDATE - Arquivo salvo em " + file,
                              "20000 bytes recebidos com sucesso"}));
        QCOMPARE(last.bytesRead, 20000);
        QCOMPARE(last.dataSize, 20000);
        QCOMPARE(last.percent, 100);
        QCOMPARE(last.contentType, QString("application/zip"));
    }

    void failedDownloadLeavesNothing_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::newRow("error status") << Reply{404, "not here", {}, false, -1};
        QTest::newRow("cut") << Reply{200, QByteArray(50000, 'z'), {}, false, 1000};
    }
    void failedDownloadLeavesNothing()
    {
        QFETCH(Reply, reply);
        LocalHttpServer server;
        server.route("/a.zip", reply);
        QTemporaryDir dir;
        const QString file = dir.filePath("a.zip");
        {
            // The inner scope closes this file before the download begins. It must be gone after
            // the failure, or old content could be taken for the new file.
            QFile stale(file); // left over from an earlier run
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write("old");
        }
        TDMacHTTP http(TDMacHTTP::Kind::Manager);
        QVERIFY(!http.DownloadToFile(server.url("/a.zip"), file));
        // Hidden files are listed as well, so a partial file under a dotted name would also be
        // noticed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A download with nowhere to go says which file and why, in the user's words.
    void downloadThatCannotBeStoredSaysWhere()
    {
        LocalHttpServer server;
        server.route("/a.zip", Reply{200, "zip", {}, false, -1});
        QTemporaryDir dir;
        QFile blocker(dir.filePath("downloads")); // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString file = dir.filePath("downloads/a.zip");
        TDMacHTTP http(TDMacHTTP::Kind::Manager);
        record(http);
        QVERIFY(!http.DownloadToFile(server.url("/a.zip"), file));
        // The message names both the full path of the file and the folder that is missing from it.
        QVERIFY2(m_status.contains("UPDATE - Não foi possível gravar o arquivo " + file +
                                   ": a pasta " + dir.filePath("downloads") + " não existe."),
                 qPrintable(m_status.join('\n')));
    }

    void proxyFromTheSettings()
    {
        LocalHttpServer proxy;
        proxy.route("/x", Reply{200, "via proxy", {}, false, -1});
        saveProxy("1", proxy.port());
        // Nothing answers at the target itself, so the expected text can come only through the
        // proxy.
        const QString target = QString("http://127.0.0.1:%1/x").arg(ClosedPort());
        TDMacHTTP http;
        QCOMPARE(http.GetURL(target), QString("via proxy"));
        // A proxy receives the full address in the request line instead of just the path, and the
        // cache-buster is added as usual.
        QVERIFY(proxy.requests().constLast().target.startsWith(target.toUtf8() + "?_t="));
    }

    void proxyLoginGoesOnlyToTheProxy()
    {
        LocalHttpServer proxy;
        // Basic login is the user and password joined by a colon and written in base64.
        const QByteArray expected = "Basic " + QByteArray("ana:s3cr3t").toBase64();
        // Answers 407 until the right login arrives, so the module has to repeat its request with
        // the saved user and password.
        proxy.setHandler([&](const LocalHttpServer::Request &r) {
            if (r.headers.value("proxy-authorization") != expected)
                return Reply{407, {}, {{"Proxy-Authenticate", "Basic realm=\"tec\""}}, false, -1};
            return Reply{200, "in", {}, false, -1};
        });
        saveProxy("1", proxy.port(), "ana", "s3cr3t");
        TDMacHTTP http;
        record(http);
        QCOMPARE(http.GetURL(QString("http://127.0.0.1:%1/x").arg(ClosedPort())), QString("in"));
        // The status names the user but shows a fixed xxxxx for the password.
        QVERIFY(m_status.contains("PROXY - Autenticação requerida. Informando (ana:xxxxx)"));
        QVERIFY(!m_status.join('\n').contains("s3cr3t"));
        // The login belongs to the proxy alone; in an authorization header it would be passed on
        // to the site.
        for (const auto &r : proxy.requests())
            QVERIFY(!r.headers.contains("authorization"));

        // Wrong credentials end the request instead of asking forever.
        saveProxy("1", proxy.port(), "ana", "wrong");
        TDMacHTTP other;
        QCOMPARE(other.GetURL(QString("http://127.0.0.1:%1/x").arg(ClosedPort())), QString());
    }

    void typedProxyWinsOverTheSaved()
    {
        LocalHttpServer proxy;
        proxy.route("/verificainternet.php", Reply{200, "0 ok", {}, false, -1});
        GravaIni("INTERNET", "HostSistemas", QString("http://127.0.0.1:%1").arg(ClosedPort()));
        // The saved settings turn the proxy off and the saved host has a closed port, so success
        // proves that the values passed in were used.
        saveProxy("0", 1);
        QVERIFY(TestarInternet(TProxyHTTP{true, "127.0.0.1", {}, {}, false, proxy.port()}));
        QCOMPARE(proxy.requests().size(), 1);
        // A full address in the request line shows that the request was made as to a proxy.
        QVERIFY(proxy.requests().constLast().target.startsWith("http://"));
    }

    void systemProxyWhenNotCustom()
    {
        LocalHttpServer proxy;
        proxy.route("/x", Reply{200, "system proxy", {}, false, -1});
        saveProxy("0", 1);
        const QString target = QString("http://127.0.0.2:%1/x").arg(ClosedPort());
        // With the custom proxy turned off, the module follows the system's proxy, which is set
        // here through the environment.
        qputenv("http_proxy", proxy.url("/").toUtf8());
        TDMacHTTP http;
        const QString body = http.GetURL(target);
        // Must come before the comparison: a failing QCOMPARE leaves the function, and the
        // variable would then send the requests of later cases to a proxy that is gone.
        qunsetenv("http_proxy");
        QCOMPARE(body, QString("system proxy"));
    }

    void undecipherablePasswordIsReported()
    {
        // Saved without EnCript(), so it cannot be deciphered. The request must still end with an
        // empty result and at least one status line.
        GravaIni("PROXY", "Pass", "not hex");
        TDMacHTTP http;
        record(http);
        QCOMPARE(http.GetURL("http://127.0.0.1:1/x"), QString());
        QVERIFY(!m_status.isEmpty());
    }
};

QTEST_MAIN(tst_DataModuleacHTTP)
#include "tst_DataModuleacHTTP.moc"
