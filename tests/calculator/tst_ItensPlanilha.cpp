// The rules of a multi-addition worksheet's additions: their numbers, the checks before another
// one, the entry form's limits and the consistency status.

#include "calculator/ItensPlanilha.h"

#include <QLocale>
#include <QTest>

using namespace ItensPlanilha;

// Each case feeds literal figures to functions of ItensPlanilha and checks what they return, so no
// database, window or saved worksheet is involved; the one thing the cases share is the default
// locale.
class tst_ItensPlanilha : public QObject
{
    Q_OBJECT

private slots:
    // The summary texts expect a decimal comma, as in 2,5% FOB, so the locale is fixed here
    // instead of being taken from the machine that runs the test.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    void textoAdicao_data()
    {
        QTest::addColumn<int>("numero");
        QTest::addColumn<QString>("texto");
        // The width is not constant: 1 becomes five characters, while 12, 123 and 1234 are filled
        // up to six. Padding every number to six would give 000001 and fail this row.
        QTest::newRow("one digit") << 1 << "00001";
        QTest::newRow("two digits") << 12 << "000012";
        QTest::newRow("three digits") << 123 << "000123";
        QTest::newRow("four digits") << 1234 << "001234";
    }
    void textoAdicao()
    {
        QFETCH(int, numero);
        QFETCH(QString, texto);
        QCOMPARE(TextoAdicao(numero), texto);
    }

    // The checks of "Adicionar Item" in their order; the FOB left over is in the FOB's own
    // currency, within a tenth of a centavo.
    void confereNovaAdicao_data()
    {
        QTest::addColumn<double>("fob");
        QTest::addColumn<double>("peso");
        QTest::addColumn<int>("total");
        QTest::addColumn<double>("fobAdicoes");
        QTest::addColumn<int>("linhas");
        QTest::addColumn<int>("qtde");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<int>("campo");
        using C = Recusa::Campo;
        // With a FOB of 0 and nothing taken up, the amount left is 0 as well, so this row passes
        // only if the header checks run before the one for the remaining FOB.
        QTest::newRow("no FOB") << 0.0 << 10.0 << 3 << 0.0 << 0 << 3 << "Valor FOB Não Preenchido!"
                                << int(C::Fob);
        QTest::newRow("no weight")
            << 100.0 << 0.0 << 3 << 0.0 << 0 << 3 << "Valor PESO Não Preenchido!" << int(C::Peso);
        QTest::newRow("no count") << 100.0 << 10.0 << 0 << 0.0 << 0 << 0
                                  << "Total de Adições Não Preenchido!" << int(C::Adicoes);
        QTest::newRow("FOB taken up") << 1000.0 << 10.0 << 3 << 1000.0 << 2 << 3
                                      << "Não é possível efetuar nova adição!" << int(C::Nenhum);
        QTest::newRow("FOB exceeded") << 1000.0 << 10.0 << 3 << 1200.0 << 2 << 3
                                      << "Não é possível efetuar nova adição!" << int(C::Nenhum);
        // 1000 - 999.9999 leaves 0.0001, under the margin of 0.001, so it counts as nothing left.
        QTest::newRow("FOB within rounding")
            << 1000.0 << 10.0 << 3 << 999.9999 << 2 << 3 << "Não é possível efetuar nova adição!"
            << int(C::Nenhum);
        // 100.00 is still free here; the refusal comes from the rows alone, 3 of 3.
        QTest::newRow("no room") << 1000.0 << 10.0 << 3 << 900.0 << 3 << 3
                                 << "Desculpe,\rEsta Adição é apenas de 3 itens.\rNão é possível "
                                    "efetuar nova adição!"
                                 << int(C::Nenhum);
        // 0.01 left is above the margin, so another addition is allowed.
        QTest::newRow("a centavo left")
            << 1000.0 << 10.0 << 3 << 999.99 << 2 << 3 << "" << int(C::Nenhum);
    }
    void confereNovaAdicao()
    {
        QFETCH(double, fob);
        QFETCH(double, peso);
        QFETCH(int, total);
        QFETCH(double, fobAdicoes);
        QFETCH(int, linhas);
        QFETCH(int, qtde);
        QFETCH(QString, mensagem);
        QFETCH(int, campo);
        const auto r = ConfereNovaAdicao(fob, peso, total, fobAdicoes, linhas, qtde);
        // An empty expected message stands for an accepted addition, which returns no Recusa at
        // all; the fields are read only when there is one.
        QCOMPARE(r.has_value(), !mensagem.isEmpty());
        if (r) {
            QCOMPARE(r->mensagem, mensagem);
            QCOMPARE(int(r->campo), campo);
        }
    }

    // FOB 1.000,00 with two additions of 400,00; weights compare with a margin of 0.001 kg.
    void limites()
    {
        QVERIFY(!FobExcede(1000, Parcial(800, 200, 0)));
        QVERIFY(FobExcede(1000, Parcial(800, 200.01, 0)));
        // Parcial takes its third figure away: 800 + 600 - 400 = 1000, just at the limit. Without
        // that, changing an addition already counted in the 800 would count it twice.
        QVERIFY(!FobExcede(1000, Parcial(800, 600, 400)));
        QVERIFY(FobExcede(1000, Parcial(800, 600.01, 400)));
        // 60 + 40.0009 is over by 0.0009, inside the margin; 40.002 is over by 0.002 and outside
        // it.
        QVERIFY(!PesoExcede(100, Parcial(60, 40.0009, 0)));
        QVERIFY(PesoExcede(100, Parcial(60, 40.002, 0)));
        QVERIFY(!PesoExcede(100, Parcial(60, 50, 10)));
    }

    void ofereceProxima()
    {
        QVERIFY(OfereceProxima(1000, 600, 2, 5));
        QVERIFY(!OfereceProxima(1000, 1000, 2, 5)); // FOB taken up
        QVERIFY(!OfereceProxima(1000, 600, 3, 3));  // no room
        QVERIFY(PodeAdicionar(2, 3));
        QVERIFY(!PodeAdicionar(3, 3));
        // A count of 0 means no room, not an unlimited number.
        QVERIFY(!PodeAdicionar(0, 0));
    }

    void consistencia()
    {
        QVERIFY(ConfereConsistencia(1000, 1000, 100, 100).consistente());
        const Consistencia c = ConfereConsistencia(1000, 999.99, 100, 100);
        QVERIFY(!c.consistente());
        QVERIFY(c.fobDifere);
        QVERIFY(!c.pesoDifere);
        // The weights differ by 0.00000001, which is tolerated; an exact comparison of doubles
        // would report it.
        QVERIFY(ConfereConsistencia(1000, 1000, 100, 100.00000001).consistente());
        QVERIFY(ConfereConsistencia(1000, 1000, 100, 99.9).pesoDifere);
    }

    void resumo()
    {
        // In mode 0 the second figure is ignored: the 2 does not appear in the text.
        QCOMPARE(TextoSeguro(0, 2), QStringLiteral("VALOR"));
        QCOMPARE(TextoSeguro(1, 2.5), QStringLiteral("2,5% FOB"));
        QCOMPARE(TextoSeguro(2, 2), QStringLiteral("2% FOB + FRETE"));
        QCOMPARE(TextoBaseImpostos(true), QStringLiteral("CIF + CAPATAZIA"));
        QCOMPARE(TextoBaseImpostos(false), QStringLiteral("CIF"));
    }
};

QTEST_APPLESS_MAIN(tst_ItensPlanilha)
#include "tst_ItensPlanilha.moc"
