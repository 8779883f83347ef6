/*
 * Checks the rules for typing a tariff code of the form 0101.21.00, without a window. EditaPosicao
 * takes the text and one key and returns the new text, ColaPosicao does the same for a pasted
 * string, and the remaining functions turn a scope number and the typed text into a reload
 * parameter or into the choice of reporting a miss. The slots share no state: QtTest runs a slot
 * that has a _data twin once per row, with the expected result in the last column.
 */
#include "browser/PosicaoTEC.h"

#include <QTest>

class tst_PosicaoTEC : public QObject
{
    Q_OBJECT
private slots:
    void teclas_data()
    {
        QTest::addColumn<QString>("antes");
        QTest::addColumn<QString>("teclas"); // '<' stands for Backspace
        QTest::addColumn<QString>("depois");
        // The dots cost no key: eight digits become ten characters, the first dot arriving with
        // the fifth digit and the second with the seventh.
        QTest::newRow("eight digits") << ""
                                      << "01012100"
                                      << "0101.21.00";
        QTest::newRow("dots inserted at 4 and 7") << "0101"
                                                  << "2"
                                                  << "0101.2";
        QTest::newRow("ten characters: more digits dropped") << "0101.21.00"
                                                             << "99"
                                                             << "0101.21.00";
        // Taking off the 2 leaves "0101.", and a text may not end in a dot, so the dot goes with
        // the same key.
        QTest::newRow("backspace takes the trailing dot too") << "0101.2"
                                                              << "<"
                                                              << "0101";
        QTest::newRow("dot removes like backspace") << "0101.21"
                                                    << "."
                                                    << "0101.2";
        QTest::newRow("backspace at 9 chars") << "0101.21.0"
                                              << "<"
                                              << "0101.21";
        QTest::newRow("backspace on empty") << ""
                                            << "<<"
                                            << "";
        QTest::newRow("letters and symbols change nothing") << "0101"
                                                            << "aZ%'-_ \\"
                                                            << "0101";
        QTest::newRow("letters between digits") << ""
                                                << "8a4b7c1"
                                                << "8471";
    }
    // Each key works on the result of the one before, so the rows also check the texts between
    // antes and depois. A '<' in teclas becomes kBackspace and so can't stand for itself in a row.
    void teclas()
    {
        QFETCH(QString, antes);
        QFETCH(QString, teclas);
        QFETCH(QString, depois);
        QString texto = antes;
        for (const QChar c : teclas) {
            texto = EditaPosicao(texto, c == QLatin1Char('<') ? kBackspace : c);
            // Never a malformed code on the way.
            QVERIFY2(!texto.endsWith(QLatin1Char('.')), qPrintable(texto));
            QVERIFY(texto.size() <= 10);
        }
        QCOMPARE(texto, depois);
    }

    void locateAtEveryKey()
    {
        QStringList vistos;
        QString texto;
        // Eight keys give eight texts to locate by; the fifth and the seventh lengthen the text by
        // two characters, since they bring a dot along.
        for (const QChar c : QStringLiteral("01012100")) {
            texto = EditaPosicao(texto, c);
            vistos << texto;
        }
        QCOMPARE(vistos, (QStringList{"0", "01", "010", "0101", "0101.2", "0101.21", "0101.21.0",
                                      "0101.21.00"}));
    }

    void colar_data()
    {
        QTest::addColumn<QString>("antes");
        QTest::addColumn<QString>("colado");
        QTest::addColumn<QString>("depois");
        // A typed dot deletes, a pasted one must not: handled key by key, the dot after "0101"
        // would take off a digit.
        QTest::newRow("formatted code") << ""
                                        << "0101.21.00"
                                        << "0101.21.00";
        QTest::newRow("plain digits") << ""
                                      << "84713012"
                                      << "8471.30.12";
        // Grouping goes by the joined digits 01, 01 and 2, so the dot lands after the fourth digit
        // of the whole text.
        QTest::newRow("continues the text") << "01"
                                            << "01.2"
                                            << "0101.2";
        QTest::newRow("text with quotes and SQL") << ""
                                                  << "1'; DROP TABLE tec; --7"
                                                  << "17";
        QTest::newRow("too long") << ""
                                  << "123456789012345"
                                  << "1234.56.78";
        QTest::newRow("nothing usable") << "0101"
                                        << "abc"
                                        << "0101";
    }
    void colar()
    {
        QFETCH(QString, antes);
        QFETCH(QString, colado);
        QFETCH(QString, depois);
        QCOMPARE(ColaPosicao(antes, colado), depois);
    }

    void recargas_data()
    {
        QTest::addColumn<int>("exibe");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("param"); // empty: no reload
        // Scope 0 reloads at two characters, scope 1 at two and again at four, and scope 2 at two
        // with "%" in place of the digits.
        QTest::newRow("chapter at 2") << 0 << "84"
                                      << "84%";
        QTest::newRow("chapter not at 4") << 0 << "8471"
                                          << "";
        QTest::newRow("heading at 2") << 1 << "84"
                                      << "84%";
        QTest::newRow("heading at 4") << 1 << "8471"
                                      << "8471%";
        QTest::newRow("heading not at 7") << 1 << "8471.30"
                                          << "";
        QTest::newRow("whole tariff at 2") << 2 << "17"
                                           << "%";
        QTest::newRow("whole tariff not at 1") << 2 << "1"
                                               << "";
        QTest::newRow("unknown scope") << 7 << "84"
                                       << "";
    }
    void recargas()
    {
        QFETCH(int, exibe);
        QFETCH(QString, texto);
        QFETCH(QString, param);
        const auto r = RecargaDigitando(exibe, texto);
        QCOMPARE(r.value_or(QString()), param);
    }

    void escopoInicial()
    {
        QCOMPARE(ParametroInicial(0), QStringLiteral("01%"));
        QCOMPARE(ParametroInicial(1), QStringLiteral("0101%"));
        QCOMPARE(ParametroInicial(2), QStringLiteral("%"));
        // An unknown scope starts like scope 0, though it gives no reload while typing.
        QCOMPARE(ParametroInicial(7), QStringLiteral("01%"));
    }

    void faltas_data()
    {
        QTest::addColumn<int>("exibe");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("reporta");
        // In scopes 0 and 1 a single digit is still short of the two characters that trigger a
        // reload, so a miss is not reported yet; scope 2 reports from the first digit.
        QTest::newRow("chapter, first digit") << 0 << "8" << false;
        QTest::newRow("heading, first digit") << 1 << "8" << false;
        QTest::newRow("chapter, two digits") << 0 << "84" << true;
        QTest::newRow("whole tariff, first digit") << 2 << "8" << true;
    }
    void faltas()
    {
        QFETCH(int, exibe);
        QFETCH(QString, texto);
        QFETCH(bool, reporta);
        QCOMPARE(FaltaReportavel(exibe, texto), reporta);
    }
};

QTEST_APPLESS_MAIN(tst_PosicaoTEC)
#include "tst_PosicaoTEC.moc"
