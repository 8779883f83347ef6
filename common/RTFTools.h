#pragma once

// Text helpers of the tariff browser's windows and reports. Alltrim and Repl are the ones of
// unit Tools.
#include "common/Tools.h"

#include <QByteArray>
#include <QString>

class QPlainTextEdit;
class QTextDocument;
class QTextEdit;
class QVariant;

// Folds the accented letters of Portuguese (à â ê ô û ã õ á é í ó ú ç ü and their capitals)
// into plain ones, then removes blanks and control characters at both ends. Other letters,
// such as è or ñ, stay.
void RemoveAcentos(QString &text);
// Line n (from 0) of a text whose lines end with CR LF. Past the last line break each further
// step drops one character, so line 2 of "ab\r\ncd" is "d".
QString Retira(const QString &text, int n);

// Appends the memo's lines at the end of the rich-text editor's document, after what it holds,
// as plain paragraphs with the memo's alignment (its document's default text option). The
// windows use it to put a centred separator line after a note.
void CopiaRTF(const QPlainTextEdit &memo, QTextEdit &richText);

// A rich text stored in a text column as the RTF reader takes it: characters beyond ASCII (typed
// into the table by hand rather than escaped) become RTF Unicode escapes; plain text stays as it
// is.
QByteArray BytesRTF(const QString &texto);
// Fills a document with a stored rich text, RTF or plain: the bytes of a blob as stored, or the
// text of a text column. Replaces what the document held.
void LeRTF(const QVariant &valor, QTextDocument *documento);
