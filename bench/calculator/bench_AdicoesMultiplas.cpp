// The multi-addition worksheet form and the tariff search over the full sample tariff: a saved
// worksheet of 200 additions opened in the form (working copy made, form loaded and
// calculated), Calcular from the click to the summary painted, the save; the tariff search
// opened over the whole tariff and a step through a description search. Each next to the
// `mariadb` client reading and writing the same rows in the same run. Run by hand:
//
//   cmake --build build --target bench && build/bench/calculator/bench_AdicoesMultiplas
//   [sample.sql]
#include "bench/calculator/InstrucoesPlanilha.h"
#include "bench/support/BenchSupport.h"
#include "calculator/CalculoTrabalho.h"
#include "calculator/Controles.h"
#include "calculator/DataForm.h"
#include "calculator/LinhasTrabalho.h"
#include "calculator/QuadroValores.h"
#include "calculator/calculo/Calculo.h"
#include "calculator/uBusPosicao.h"
#include "calculator/uDMCalculo.h"
#include "calculator/uMoedaFixa.h"
#include "platform/dataset/SqlDataset.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSqlQuery>
#include <QTableView>
#include <cstdio>

namespace {

constexpr int kRuns = 7;
constexpr int kAdicoes = 200;
constexpr int kId = 15000;
const QString kCodigo = QStringLiteral("0000015000");

// One saved multi-addition worksheet: 200 additions on positions of the sample with one tariff
// line each, FOB in dollars, freight in euros, ten debits.
void fill(TestServer &server)
{
    server.exec(QStringLiteral(
        "INSERT INTO planilha (ID, CODIGO, NOMEPL, USUARIO, ARQUIVO, DATAATUAL, HORA, VALORFOB, "
        "MOEDAFOB, COTACAOFOB, VALORFRETE, MOEDAFRETE, COTACAOFRE, VALORCAPAT, MOEDACAPAT, "
        "COTACAOCAP, SEGUROVAL, VALORSEGUR, MOEDASEGUR, COTACAOSEG, PESO, QTDEADICAO, SISCOMEX, "
        "MOEDA, COTACAOUSD, SWIFT, COTACAOME, TIPO, TRANSTIPO, MARINHA, ARM, CPT, OBS, INCIDEII, "
        "INCIDEIPI, INCIDEPIS, INCIDECOFINS, INCIDESISCOMEX, INCIDEARM, INCIDEAFRMM, "
        "INCIDEOUTROS, VALOROUTROSBR, IP, CLIENTE, OutrasAFRMM) VALUES (15000, '0000015000', "
        "'IMPORTADORA DE TESTE', 'ANA', 'MUITAS', CURDATE(), '10:00', 20000, '220', 5, 900, "
        "'978', 5.5, 120, '790', 1, 1, 0.5, '220', 5, 2000, 200, 3000, "
        "(SELECT MAX(dtini) FROM codfator WHERE codpais = 42), 5, '978', 5.5, 2, 1, 0, 0.42, 1, "
        "'Estimativa de teste', 1, 1, 1, 1, 1, 0, 0, 0, 0, '0.0.0.0', '0', 150)"));
    server.exec(
        QStringLiteral(
            "INSERT INTO item (ID, PLANILHA, ITEM, NCM, TIPO, C, DESCRICAO, COMENTARIO, TEXTO, "
            "UNIDADE, NVE, SECEX, TECII, TECIPI, TECPIS, TECCOFINS, TECICMS, QTDE, PESO, TIPOII, "
            "TIPOIPI, TIPOPIS, TIPOCOFINS, TIPOICMS, PERCII, PERCIPI, PERCPIS, PERCCOFINS, "
            "PERCICMS, MOEDAFOB, COTACAOFOB, VALORFOB, ACORDO, MARGEM, ARM, TRANSPTIPO, MARINHA, "
            "OutrasAFRMM, IP, CLIENTE) SELECT 20000 + n, 15000, n, posicao, tipo, c, descricao, "
            "'', descricao, 'UN', 'NÃO', '', '14', '10', '2,1', '9,65', '18', 1, 10, 0, 0, 0, 0, "
            "0, 14, 10, 2.1, 9.65, 18, '220', 5, 100, 0, 0, 0.42, 1, 0, 150, '0.0.0.0', '0' FROM "
            "(SELECT t.posicao, t.tipo, t.c, t.descricao, ROW_NUMBER() OVER (ORDER BY t.posicao) "
            "n FROM tec t JOIN (SELECT posicao FROM tec WHERE LENGTH(posicao) = 10 GROUP BY "
            "posicao HAVING COUNT(*) = 1 ORDER BY posicao LIMIT %1 OFFSET 500) u ON u.posicao = "
            "t.posicao) x")
            .arg(kAdicoes));
    QSqlQuery conta(server.connection());
    if (!conta.exec(QStringLiteral("SELECT COUNT(*) FROM item WHERE PLANILHA = 15000")) ||
        !conta.next() || conta.value(0).toInt() != kAdicoes)
        throw TecError(QStringLiteral("a amostra não tem posições de uma linha bastantes"));
    QStringList debitos;
    for (int i = 1; i <= 10; ++i)
        debitos << QStringLiteral("(%1, 15000, 'Despesa %1', %2, 0, 0, '0.0.0.0', '0')")
                       .arg(30000 + i)
                       .arg(100 * i + 0.5);
    server.exec(QStringLiteral("INSERT INTO debito VALUES ") + debitos.join(QLatin1Char(',')));
}

// What Calcular reads and writes: the header, the dollar's rate, the additions and the debits
// read; every addition, the header and the debits written; the totals read.
QString calculoStatements()
{
    QString sql = QStringLiteral(
        "UPDATE planilhatual SET NOMEPL = 'X', VALORCAPAT = 121 WHERE cliente = '0' AND ip = 'st' "
        "AND id = 15000;"
        "SELECT f.fator, f.dtfim, p.codigo, p.descricao FROM codfator f JOIN codpais p ON "
        "f.codpais = p.cod WHERE p.codigo = '220' AND f.dtini <= CURDATE() AND f.dtfim >= "
        "CURDATE() ORDER BY p.codigo, f.dtini DESC;"
        "SELECT * FROM debitoatual WHERE ip = 'st' AND planilha = 15000;"
        "SELECT * FROM itematual WHERE planilha = 15000 AND ip = 'st' AND cliente = '0' ORDER BY "
        "item;");
    for (int i = 1; i <= kAdicoes; ++i) {
        QStringList valores;
        for (const QString &p : LinhasTrabalho::prefixosResultado())
            for (const char *moeda : {"BR", "USD", "ME"})
                valores << QStringLiteral("%1%2 = %3").arg(p, QLatin1String(moeda)).arg(i);
        sql += QStringLiteral("UPDATE itematual SET %1, PERCII = 14 WHERE cliente = '0' AND ip = "
                              "'st' AND planilha = 15000 AND id = %2;")
                   .arg(valores.join(QStringLiteral(", ")))
                   .arg(20000 + i);
    }
    sql += QStringLiteral("UPDATE planilhatual SET SWIFT = '978', COTACAOME = 5.5 WHERE cliente = "
                          "'0' AND ip = 'st' AND id = 15000;");
    for (int i = 1; i <= 10; ++i)
        sql += QStringLiteral("UPDATE debitoatual SET ValorUSD = %1, ValorME = %1 WHERE cliente "
                              "= '0' AND ip = 'st' AND planilha = 15000 AND id = %2;")
                   .arg(i)
                   .arg(30000 + i);
    QString totais = LinhasTrabalho::sqlTotaisItens();
    totais.replace(QLatin1String(":id"), QLatin1String("15000"))
        .replace(QLatin1String(":ip"), QLatin1String("'st'"))
        .replace(QLatin1String(":cliente"), QLatin1String("'0'"));
    sql += totais + QLatin1Char(';');
    sql += QStringLiteral("SELECT * FROM itematual WHERE planilha = 15000 AND ip = 'st' AND "
                          "cliente = '0' ORDER BY item;");
    return sql;
}

// The form opened on the saved worksheet, loaded and calculated.
std::unique_ptr<TfrmMoedaFixa> abre(TdmCalculo &dm, dravik::Tdm1 &tarifa)
{
    dm.ApagaTrabalhoEstacao();
    const auto salva = dm.LocalizaPlanilha(kCodigo);
    if (!salva || dm.EmUsoPorOutraEstacao(kCodigo))
        throw TecError(QStringLiteral("planilha de teste indisponível"));
    dm.CopiaParaTrabalho(*salva);
    auto frm = std::make_unique<TfrmMoedaFixa>(dm, tarifa);
    frm->SetTag(1);
    frm->Preenche(PreencheForma(dm.tbPlanilhaAtu(), nullptr));
    frm->show();
    auto *total = frm->findChild<QLabel *>(QStringLiteral("lbtotplanilhabr"));
    while (frm->Carregando() || !frm->Resultado().resultado.status.calculado() ||
           total->text() == QLatin1String("0,00"))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    frm->repaint();
    return frm;
}

template <typename T> T *filho(QObject *janela, const char *nome)
{
    auto *w = janela->findChild<T *>(QLatin1String(nome));
    if (!w)
        throw TecError(QStringLiteral("sem %1").arg(QLatin1String(nome)));
    return w;
}

void mostra(const char *titulo, double janela, double cliente)
{
    bench::mostraPasso(titulo, kRuns, janela, cliente);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication app(argc, argv);
    bench::useBuildTrees();
    bench::answerBoxes();

    try {
        TestServer &server = TestServer::instance();
        QTemporaryDir scratch;
        bench::loadSample(server, argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(), scratch);
        fill(server);
        TdmCalculo dm({QStringLiteral("0"), QStringLiteral("st")}, nullptr, [](bool) {});
        dm.DataModuleCreate();
        dravik::Tdm1 tarifa(nullptr, [](bool) {});
        tarifa.DataModuleCreate();
        // Saved once through the form, the worksheet holds what the program itself stores.
        filho<QAbstractButton>(abre(dm, tarifa).get(), "BtnRegras")->click();

        const double aberturaMs = bench::medianMs(kRuns, [&] { abre(dm, tarifa); });
        const double aberturaClienteMs = bench::mariadbClientMs(
            server, bench::aberturaPlanilha(kId, kCodigo) + calculoStatements(), kRuns);

        // Calcular with a changed capatazia each time, so every addition is written again.
        auto frm = abre(dm, tarifa);
        auto *calcular = filho<QAbstractButton>(frm.get(), "btnCalculo");
        auto *capatazia = filho<CampoValor>(frm.get(), "valor3");
        double valor = 120;
        const double calcularMs = bench::medianMs(
            kRuns, [&] { capatazia->setValor(valor += 1); },
            [&] {
                calcular->click();
                frm->repaint();
            });
        const double calcularClienteMs = bench::mariadbClientMs(server, calculoStatements(), kRuns);

        // What the click does besides the database: the calculation of the 200 additions and
        // the summary painted.
        const calculo::EntradaPlanilha entrada = frm->Resultado().entrada;
        std::vector<calculo::Adicao> adicoes;
        SqlDataset &itens = frm->qItens();
        for (itens.first(); !itens.eof(); itens.next())
            adicoes.push_back(LinhasTrabalho::adicao(itens));
        auto *quadro = filho<QuadroValores>(frm.get(), "quadro");
        const double telaMs = bench::medianMs(kRuns, [&] {
            const calculo::ResultadoPlanilha r = calculo::calculoPlanilha(entrada, adicoes);
            const calculo::ResumoPlanilha s = calculo::resumo(entrada, r);
            quadro->mostra(s.quadro, entrada.swift);
            frm->repaint();
        });
        frm.reset();

        // The save in place, from the click to the form closed.
        std::unique_ptr<TfrmMoedaFixa> aberta;
        const double salvarMs = bench::medianMs(
            kRuns, [&] { aberta = abre(dm, tarifa); },
            [&] { filho<QAbstractButton>(aberta.get(), "BtnRegras")->click(); });
        aberta.reset();
        // The client saves from working rows as the form leaves them before its save.
        aberta = abre(dm, tarifa);
        const double salvarClienteMs = bench::mariadbClientMs(
            server, calculoStatements() + bench::gravacaoPlanilha(kId, kCodigo), kRuns);
        aberta.reset();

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
        const double buscaClienteMs = bench::mariadbClientMs(
            server,
            QStringLiteral("SELECT * FROM tec WHERE tipo <> 5 ORDER BY posicao, tipo, ant;"
                           "SELECT * FROM convergencia;"),
            kRuns);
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
        const double passoClienteMs = bench::mariadbClientMs(
            server, QStringLiteral("SELECT c, tipo FROM tec WHERE descricao LIKE '%cavalos%';"),
            kRuns);
        const int linhas = dm.qTec().recordCount();
        busca.reset();

        std::printf("multi-addition worksheet of %d additions and ten debits\n", kAdicoes);
        mostra("open a saved worksheet in its form (copy, load, calculate)", aberturaMs,
               aberturaClienteMs);
        mostra("Calcular, click to the summary painted", calcularMs, calcularClienteMs);
        std::printf("  of it the calculation of %d additions and the summary painted: %.2f ms\n",
                    kAdicoes, telaMs);
        mostra("save in place (Calcular and the save), click to the form closed", salvarMs,
               salvarClienteMs);
        std::printf("tariff search over %d tariff lines\n", linhas);
        mostra("open the search over the whole tariff", buscaMs, buscaClienteMs);
        mostra("a description searched and the next match reached", passoMs, passoClienteMs);
    } catch (const TecError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
