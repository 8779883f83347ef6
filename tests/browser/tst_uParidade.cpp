/*
 * Checks currency conversion at two levels: the rules of Paridade called directly with fixed
 * numbers, and the TfrmParidade window filled in and run through its own widgets. A table of cases
 * feeds the window test, each with an amount, two currency names, a day and either the message or
 * the result to expect. The rates come from the test server, where initTestCase first adds two
 * currencies with unusable rates. A last test walks the same window by keyboard.
 */
#include "browser/DataForm.h"
#include "browser/uParidade.h"
#include "tests/support/Datas.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTest>

using Datas::segunda;

// The parity converter on the fixture's weekly rates: through the real, never over a missing
// or zero rate.
class tst_uParidade : public QObject
{
    Q_OBJECT

    std::unique_ptr<Tdm1> dm;

    // Types a conversion and runs "Calcular"; the messages the user saw.
    QStringList calcula(TfrmParidade &janela, double valor, const QString &de, const QString &para,
                        const QDate &dia)
    {
        // Has to exist before "Calcular" is clicked, so that the messages raised by the click are
        // collected and can be returned.
        DialogScript dialogs;
        // Clearing comes first because a finished conversion leaves "Calcular" disabled until
        // then.
        w<QAbstractButton>(&janela, "btnLimpa")->click();
        w<QDoubleSpinBox>(&janela, "Valor")->setValue(valor);
        // Sets the text without choosing a list item, so partial or empty names reach the window's
        // own check.
        w<QComboBox>(&janela, "cbDe")->setEditText(de);
        w<QComboBox>(&janela, "cbPara")->setEditText(para);
        w<QDateEdit>(&janela, "Data")->setDate(dia);
        w<QAbstractButton>(&janela, "btncalcula")->click();
        return dialogs.texts();
    }

private slots:
    void initTestCase()
    {
        TestServer::instance();
        dm = std::make_unique<Tdm1>(nullptr, [](bool) {});
        QVERIFY(dm->DataModuleCreate({"Velmora"}));
        // Rates the fixture does not hold: a zero and a text that is no number, the week the
        // yuan has none.
        TestServer &server = TestServer::instance();
        // The rows tie together in two ways: simbolo here equals codigo in codmoeda, and cod
        // equals codpais in codfator.
        server.exec("INSERT INTO codpais (cod, codigo, descricao, simbolo, pais) VALUES "
                    "(96, '001', 'MOEDA ZERO', 'ZZZ', 'LUGAR NENHUM'), "
                    "(97, '002', 'MOEDA TEXTO', 'TTT', 'LUGAR NENHUM')");
        server.exec(
            "INSERT INTO codmoeda (cod, codigo, descricao) VALUES (1, 'ZZZ', 'MOEDA ZERO'), "
            "(2, 'TTT', 'MOEDA TEXTO')");
        // The periods reach from five weeks back to a week ahead, so the cases dated today find a
        // row whose rate is unusable, not a day without rates.
        server.exec("INSERT INTO codfator (codpais, fator, dtini, dtfim) VALUES "
                    "(96, '0', CURDATE() - INTERVAL 5 WEEK, CURDATE() + INTERVAL 1 WEEK), "
                    "(97, 'abc', CURDATE() - INTERVAL 5 WEEK, CURDATE() + INTERVAL 1 WEEK)");
    }
    void cleanupTestCase() { dm.reset(); }

    void regras()
    {
        const QDate hoje(2024, 3, 10);
        // One day ahead is still accepted, two are not; the past has no such near limit, and a
        // null date is refused.
        QVERIFY(Paridade::DataValida(hoje.addDays(1), hoje));
        QVERIFY(Paridade::DataValida(hoje.addYears(-3), hoje));
        QVERIFY(!Paridade::DataValida(hoje.addDays(2), hoje));
        QVERIFY(!Paridade::DataValida(QDate(), hoje));
        // Codes are padded with zeros to three digits.
        QCOMPARE(Paridade::Codigo(1), QStringLiteral("001"));
        QCOMPARE(Paridade::Codigo(220), QStringLiteral("220"));
        // Amount times source rate over destination rate: 100 * 5.0 / 2.5 = 200. A zero
        // destination or a negative source gives no value instead of a number.
        QCOMPARE(Paridade::Converte(100, 5.0, 2.5), 200.0);
        QCOMPARE(Paridade::Converte(100, 5.0, 0), std::nullopt);
        QCOMPARE(Paridade::Converte(100, -1, 2), std::nullopt);
        QCOMPARE(Paridade::Taxa(0.0345678), 0.0346);
        QCOMPARE(Paridade::Taxa(6.8765432), 6.8765);
        // A rate below half of 0.0001 rounds to zero, which Converte refuses as a destination.
        QCOMPARE(Paridade::Taxa(0.00004), 0.0);
    }

    void conversoes_data()
    {
        // Qt Test runs this function first and then calls conversoes() once per row; column names
        // and types must match its QFETCH lines.
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("de");
        QTest::addColumn<QString>("para");
        QTest::addColumn<QDate>("dia");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<double>("resultado");
        const QDate hoje = QDate::currentDate();
        // 100 * 5.0 / 2.5 = 200, with both rates quoted in reais.
        QTest::newRow("dollar to Swiss franc") << 100.0 << "DOLAR DOS EUA"
                                               << "FRANCO SUICO" << hoje << "" << 200.0;
        QTest::newRow("same currency") << 123.45 << "EURO"
                                       << "EURO" << hoje << "" << 123.45;
        // The real counts as 1, so 10 * 1 / 5.0 = 2.
        QTest::newRow("through the real") << 10.0 << "REAL"
                                          << "DOLAR DOS EUA" << segunda(3) << "" << 2.0;
        // The rates count with four decimals: the yen's 0,0345678 as 0,0346.
        QTest::newRow("yen at four decimals") << 1000000.0 << "IENE"
                                              << "REAL" << hoje << "" << 34600.0;
        // 6,8765432 counts as 6,8765, giving 68.765; the full rate would give 68.765432, well
        // outside the tolerance used below.
        QTest::newRow("pound at four decimals") << 10.0 << "LIBRA ESTERLINA"
                                                << "REAL" << hoje << "" << 68.765;
        QTest::newRow("tomorrow") << 1.0 << "EURO"
                                  << "REAL" << hoje.addDays(1) << "" << 5.4321;
        QTest::newRow("day after tomorrow")
            << 1.0 << "EURO"
            << "REAL" << hoje.addDays(2) << QString::fromUtf8("Data de Cotação Inválida!") << 0.0;
        QTest::newRow("no amount") << 0.0 << "EURO"
                                   << "REAL" << hoje << QString::fromUtf8("Valor Inválido!") << 0.0;
        QTest::newRow("a prefix is no currency")
            << 1.0 << "EUR"
            << "REAL" << hoje << QString::fromUtf8("Moeda de Origem Inválida!") << 0.0;
        QTest::newRow("no destination")
            << 1.0 << "EURO"
            << "" << hoje << QString::fromUtf8("Moeda de Destino Inválida!") << 0.0;
        // The date passes the range rule but has no rates at all, which has its own message and,
        // unlike the "Erro" ones, leaves "Calcular" enabled.
        QTest::newRow("no rates that day")
            << 1.0 << "EURO"
            << "REAL" << QDate(2001, 5, 1)
            << QString::fromUtf8("Moeda ou Data de Cotação não encontrada.") << 0.0;
        QTest::newRow("the yuan has no rate that week")
            << 1.0 << "IUAN RENMINBI"
            << "REAL" << segunda(5)
            << QString::fromUtf8("Erro ao encontrar cotação de moeda de origem!") << 0.0;
        // A zero rate is reported just like a missing one, and so is the text rate in the next
        // case.
        QTest::newRow("to a currency whose rate is zero")
            << 1.0 << "EURO"
            << "MOEDA ZERO" << hoje
            << QString::fromUtf8("Erro ao encontrar cotação de moeda de destino!") << 0.0;
        QTest::newRow("from a rate that is no number")
            << 1.0 << "MOEDA TEXTO"
            << "EURO" << hoje << QString::fromUtf8("Erro ao encontrar cotação de moeda de origem!")
            << 0.0;
    }
    void conversoes()
    {
        QFETCH(double, valor);
        QFETCH(QString, de);
        QFETCH(QString, para);
        QFETCH(QDate, dia);
        QFETCH(QString, mensagem);
        QFETCH(double, resultado);
        TfrmParidade janela(*dm);
        const QStringList vistas = calcula(janela, valor, de, para, dia);
        // An empty `mensagem` demands that no dialog appeared, not one with empty text.
        QCOMPARE(vistas, mensagem.isEmpty() ? QStringList{} : QStringList{mensagem});
        // Refused conversions must leave the result at 0; the tolerance absorbs floating-point
        // error.
        QVERIFY(qAbs(janela.Resultado() - resultado) < 1e-7);
        // After a result, and after a rate that is missing, only "Limpar" goes on.
        const bool parado = mensagem.isEmpty() || mensagem.startsWith("Erro");
        // The "Erro" prefix separates a missing rate from wrong input, which the user can correct
        // and run again without clearing.
        QCOMPARE(w<QAbstractButton>(&janela, "btncalcula")->isEnabled(), !parado);
        w<QAbstractButton>(&janela, "btnLimpa")->click();
        QVERIFY(w<QAbstractButton>(&janela, "btncalcula")->isEnabled());
        QCOMPARE(janela.Resultado(), 0.0);
        QCOMPARE(w<QComboBox>(&janela, "cbDe")->currentText(), QString());
    }

    // Enter goes from box to box and converts from the date.
    void teclaEnter()
    {
        DialogScript dialogs;
        TfrmParidade janela(*dm);
        janela.show();
        // Keyboard focus needs a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        auto *valor = w<QDoubleSpinBox>(&janela, "Valor");
        valor->setFocus();
        valor->setValue(50);
        QTest::keyClick(valor, Qt::Key_Return);
        auto *de = w<QComboBox>(&janela, "cbDe");
        // Focus may move only after pending events are handled, so the check is repeated until it
        // holds or times out.
        QTRY_VERIFY(de->hasFocus());
        // Keys go to the combo's inner line edit; the lower-case name has to come out in capitals.
        QTest::keyClicks(de->lineEdit(), "franco suico");
        QCOMPARE(de->currentText(), QStringLiteral("FRANCO SUICO"));
        QTest::keyClick(de, Qt::Key_Return);
        auto *para = w<QComboBox>(&janela, "cbPara");
        QTRY_VERIFY(para->hasFocus());
        para->setEditText("DOLAR DOS EUA");
        QTest::keyClick(para, Qt::Key_Return);
        auto *data = w<QDateEdit>(&janela, "Data");
        QTRY_VERIFY(data->hasFocus());
        // The date is left as the window set it, and Enter here starts the conversion: 50 * 2.5 /
        // 5.0 = 25.
        QTest::keyClick(data, Qt::Key_Return);
        QVERIFY(dialogs.seen().isEmpty());
        QVERIFY(qAbs(janela.Resultado() - 25.0) < 1e-9);
    }
};

// Supplies main() with the application object the widgets need; the .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_uParidade)
#include "tst_uParidade.moc"
