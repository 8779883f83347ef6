#include "common/CaixaCodigo.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

// The rule every code box shares for selecting and for typing over a selection.
class tst_CaixaCodigo : public QObject
{
    Q_OBJECT

private slots:
    void sobreSelecao_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("inicio");
        QTest::addColumn<int>("tamanho");
        QTest::addColumn<int>("tecla");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("depois");
        QTest::addColumn<bool>("editou");
        QTest::newRow("digit over all") << "0101.21.00" << 0 << 10 << int(Qt::Key_8) << "8"
                                        << "8" << true;
        // The code goes on from the digit typed: what followed the selection goes too.
        QTest::newRow("digit over the middle") << "0101.21.00" << 5 << 2 << int(Qt::Key_8) << "8"
                                               << "0101.8" << true;
        QTest::newRow("digit over the start") << "0101.21.00" << 0 << 9 << int(Qt::Key_8) << "8"
                                              << "8" << true;
        QTest::newRow("digit over the end") << "0101.21.00" << 5 << 5 << int(Qt::Key_3) << "3"
                                            << "0101.3" << true;
        QTest::newRow("backspace over the middle")
            << "0101.21.00" << 3 << 4 << int(Qt::Key_Backspace) << ""
            << "0100.0" << true;
        QTest::newRow("digit over a dot") << "0101.21.00" << 4 << 1 << int(Qt::Key_5) << "5"
                                          << "0101.5" << true;
        QTest::newRow("letter") << "0101.21.00" << 0 << 10 << int(Qt::Key_X) << "x"
                                << "0101.21.00" << false;
    }
    void sobreSelecao()
    {
        QFETCH(QString, texto);
        QFETCH(int, inicio);
        QFETCH(int, tamanho);
        QFETCH(int, tecla);
        QFETCH(QString, digitado);
        QFETCH(QString, depois);
        QFETCH(bool, editou);
        QLineEdit caixa(texto);
        caixa.setSelection(inicio, tamanho);
        int editada = 0;
        const QKeyEvent evento(QEvent::KeyPress, tecla, Qt::NoModifier, digitado);
        QVERIFY(CaixaCodigo::Tecla(caixa, evento, [&] { ++editada; }));
        QCOMPARE(caixa.text(), depois);
        QCOMPARE(editada, int(editou));
        // A key that types nothing a code holds leaves the selection for the next one.
        QCOMPARE(caixa.hasSelectedText(), !editou);
    }

    // Without a selection every other key is the box's own rule; Tab, Esc and commands are the
    // window's also over a selection.
    void teclasDaJanela()
    {
        QLineEdit caixa(QStringLiteral("0101.21"));
        QVERIFY(!CaixaCodigo::Tecla(
            caixa, QKeyEvent(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"))));
        caixa.selectAll();
        for (const auto &[tecla, modificador, texto] :
             {std::tuple{Qt::Key_Tab, Qt::NoModifier, "\t"},
              std::tuple{Qt::Key_Escape, Qt::NoModifier, "\x1b"},
              std::tuple{Qt::Key_D, Qt::ControlModifier, "\x04"},
              std::tuple{Qt::Key_Delete, Qt::NoModifier, "\x7f"}})
            QVERIFY(!CaixaCodigo::Tecla(
                caixa, QKeyEvent(QEvent::KeyPress, tecla, modificador, QLatin1String(texto))));
        QCOMPARE(caixa.text(), QStringLiteral("0101.21"));
    }

    void colado()
    {
        QLineEdit caixa(QStringLiteral("0101.21.00"));
        QVERIFY(!CaixaCodigo::Substitui(caixa, QStringLiteral("8471")));
        caixa.setSelection(5, 5);
        QVERIFY(CaixaCodigo::Substitui(caixa, QStringLiteral("NCM 30.12.99")));
        QCOMPARE(caixa.text(), QStringLiteral("0101.30.12")); // as many digits as there is room
    }

    void completo()
    {
        QVERIFY(CaixaCodigo::Completo(QStringLiteral("8471.30.12")));
        for (const char *texto : {"8471.30.1", "8471", "", "8471330.12", "8471.3a.12"})
            QVERIFY2(!CaixaCodigo::Completo(QLatin1String(texto)), texto);
    }
};

QTEST_MAIN(tst_CaixaCodigo)
#include "tst_CaixaCodigo.moc"
