#pragma once

#include <QByteArray>

class QTextDocument;

// Writes a QTextDocument as RTF (Windows-1252 with \u escapes for other characters) that
// RtfReader and common word processors read back with the same formatting: fonts, sizes,
// bold, italic, underline, colours, alignment, indents, spacing, page breaks, simple tables,
// links and page fields.
namespace RtfWriter {

QByteArray write(const QTextDocument *document);

} // namespace RtfWriter
