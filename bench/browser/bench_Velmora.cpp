// Velmora's units over the full sample tariff, at one and at ten times its size in one run,
// timed inside the processes: the start without server control (process started to main window
// exposed, and to the grid filled) next to a Qt hello-world window and the server's own time for
// reading the tariff, on a virtual X display (Xvfb, when installed) and offscreen; typing a code
// and the reloads it causes; locating a typed code; one row move with its panel refresh; the
// description search, first and again, next to the server's time for the patterns behind a
// filter of the text and the patterns alone. The server's times are taken in one session, so
// that no client's start is counted; what the user meets is bench/screen/bench_Tela.py's.
// Run by hand:
//
//   cmake --build build --target bench && build/bench/browser/bench_Velmora [sample.sql
//   [sample10.sql]]
//
// Without arguments build/data/sample.sql and sample10.sql are used, or data/build-sample.sh
// builds them. `bench_Velmora --arranque FOLDER` is the program's start over the installation
// in FOLDER, reporting when its window is on screen and its grid filled (used by the benchmark
// itself).
#include "bench/support/BenchSupport.h"
#include "browser/BuscarNCMHelper.h"
#include "browser/DataForm.h"
#include "browser/Form01.h"
#include "browser/Velmora.h"
#include "common/VelmTools.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlDataset.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace {

const QString kSqlTEC = QStringLiteral(
    "SELECT posicao, tipo, ant, c, cod, naladi, descricao, ii, obsii, ipi, obsipi, icms, "
    "obsicms, dumping, obsdumping, gatt, obsgatt, sgpc, obssgpc, secex, obssecex, nve, "
    "obsnve, aladi, obsaladi, obsex, mercosul, obsmercosul, datainc, conv, bk, um, "
    "obstau, pis, obspis, confins, obsconfins, cide, obscide, nex, tsiscomex, "
    "tobssiscomex, tobsanvisa, tobsmapa FROM tec WHERE posicao like '%'");
const QString kOrdem = QStringLiteral(" ORDER BY posicao, tipo, ant");

qint64 agoraNs()
{
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

void relata(const char *momento)
{
    std::printf("%s %lld\n", momento, static_cast<long long>(agoraNs()));
    std::fflush(stdout);
}

// In the started program: reports once the main window is on screen and painted, and once its
// grid is filled and the wait cursor gone, then ends the program.
class Sonda : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && !m_exposta && VelmFormTEC01 &&
            watched == VelmFormTEC01->windowHandle() &&
            VelmFormTEC01->windowHandle()->isExposed()) {
            m_exposta = true;
            // Before the grid is filled: the start posts its reading at the same moment.
            QTimer::singleShot(0, [] { relata("mapped"); });
            auto *grade = VelmFormTEC01->findChild<QAbstractItemView *>(QStringLiteral("DBGrid1"));
            const auto cheia = [this, grade] {
                if (m_pronta || grade->model()->rowCount() == 0)
                    return;
                m_pronta = true;
                QTimer::singleShot(0, [] {
                    if (QApplication::overrideCursor())
                        std::printf("cursor still waiting\n");
                    relata("usable");
                    QCoreApplication::exit(0);
                });
            };
            // A window shown with its grid already filled is usable as soon as it is painted.
            cheia();
            connect(grade->model(), &QAbstractItemModel::modelReset, this, cheia);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_exposta = false;
    bool m_pronta = false;
};

// The program's start over an installation, without its server control (the benchmark's
// server is not the installation's to start or stop) and without registering anything in the
// user's session.
int arranque(int &argc, char **argv)
{
    Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    bench::answerBoxes();
    SetTecFolderOverride(QString::fromLocal8Bit(argv[2]));
    try {
        GravaLoginInstalacao();
        VerificaAno(QDate::currentDate());
        RegistraVersao();
    } catch (const TecError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    Sonda sonda;
    app.installEventFilter(&sonda);
    return AbreVelmora(nullptr, [](bool) {});
}

struct Arranque
{
    double naTelaMs = 0; // process started to window on screen
    double prontaMs = 0; // process started to grid filled
};

// A virtual X display for the programs whose start is measured, so that "on screen" means what
// it means on a desktop: the window mapped and exposed by the X server. Without Xvfb there is
// none.
class TelaVirtual
{
public:
    TelaVirtual()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            return;
        for (int d = 150; d < 250; ++d) {
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(d);
            if (QFile::exists(socket) || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(d)))
                continue;
            m_xvfb.start(QStringLiteral("Xvfb"),
                         {QStringLiteral(":%1").arg(d), QStringLiteral("-screen"),
                          QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                          QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            if (QTest::qWaitFor([&] { return QFile::exists(socket); }, 10000) &&
                m_xvfb.state() == QProcess::Running)
                m_tela = QStringLiteral(":%1").arg(d);
            return;
        }
    }
    ~TelaVirtual()
    {
        m_xvfb.terminate();
        m_xvfb.waitForFinished(10000);
    }
    bool existe() const { return !m_tela.isEmpty(); }
    // The environment of a program started on the display, or offscreen.
    QProcessEnvironment ambiente(bool naTela) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"),
                   naTela ? QStringLiteral("xcb") : QStringLiteral("offscreen"));
        if (naTela)
            env.insert(QStringLiteral("DISPLAY"), m_tela);
        return env;
    }

private:
    QProcess m_xvfb;
    QString m_tela;
};

// Runs a program that reports "mapped" (and "usable") with the monotonic clock; the times from
// its start.
Arranque mede(const QString &programa, const QStringList &argumentos,
              const QProcessEnvironment &ambiente)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setProcessEnvironment(ambiente);
    const qint64 inicio = agoraNs();
    p.start(programa, argumentos);
    if (!p.waitForFinished(300000) || p.exitCode() != 0)
        throw TecError(QStringLiteral("%1 falhou").arg(programa));
    Arranque a;
    for (const QByteArray &linha : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> partes = linha.split(' ');
        if (partes.size() != 2)
            continue;
        const double ms = double(partes[1].toLongLong() - inicio) / 1e6;
        if (partes[0] == "mapped")
            a.naTelaMs = ms;
        else if (partes[0] == "usable")
            a.prontaMs = ms;
    }
    if (a.naTelaMs <= 0)
        throw TecError(QStringLiteral("%1 não mostrou a janela").arg(programa));
    return a;
}

Arranque medianaArranque(int vezes, const QString &programa, const QStringList &argumentos,
                         const QProcessEnvironment &ambiente)
{
    std::vector<double> tela;
    std::vector<double> pronta;
    for (int i = 0; i < vezes; ++i) {
        const Arranque a = mede(programa, argumentos, ambiente);
        tela.push_back(a.naTelaMs);
        pronta.push_back(a.prontaMs);
    }
    std::sort(tela.begin(), tela.end());
    std::sort(pronta.begin(), pronta.end());
    return {tela[tela.size() / 2], pronta[pronta.size() / 2]};
}

// The server's time for the tariff rows matching a condition of patterns, median of `runs`.
double servidorMs(QSqlDatabase db, const LikeWhere &where, int runs)
{
    return bench::median(
        bench::serverMs(db, QStringLiteral("SELECT * FROM tec WHERE ") + where.condicao + kOrdem,
                        QVariantList(where.padroes.cbegin(), where.padroes.cend()), runs));
}

void esperaAte(const std::function<bool()> &condicao)
{
    if (!QTest::qWaitFor(condicao, 120000))
        throw TecError(QStringLiteral("a janela não ficou pronta"));
}

struct Busca
{
    QString palavra;
    bool todas = false;
    double ms = 0;
    int linhas = 0;
    double clienteFiltroMs = 0; // the server running the patterns behind a filter of the text
    double clientePadroes = 0;  // the server running the patterns alone
};

struct Figuras
{
    int linhas = 0;
    Arranque ola; // offscreen
    Arranque velmora;
    Arranque olaX; // on the virtual display
    Arranque velmoraX;
    double clienteTECMs = 0;       // the server's time for the tariff query, ordered
    double clienteTECSemOrdem = 0; // the same rows as they lie
    double primeiroMs = 0;         // in this process: start to grid filled, the first time
    double inicioMs = 0;           // the same, median
    long rssKiB = 0;
    long rssSubidaKiB = 0;
    double digitaMs = 0; // eight digits typed, scope on screen
    int leiturasDigitando = 0;
    double segundaTeclaMs = 0; // the second digit, scope "%" already on screen
    double capituloMs = 0;     // the second digit under Exibe 0: one chapter read
    double tarifaMs = 0;       // the whole tariff read again
    QString alvo;
    double localizaMs = 0;
    double varreduraMs = 0;
    double moveMs = 0;
    double paineisMs = 0;
    double primeiraBuscaMs = 0; // the first search after the start
    std::vector<Busca> buscas;
};

Figuras medeEscala(TestServer &server, const TelaVirtual &tela, QStringList &boxes)
{
    Figuras f;
    GravaIni(QStringLiteral("CORVANE"), QStringLiteral("Exibe"), QStringLiteral("2"));
    // A day without a publisher's message: its window would wait for a user at every start.
    server.exec(QStringLiteral("UPDATE mensagens SET expira = NULL"));

    // The start as processes: a hello-world window, then Velmora, each in turn.
    const QString ola = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_OlaMundo");
    const QStringList velmora = {QStringLiteral("--arranque"), server.folder()};
    for (const bool naTela : {true, false}) {
        if (naTela && !tela.existe())
            continue;
        const QProcessEnvironment ambiente = tela.ambiente(naTela);
        (naTela ? f.olaX : f.ola) = medianaArranque(9, ola, {}, ambiente);
        (naTela ? f.velmoraX : f.velmora) =
            medianaArranque(9, QCoreApplication::applicationFilePath(), velmora, ambiente);
    }
    QSqlDatabase sessao = server.connection(QStringLiteral("bench"));
    f.clienteTECMs = bench::median(bench::serverMs(sessao, kSqlTEC + kOrdem, {}, 5));
    f.clienteTECSemOrdem = bench::median(bench::serverMs(sessao, kSqlTEC, {}, 5));

    // The same start in this process: the start-up steps, the data module with the tariff read
    // on its second connection, the window on screen and its grid filled.
    const auto semControle = [](bool) {};
    const long rssAntes = bench::residentKiB();
    std::unique_ptr<Tdm1> dm;
    std::unique_ptr<TVelmFormTEC01> form;
    const auto abre = [&] {
        form.reset();
        dm.reset();
        VerificaAno(QDate::currentDate());
        RegistraVersao();
        dm = std::make_unique<Tdm1>(nullptr, semControle);
        dm->LeTECAoConectar();
        if (!dm->Conecta({QStringLiteral("Velmora")}))
            throw TecError(boxes.join(QLatin1Char('\n')));
        form = std::make_unique<TVelmFormTEC01>(*dm);
        form->resize(1280, 800);
        PreencheAoMostrar(*form, *dm);
        form->show();
        esperaAte([&] { return dm->QTEC().isActive() && !QApplication::overrideCursor(); });
    };
    QElapsedTimer primeiro;
    primeiro.start();
    abre();
    f.primeiroMs = double(primeiro.nsecsElapsed()) / 1e6;
    f.rssKiB = bench::residentKiB();
    f.rssSubidaKiB = f.rssKiB - rssAntes;
    f.inicioMs = bench::medianMs(5, abre);
    f.linhas = dm->QTEC().recordCount();

    // Typing an eight-digit code with the whole tariff on screen: no reads.
    SqlDataset &q = dm->QTEC();
    int leituras = 0;
    QObject::connect(&q, &Dataset::rowsReset, &q, [&] { leituras += q.isActive(); });
    f.digitaMs = bench::medianMs(
        9,
        [&] {
            form->posicaoClick();
            leituras = 0;
        },
        [&] {
            for (const char digito : {'8', '4', '7', '1', '3', '0', '1', '2'}) {
                form->posicaoKeyPress(QLatin1Char(digito));
                QCoreApplication::processEvents();
            }
        });
    f.leiturasDigitando = leituras;
    f.segundaTeclaMs = bench::medianMs(
        9,
        [&] {
            form->posicaoClick();
            form->posicaoKeyPress(QLatin1Char('8'));
        },
        [&] {
            form->posicaoKeyPress(QLatin1Char('4'));
            QCoreApplication::processEvents();
        });
    // Under the chapter scope the second digit reads its chapter.
    GravaIni(QStringLiteral("CORVANE"), QStringLiteral("Exibe"), QStringLiteral("0"));
    f.capituloMs = bench::medianMs(
        9,
        [&] {
            dm->RecarregaEscopo(QStringLiteral("01%"));
            form->posicaoClick();
            form->posicaoKeyPress(QLatin1Char('8'));
        },
        [&] {
            form->posicaoKeyPress(QLatin1Char('4'));
            QCoreApplication::processEvents();
        });
    GravaIni(QStringLiteral("CORVANE"), QStringLiteral("Exibe"), QStringLiteral("2"));
    f.tarifaMs = bench::medianMs(
        9, [&] { dm->RecarregaEscopo(QStringLiteral("01%")); },
        [&] { dm->RecarregaEscopo(QStringLiteral("%")); });

    // Locating a typed eight-digit code, from the first row (the dataset alone), and one row
    // move with the panels refreshed.
    q.last();
    f.alvo = q.field(QStringLiteral("posicao")).asString().left(10);
    // Started on the found row, so that only the search is timed, not the panels.
    dm->LocalizaPosicao(f.alvo);
    f.localizaMs = bench::medianMs(201, [&] { dm->LocalizaPosicao(f.alvo); });
    f.varreduraMs = bench::medianMs(
        201, [&] { q.setRecNo(q.recordCount()); },
        [&] { q.locate(QStringLiteral("posicao"), f.alvo, Dataset::PartialKey); });
    f.paineisMs = bench::medianMs(
        201, [&] { q.setRecNo(q.recordCount() / 2); }, [&] { q.next(); });
    f.moveMs = bench::medianMs(
        201, [&] { q.setRecNo(q.recordCount() / 2); },
        [&] {
            q.next();
            QCoreApplication::processEvents();
        });

    // Description search: the first one after the start, which folds the descriptions on
    // screen, then each word and mode (median).
    {
        QElapsedTimer primeira;
        primeira.start();
        form->Teste1Click();
        form->SelecionaLocal2(QStringLiteral("PARAFUSOS"));
        f.primeiraBuscaMs = double(primeira.nsecsElapsed()) / 1e6;
    }
    for (const char *palavra : {"PARAFUSOS", "CARNES"}) {
        for (const bool todas : {false, true}) {
            Busca b;
            b.palavra = QLatin1String(palavra);
            b.todas = todas;
            const LikeWhere where =
                todas ? SelecionarPalavraInteira(b.palavra) : SelecionarInicio(b.palavra);
            b.ms = bench::medianMs(5, [&] {
                form->Teste1Click();
                form->findChild<QAbstractButton *>(QStringLiteral("inteira"))->setChecked(todas);
                form->SelecionaLocal2(b.palavra);
            });
            b.linhas = form->QueryBuscaTEC().recordCount();
            b.clienteFiltroMs = servidorMs(sessao, ComFiltroDoTexto(b.palavra, where), 3);
            b.clientePadroes = servidorMs(sessao, where, 3);
            f.buscas.push_back(b);
        }
    }
    form.reset();
    dm.reset();
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && qstrcmp(argv[1], "--arranque") == 0)
        return arranque(argc, argv);
    QApplication app(argc, argv);
    bench::useBuildTrees();
    QStringList boxes;
    bench::answerBoxes(&boxes);

    try {
        TestServer &server = TestServer::instance();
        QTemporaryDir dir;
        const TelaVirtual tela;
        std::vector<Figuras> escalas;
        for (const int copias : {1, 10}) {
            bench::loadSample(server, app.arguments().value(copias == 1 ? 1 : 2), dir, copias);
            escalas.push_back(medeEscala(server, tela, boxes));
        }

        const Figuras &um = escalas[0];
        const Figuras &dez = escalas[1];
        std::printf("tariff rows: %d and %d\n", um.linhas, dez.linhas);
        std::printf("%-48s %11s %11s\n", "", "1x", "10x");
        const auto linha = [](const char *oque, double a, double b, const char *meta = "") {
            std::printf("%-48s %8.1f ms %8.1f ms  %s\n", oque, a, b, meta);
        };
        const auto razao = [](const char *oque, double a, double b, const char *meta = "") {
            std::printf("%-48s %11.2f %11.2f  %s\n", oque, a, b, meta);
        };
        if (tela.existe()) {
            linha("X display: hello-world window mapped", um.olaX.naTelaMs, dez.olaX.naTelaMs);
            linha("X display: Velmora window mapped", um.velmoraX.naTelaMs, dez.velmoraX.naTelaMs);
            razao("  ratio to the hello-world", um.velmoraX.naTelaMs / um.olaX.naTelaMs,
                  dez.velmoraX.naTelaMs / dez.olaX.naTelaMs, "(goal <= 2)");
            linha("X display: Velmora grid filled, usable", um.velmoraX.prontaMs,
                  dez.velmoraX.prontaMs);
            razao("  ratio usable / (hello-world + server ordered)",
                  um.velmoraX.prontaMs / (um.olaX.naTelaMs + um.clienteTECMs),
                  dez.velmoraX.prontaMs / (dez.olaX.naTelaMs + dez.clienteTECMs), "(goal <= 1.3)");
            razao("  ratio fill (mapped to usable) / server",
                  (um.velmoraX.prontaMs - um.velmoraX.naTelaMs) / um.clienteTECMs,
                  (dez.velmoraX.prontaMs - dez.velmoraX.naTelaMs) / dez.clienteTECMs);
        } else {
            std::printf("no Xvfb: the start is measured offscreen only\n");
        }
        linha("offscreen: hello-world window exposed", um.ola.naTelaMs, dez.ola.naTelaMs);
        linha("offscreen: Velmora window exposed", um.velmora.naTelaMs, dez.velmora.naTelaMs);
        razao("  ratio to the hello-world", um.velmora.naTelaMs / um.ola.naTelaMs,
              dez.velmora.naTelaMs / dez.ola.naTelaMs, "(goal <= 2)");
        linha("offscreen: Velmora grid filled, usable", um.velmora.prontaMs, dez.velmora.prontaMs);
        razao("  ratio fill (exposed to usable) / server",
              (um.velmora.prontaMs - um.velmora.naTelaMs) / um.clienteTECMs,
              (dez.velmora.prontaMs - dez.velmora.naTelaMs) / dez.clienteTECMs);
        linha("server's time reading the tariff, ordered", um.clienteTECMs, dez.clienteTECMs);
        linha("server's time reading the tariff, as it lies", um.clienteTECSemOrdem,
              dez.clienteTECSemOrdem);
        razao("  ratio usable / (hello-world + server ordered)",
              um.velmora.prontaMs / (um.ola.naTelaMs + um.clienteTECMs),
              dez.velmora.prontaMs / (dez.ola.naTelaMs + dez.clienteTECMs), "(goal <= 1.3)");
        linha("start to grid filled, in this process (first)", um.primeiroMs, dez.primeiroMs);
        linha("start to grid filled, in this process (median)", um.inicioMs, dez.inicioMs);
        std::printf("%-48s %8ld KiB %8ld KiB  (rise %ld and %ld KiB)\n",
                    "RSS with the whole tariff", um.rssKiB, dez.rssKiB, um.rssSubidaKiB,
                    dez.rssSubidaKiB);
        linha("typing 8471.30.12, eight keys, whole tariff", um.digitaMs, dez.digitaMs);
        std::printf("%-48s %11d %11d  (goal 0)\n", "  reads of the tariff while typing",
                    um.leiturasDigitando, dez.leiturasDigitando);
        linha("second key, scope '%' on screen", um.segundaTeclaMs, dez.segundaTeclaMs);
        linha("second key under Exibe 0, chapter read", um.capituloMs, dez.capituloMs);
        linha("whole tariff read again (scope reload)", um.tarifaMs, dez.tarifaMs);
        razao("  ratio to the server, ordered", um.tarifaMs / um.clienteTECMs,
              dez.tarifaMs / dez.clienteTECMs, "(goal <= 1.2)");
        std::printf("%-48s %8.1f us %8.1f us  (goal < 1 ms; '%s', '%s')\n",
                    "locate the last code typed", um.localizaMs * 1000, dez.localizaMs * 1000,
                    qPrintable(um.alvo), qPrintable(dez.alvo));
        linha("  the dataset's linear scan", um.varreduraMs, dez.varreduraMs);
        linha("row move + panels + repaint", um.moveMs, dez.moveMs, "(goal < 2 ms)");
        linha("  panels only, no repaint", um.paineisMs, dez.paineisMs);
        linha("first search after the start (PARAFUSOS)", um.primeiraBuscaMs, dez.primeiraBuscaMs);
        for (size_t i = 0; i < um.buscas.size(); ++i) {
            const Busca &a = um.buscas[i];
            const Busca &b = dez.buscas[i];
            std::printf("search %-9s %-16s %11.1f ms %8.1f ms  (goal < 20 and < 200 ms; %d and "
                        "%d lines)\n",
                        qPrintable(a.palavra), a.todas ? "all occurrences" : "start of item", a.ms,
                        b.ms, a.linhas, b.linhas);
            linha("  server's time, the text filter and patterns", a.clienteFiltroMs,
                  b.clienteFiltroMs);
            linha("  server's time, the patterns alone", a.clientePadroes, b.clientePadroes);
        }
        if (!boxes.isEmpty())
            std::printf("boxes shown: %s\n", qPrintable(boxes.join(QStringLiteral(" | "))));
        return 0;
    } catch (const TecError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
