#pragma once

#include <QObject>
#include <functional>

class QPlainTextEdit;
class QWidget;

// The keys of the worksheet windows and the addition entry form, which see every key before
// their controls do: Enter moves to the next field (Ctrl+Enter starts a new line in the comment),
// a few fields let Enter press a button instead, and Esc leaves.
class TeclasPlanilha : public QObject
{
    Q_OBJECT
public:
    struct Acoes
    {
        // Handles Enter in a field of its own choice; true when it did.
        std::function<bool(QWidget *campo)> enter;
        std::function<void()> proximo; // the window's focus to its next field
        std::function<void()> esc;     // leaves the window
    };
    // `comentario` is the memo where Ctrl+Enter breaks the line (may be null).
    TeclasPlanilha(QWidget *janela, Acoes acoes, QPlainTextEdit *comentario);
    ~TeclasPlanilha() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_janela;
    Acoes m_acoes;
    QPlainTextEdit *m_comentario;
};

// Runs a handler the user triggered so that no error escapes it: the user reads what went
// wrong in a message box.
void Protege(QWidget *janela, const std::function<void()> &acao);
