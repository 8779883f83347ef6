#pragma once

#include <QApplication>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

// Walking a window's fields with Tab and Shift+Tab as its user does.
namespace Tabulacao {

// The fields the focus visits from `inicio`: `inicio` itself, then where each of `passos`
// presses of Tab (Shift+Tab with `recua`) puts it, by object name. A dialog that a press opens
// is closed and shows in the list by its class name, so a walk never blocks.
inline QStringList Percorre(QWidget *inicio, int passos, bool recua = false)
{
    QStringList nomes;
    QTimer fechaDialogos;
    fechaDialogos.setInterval(10);
    QWidget *janela = QApplication::activeModalWidget(); // the walk may be in a dialog itself
    QObject::connect(&fechaDialogos, &QTimer::timeout, [&nomes, janela] {
        if (QWidget *d = QApplication::activeModalWidget(); d && d != janela) {
            nomes << QLatin1Char('[') + QLatin1String(d->metaObject()->className()) +
                         QLatin1Char(']');
            d->close();
        }
    });
    fechaDialogos.start();
    inicio->setFocus(recua ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    nomes << inicio->objectName();
    for (int i = 0; i < passos; ++i) {
        QWidget *foco = QApplication::focusWidget();
        if (!foco)
            break;
        QTest::keyClick(foco, Qt::Key_Tab, recua ? Qt::ShiftModifier : Qt::NoModifier);
        foco = QApplication::focusWidget();
        nomes << (foco ? foco->objectName() : QStringLiteral("(none)"));
    }
    return nomes;
}

// The walk forward from the first field of `cadeia` to its last, and back: both must give the
// chain, the second reversed.
inline void Confere(QWidget *janela, const QStringList &cadeia)
{
    auto campo = [janela](const QString &nome) {
        auto *w = janela->findChild<QWidget *>(nome);
        if (!w)
            qFatal("no field %s", qPrintable(nome));
        return w;
    };
    const int passos = int(cadeia.size()) - 1;
    QCOMPARE(Percorre(campo(cadeia.first()), passos), cadeia);
    QStringList inversa(cadeia.crbegin(), cadeia.crend());
    QCOMPARE(Percorre(campo(cadeia.last()), passos, true), inversa);
}

// Where Tab from `campo` puts the focus.
inline QWidget *Avanca(QWidget *campo)
{
    campo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(campo, Qt::Key_Tab);
    return QApplication::focusWidget();
}

// Tab in a memo goes on to the next field instead of typing a tab.
inline bool TabSaiDoMemo(QPlainTextEdit *memo)
{
    const QString antes = memo->toPlainText();
    return Avanca(memo) != memo && memo->toPlainText() == antes;
}

} // namespace Tabulacao
