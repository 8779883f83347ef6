#pragma once

#include <QTextFormat>

class QTextCursor;
class QTextDocument;

// Page-number and page-count fields of headers and footers. A field is a run of text whose
// character format carries the field kind; the paginator replaces the run's text on each page.
namespace PageFields {

enum class Kind
{
    None = 0,
    PageNumber = 1,
    PageCount = 2
};

constexpr int KindProperty = QTextFormat::UserProperty + 0x7e1;

Kind kindOf(const QTextCharFormat &format);
void mark(QTextCharFormat &format, Kind kind);

// Inserts a field at the cursor showing `placeholder` until it is substituted.
void insert(QTextCursor &cursor, Kind kind, const QTextCharFormat &format = {},
            const QString &placeholder = QStringLiteral("1"));

// Replaces the text of every field of the document by the page number or page count.
void substitute(QTextDocument *document, int pageNumber, int pageCount);

} // namespace PageFields
