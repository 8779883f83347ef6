#pragma once

#include <QString>
#include <functional>

class QKeyEvent;
class QLineEdit;

// The code boxes whose text their window writes key by key ("dddd.dd.dd", the dots put in by
// the box): what selects in them and what typing does to a selection, alike in every one. Each
// window's key filter asks Tecla first and applies its own rule to the keys Tecla leaves.
namespace CaixaCodigo {

// Ctrl+A selects the whole text, Shift+Home from the caret to the start, Shift+End from the
// caret to the end; Shift, Ctrl or Alt alone change nothing. With text selected, a digit
// replaces the selection and what follows it (the code goes on from the digit, as the box
// writes codes from their start), and Backspace removes the selection, the rest of the code
// closing up; the dots stay in the places of dddd.dd.dd, and `editou` runs. Any other key that
// types leaves the box as it is. True when the key was one of these, false when it is the
// window's: its rule, or its command.
bool Tecla(QLineEdit &caixa, const QKeyEvent &tecla, const std::function<void()> &editou = {});

// The digits of `texto` in place of the selection and what follows it (a paste over it), as
// many as the code has room for; with no digit, the selection removed. False when nothing is
// selected or no digit fits.
bool Substitui(QLineEdit &caixa, const QString &texto);

// Whether `codigo` is a whole code, dddd.dd.dd.
bool Completo(const QString &codigo);

} // namespace CaixaCodigo
