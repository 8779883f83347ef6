#pragma once

class QPlainTextEdit;
class QTextEdit;

// Appends the memo's lines at the end of the rich-text editor's document, after what it holds,
// as plain paragraphs with the memo's alignment (its document's default text option). The
// windows use it to put a centred separator line after a note.
void CopiaRTF(const QPlainTextEdit &memo, QTextEdit &richText);
