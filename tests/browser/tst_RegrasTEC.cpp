/*
 * Checks the rules that turn a tariff row into what the screen shows. CalculaPaineis maps one
 * LinhaPaineis to an EstadoPaineis with the buttons, texts and marks of the panels; the grid
 * functions decide which row types are visible, the font of a description, the NALADI text and the
 * text of the II cell. Values go in and results come out with no database or window, so the tests
 * share nothing and don't depend on their order.
 */
#include "browser/GradeTEC.h"
#include "browser/PaineisTEC.h"

#include <QTest>

Q_DECLARE_METATYPE(LinhaPaineis)

class tst_RegrasTEC : public QObject
{
    Q_OBJECT
private slots:
    void paineis()
    {
        LinhaPaineis l;
        // One row packs many cases, and the fields not set here give the panels without a button.
        // A text of one character is no list for II, yet the single blank in icms counts as text
        // and is shown as it is.
        l.obsII = QStringLiteral("A");     // one character: no list
        l.obsIPI = QStringLiteral("001;"); // a list
        l.obsPIS = QStringLiteral("01");
        l.icms = QStringLiteral(" "); // a blank is a text
        l.gatt = QStringLiteral("35");
        l.naladi = QStringLiteral("1");
        l.um = QStringLiteral("UN");
        l.bk = QStringLiteral("bk");
        l.tipo = 41;
        const EstadoPaineis e = CalculaPaineis(l);
        QVERIFY(!e.II.botao);
        QVERIFY(e.II.texto.isEmpty());
        QVERIFY(e.IPI.botao);
        QCOMPARE(e.IPI.texto, QString(kSimboloIPI));
        QCOMPARE(e.PIS.texto, QString(kSimboloPIS));
        QVERIFY(e.ICMS.botao);
        QCOMPARE(e.ICMS.texto, QStringLiteral(" "));
        QVERIFY(e.GATT.botao);
        QVERIFY(!e.DUMPING.botao && !e.DECEX.botao && !e.NVE.botao && !e.SGPC.botao);
        QVERIFY(!e.ALADI.botao && !e.MERCOSUL.botao && !e.CIDE.botao);
        QVERIFY(!e.naladi);
        QCOMPARE(e.UM.texto, QStringLiteral("UN"));
        QVERIFY(!e.UM.botao); // no OBSTAU
        QVERIFY(e.animBK && !e.animBIT);
        QVERIFY(e.exIpi && !e.exII && !e.exGatt);
    }

    void marcasEx_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("bk");
        QTest::addColumn<QString>("marcas"); // which marks show
        QTest::newRow("40 GATT") << 40 << ""
                                 << "gatt";
        QTest::newRow("41 IPI") << 41 << ""
                                << "ipi";
        QTest::newRow("42 II") << 42 << ""
                               << "ii";
        QTest::newRow("2 none") << 2 << ""
                                << "";
        // The comparison is with the whole word in any case, so "B" alone gives no mark although
        // BK and BIT both start with it.
        QTest::newRow("bit any case") << 3 << "bIt"
                                      << "bit";
        QTest::newRow("BK") << 3 << "BK"
                            << "bk";
        QTest::newRow("other text") << 3 << "B"
                                    << "";
    }
    void marcasEx()
    {
        QFETCH(int, tipo);
        QFETCH(QString, bk);
        QFETCH(QString, marcas);
        LinhaPaineis l;
        l.tipo = tipo;
        l.bk = bk;
        const EstadoPaineis e = CalculaPaineis(l);
        // Joining the marks in a fixed order catches an extra one too: tipo 41 with a wrong BK
        // mark would read "ipi,bk" and fail.
        QStringList vistas;
        if (e.exGatt)
            vistas << "gatt";
        if (e.exIpi)
            vistas << "ipi";
        if (e.exII)
            vistas << "ii";
        if (e.animBK)
            vistas << "bk";
        if (e.animBIT)
            vistas << "bit";
        QCOMPARE(vistas.join(','), marcas);
    }

    void semColunaUM()
    {
        LinhaPaineis l;
        // Without the UM column the panel does not apply, even when obsTAU holds a list.
        l.temUM = false;
        l.obsTAU = QStringLiteral("001;");
        QVERIFY(!CalculaPaineis(l).umAplica);
    }

    void grade()
    {
        for (int tipo : {0, 30, 40, 41, 42, 50})
            QVERIFY(!PosicaoVisivel(tipo));
        for (int tipo : {1, 2, 3, 43, 5})
            QVERIFY(PosicaoVisivel(tipo));
        QCOMPARE(FonteDescricao(0)->cor, QColor(Qt::red));
        QVERIFY(FonteDescricao(1)->negrito);
        QVERIFY(!FonteDescricao(43)->negrito);
        QCOMPARE(FonteDescricao(40)->cor, QColor(81, 162, 162));
        QVERIFY(!FonteDescricao(41));
        QVERIFY(!FonteDescricao(42));

        // Two characters replace the end of the position: "0101.21." plus "10". One character
        // gives "0101.29.1", a code of eight stands by itself and an empty one stays empty.
        QCOMPARE(NaladiTexto("0101.21.00", "10"), QStringLiteral("0101.21.10"));
        QCOMPARE(NaladiTexto("0101.29.00", "1"), QStringLiteral("0101.29.1"));
        QCOMPARE(NaladiTexto("0101.90.00", "01019000"), QStringLiteral("01019000"));
        QCOMPARE(NaladiTexto("0101.30.00", ""), QString());
        // Printed lists complete a code of two characters only.
        QCOMPARE(NaladiImpressa("0101.21.00", "10"), QStringLiteral("0101.21.10"));
        QCOMPARE(NaladiImpressa("0101.29.00", "1"), QStringLiteral("1"));
        QCOMPARE(NaladiImpressa("0101.90.00", "01019000"), QStringLiteral("01019000"));

        // The first digit of the year gives way to an x, so 2026 reads x026.
        QCOMPARE(ColunaAnoConv(QDate(2026, 1, 1)), QStringLiteral("x026"));
        QCOMPARE(ColunaAnoConv(QDate(1999, 12, 31)), QStringLiteral("x999"));
    }

    void celulaII_data()
    {
        QTest::addColumn<QString>("conv");
        QTest::addColumn<bool>("temLinha");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("no code: the line's rate") << "" << false << ""
                                                  << "16";
        QTest::newRow("code without row") << "9" << false << ""
                                          << "16";
        QTest::newRow("year rate") << "1" << true << "4"
                                   << "4";
        QTest::newRow("empty year rate: Ex text") << "2" << true << "  "
                                                  << "EX";
    }
    void celulaII()
    {
        QFETCH(QString, conv);
        QFETCH(bool, temLinha);
        QFETCH(QString, valor);
        QFETCH(QString, esperado);
        // A missing row and a row with a blank rate differ: nullopt falls back to the "16" of the
        // line, while blanks yield the Ex text. The valor column is ignored when temLinha is
        // false.
        const std::optional<QString> v = temLinha ? std::optional<QString>(valor) : std::nullopt;
        QCOMPARE(TextoII("16", conv, v, "EX"), esperado);
    }
};

QTEST_APPLESS_MAIN(tst_RegrasTEC)
#include "tst_RegrasTEC.moc"
