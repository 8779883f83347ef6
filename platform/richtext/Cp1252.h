#pragma once

#include <QChar>

// Windows-1252, the code page of the publisher's texts: Latin-1 except for 0x80-0x9F.
namespace Cp1252 {

QChar toUnicode(unsigned char byte);
// The byte for a character, or 0 when the code page has none.
unsigned char fromUnicode(QChar ch);

} // namespace Cp1252
