/*
 * Checks the text scrambling used for stored values, both through EnCript and DeCript and through
 * the TCriptografa class beneath. Fixed pairs of text and hex pin the exact output, since values
 * already stored must remain readable. Other tests cover the conversion to Windows-1252, the raw
 * bytes, the properties that follow one another, and the errors for bad input.
 */
#include "common/Cripto.h"
#include "platform/Error.h"

#include <QTest>

class tst_Cripto : public QObject
{
    Q_OBJECT

private slots:
    void knownTexts_data()
    {
        QTest::addColumn<QString>("clear");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("hex");
        QTest::newRow("one char") << "A" << 1976 << "7B";
        QTest::newRow("two chars") << "AB" << 12 << "7172";
        QTest::newRow("database name") << "tec" << 1976 << "595C4D";
        // "tec" and "TEC" differ by 0x20 in each letter, and so do the results: 59 and 79, 5C and
        // 7C, 4D and 6D. That is how an XOR with the same key bytes behaves.
        QTest::newRow("upper case name") << "TEC" << 1976 << "797C6D";
        QTest::newRow("one-digit key") << "senha@123" << 7 << "0B0B0B7B5D55505A33";
        QTest::newRow("accents as cp1252") << QString::fromUtf8("Ação") << 1976 << "55DADE74";
        QTest::newRow("longer than key") << "abcdefghij" << 123 << "595C5C515E525D58585D";
        QTest::newRow("empty") << "" << 1976 << "";
    }
    void knownTexts()
    {
        QFETCH(QString, clear);
        QFETCH(int, key);
        QFETCH(QString, hex);
        QCOMPARE(EnCript(clear, key), hex);
        QCOMPARE(DeCript(hex, key), clear);
        // Hex digits are accepted in either case, though EnCript writes capitals.
        QCOMPARE(DeCript(hex.toLower(), key), clear);
    }

    // Texts are converted to Windows-1252 as Windows converts them: the values stored by the
    // programs before stay readable, and what they write stays the same.
    void textsInTheCodePage_data()
    {
        QTest::addColumn<QString>("clear");
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("back");
        QTest::newRow("euro sign, 0x80")
            << QString::fromUtf8("€uro") << "554B4CB5" << QString::fromUtf8("€uro");
        QTest::newRow("unassigned byte kept") << QString(QChar(0x81)) + "x"
                                              << "42B8" << QString(QChar(0x81)) + "x";
        // A character outside the page is stored as the single byte 0x1A, so the way back gives
        // that character and not the original. The surrogate pair also becomes one byte, hence the
        // same three-byte hex in both rows.
        const QString sub = QString("a") + QChar(0x1A) + "b";
        QTest::newRow("character the page lacks") << QString::fromUtf8("a中b") << "582358" << sub;
        QTest::newRow("pair of surrogates, one character")
            << QStringLiteral("a\U0001F600b") << "582358" << sub;
    }
    void textsInTheCodePage()
    {
        QFETCH(QString, clear);
        QFETCH(QString, hex);
        QFETCH(QString, back);
        QCOMPARE(EnCript(clear, 1976), hex);
        QCOMPARE(DeCript(hex, 1976), back);
    }

    void everyByteRoundTrips()
    {
        // Works on bytes, not text, so that the zero byte and the values the code page leaves
        // unassigned are covered too.
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        const QByteArray s = TCriptografa::scramble(all, "1976");
        QCOMPARE(s.size(), all.size());
        QCOMPARE(TCriptografa::unscramble(s, "1976"), all);
    }

    void propertiesStayInStep()
    {
        TCriptografa c;
        c.setKey("1976");
        c.setText("tec");
        QCOMPARE(c.CriptoHex(), QString("595C4D"));
        QCOMPARE(c.CriptoBin(), QByteArray::fromHex("595C4D"));
        c.setKey("1976"); // same key keeps the values
        QCOMPARE(c.Text(), QString("tec"));
        c.setKey("42"); // another key clears them
        QVERIFY(c.Text().isEmpty() && c.CriptoBin().isEmpty() && c.CriptoHex().isEmpty());
        // The key has to be set before the data, because changing it clears the text and both
        // encoded forms.
        c.setKey("1976");
        c.setCriptoBin(QByteArray::fromHex("797C6D"));
        QCOMPARE(c.Text(), QString("TEC"));
        QCOMPARE(c.CriptoHex(), QString("797C6D"));
    }

    void oneCharacterKeyUsesItEverywhere()
    {
        // key "7": every position XORs with '7' + p
        const QByteArray s = TCriptografa::scramble("aaa", "7");
        QCOMPARE(s, QByteArray::fromHex("59585B")); // 'a' ^ 0x38, ^ 0x39, ^ 0x3A
    }

    // Seven digits make three whole bytes, 59 5C 4D; the last 7 has no partner and is dropped
    // without an error.
    void oddTrailingDigitIsIgnored() { QCOMPARE(DeCript("595C4D7", 1976), QString("tec")); }

    void badInputGivesAClearError()
    {
        QVERIFY_THROWS_EXCEPTION(TecError, DeCript("59ZZ4D", 1976));
        QVERIFY_THROWS_EXCEPTION(TecError, DeCript("tec", 1976));
        TCriptografa c;
        // An empty key is refused, as there would be no character to scramble with.
        QVERIFY_THROWS_EXCEPTION(TecError, c.setKey(QString()));
        // a failed decode leaves the previous values alone
        c.setKey("1976");
        c.setText("tec");
        QVERIFY_THROWS_EXCEPTION(TecError, c.setCriptoHex("XYZW"));
        QCOMPARE(c.Text(), QString("tec"));
    }
};

// Nothing here uses widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(tst_Cripto)
#include "tst_Cripto.moc"
