// The single-addition worksheet window over the full sample tariff: opening a saved worksheet
// in it (working copy made, window loaded and calculated), Calcular from the click to the last
// label painted, and the save; each next to the `mariadb` client reading and writing the same
// rows in the same run. Run by hand:
//
//   cmake --build build --target bench && build/bench/calculator/bench_AdicaoUnica [sample.sql]
#include "bench/calculator/InstrucoesPlanilha.h"
#include "bench/support/BenchSupport.h"
#include "calculator/Controles.h"
#include "calculator/DataForm.h"
#include "calculator/QuadroValores.h"
#include "calculator/calculo/Calculo.h"
#include "calculator/uAddOnlyOne.h"
#include "calculator/uDMCalculo.h"
#include "platform/dataset/SqlDataset.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QSqlQuery>
#include <cstdio>

namespace {

// Every measurement, window or client, takes this count, and mostra prints it, so the medians
// compared rest on equal numbers of runs.
constexpr int kRuns = 9;
// The window finds the worksheet by this code while the SQL mostly uses id 15000; fill stores both
// in one row, so they have to change together.
const QString kCodigo = QStringLiteral("0000015000");

// One saved single-addition worksheet on a position of the sample that has one tariff line:
// FOB in dollars, freight in euros, ten debits.
QString fill(TestServer &server)
{
    QSqlQuery q(server.connection());
    // Each group holds a single row, so c belongs to exactly one tariff line. ORDER BY with OFFSET
    // 500 picks the 501st such position, the same one on each run over the same sample; with fewer
    // than 501 the benchmark stops here.
    q.exec(QStringLiteral("SELECT posicao, c FROM tec WHERE LENGTH(posicao) = 10 GROUP BY posicao "
                          "HAVING COUNT(*) = 1 ORDER BY posicao LIMIT 1 OFFSET 500"));
    if (!q.next())
        throw TecError(QStringLiteral("a amostra não tem posições de uma linha"));
    const QString posicao = q.value(0).toString();
    const int c = q.value(1).toInt();
    server.exec(QStringLiteral(
        "INSERT INTO planilha (ID, CODIGO, NOMEPL, USUARIO, ARQUIVO, DATAATUAL, HORA, VALORFOB, "
        "MOEDAFOB, COTACAOFOB, VALORFRETE, MOEDAFRETE, COTACAOFRE, VALORCAPAT, MOEDACAPAT, "
        "COTACAOCAP, SEGUROVAL, VALORSEGUR, MOEDASEGUR, COTACAOSEG, PESO, QTDEADICAO, SISCOMEX, "
        "MOEDA, COTACAOUSD, SWIFT, COTACAOME, TIPO, TRANSTIPO, MARINHA, ARM, CPT, OBS, INCIDEII, "
        "INCIDEIPI, INCIDEPIS, INCIDECOFINS, INCIDESISCOMEX, INCIDEARM, INCIDEAFRMM, "
        "INCIDEOUTROS, VALOROUTROSBR, IP, CLIENTE, OutrasAFRMM) VALUES (15000, '0000015000', "
        "'IMPORTADORA DE TESTE', 'ANA', 'UMA', CURDATE(), '10:00', 20000, '220', 5, 900, '978', "
        "5.5, 120, '790', 1, 1, 0.5, '220', 5, 410, 1, 154.23, "
        "(SELECT MAX(dtini) FROM codfator WHERE codpais = 42), 5, '978', 5.5, 1, 1, 0, 0.42, 1, "
        "'Estimativa de teste', 1, 1, 1, 1, 1, 0, 0, 0, 0, '0.0.0.0', '0', 150)"));
    // Position, type and description are selected from the chosen tec row, so the item agrees with
    // the tariff. Its FOB of 20000 and weight of 410 equal the header's, as this one addition
    // makes up the whole worksheet.
    server.exec(QStringLiteral(
                    "INSERT INTO item (ID, PLANILHA, ITEM, NCM, TIPO, C, DESCRICAO, COMENTARIO, "
                    "TEXTO, UNIDADE, NVE, SECEX, TECII, TECIPI, TECPIS, TECCOFINS, TECICMS, QTDE, "
                    "PESO, TIPOII, TIPOIPI, TIPOPIS, TIPOCOFINS, TIPOICMS, PERCII, PERCIPI, "
                    "PERCPIS, PERCCOFINS, PERCICMS, MOEDAFOB, COTACAOFOB, VALORFOB, ACORDO, "
                    "MARGEM, ARM, TRANSPTIPO, MARINHA, OutrasAFRMM, IP, CLIENTE) SELECT 20000, "
                    "15000, 1, posicao, tipo, c, descricao, '', descricao, 'UN', 'NÃO', '', '14', "
                    "'10', '2,1', '9,65', '18', 10, 410, 0, 0, 0, 0, 0, 14, 10, 2.1, 9.65, 18, "
                    "'220', 5, 20000, 0, 0, 0.42, 1, 0, 150, '0.0.0.0', '0' FROM tec WHERE c = %1")
                    .arg(c));
    QStringList debitos;
    // For i = 3 this yields id 30003, 'Despesa 3' and 300.5. calculoStatements updates the debits
    // by these same ids, 30001 to 30010.
    for (int i = 1; i <= 10; ++i)
        debitos << QStringLiteral("(%1, 15000, 'Despesa %1', %2, 0, 0, '0.0.0.0', '0')")
                       .arg(30000 + i)
                       .arg(100 * i + 0.5);
    // No column list is given, so the eight values must follow the column order of debito.
    server.exec(QStringLiteral("INSERT INTO debito VALUES ") + debitos.join(QLatin1Char(',')));
    return posicao;
}

// What the calculation writes and reads once: the header, the four rate lookups, the ten
// debits, the addition and the totals.
QString calculoStatements()
{
    // The figures written are placeholders, since the yardstick is about which rows are touched
    // and how many statements are sent. The working rows of worksheet 15000 must exist, otherwise
    // the updates match nothing.
    QString sql = QStringLiteral(
        "UPDATE planilhatual SET NOMEPL = 'X', QTDEADICAO = 1, VALORFOB = 20000 WHERE cliente = "
        "'0' AND ip = 'st' AND id = 15000;");
    // The lookup is sent five times for the same currency; the date bounds keep the rates valid
    // today, the latest start first.
    for (int i = 0; i < 5; ++i)
        sql += QStringLiteral("SELECT f.fator, f.dtfim, p.codigo, p.descricao FROM codfator f JOIN "
                              "codpais p ON f.codpais = p.cod WHERE p.codigo = '220' AND f.dtini "
                              "<= CURDATE() AND f.dtfim >= CURDATE() ORDER BY p.codigo, f.dtini "
                              "DESC;");
    for (int i = 1; i <= 10; ++i)
        sql += QStringLiteral("UPDATE debitoatual SET ValorUSD = %1, ValorME = %1 WHERE cliente "
                              "= '0' AND ip = 'st' AND planilha = 15000 AND id = %2;")
                   .arg(i)
                   .arg(30000 + i);
    sql += QStringLiteral("UPDATE itematual SET FOBBR = 1, FOBUSD = 2, FOBME = 3, VALORIIBR = 4, "
                          "VALORIIUSD = 5, VALORIIME = 6, TOTALITEMBR = 7, TOTALITEMUSD = 8, "
                          "TOTALITEMME = 9 WHERE cliente = '0' AND ip = 'st' AND planilha = 15000 "
                          "AND id = 20000;"
                          "UPDATE planilhatual SET SWIFT = '978', COTACAOME = 5.5 WHERE cliente = "
                          "'0' AND ip = 'st' AND id = 15000;");
    // Summed after the item update, so the totals are read from the row just written.
    sql += QStringLiteral("SELECT SUM(FOBBR), SUM(VALORIIBR), SUM(TOTALITEMBR), SUM(PESO), "
                          "COUNT(item) FROM itematual WHERE planilha = 15000 AND ip = 'st' AND "
                          "cliente = '0';");
    return sql;
}

// Opening, then one calculation.
QString aberturaStatements()
{
    // The calculation is included because abre returns only after the window has calculated.
    return bench::aberturaPlanilha(15000, kCodigo) + calculoStatements();
}

QString gravacaoStatements()
{
    return bench::gravacaoPlanilha(15000, kCodigo);
}

// The window opened on the saved worksheet, loaded and calculated.
std::unique_ptr<TfrmAddOnlyOne> abre(TdmCalculo &dm, dravik::Tdm1 &tarifa)
{
    // The station's old working rows go first, so that the copy does not land beside leftovers.
    // The saved worksheet must be found and be free of other stations before it is copied.
    dm.ApagaTrabalhoEstacao();
    const auto salva = dm.LocalizaPlanilha(kCodigo);
    if (!salva || dm.EmUsoPorOutraEstacao(kCodigo))
        throw TecError(QStringLiteral("planilha de teste indisponível"));
    dm.CopiaParaTrabalho(*salva);
    auto frm = std::make_unique<TfrmAddOnlyOne>(dm, tarifa);
    frm->SetTag(1);
    frm->Preenche(PreencheForma(dm.tbPlanilhaAtu(), &dm.tbItensAtu()));
    frm->show();
    auto *total = frm->findChild<QLabel *>(QStringLiteral("lbtotplanilhabr"));
    // Events are processed in slices of up to 5 ms until the result is calculated and its total
    // reaches the label. The test worksheet must therefore have a nonzero total, and the text
    // compared depends on the Brazilian locale set in main.
    while (!frm->Resultado().status.calculado() || total->text() == QLatin1String("0,00"))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // repaint draws at once instead of queuing a paint event, which keeps the drawing inside the
    // measured time.
    frm->repaint();
    return frm;
}

void mostra(const char *titulo, double janela, double cliente)
{
    bench::mostraPasso(titulo, kRuns, janela, cliente);
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to be set
    // before; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication app(argc, argv);
    bench::useBuildTrees();
    bench::answerBoxes();

    try {
        TestServer &server = TestServer::instance();
        QTemporaryDir scratch;
        bench::loadSample(server, argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(), scratch);
        // Runs after loadSample because it selects its position from the loaded tec table.
        const QString posicao = fill(server);
        // Client '0' and station 'st' are also written literally in the SQL scripts; a different
        // pair here would leave the client working on other rows than the window.
        TdmCalculo dm({QStringLiteral("0"), QStringLiteral("st")}, nullptr, [](bool) {});
        dm.DataModuleCreate();
        dravik::Tdm1 tarifa(nullptr, [](bool) {});
        tarifa.DataModuleCreate();
        // Saved once through the window, the worksheet holds what the program itself stores.
        abre(dm, tarifa)->findChild<QAbstractButton *>(QStringLiteral("RxSpeedButton2"))->click();

        // The returned window is a temporary, so its destruction is part of the measured time.
        const double aberturaMs = bench::medianMs(kRuns, [&] { abre(dm, tarifa); });
        const double aberturaClienteMs =
            bench::mariadbClientMs(server, aberturaStatements(), kRuns);

        // Calcular with a changed FOB each time, so every figure is written again.
        auto frm = abre(dm, tarifa);
        auto *calcular = frm->findChild<QAbstractButton *>(QStringLiteral("btnCalculo"));
        auto *fob = frm->findChild<CampoValor *>(QStringLiteral("valor1"));
        double valor = 20000;
        // The first lambda prepares the run and the second is the timed part. FOB goes to 20001
        // first, then up by one each time.
        const double calcularMs = bench::medianMs(
            kRuns, [&] { fob->setValor(valor += 1); },
            [&] {
                calcular->click();
                frm->repaint();
            });
        const double calcularClienteMs = bench::mariadbClientMs(server, calculoStatements(), kRuns);

        // What the click does besides the database: the calculation and the grid painted.
        calculo::EntradaAdicaoUnica entrada;
        // Repeats by hand the amounts, rates and percentages fill stores, so this step works on a
        // similar worksheet without the database. The ten debits keep the count but share one
        // amount.
        entrada.ncm = posicao;
        entrada.fob = {20000, QStringLiteral("220"), 5};
        entrada.frete = {900, QStringLiteral("978"), 5.5};
        entrada.seguro = {0.5, QStringLiteral("220"), 5};
        entrada.capatazia = {120, QStringLiteral("790"), 1};
        entrada.modoSeguro = calculo::ModoSeguro::PercentualFob;
        entrada.peso = 410;
        entrada.qtde = 10;
        entrada.siscomex = 154.23;
        entrada.ii = {calculo::TipoTributo::AliquotaTec, 14, 14};
        entrada.ipi = {calculo::TipoTributo::AliquotaTec, 10, 10};
        entrada.pis = {calculo::TipoTributo::AliquotaTec, 2.1, 2.1};
        entrada.cofins = {calculo::TipoTributo::AliquotaTec, 9.65, 9.65};
        entrada.icms = {calculo::TipoIcms::Aliquota, 18};
        entrada.cotacaoUsd = 5;
        entrada.debitosBr = std::vector<double>(10, 500.5);
        auto *quadro = frm->findChild<QuadroValores *>(QStringLiteral("quadro"));
        // Draws into the grid of the window still open, which is why frm is released only
        // afterwards.
        const double telaMs = bench::medianMs(kRuns, [&] {
            const calculo::ResultadoCalculo r = calculo::calculoAdicaoUnica(entrada);
            quadro->mostra(r.quadro, r.swift);
            frm->repaint();
        });
        frm.reset();

        // The save in place, from the click to the window closed.
        std::unique_ptr<TfrmAddOnlyOne> aberta;
        // The window is opened in the untimed lambda and kept in aberta for the click. Each
        // assignment also destroys the previous window there, outside the measurement.
        const double salvarMs = bench::medianMs(
            kRuns, [&] { aberta = abre(dm, tarifa); },
            [&] {
                aberta->findChild<QAbstractButton *>(QStringLiteral("RxSpeedButton2"))->click();
            });
        aberta.reset();
        // The click calculates before it saves, so the client runs both scripts. The save script
        // reads the station's working rows.
        const double salvarClienteMs =
            bench::mariadbClientMs(server, calculoStatements() + gravacaoStatements(), kRuns);

        std::printf("single-addition worksheet on %s, one addition and ten debits\n",
                    qPrintable(posicao));
        mostra("open a saved worksheet in its window (copy, load, calculate)", aberturaMs,
               aberturaClienteMs);
        mostra("Calcular, click to the last label painted", calcularMs, calcularClienteMs);
        // Measured separately with fixed input, not cut out of the Calcular time above, so the two
        // medians need not add up exactly.
        std::printf("  of it the calculation and the grid painted: %.2f ms\n", telaMs);
        mostra("save in place (Calcular and the save), click to the window closed", salvarMs,
               salvarClienteMs);
    } catch (const TecError &e) {
        // Failures raised as TecError, including those from fill and abre, end the run with exit
        // code 1 and the message on stderr, apart from the figures on stdout.
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
