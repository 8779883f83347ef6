#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>

// Driving a window as its user does: typing into a box and leaving it, and working in a modal
// dialog the window opens.
namespace Formulario {

// Focus moves only in the active window; a dialog that closed may leave none active.
inline bool Ativa(QWidget *janela)
{
    if (janela->isActiveWindow())
        return true;
    janela->activateWindow();
    return QTest::qWaitForWindowActive(janela);
}

// Types `texto` into `campo` (replacing what it shows) and leaves it for `proximo`, which runs
// the field's change and exit handling.
inline void Digita(QWidget *campo, const QString &texto, QWidget *proximo)
{
    if (!Ativa(campo->window()))
        qFatal("the window of %s does not become active", qPrintable(campo->objectName()));
    campo->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(campo))
        edit->selectAll();
    QTest::keyClicks(campo, texto);
    proximo->setFocus();
}

// Chooses entry `indice` of the combo box in its open list with the mouse, as its user does (a
// click's release within the double-click time is not taken for a choice).
inline void EscolheNaLista(QComboBox *combo, int indice)
{
    combo->setFocus(Qt::MouseFocusReason);
    combo->showPopup();
    QAbstractItemView *lista = combo->view();
    QTRY_VERIFY(lista->isVisible());
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {},
                      lista->visualRect(lista->model()->index(indice, 0)).center());
    QTRY_VERIFY(!lista->isVisible());
}

// Runs `acao` on the modal dialog of type T as soon as it is up and has loaded itself. When a
// check in it fails, the open dialogs are closed so that the test goes on to report it.
template <typename T> void QuandoAbrir(std::function<void(T &)> acao)
{
    auto *espera = new QTimer(qApp);
    espera->setInterval(10);
    QObject::connect(espera, &QTimer::timeout, qApp, [espera, acao] {
        auto *d = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        espera->stop();
        espera->deleteLater();
        QCoreApplication::processEvents(); // a form loads itself once it shows
        acao(*d);
        if (QTest::currentTestFailed())
            while (QWidget *m = QApplication::activeModalWidget())
                m->close();
    });
    espera->start();
}

} // namespace Formulario
