#pragma once

#include <QLineEdit>
#include <QString>
#include <QTest>

// Types a code into a code box of a shown window and edits it every way the code boxes allow:
// Ctrl+A (where the window does not keep that key for a command of its own) and a new code typed
// over it; Shift+Home from inside the code and the code typed again over the selection;
// Shift+End from inside the code and the digit it held there typed over the selection;
// Shift+Home and Backspace over the selection. The codes it types are in the test fixture's
// tariff and its foreign tariffs. Returns the first step that went otherwise, empty when every
// step did as it should.
inline QString EditaSelecoes(QLineEdit *caixa, bool ctrlA = true)
{
    const auto confere = [caixa](const char *passo, const QString &visto, const QString &esperado) {
        return visto == esperado
                   ? QString()
                   : QStringLiteral("%1 in %2: \"%3\", not \"%4\"")
                         .arg(QLatin1String(passo), caixa->objectName(), visto, esperado);
    };
    QString erro;
    QTest::keyClicks(caixa, QStringLiteral("01012100"));
    if (!(erro = confere("typed", caixa->text(), QStringLiteral("0101.21.00"))).isEmpty())
        return erro;
    if (ctrlA) {
        QTest::keyClick(caixa, Qt::Key_A, Qt::ControlModifier);
        if (!(erro = confere("Ctrl+A", caixa->selectedText(), caixa->text())).isEmpty())
            return erro;
        QTest::keyClicks(caixa, QStringLiteral("17011400"));
        if (!(erro = confere("typed over all", caixa->text(), QStringLiteral("1701.14.00")))
                 .isEmpty())
            return erro;
    }
    const QString codigo = caixa->text();
    caixa->setCursorPosition(9);
    QTest::keyClick(caixa, Qt::Key_Home, Qt::ShiftModifier);
    if (!(erro = confere("Shift+Home", caixa->selectedText(), codigo.left(9))).isEmpty())
        return erro;
    QTest::keyClicks(caixa, QString(codigo).remove(QLatin1Char('.')));
    if (!(erro = confere("typed over the start", caixa->text(), codigo)).isEmpty())
        return erro;
    caixa->setCursorPosition(5);
    QTest::keyClick(caixa, Qt::Key_End, Qt::ShiftModifier);
    if (!(erro = confere("Shift+End", caixa->selectedText(), codigo.mid(5))).isEmpty())
        return erro;
    QTest::keyClicks(caixa, codigo.mid(5, 1));
    if (!(erro = confere("typed over the end", caixa->text(), codigo.left(6))).isEmpty())
        return erro;
    QTest::keyClick(caixa, Qt::Key_Home, Qt::ShiftModifier);
    if (!(erro = confere("Shift+Home from the end", caixa->selectedText(), caixa->text()))
             .isEmpty())
        return erro;
    QTest::keyClick(caixa, Qt::Key_Backspace);
    return confere("Backspace over all", caixa->text(), QString());
}
