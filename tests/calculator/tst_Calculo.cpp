// The tax calculations against worked cases kept as data: one JSON file per case in cases/, holding
// the input structure and the expected figures, so a new case needs no code. Figures are compared
// exactly after R(x), to the centavo.

#include "calculator/calculo/Arredondamento.h"
#include "calculator/calculo/Calculo.h"
#include "calculator/calculo/Formatos.h"
#include "tests/calculator/CasoCalculo.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTest>

#include <cmath>

using namespace calculo;
using casos::Figuras;

namespace {

// Totals that must be the sums of the additions' figures, as the calculation defines them.
void confereSomas(const ResultadoPlanilha &r)
{
    // Each pair ties a total of the worksheet to the item member it must add up, so a further
    // total needs only a new row here.
    const std::pair<Valor ResultadoPlanilha::*, Valor ItemCalculado::*> somas[] = {
        {&ResultadoPlanilha::ii, &ItemCalculado::ii},
        {&ResultadoPlanilha::ipi, &ItemCalculado::ipi},
        {&ResultadoPlanilha::pis, &ItemCalculado::pis},
        {&ResultadoPlanilha::cofins, &ItemCalculado::cofins},
        {&ResultadoPlanilha::icms, &ItemCalculado::icms},
        {&ResultadoPlanilha::armazenagem, &ItemCalculado::armazenagem},
        {&ResultadoPlanilha::afrmm, &ItemCalculado::afrmm},
        {&ResultadoPlanilha::multa, &ItemCalculado::multa}};
    for (const auto &[total, doItem] : somas) {
        double soma = 0;
        double somaUsd = 0;
        for (const ItemCalculado &item : r.itens) {
            soma += (item.*doItem).br;
            somaUsd += (item.*doItem).usd;
        }
        // The items are added unrounded and only the sum is rounded: three items of 0.004 make
        // 0.012, which is compared as 0.01, whereas rounding each one first would give 0.00.
        QCOMPARE(R((r.*total).br), R(soma));
        // Storage is the only total whose dollar side is also compared; for the others the dollar
        // sum is computed but not used.
        if (total == &ResultadoPlanilha::armazenagem)
            QCOMPARE(R((r.*total).usd), R(somaUsd));
    }
}

// The environment variable takes precedence over the source folder fixed at build time, so the
// cases can be read from another checkout.
QString pastaCasos()
{
    return qEnvironmentVariable("TEC_SOURCE_DIR", QStringLiteral(TEC_SOURCE_DIR_DEFAULT)) +
           QStringLiteral("/tests/calculator/cases");
}

} // namespace

// Qt Test runs each slot once per row of the slot with the same name plus _data, so the two names
// must change together.
class tst_Calculo : public QObject
{
    Q_OBJECT

private slots:
    void casos_data();
    void casos();
    void arredondamento_data();
    void arredondamento();
    void textos_data();
    void textos();
    void aliquotaDeTexto_data();
    void aliquotaDeTexto();
};

void tst_Calculo::casos_data()
{
    QTest::addColumn<QString>("arquivo");
    const QDir pasta(pastaCasos());
    const QStringList arquivos = pasta.entryList({QStringLiteral("*.json")}, QDir::Files);
    // Without this check, a wrong folder would yield no rows and the cases would go unrun without
    // a clear failure.
    QVERIFY2(!arquivos.isEmpty(), qPrintable(pasta.path()));
    for (const QString &arquivo : arquivos)
        QTest::newRow(qPrintable(arquivo)) << pasta.filePath(arquivo);
}

// Runs one case file: parse, calculate with the sum check hooked in, make sure each figure is
// finite, then compare those listed under "esperado".
void tst_Calculo::casos()
{
    QFETCH(QString, arquivo);
    QFile file(arquivo);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QJsonParseError erro;
    const QJsonObject caso = QJsonDocument::fromJson(file.readAll(), &erro).object();
    QVERIFY2(erro.error == QJsonParseError::NoError, qPrintable(erro.errorString()));

    Figuras f;
    try {
        // The slot's own name does not get in the way here, because a name before :: is looked up
        // among namespaces and types only.
        f = casos::calcula(caso, confereSomas);
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    // A failed QCOMPARE inside confereSomas returns only from that function, so the failure has to
    // be picked up here to stop the slot.
    if (QTest::currentTestFailed())
        return;

    // No figure of any calculation is ever infinite or not a number.
    for (auto it = f.numeros.cbegin(); it != f.numeros.cend(); ++it)
        QVERIFY2(std::isfinite(it.value()), qPrintable(it.key()));

    const QJsonObject esperado = caso[u"esperado"].toObject();
    // An empty or missing "esperado" fails the case, which would otherwise pass without comparing
    // anything. Figures it does not list are checked for being finite and no further.
    QVERIFY(!esperado.isEmpty());
    for (auto it = esperado.constBegin(); it != esperado.constEnd(); ++it) {
        const QString nome = it.key();
        // The JSON type picks the map: numbers are looked up in numeros, while text and booleans
        // are looked up in textos.
        if (it.value().isDouble()) {
            // The name must be checked first, since QHash::value returns 0 for an unknown key and
            // a misspelt name expected to be 0 would pass.
            QVERIFY2(f.numeros.contains(nome), qPrintable(QStringLiteral("no figure ") + nome));
            const double obtido = f.numeros.value(nome);
            // Both sides are rounded, so 10.004 matches an expected 10. The message shows six
            // decimals of the result to reveal how near it was to a half cent.
            QVERIFY2(R(obtido) == R(it.value().toDouble()),
                     qPrintable(QStringLiteral("%1: got %2, expected %3")
                                    .arg(nome)
                                    .arg(obtido, 0, 'f', 6)
                                    .arg(it.value().toDouble(), 0, 'f', 2)));
        } else {
            // Figuras keeps flags as the words true and false, so a JSON boolean is turned into
            // the same word before comparing.
            const QString texto =
                it.value().isBool()
                    ? (it.value().toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                    : it.value().toString();
            QVERIFY2(f.textos.contains(nome), qPrintable(QStringLiteral("no text ") + nome));
            QCOMPARE(f.textos.value(nome), texto);
        }
    }
}

void tst_Calculo::arredondamento_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("esperado");
    // The half-cent examples of the calculation, and values where x / 0.01 in double differs.
    QTest::newRow("0,125 half cent rounds down") << 0.125 << 0.12;
    // Written half cents are rarely exact in binary. 0.135 is stored slightly above the half and
    // goes up to 0.14, while 1.005 is stored slightly below it and goes down to 1.00.
    QTest::newRow("0,135") << 0.135 << 0.14;
    QTest::newRow("1,005") << 1.005 << 1.00;
    QTest::newRow("12,345 (double division: 12,34)") << 12.345 << 12.35;
    QTest::newRow("0,165 (double division: 0,16)") << 0.165 << 0.17;
    // The double nearest 2.675 lies just below it, so 2.67 is right; dividing by 0.01 first lands
    // on 267.5 and loses that difference.
    QTest::newRow("2,675 (double division: 2,68)") << 2.675 << 2.67;
    QTest::newRow("0,615 (double division: 0,62)") << 0.615 << 0.61;
    QTest::newRow("1,115 (double division: 1,12)") << 1.115 << 1.11;
    QTest::newRow("123456789,015 (double division: ,02)") << 123456789.015 << 123456789.01;
    QTest::newRow("negative half cent") << -0.125 << -0.12;
    QTest::newRow("ICMS of the worked example") << 16769.096341463415 << 16769.10;
    QTest::newRow("zero") << 0.0 << 0.0;
}

void tst_Calculo::arredondamento()
{
    QFETCH(double, x);
    QFETCH(double, esperado);
    // QCOMPARE allows doubles a relative difference of about one part in 10^12. One cent on
    // 123456789.01 is about 8 parts in 10^11, so even the largest row still detects a wrong cent.
    QCOMPARE(R(x), esperado);
}

// The formatting runs while the rows are being built, so the slot itself only compares two
// strings.
void tst_Calculo::textos_data()
{
    QTest::addColumn<QString>("obtido");
    QTest::addColumn<QString>("esperado");
    // The default separators are a point for thousands and a comma for decimals, as the rows below
    // expect. Naming the locale on the next line keeps the result independent of the machine's
    // settings.
    const Separadores br;
    const Separadores en = Separadores::de(QLocale(QLocale::English, QLocale::UnitedStates));
    QTest::newRow("amount") << textoValor(93872.88, br) << "93.872,88";
    QTest::newRow("amount rounded first") << textoValor(0.125, br) << "0,12";
    QTest::newRow("millions") << textoValor(1234567.5, br) << "1.234.567,50";
    QTest::newRow("small") << textoValor(7.1, br) << "7,10";
    QTest::newRow("negative") << textoValor(-1234.5, br) << "-1.234,50";
    // -0.001 rounds to zero but can keep a negative sign in floating point, which must not appear
    // in the text.
    QTest::newRow("negative zero has no sign") << textoValor(-0.001, br) << "0,00";
    QTest::newRow("user separators") << textoValor(93872.88, en) << "93,872.88";
    QTest::newRow("rate seven decimals") << textoCotacao(5.1234567, br) << "5,1234567";
    QTest::newRow("rate thousands") << textoCotacao(1234.5, br) << "1.234,5000000";
    QTest::newRow("weight") << textoPeso(60, br) << "60,0000000";
    QTest::newRow("storage rate") << textoTaxaArmazenagem(0.42, br) << "0,420";
    // 7798 / 93872.88 is 0.083070, so the text is 8,31.
    QTest::newRow("percentage") << textoPercentual(7798, 93872.88, br) << "8,31";
    QTest::newRow("percentage of a zero total") << textoPercentual(100, 0, br) << "0,00";
    // The total is not zero, and a plain division would give 1,250,000 percent. It rounds to 0.00,
    // so it has to be treated like a zero total.
    QTest::newRow("percentage of a total rounding left near zero")
        << textoPercentual(5, 0.0004, br) << "0,00";
    QTest::newRow("Brazilian locale")
        << textoValor(1234.5, Separadores::de(QLocale(QLocale::Portuguese, QLocale::Brazil)))
        << "1.234,50";
}

void tst_Calculo::textos()
{
    QFETCH(QString, obtido);
    QFETCH(QString, esperado);
    QCOMPARE(obtido, esperado);
}

void tst_Calculo::aliquotaDeTexto_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("numero");
    QTest::addColumn<double>("aliquota");
    QTest::newRow("integer") << "14" << true << 14.0;
    QTest::newRow("decimal comma") << "9,65" << true << 9.65;
    QTest::newRow("decimal point, blanks") << " 2.1 " << true << 2.1;
    // A zero rate must come back as a value, distinct from the empty result of NT or a note mark.
    QTest::newRow("zero is a rate") << "0" << true << 0.0;
    QTest::newRow("not taxed") << "NT" << false << 0.0;
    QTest::newRow("note mark") << "*" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    // The whole text has to be a number; a valid beginning is not enough.
    QTest::newRow("half a number") << "12%" << false << 0.0;
}

void tst_Calculo::aliquotaDeTexto()
{
    QFETCH(QString, texto);
    QFETCH(bool, numero);
    QFETCH(double, aliquota);
    // The qualifier is needed because the slot of the same name hides the function inside this
    // class. The rate is compared only when one is expected, so the 0.0 in the other rows is a
    // filler.
    const std::optional<double> lida = calculo::aliquotaDeTexto(texto);
    QCOMPARE(lida.has_value(), numero);
    if (numero)
        QCOMPARE(*lida, aliquota);
}

QTEST_GUILESS_MAIN(tst_Calculo)
#include "tst_Calculo.moc"
