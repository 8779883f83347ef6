/*
 * Keeps page-number and page-count fields as runs of text marked by a custom character-format
 * property. insert() writes a placeholder under a marked format, and substitute() later finds such
 * runs through kindOf() and swaps in the figures. The new text keeps the mark, so the same
 * document can be substituted again.
 */
#include "platform/richtext/PageFields.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <vector>

namespace PageFields {

Kind kindOf(const QTextCharFormat &format)
{
    // A missing property reads as 0, and it and unknown numbers count as no field.
    const int value = format.intProperty(KindProperty);
    return value == int(Kind::PageNumber) || value == int(Kind::PageCount) ? Kind(value)
                                                                           : Kind::None;
}

void mark(QTextCharFormat &format, Kind kind)
{
    // Removing the property, rather than storing 0, leaves a format equal to one that was never
    // marked.
    if (kind == Kind::None)
        format.clearProperty(KindProperty);
    else
        format.setProperty(KindProperty, int(kind));
}

void insert(QTextCursor &cursor, Kind kind, const QTextCharFormat &format,
            const QString &placeholder)
{
    const QTextCharFormat outside = cursor.charFormat();
    QTextCharFormat f = format;
    mark(f, kind);
    cursor.insertText(placeholder, f);
    cursor.setCharFormat(outside); // text typed after the field is not part of it
}

void substitute(QTextDocument *document, int pageNumber, int pageCount)
{
    struct Run
    {
        int position;
        int length;
        QTextCharFormat format;
        QString text;
    };
    // Collected first: replacing text while walking the fragments would invalidate the walk.
    std::vector<Run> runs;
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const Kind kind = kindOf(fragment.charFormat());
            if (kind == Kind::None)
                continue;
            runs.push_back({fragment.position(), fragment.length(), fragment.charFormat(),
                            QString::number(kind == Kind::PageNumber ? pageNumber : pageCount)});
        }
    }
    QTextCursor cursor(document);
    // Last run first: replacing "1" by "12" shifts everything after it by one, while the positions
    // of the earlier runs still hold.
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        cursor.setPosition(it->position);
        // Selects the run, so that insertText() replaces it instead of adding to it.
        cursor.setPosition(it->position + it->length, QTextCursor::KeepAnchor);
        cursor.insertText(it->text, it->format);
    }
}

} // namespace PageFields
