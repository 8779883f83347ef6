/*
 * Checks the small functions that number worksheets, validate the client, pick the quotation date,
 * work out the Siscomex fee and choose the station's address. Nearly everything is table-driven: a
 * `_data` slot fills rows and the slot of the same name runs once for each of them. The functions
 * take what they need as arguments, so neither a database nor a window is used; one call to
 * `GetLocalIP` is the exception, as it asks the machine itself. The rules on numbers hang
 * together: a client has to be small enough for its number, followed by a five-digit counter, to
 * fit a signed 32-bit ID.
 */
#include "calculator/NetworkTools.h"
#include "calculator/Numeracao.h"
#include "calculator/Tools.h"
#include "calculator/calculo/Siscomex.h"
#include "platform/Error.h"

#include <QHostAddress>
#include <QTest>

class tst_DravikTools : public QObject
{
    Q_OBJECT

private slots:
    void direita_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("last five of eight") << "00010007" << 5 << "10007";
        QTest::newRow("shorter text") << "123" << 5 << "123";
        QTest::newRow("zero") << "12345" << 0 << "";
        // A negative count gives back the whole text while zero gives none, so the two cases
        // cannot be treated as one.
        QTest::newRow("negative") << "12345" << -1 << "12345";
    }
    void direita()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QString, expected);
        QCOMPARE(Direita(text, count), expected);
    }

    void numeroPlanilha_data()
    {
        QTest::addColumn<QString>("cliente");
        QTest::addColumn<qint64>("contador");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("codigo");
        // The ID is the client times 100000 plus the counter: 12 x 100000 + 10007 = 1210007. The
        // code is that ID filled with zeros on the left to ten digits.
        QTest::newRow("client 12") << "12" << qint64(10007) << 1210007 << "0001210007";
        QTest::newRow("client 0") << "0" << qint64(10007) << 10007 << "0000010007";
        QTest::newRow("client 0 first") << "0" << qint64(10000) << 10000 << "0000010000";
        QTest::newRow("client 123") << "123" << qint64(10000) << 12310000 << "0012310000";
        // The counter keeps its five places even when small: 7 x 100000 + 1 = 700001, not 71.
        QTest::newRow("small counter") << "7" << qint64(1) << 700001 << "0000700001";
    }
    void numeroPlanilha()
    {
        QFETCH(QString, cliente);
        QFETCH(qint64, contador);
        QFETCH(int, id);
        QFETCH(QString, codigo);
        QCOMPARE(NumeroPlanilha(cliente, contador), id);
        QCOMPARE(CodigoPlanilha(id), codigo);
    }

    // A counter past 99999 would repeat the numbers of earlier worksheets; the largest client
    // reaches the top of the ID column.
    void numeroPlanilhaRefusesWrapAndOverflow()
    {
        // 21474 x 100000 + 83647 is 2147483647, the largest signed 32-bit value; one more on the
        // counter has to throw instead of turning negative.
        QCOMPARE(NumeroPlanilha(QStringLiteral("21474"), 83647), 2147483647);
        QVERIFY_THROWS_EXCEPTION(TecError, NumeroPlanilha(QStringLiteral("21474"), 83648));
        QCOMPARE(NumeroPlanilha(QStringLiteral("0"), 99999), 99999);
        // For client 0 the sum would fit easily, so this refusal comes from the counter having
        // more than five digits.
        QVERIFY_THROWS_EXCEPTION(TecError, NumeroPlanilha(QStringLiteral("0"), 100005));
    }

    void validaCliente_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("expected"); // empty: refused
        // An absent or blank argument is not refused: it means client 0.
        QTest::newRow("absent") << ""
                                << "0";
        QTest::newRow("blank") << "  "
                               << "0";
        QTest::newRow("plain") << "12"
                               << "12";
        QTest::newRow("four digits") << "9999"
                                     << "9999";
        QTest::newRow("largest") << "21474"
                                 << "21474";
        // 21475 x 100000 is already above 2147483647 before a counter is added, so no worksheet of
        // this client could be numbered.
        QTest::newRow("too large") << "21475"
                                   << "";
        // This value still fits a 32-bit integer, so a successful conversion is not enough to
        // accept it; the eleven-digit row below covers one that does not fit.
        QTest::newRow("ten digits") << "1234567890"
                                    << "";
        QTest::newRow("eleven digits") << "12345678901"
                                       << "";
        QTest::newRow("letters") << "12a"
                                 << "";
        QTest::newRow("negative") << "-1"
                                  << "";
    }
    void validaCliente()
    {
        QFETCH(QString, argument);
        QFETCH(QString, expected);
        if (expected.isEmpty()) {
            try {
                // QFAIL is reached only if nothing was thrown. The message of the error must quote
                // the argument, so that the user sees what was refused.
                ValidaCliente(argument);
                QFAIL("accepted");
            } catch (const TecError &e) {
                QVERIFY(e.message().contains(argument.trimmed()));
            }
        } else {
            QCOMPARE(ValidaCliente(argument), expected);
        }
    }

    void dataCotacaoNova_data()
    {
        QTest::addColumn<QDate>("hoje");
        QTest::addColumn<QDate>("dtFim");
        QTest::addColumn<QDate>("expected");
        const QDate fim(2026, 12, 20);
        // The result is the earlier of today and the last published day: on 28 December, with
        // rates up to the 20th, it is the 20th. A null `dtFim` sets no limit, and today is kept.
        QTest::newRow("inside the period") << QDate(2026, 12, 17) << fim << QDate(2026, 12, 17);
        QTest::newRow("last day") << fim << fim << fim;
        QTest::newRow("after the period") << QDate(2026, 12, 28) << fim << fim;
        QTest::newRow("none published") << QDate(2026, 12, 17) << QDate() << QDate(2026, 12, 17);
    }
    void dataCotacaoNova()
    {
        QFETCH(QDate, hoje);
        QFETCH(QDate, dtFim);
        QFETCH(QDate, expected);
        QCOMPARE(DataCotacaoNova(hoje, dtFim), expected);
    }

    void taxaSiscomex_data()
    {
        QTest::addColumn<int>("adicoes");
        QTest::addColumn<double>("taxa"); // negative: no fee
        QTest::newRow("0") << 0 << -1.0;
        QTest::newRow("-3") << -3 << -1.0;
        // The fee grows by bands, and the rows sit on both sides of each edge. The first addition
        // costs 154.23, the second 38.56 more, the 3rd to 5th 30.85 each, the 6th to 10th 23.14,
        // the 11th to 20th 15.42, the 21st to 50th 7.71 and those after it 3.86. For 5 additions:
        // 192.79 + 3 x 30.85 = 285.34.
        QTest::newRow("1") << 1 << 154.23;
        QTest::newRow("2") << 2 << 192.79;
        QTest::newRow("3") << 3 << 223.64;
        QTest::newRow("5") << 5 << 285.34;
        QTest::newRow("6") << 6 << 308.48;
        QTest::newRow("10") << 10 << 401.04;
        QTest::newRow("11") << 11 << 416.46;
        QTest::newRow("20") << 20 << 555.24;
        QTest::newRow("21") << 21 << 562.95;
        QTest::newRow("50") << 50 << 786.54;
        QTest::newRow("51") << 51 << 790.40;
        QTest::newRow("100") << 100 << 979.54;
    }
    void taxaSiscomex()
    {
        QFETCH(int, adicoes);
        QFETCH(double, taxa);
        const std::optional<double> fee = TaxaSiscomex(adicoes);
        if (taxa < 0) {
            QVERIFY(!fee);
            return;
        }
        QVERIFY(fee);
        // Sums of decimal fractions are not exact in binary, so the fee is compared within a
        // tolerance far below a cent.
        QVERIFY2(std::abs(*fee - taxa) < 1e-9, qPrintable(QString::number(*fee, 'f', 10)));
    }

    void enderecoLocal_data()
    {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first non-loopback")
            << QStringList{"127.0.0.1", "::1", "192.168.0.5", "10.0.0.2"} << "pc"
            << "192.168.0.5";
        QTest::newRow("debian host entry skipped") << QStringList{"127.0.1.1", "10.1.2.3"} << "pc"
                                                   << "10.1.2.3";
        QTest::newRow("IPv6 only: host name") << QStringList{"127.0.0.1", "fe80::1"} << "estacao"
                                              << "estacao";
        // The name is cut to 20 characters.
        QTest::newRow("long host name cut to the key's width")
            << QStringList{} << "a-very-long-host-name-indeed"
            << "a-very-long-host-nam";
        QTest::newRow("nothing at all") << QStringList{} << ""
                                        << "localhost";
    }
    void enderecoLocal()
    {
        QFETCH(QStringList, addresses);
        QFETCH(QString, host);
        QFETCH(QString, expected);
        QList<QHostAddress> list;
        for (const QString &a : addresses)
            list << QHostAddress(a);
        QCOMPARE(EscolheEnderecoLocal(list, host), expected);
        // The real address differs from one machine to another, so all that can be asked of it is
        // that it is not empty.
        QVERIFY(!GetLocalIP().isEmpty());
    }
};

// No widget is used, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(tst_DravikTools)
#include "tst_DravikTools.moc"
