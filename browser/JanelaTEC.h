#pragma once

#include <QMainWindow>

class QAbstractButton;
class QFrame;
class QLabel;
class QTableView;

// The main window as its commands (ComandosTEC) see it: the window itself and the parts they
// work with, so that the commands need not know the window's class nor look its parts up by
// name.
class JanelaTEC : public QMainWindow
{
public:
    using QMainWindow::QMainWindow;

    virtual QTableView *DBGrid1() const = 0;           // the tariff grid
    virtual QAbstractButton *btnFavoritos() const = 0; // opens the favourites
    virtual QFrame *Panel3() const = 0;                // the tool strip
    virtual QLabel *dou() const = 0;                   // the date of the tariff's last D.O.U.
    virtual QLabel *Label4() const = 0;                // the currency-of-the-day strip
    virtual QAbstractButton *btnResumo() const = 0;    // opens the currency summary
    virtual QAbstractButton *btnMoedaDia() const = 0;  // chooses the currency of the day
    // Clears the lookup and the description search.
    virtual void Teste1Click() = 0;
    // Loads the chapter of a position and goes to it.
    virtual void RelocalizarPosicao(const QString &position) = 0;
};
