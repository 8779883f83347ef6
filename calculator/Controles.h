#pragma once

#include <QLineEdit>
#include <QList>
#include <functional>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QPlainTextEdit;
class QWidget;

// The value boxes of the worksheet windows: money, rates, weights and quantities. The box shows
// its value with thousands separators and a fixed number of decimals in the user's separators,
// and nothing when the value is 0 (so an empty-amount check also refuses 0), unless it is a box
// that shows every figure (`zeroVisivel`: totals and tax values). While the user types it shows
// the bare number.
//
// `alterado` is the box's change event: it runs at every change of the value, typed or set by
// the program, as the worksheet rules expect of a change handler.
//
// Amounts, quantities and rates are never negative: a minus typed or pasted is refused and the
// user is told why. A box that may hold a credit (a debit's amount) accepts it.
//
// A pasted figure is read as the user means it or refused with a message, never cut: with both
// separators in it the last one is the decimal separator ("1,234.56" and "1.234,56" are one
// figure), with one kind only the user's own format holds; letters, a separator out of place,
// decimals past the box's and more digits than a figure keeps are refused.
class CampoValor : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(int decimais READ decimais WRITE setDecimais)
    Q_PROPERTY(bool aceitaNegativo READ aceitaNegativo WRITE setAceitaNegativo)
    Q_PROPERTY(bool zeroVisivel READ zeroVisivel WRITE setZeroVisivel)
    Q_PROPERTY(double valor READ valor WRITE setValor NOTIFY alterado USER true)

public:
    explicit CampoValor(QWidget *parent = nullptr);

    int decimais() const { return m_decimais; }
    void setDecimais(int decimais);
    bool zeroVisivel() const { return m_zeroVisivel; }
    void setZeroVisivel(bool visivel);

    double valor() const { return m_valor; }
    // Sets the value, rounded to the box's decimals, and runs the change event.
    void setValor(double valor);
    // Nothing typed (or 0, which shows as nothing).
    bool vazio() const { return m_valor == 0; }

    bool aceitaNegativo() const { return m_aceitaNegativo; }
    void setAceitaNegativo(bool aceita) { m_aceitaNegativo = aceita; }

signals:
    void alterado();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void editado(const QString &texto);
    void mostra();
    void recusaNegativo();

    int m_decimais = 2;
    bool m_aceitaNegativo = false;
    bool m_zeroVisivel = false;
    double m_valor = 0;
    bool m_mostrando = false;
};

// What the worksheet rules expect of each kind of control when the program sets its value: an
// edit or a value box runs its change handler, a radio group and a check box their click
// handler, and a combo box none. Handlers are connected accordingly (textChanged, alterado,
// toggled, idToggled, activated); these setters keep every load and reset on that footing.
namespace Controles {

// An edit's text; its change handler runs.
void texto(QLineEdit *edit, const QString &texto);
// A combo box's entry; no handler runs. An index out of range selects nothing.
void indice(QComboBox *combo, int indice);
// A check box; its click handler runs when the state changes.
void marca(QAbstractButton *caixa, bool marcado);
// A radio group's item; its click handler runs when the choice changes. An id the group lacks
// leaves it as it is.
void item(QButtonGroup *grupo, int id);

// The combo box's entry as a choice of 0..quantidade-1; `padrao` when it holds none (an empty
// or typed text), so no out-of-range choice ever reaches a calculation.
int escolha(const QComboBox *combo, int padrao = 0);

// Runs `acao` when the focus leaves the widget for another control of the same window (not
// when the window itself loses the focus, nor for a popup). A widget's exit handlers run in the
// order they were added.
void aoSair(QWidget *widget, std::function<void()> acao);
// Runs `acao` when the user goes on from the widget by the keyboard (Tab, Enter) to a control
// outside its area (the page of a tab widget it stands on, else the box around it): the way on
// to the next page at the end of a page. A control the user clicks keeps the focus, Shift+Tab
// goes back where it came from, and a value the widget's other exit handlers refused (they keep
// the focus in the area) stops it. Runs after the handlers `aoSair` added before.
void aoDeixarArea(QWidget *widget, std::function<void()> acao);
// Runs `acao` when the user makes a choice in the combo box's open list (a click, or Enter
// there), after its change handler: the choice is complete, as when the box is left after a
// choice made with the arrow keys or the wheel.
void aoEscolherNaLista(QComboBox *combo, std::function<void()> acao);
// Runs `acao` when the focus enters `area` (a page) from a control of the same window outside
// it; the focus coming back from another window enters nothing.
void aoEntrar(QWidget *area, std::function<void()> acao);

// Tab stops once in a group of exclusive buttons, at the chosen one (the arrow keys move within
// the group), however the choice was made: a click, the arrow keys or the program.
void umaParada(const QList<QAbstractButton *> &botoes);

// An edit that turns what is typed or pasted into upper case, the caret staying where it was.
void maiusculas(QLineEdit *edit);

// Keeps the plain text of a memo within `bytes` bytes of UTF-8, as its text column holds; what
// is typed or pasted beyond that is cut at once, so nothing is cut silently when it is stored.
void limitaBytes(QPlainTextEdit *memo, int bytes);

// Characters a file name cannot hold: " * / : < > ? \ |
bool caractereDeArquivo(QChar c);
// A file-name box refuses those characters; when one is typed or pasted the user is told which
// characters a file name cannot hold.
void nomeDeArquivo(QLineEdit *edit);

// A click into a masked box beyond what is typed puts the caret at the first place left to type,
// where typing goes on (the start of an empty box), as entering it by Tab does.
void mascara(QLineEdit *edit);

// Tells the user, over the window of `campo`, why what was typed into it was refused. The box
// below it finishes its own handling of the key or paste first.
void avisa(QWidget *campo, const QString &texto);

// The text as the database column of `largura` characters holds it.
QString cabe(const QString &texto, int largura);

} // namespace Controles
