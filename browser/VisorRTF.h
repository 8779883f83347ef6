#pragma once

#include <QString>

class QTextBrowser;
class QTextEdit;
class QWidget;

// The read-only rich-text viewers of the browser's reading windows (bulletins, legislation,
// messages, tips, notes): what they show, their links and their find command.
namespace VisorRTF {

// Shows a stored text, RTF or plain, in place of what the viewer held, caret at the start. A
// damaged RTF shows as much of it as can be read.
void Mostra(QTextEdit *visor, const QString &texto);

// Clicked links open with the desktop's program, only for http, https and mailto.
void LigaLinks(QTextBrowser *visor);

// Asks for a text and selects it from the start of the viewer; "Texto não encontrado." when it
// is not there.
void Localizar(QTextEdit *visor, QWidget *parent);

} // namespace VisorRTF
