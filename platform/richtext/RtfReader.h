#pragma once

#include <QByteArray>

class QTextCursor;
class QTextDocument;

// Reads the RTF that the publisher's tables carry (notes, help, bulletins, messages) into a
// QTextDocument. Input that does not start with "{\rtf" is taken as plain Windows-1252 text.
// Malformed input never fails: whatever could be read is kept.
namespace RtfReader {

// Lengths in RTF are twips; documents hold them as pixels of the 96 dpi layout.
constexpr double TwipsPerPixel = 15.0;

bool isRtf(const QByteArray &data);

// Replaces the document's contents.
void read(const QByteArray &data, QTextDocument *document);

// Inserts at the cursor, which ends after the inserted text.
void insert(const QByteArray &data, QTextCursor &cursor);

} // namespace RtfReader
