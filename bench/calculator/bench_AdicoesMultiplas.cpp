// The multi-addition worksheet's steps timed inside the process, offscreen, over the full sample
// tariff (what the user meets on screen is bench/screen/bench_Tela.py's): in the list window the
// code of a saved worksheet of 200 additions typed and Enter pressed, up to its form loaded,
// calculated and painted; Calcular after a change of the capatazia, from the click to the summary
// painted; "Salvar Planilha", from the click to the form closed and the list read again. Each step
// goes through the windows and the form the program registers, as Dravik runs them. Next to each,
// the yardstick: the statements that step sent to the server (taken from the server's log in a
// first, untimed pass) run again in one client session, without the program's own work and without
// starting a client process. Then the tariff search, next to its statements in one session. Run by
// hand, at 1x and at 10x the tariff:
//
//   cmake --build build --target bench sample-data sample-data-10
//   build/bench/calculator/bench_AdicoesMultiplas [build/data/sample10.sql]
#include "bench/support/BenchSupport.h"
#include "calculator/Controles.h"
#include "calculator/DataForm.h"
#include "calculator/LinhasTrabalho.h"
#include "calculator/QuadroValores.h"
#include "calculator/calculo/Calculo.h"
#include "calculator/uBusPosicao.h"
#include "calculator/uDMCalculo.h"
#include "calculator/uMoedaFixa.h"
#include "calculator/uPergunta.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlDataset.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

constexpr int kRuns = 7;
constexpr int kAdicoes = 200;
const QString kCodigo = QStringLiteral("0000015000");

// One saved multi-addition worksheet of kAdicoes additions, the one bench_Tela opens on screen.
void fill(TestServer &server)
{
    server.loadSqlFile(qEnvironmentVariable("TEC_SOURCE_DIR") +
                       QStringLiteral("/bench/calculator/planilha_multipla.sql"));
    QSqlQuery conta(server.connection());
    if (!conta.exec(QStringLiteral("SELECT COUNT(*) FROM item WHERE PLANILHA = 15000")) ||
        !conta.next() || conta.value(0).toInt() != kAdicoes)
        throw TecError(QStringLiteral("a amostra não tem posições de uma linha bastantes"));
}

template <typename T> T *filho(QObject *janela, const char *nome)
{
    auto *w = janela->findChild<T *>(QLatin1String(nome));
    if (!w)
        throw TecError(QStringLiteral("sem %1").arg(QLatin1String(nome)));
    return w;
}

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The statements the program's connections send while it is on, from the server's general log
// (the programs log in with the installation's login, the bench's administration as root).
class Registro
{
public:
    explicit Registro(TestServer &server) : m_server(server)
    {
        m_server.exec(QStringLiteral("SET GLOBAL log_output = 'TABLE'"));
    }
    void liga()
    {
        m_server.exec(QStringLiteral("TRUNCATE TABLE mysql.general_log"));
        m_server.exec(QStringLiteral("SET GLOBAL general_log = 1"));
    }
    QStringList desliga()
    {
        m_server.exec(QStringLiteral("SET GLOBAL general_log = 0"));
        m_server.exec(QStringLiteral("DROP TABLE IF EXISTS bench_registro"));
        m_server.exec(QStringLiteral(
            "CREATE TABLE bench_registro (n INT AUTO_INCREMENT PRIMARY KEY, argumento "
            "LONGTEXT) ENGINE=MyISAM"));
        m_server.exec(QStringLiteral(
            "INSERT INTO bench_registro (argumento) SELECT CONVERT(argument USING utf8mb4) FROM "
            "mysql.general_log WHERE command_type IN ('Query', 'Execute') AND user_host NOT LIKE "
            "'root%'"));
        QSqlQuery q(m_server.connection());
        if (!q.exec(QStringLiteral("SELECT argumento FROM bench_registro ORDER BY n")))
            throw TecError(q.lastError().text());
        QStringList instrucoes;
        while (q.next())
            instrucoes << q.value(0).toString();
        m_server.exec(QStringLiteral("DROP TABLE bench_registro"));
        return instrucoes;
    }

private:
    TestServer &m_server;
};

// Statements run one after another in one session of the bare client library; milliseconds.
double sessao(TestServer &server, const QStringList &instrucoes)
{
    QSqlDatabase db = server.connection(QStringLiteral("bench-sessao"));
    QElapsedTimer t;
    t.start();
    for (const QString &sql : instrucoes) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(sql))
            throw TecError(q.lastError().text() + QStringLiteral("\n") + sql.left(300));
        while (q.next()) {
        }
    }
    return ms(t);
}

// A key pressed in a widget, as the keyboard delivers it.
void tecla(QWidget *w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}

// The worksheet form the list opened, once it has loaded, calculated and shown its summary.
TfrmMoedaFixa *formaPronta()
{
    auto *frm = qobject_cast<TfrmMoedaFixa *>(QApplication::activeModalWidget());
    if (!frm || frm->Carregando() || !frm->Resultado().resultado.status.calculado())
        return nullptr;
    auto *total = frm->findChild<QLabel *>(QStringLiteral("lbtotplanilhabr"));
    return total && total->text() != QLatin1String("0,00") ? frm : nullptr;
}

struct Passos
{
    double abrir = 0, calcular = 0, salvar = 0;
};

// One round as the user makes it: the code typed in the list and Enter, Calcular after a new
// capatazia, "Salvar Planilha". `entre` runs between the steps, outside their times, with the
// step that just ended (0 open, 1 Calcular) and before Calcular (2).
Passos rodada(TfrmPergunta &lista, double capatazia, const std::function<void(int)> &entre)
{
    Passos p;
    auto *busca = filho<QLineEdit>(&lista, "edtBusca");
    busca->setText(kCodigo);
    QElapsedTimer t;
    QElapsedTimer salvar;
    bool feito = false;
    QTimer vigia;
    vigia.setInterval(0);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        TfrmMoedaFixa *frm = formaPronta();
        if (!frm || feito)
            return;
        feito = true;
        vigia.stop();
        frm->repaint();
        p.abrir = ms(t);
        entre(0);

        auto *valor = filho<CampoValor>(frm, "valor3");
        valor->setValor(capatazia);
        entre(2);
        t.restart();
        filho<QAbstractButton>(frm, "btnCalculo")->click();
        frm->repaint();
        p.calcular = ms(t);
        entre(1);

        salvar.start();
        filho<QAbstractButton>(frm, "BtnRegras")->click();
    });
    vigia.start();
    t.start();
    tecla(busca, Qt::Key_Return);
    lista.repaint();
    p.salvar = ms(salvar);
    if (!feito)
        throw TecError(QStringLiteral("a planilha não abriu"));
    return p;
}

void mostra(const char *titulo, int vezes, double janela, double cliente)
{
    std::printf("%s, median of %d:\n", titulo, vezes);
    std::printf("  window:                  %8.2f ms\n", janela);
    std::printf("  one client session:      %8.2f ms\n", cliente);
    std::printf("  ratio:                   %8.2f\n", janela / cliente);
}

void mostra(const char *titulo, const std::vector<double> &janela,
            const std::vector<double> &cliente)
{
    mostra(titulo, int(janela.size()), bench::median(janela), bench::median(cliente));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication app(argc, argv);
    bench::useBuildTrees();
    QStringList caixas;
    bench::answerBoxes(&caixas);

    try {
        TestServer &server = TestServer::instance();
        QTemporaryDir scratch;
        bench::loadSample(server, argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(), scratch);
        fill(server);
        // As Dravik starts: the tariff module, the worksheet module, the forms the list opens.
        dravik::Tdm1 tarifa(nullptr, [](bool) {});
        tarifa.DataModuleCreate();
        TdmCalculo dm({QStringLiteral("0"), QStringLiteral("st")}, nullptr, [](bool) {});
        dm.DataModuleCreate();
        RegistraFormaPlanilha(MostraAdicoesMultiplas);
        TfrmPergunta lista(dm);
        lista.show();

        // Two rounds untimed: the first saves the worksheet as the program stores it, the
        // second takes the statements of each step from the server's log.
        rodada(lista, 900, [](int) {});
        Registro registro(server);
        QStringList instrucoes[3];
        registro.liga();
        rodada(lista, 1000, [&](int passo) {
            if (passo == 2) {
                registro.liga();
                return;
            }
            instrucoes[passo] = registro.desliga();
            registro.liga();
        });
        instrucoes[2] = registro.desliga();

        std::vector<double> abrir, calcular, salvar, abrirCliente, calcularCliente, salvarCliente;
        for (int i = 0; i < kRuns; ++i) {
            const Passos p = rodada(lista, 1100 + 100 * i, [&](int passo) {
                // The statements of Calcular run before the program's own, which then writes
                // its figures over theirs.
                if (passo == 0)
                    abrirCliente.push_back(sessao(server, instrucoes[0]));
                else if (passo == 2)
                    calcularCliente.push_back(sessao(server, instrucoes[1]));
            });
            abrir.push_back(p.abrir);
            calcular.push_back(p.calcular);
            salvar.push_back(p.salvar);
            // The save once more from the statements: over a working copy as the form left it.
            dm.ApagaTrabalhoEstacao();
            dm.CopiaParaTrabalho(*dm.LocalizaPlanilha(kCodigo));
            if (dm.tbItensAtu().recordCount() != kAdicoes)
                throw TecError(QStringLiteral("planilha de teste indisponível"));
            salvarCliente.push_back(sessao(server, instrucoes[2]));
            dm.ApagaTrabalhoEstacao();
        }
        const QStringList esperadas{QStringLiteral("Planilha gravada com sucesso!")};
        for (const QString &c : std::as_const(caixas))
            if (!esperadas.contains(c) &&
                !c.startsWith(QStringLiteral("Deseja salvar como uma nova")))
                throw TecError(QStringLiteral("mensagem inesperada: ") + c);

        // The tariff search: opened over the whole tariff, then a description searched and the
        // next match reached.
        std::unique_ptr<TfrmBusPosicao> busca;
        const double buscaMs = bench::medianMs(
            kRuns,
            [&] {
                busca.reset();
                dm.qTec().close(); // as the search leaves it when it closes
            },
            [&] {
                busca = std::make_unique<TfrmBusPosicao>(dm);
                busca->show();
                QCoreApplication::processEvents();
                busca->repaint();
            });
        const QStringList buscaSql{
            QStringLiteral("SELECT * FROM tec WHERE tipo <> 5 ORDER BY posicao, tipo, ant"),
            QStringLiteral("SELECT * FROM convergencia")};
        std::vector<double> buscaCliente;
        for (int i = 0; i < kRuns; ++i)
            buscaCliente.push_back(sessao(server, buscaSql));
        auto *termo = filho<QLineEdit>(busca.get(), "edtBusca");
        auto *localizar = filho<QAbstractButton>(busca.get(), "INICIA");
        auto *proxima = filho<QAbstractButton>(busca.get(), "nbNext");
        const double passoMs = bench::medianMs(
            kRuns, [&] { termo->setText(QStringLiteral("cavalos")); },
            [&] {
                localizar->click();
                proxima->click();
                busca->repaint();
            });
        std::vector<double> passoCliente;
        for (int i = 0; i < kRuns; ++i)
            passoCliente.push_back(sessao(
                server,
                {QStringLiteral("SELECT c, tipo FROM tec WHERE descricao LIKE '%cavalos%'")}));
        const int linhas = dm.qTec().recordCount();
        busca.reset();

        std::printf("multi-addition worksheet of %d additions and ten debits, %d tariff lines\n",
                    kAdicoes, linhas);
        std::printf("statements sent: open %d, Calcular %d, save %d\n", int(instrucoes[0].size()),
                    int(instrucoes[1].size()), int(instrucoes[2].size()));
        mostra("open: code and Enter in the list to the form loaded, calculated and painted", abrir,
               abrirCliente);
        mostra("Calcular, click to the summary painted", calcular, calcularCliente);
        mostra("save in place, click to the form closed and the list read again", salvar,
               salvarCliente);
        std::printf("tariff search\n");
        mostra("open the search over the whole tariff", kRuns, buscaMs,
               bench::median(buscaCliente));
        mostra("a description searched and the next match reached", kRuns, passoMs,
               bench::median(passoCliente));
    } catch (const TecError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
