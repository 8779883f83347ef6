/*
 * Fills DadosEstimativa by hand with header, addition and debit rows, passes it to the functions
 * that build an estimate's tables, captions and bands, and compares the formatted text that comes
 * out. Table rows are addressed by index, such as 21 for an addition's share of the debits and 22
 * for its total with that share, so a row inserted in a table moves the cells checked here. No
 * case uses data left by another, but all of them rely on the locale set at the start.
 */
#include "calculator/reports/BandasEstimativa.h"
#include "calculator/reports/DadosEstimativa.h"
#include "calculator/reports/QuadrosEstimativa.h"
#include "platform/report/Band.h"

#include <QDate>
#include <QLocale>
#include <QTest>

using namespace QuadrosEstimativa;

namespace {

// The other currencies default to 0, so a case that gives only reais still has every value column
// present in the row.
Linha debito(double br, double usd = 0, double me = 0)
{
    return Linha({{"ValorBR", br}, {"ValorUSD", usd}, {"ValorME", me}, {"Planilha", 1}});
}

// An addition with the values the calculation stores, FOB and total in reais.
Linha item(int numero, double fobBr, double totalBr)
{
    // The dollar columns are the reais divided by 5, the same rate parcelaDosDebitos puts in its
    // header; CIF equals FOB, so nothing but the FOB enters the base.
    return Linha({{"ITEM", numero},
                  {"FOBBR", fobBr},
                  {"CIFBR", fobBr},
                  {"TOTALITEMBR", totalBr},
                  {"FOBUSD", fobBr / 5},
                  {"TOTALITEMUSD", totalBr / 5}});
}

// Dividing a double by zero raises no error but yields an infinity or a NaN that would be printed
// as text, so the check searches the finished cells for either word, in any case.
bool semNumeroInvalido(const Tabela &t)
{
    for (const Celulas &c : t) {
        for (const QString &s : {c.br, c.usd, c.me, c.perc}) {
            if (s.contains(QStringLiteral("inf"), Qt::CaseInsensitive) ||
                s.contains(QStringLiteral("nan"), Qt::CaseInsensitive))
                return false;
        }
    }
    return true;
}

} // namespace

// The estimates' figures and captions on worksheets made by hand.
class tst_QuadrosEstimativa : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    // The single estimate rounds each debit before adding it; the complement adds them as they
    // are and shows the sum with two decimals.
    void totaisDeDebitos()
    {
        DadosEstimativa d;
        // Rounded one by one these are 10.00, 20.00 and 0.00, giving 30,00; adding first would
        // give 30.012 and show 30,01.
        d.debitos = {debito(10.004), debito(20.004), debito(0.004)};
        QCOMPARE(d.valor(DebitosArredondados(d).br), QStringLiteral("30,00"));
        // The same debits differ by a centavo between the two ways: 10 + 5.004 + 5.004 = 20.008
        // shows as 20,01, while 10.00 + 5.00 + 5.00 shows as 20,00.
        d.debitos = {debito(10), debito(5.004), debito(5.004)};
        QCOMPARE(d.valor(d.somaDebitos("ValorBR")), QStringLiteral("20,01"));
        QCOMPARE(d.valor(DebitosArredondados(d).br), QStringLiteral("20,00"));
    }

    // Each addition takes the debits in proportion to its FOB, in reais and, at the worksheet's
    // rates, in the other currencies; without debits its total is its own.
    void parcelaDosDebitos()
    {
        DadosEstimativa d;
        d.tipo = TipoPlanilha::AdicoesMultiplas;
        d.cabecalho = Linha({{"COTACAOUSD", 5}, {"COTACAOME", 0}});
        // The FOB adds up to 4000 and the debits to 400, so the first addition takes 1000 / 4000
        // of them, 100, and the second takes 300.
        d.itens = {item(1, 1000, 1200), item(2, 3000, 3500)};
        d.debitos = {debito(150), debito(250)};
        const Tabela primeiro = Item(d, d.itens[0]);
        const Tabela segundo = Item(d, d.itens[1]);
        QCOMPARE(primeiro[21].br, QStringLiteral("100,00"));
        QCOMPARE(segundo[21].br, QStringLiteral("300,00"));
        // 300 reais at 5 are 60 dollars; the other currency has a rate of 0 and must read 0,00
        // instead of being divided.
        QCOMPARE(segundo[21].usd, QStringLiteral("60,00"));
        QCOMPARE(segundo[21].me, QStringLiteral("0,00"));
        // The total includes the share: 3500 + 300.
        QCOMPARE(segundo[22].br, QStringLiteral("3.800,00"));
        // The base of the percentage is 1200 + 100, not the stored total of 1200.
        QCOMPARE(primeiro[0].perc, d.percentual(1000, 1300)); // of its total and its share

        d.debitos.clear();
        QCOMPARE(Item(d, d.itens[0])[21].br, QStringLiteral("0,00"));
        QCOMPARE(Item(d, d.itens[0])[22].br, QStringLiteral("1.200,00"));
        // An addition whose total is 0 shows 0,00 in every percentage.
        const Tabela vazio = Item(d, item(3, 0, 0));
        // A cell may also be blank, since not every row carries a percentage; what must not appear
        // is a division by the zero total.
        for (const Celulas &c : vazio)
            QVERIFY(c.perc.isEmpty() || c.perc == QStringLiteral("0,00"));
    }

    // Without rates nothing divides by zero: the cells that need a rate read 0,00.
    void semCotacoes()
    {
        DadosEstimativa d;
        // Both rates are 0 while the reais amounts are not, so any unguarded conversion would show
        // up as an infinity.
        d.cabecalho = Linha({{"COTACAOUSD", 0}, {"COTACAOME", 0}, {"SISCOMEX", 214.5}, {"CPT", 1}});
        d.itens = {Linha({{"CIFBR", 1000}, {"FOBBR", 1000}, {"TOTALITEMBR", 1300}})};
        const Tabela t = Unica(d);
        QVERIFY(semNumeroInvalido(t));
        QCOMPARE(t[19].usd, QStringLiteral("0,00")); // SISCOMEX
        QCOMPARE(t[6].usd, QStringLiteral("0,00"));  // BASE II
        QCOMPARE(t[10].me, QStringLiteral("0,00"));  // BASE PIS E COFINS
        QVERIFY(semNumeroInvalido(Item(d, d.itens[0])));
        // A summary row without a single field leaves the total at 0, which its percentages must
        // survive too.
        d.resumo = {};
        QVERIFY(semNumeroInvalido(Resumo(d)));
        QCOMPARE(Resumo(d)[0].perc, QStringLiteral("0,00"));
    }

    void textosDoCabecalho_data()
    {
        QTest::addColumn<QVariantMap>("cabecalho");
        QTest::addColumn<QString>("seguro");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("sobre");
        // Here a space stands before the percent sign, unlike the 2,5% FOB that TextoSeguro gives
        // for the worksheet window.
        QTest::newRow("percentual") << QVariantMap{{"SEGUROVAL", 1},
                                                   {"VALORSEGUR", 1.5},
                                                   {"MOEDA", QDate(2024, 3, 5)},
                                                   {"CPT", 0}}
                                    << "1,5 % FOB"
                                    << "05/03/2024"
                                    << "CIF";
        // Without a MOEDA date the caption falls back to 99/99/9999.
        QTest::newRow("fob e frete")
            << QVariantMap{{"SEGUROVAL", 2}, {"VALORSEGUR", 2}, {"CPT", 1}} << "2 % FOB + FRETE"
            << "99/99/9999"
            << "CIF + CAPATAZIA";
        // CPT is absent from this header and counts the same as 0.
        QTest::newRow("valor") << QVariantMap{{"SEGUROVAL", 0}, {"VALORSEGUR", 30}} << "VALOR"
                               << "99/99/9999"
                               << "CIF";
    }
    void textosDoCabecalho()
    {
        QFETCH(QVariantMap, cabecalho);
        DadosEstimativa d;
        d.cabecalho = Linha(cabecalho);
        // QTEST fetches the expected text from the column it names, so only the header needs a
        // QFETCH.
        QTEST(CalculoSeguro(d), "seguro");
        QTEST(DataCotacao(d), "data");
        QTEST(ImpostosSobre(d), "sobre");
    }

    void numeroDaAdicao()
    {
        QCOMPARE(NumeroAdicao(1), QStringLiteral("00001"));
        QCOMPARE(NumeroAdicao(12), QStringLiteral("000012"));
        QCOMPARE(NumeroAdicao(123), QStringLiteral("000123"));
    }

    // The heads of the figures used follow how each tax was given; the note marks what the user
    // supplied.
    void cabecasDosTributos()
    {
        DadosEstimativa d;
        report::Band b(report::BandType::Child, 0);
        // InformacoesTec gives the band its named elements and PreencheInformacoesTec writes into
        // them, so the order matters. The digit at the end of a name is the tax: 0 II, 1 IPI, 2
        // PIS, 3 COFINS, 4 ICMS.
        BandasEstimativa::InformacoesTec(b);
        BandasEstimativa::PreencheInformacoesTec(b, d,
                                                 Linha({{"TIPOII", 3},
                                                        {"TIPOIPI", 0},
                                                        {"TIPOPIS", 4},
                                                        {"TIPOCOFINS", 2},
                                                        {"TIPOICMS", 1},
                                                        {"ACORDO", 0},
                                                        {"TRANSPTIPO", 2},
                                                        {"PERCII", 1.5}}),
                                                 0);
        QCOMPARE(b.element("calculoRotulo0")->text, QStringLiteral("II (R$ / UN)"));
        QVERIFY(b.element("nota0")->visible);
        QCOMPARE(b.element("calculoRotulo1")->text, QStringLiteral("IPI (%)"));
        QVERIFY(!b.element("nota1")->visible);
        QCOMPARE(b.element("calculoRotulo2")->text, QStringLiteral("PIS (IMUNE)"));
        QCOMPARE(b.element("calculoRotulo3")->text, QStringLiteral("COFINS (R$)"));
        // ICMS has its own list of codes: 1 is immunity here, where PIS above needs 4 for the same
        // caption.
        QCOMPARE(b.element("calculoRotulo4")->text, QStringLiteral("ICMS (IMUNE)"));
        QCOMPARE(b.element("calculo0")->text, QStringLiteral("1,50"));
        QCOMPARE(b.element("baseRotulo4")->text, QStringLiteral("ACORDOS"));
        // ACORDO 0 leaves the figure blank, but its caption stays.
        QCOMPARE(b.element("base4")->text, QString());
        QCOMPARE(b.element("base3")->text, QStringLiteral("TERRESTRE"));
    }
};

QTEST_MAIN(tst_QuadrosEstimativa)
#include "tst_QuadrosEstimativa.moc"
