#pragma once

#include <QChar>
#include <QString>
#include <optional>

class QEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QObject;

// The rules of the position box: the box writes the dots of an NCM code itself, so whatever
// reaches it, its text is always a prefix of "dddd.dd.dd" and never ends with a dot.

// Backspace as the box receives it.
inline constexpr QChar kBackspace = QChar(8);

// The text after one key: Backspace or "." remove the last character (and a dot left at the end),
// a digit is appended with the dots the code needs, anything else changes nothing.
QString EditaPosicao(const QString &texto, QChar tecla);

// Pasted text typed into the box: only its digits count, each as if typed.
QString ColaPosicao(const QString &texto, const QString &colado);

// The display scope (`CORVANE` `Exibe`): what `param_posic` becomes once the typed text has
// its length, or nothing when that length reloads nothing.
std::optional<QString> RecargaDigitando(int exibe, const QString &texto);

// Whether a text that is not in the loaded rows counts as a miss. Under the chapter and heading
// scopes a first digit cannot be found before the reload at two characters brings its chapter,
// so it is not one.
bool FaltaReportavel(int exibe, const QString &texto);

// `param_posic` at start and after a settings change.
QString ParametroInicial(int exibe);

// A code box whose keys a window's event filter writes itself: `filtro` sees every key, and
// nothing reaches the box by its context menu, a drop or an input method.
void PreparaCaixaCodigo(QLineEdit &caixa, QObject &filtro);
// A description box that turns what the user types into upper case, keeping the cursor.
void CaixaMaiuscula(QLineEdit &caixa);
// Whether `event` is a focus the user moved to a box, not one given back when the window is
// activated again or a popup closes.
bool FocoDoUsuario(QEvent *event);
// Whether a key typed in a code box belongs to the window instead (Esc, F4, Tab, Shift+Tab and
// any Alt or Ctrl combination): the box's filter lets it pass.
bool TeclaDaJanela(const QKeyEvent &tecla);

// "Buscando..." in a description search's hit label for the life of the search. A search that
// ends without putting its outcome there (it failed) leaves the label empty, not "Buscando...".
class BuscaEmCurso
{
public:
    explicit BuscaEmCurso(QLabel &rotulo);
    ~BuscaEmCurso();
    BuscaEmCurso(const BuscaEmCurso &) = delete;
    BuscaEmCurso &operator=(const BuscaEmCurso &) = delete;

private:
    QLabel &m_rotulo;
};
