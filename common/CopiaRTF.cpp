/*
 * Walks the memo's text blocks with one cursor on the target document, inside a single edit block,
 * so that one undo takes back the whole append.
 */
#include "common/CopiaRTF.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

void CopiaRTF(const QPlainTextEdit &memo, QTextEdit &richText)
{
    const QTextDocument *lines = memo.document();
    // An empty memo still has one block and would otherwise add a blank paragraph.
    if (lines->isEmpty())
        return;
    QTextBlockFormat paragraph;
    paragraph.setAlignment(lines->defaultTextOption().alignment());

    QTextDocument *document = richText.document();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    bool first = document->isEmpty(); // an empty document's one paragraph takes the first line
    for (QTextBlock line = lines->begin(); line.isValid(); line = line.next()) {
        if (!first)
            cursor.insertBlock(paragraph, QTextCharFormat());
        else
            cursor.setBlockFormat(paragraph);
        first = false;
        // The empty format keeps earlier formatting off the appended text.
        cursor.insertText(line.text(), QTextCharFormat());
    }
    cursor.endEditBlock();
}
