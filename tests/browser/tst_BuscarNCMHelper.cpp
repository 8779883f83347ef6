/*
 * Checks the builders of the SQL LIKE conditions for searching the tariff by description, without
 * a database or an application object. The helpers return either a condition with its list of
 * patterns or a whole statement with its bound values, and the tests compare counts, order and
 * exact text. Placeholders and values are matched by position, so a change in the number or order
 * of patterns has to show on both sides.
 */
#include "browser/BuscarNCMHelper.h"

#include <QTest>

class tst_BuscarNCMHelper : public QObject
{
    Q_OBJECT
private slots:
    void contagens_data()
    {
        // Each expected count is the bare text plus prefixes times endings: 11 * 115 + 1 = 1266
        // patterns for one word at the start of an item, 11 * 116 + 1 = 1277 for two words, and 10
        // * 24 + 1 = 241 for all occurrences.
        QTest::addColumn<bool>("inicio");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("padroes");
        QTest::newRow("start of item, one word") << true << "CARNES" << 1 + 11 * 115;
        QTest::newRow("start of item, two words") << true << "CARNES DE" << 1 + 11 * 116;
        QTest::newRow("all occurrences") << false << "CARNES" << 1 + 10 * 24;
    }
    void contagens()
    {
        QFETCH(bool, inicio);
        QFETCH(QString, texto);
        QFETCH(int, padroes);
        const LikeWhere w = inicio ? SelecionarInicio(texto) : SelecionarPalavraInteira(texto);
        QCOMPARE(w.padroes.size(), padroes);
        QCOMPARE(w.condicao.count(QLatin1Char('?')), padroes);
        // Only placeholders reach the statement.
        QCOMPARE(w.condicao, QStringList(padroes, "descricao LIKE ?").join(" OR "));
    }

    void ordem()
    {
        // Per prefix, indexes 1 to 23 hold the word itself and 24 to 115 its plurals, so the
        // second prefix begins at 1 + 115 = 116.
        const LikeWhere inicio = SelecionarInicio(QStringLiteral("CAFE"));
        QCOMPARE(inicio.padroes.at(0), QStringLiteral("CAFE"));
        QCOMPARE(inicio.padroes.at(1), QStringLiteral(" CAFE %")); // first prefix, first ending
        QCOMPARE(inicio.padroes.at(2), QStringLiteral(" CAFE,%"));
        QCOMPARE(inicio.padroes.at(23), QStringLiteral(" CAFE"));    // the empty ending
        QCOMPARE(inicio.padroes.at(24), QStringLiteral(" CAFEs %")); // plurals follow
        QCOMPARE(inicio.padroes.at(115), QStringLiteral(" CAFEns"));
        QCOMPARE(inicio.padroes.at(116), QStringLiteral("-  CAFE %")); // second prefix
        QCOMPARE(inicio.padroes.last(), QStringLiteral("<CAFEns"));
        QVERIFY(inicio.padroes.contains(QStringLiteral("CAFE") + QChar(0xA7) + "%"));

        // With two words the text followed directly by "%" comes first in each prefix's group, the
        // one pattern that makes 116 out of 115.
        const LikeWhere duas = SelecionarInicio(QStringLiteral("CAFE TORRADO"));
        QCOMPARE(duas.padroes.at(1), QStringLiteral(" CAFE TORRADO%"));

        // Here 24 endings go with each prefix, so index 24 closes the first prefix and 25 opens
        // the next, which is empty.
        const LikeWhere todas = SelecionarPalavraInteira(QStringLiteral("CAFE"));
        QCOMPARE(todas.padroes.at(1), QStringLiteral("% CAFE%"));
        QCOMPARE(todas.padroes.at(24), QStringLiteral("% CAFE"));
        QCOMPARE(todas.padroes.at(25), QStringLiteral("CAFE%"));
        QCOMPARE(todas.padroes.last(), QStringLiteral("<CAFE"));
    }

    void textoDoUsuarioLiteral_data()
    {
        // The typed "%", "_" and backslash must match themselves, so each gets a backslash in
        // front. Quotes stay as they are because the text travels as a bound value.
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("escapado");
        QTest::newRow("percent") << "100%"
                                 << "100\\%";
        QTest::newRow("underscore") << "A_B"
                                    << "A\\_B";
        QTest::newRow("backslash") << "A\\B"
                                   << "A\\\\B";
        QTest::newRow("quotes untouched") << "O'BRIEN \"X\""
                                          << "O'BRIEN \"X\"";
        QTest::newRow("plain") << "CARNES"
                               << "CARNES";
    }
    void textoDoUsuarioLiteral()
    {
        QFETCH(QString, texto);
        QFETCH(QString, escapado);
        QCOMPARE(EscapaLike(texto), escapado);
        const LikeWhere w = SelecionarPalavraInteira(texto);
        QCOMPARE(w.padroes.at(0), escapado);
        QCOMPARE(w.padroes.at(1), "% " + escapado + "%");
    }

    // The main window's statement when the server decides: the typed text without accents and
    // outer blanks, only placeholders in the statement, one value for each: the text alone
    // first, then the patterns.
    void consultaDaJanela()
    {
        const ConsultaDescricao inicio = ConsultaPorDescricao(QString::fromUtf8("  café "), false);
        QVERIFY(inicio.sql.startsWith(
            "SELECT c, cod FROM tec WHERE descricao LIKE ? AND (descricao LIKE ? OR "));
        QVERIFY(inicio.sql.endsWith(") ORDER BY posicao, tipo, ant"));
        // The typed text may appear among the values alone, never inside the statement.
        QVERIFY(!inicio.sql.contains("cafe"));
        // The text alone, the text itself, a test of each of the 11 prefixes with the text,
        // and the 115 endings once for each of the 6 lengths of prefix, after as many "_".
        QCOMPARE(inicio.sql.count(" LIKE ?"), 1 + 1 + 11 + 6 * 115);
        QCOMPARE(inicio.valores.size(), 1 + 1 + 11 + 6 * 115);
        QCOMPARE(inicio.valores.value(0), QVariant("%cafe%"));
        QCOMPARE(inicio.valores.value(1), QVariant("cafe"));
        QCOMPARE(inicio.valores.value(2), QVariant(" cafe%"));
        QCOMPARE(inicio.valores.value(3), QVariant("\"cafe%"));
        // Index 8 already holds an ending, so the 11 prefix tests do not all come first: they
        // would fill indexes 2 to 12.
        QCOMPARE(inicio.valores.value(8), QVariant("_cafe %"));

        const ConsultaDescricao todas = ConsultaPorDescricao(QStringLiteral("100%_A"), true);
        QCOMPARE(todas.valores.value(0), QVariant("%100\\%\\_A%"));
        QCOMPARE(todas.valores.value(2), QVariant("% 100\\%\\_A%"));
    }
};

// No application object is created, which is enough for code that handles strings alone.
QTEST_APPLESS_MAIN(tst_BuscarNCMHelper)
#include "tst_BuscarNCMHelper.moc"
