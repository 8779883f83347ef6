#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

// Windows-1252, the code page of the publisher's texts: Latin-1 except for 0x80-0x9F.
namespace Cp1252 {

QChar toUnicode(unsigned char byte);
// The byte for a character, or 0 when the code page has none.
unsigned char fromUnicode(QChar ch);

// As Windows converts: the five unassigned bytes stand for the C1 characters of the same
// number, so that every byte comes back as it was.
QChar toUnicodeWindows(unsigned char byte);
// 0 when the code page has no byte for the character.
unsigned char fromUnicodeWindows(QChar ch);

// Whole texts, converted as Windows converts them; a character the code page lacks (one per
// character, surrogate pairs included) becomes 0x1A.
QByteArray encode(const QString &text);
QString decode(const QByteArray &bytes);

} // namespace Cp1252
