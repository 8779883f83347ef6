/*
 * Cleans and cuts plain text, and moves plain or RTF text into Qt documents. LeRTF is the way in
 * for stored texts: it sends bytes straight to the RTF reader, and turns strings into ASCII with
 * BytesRTF first to see whether they are RTF. CopiaRTF adds to a document, while LeRTF replaces
 * its content.
 */
#include "common/RTFTools.h"

#include "platform/richtext/RtfReader.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVariant>

void RemoveAcentos(QString &text)
{
    // The two strings are read in parallel, so a letter added to one needs its plain form at the
    // same index in the other.
    static const QString from = QStringLiteral("àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ ");
    static const QString to = QStringLiteral("aaeouaoaeioucuAAEOUAOAEIOUCU ");
    for (QChar &c : text) {
        const qsizetype at = from.indexOf(c);
        if (at >= 0)
            c = to.at(at);
    }
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start).unicode() <= 32)
        ++start;
    while (end > start && text.at(end - 1).unicode() <= 32)
        --end;
    text = text.mid(start, end - start);
}

QString Retira(const QString &text, int n)
{
    QString rest = text;
    for (int i = 0; i < n && !rest.isEmpty(); ++i) {
        // Up to and including the CR and the LF after it; with no CR left, one character.
        const qsizetype cr = rest.indexOf(QLatin1Char('\r'));
        // For "ab\r\ncd" the CR is at 2, so 4 characters go and "cd" is left. Without a CR the
        // index is -1, and -1 + 2 removes one.
        rest.remove(0, cr + 2);
    }
    const qsizetype cr = rest.indexOf(QLatin1Char('\r'));
    return cr < 0 ? rest : rest.left(cr);
}

void CopiaRTF(const QPlainTextEdit &memo, QTextEdit &richText)
{
    const QTextDocument *lines = memo.document();
    if (lines->isEmpty())
        return;
    QTextBlockFormat paragraph;
    paragraph.setAlignment(lines->defaultTextOption().alignment());

    QTextDocument *document = richText.document();
    QTextCursor cursor(document);
    // The edit block makes the appended lines a single undo step.
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    bool first = document->isEmpty(); // an empty document's one paragraph takes the first line
    for (QTextBlock line = lines->begin(); line.isValid(); line = line.next()) {
        if (!first)
            cursor.insertBlock(paragraph, QTextCharFormat());
        else
            cursor.setBlockFormat(paragraph);
        first = false;
        cursor.insertText(line.text(), QTextCharFormat());
    }
    cursor.endEditBlock();
}

QByteArray BytesRTF(const QString &texto)
{
    QByteArray bytes;
    bytes.reserve(texto.size());
    for (const QChar c : texto) {
        if (c.unicode() < 0x80)
            bytes.append(char(c.unicode()));
        else
            bytes.append("\\u" + QByteArray::number(qint16(c.unicode())) + '?');
    }
    return bytes;
}

void LeRTF(const QVariant &valor, QTextDocument *documento)
{
    if (valor.typeId() == QMetaType::QByteArray) {
        RtfReader::read(valor.toByteArray(), documento);
        return;
    }
    const QString texto = valor.toString();
    const QByteArray bytes = BytesRTF(texto);
    // Plain text is set from `texto`, not from `bytes`, or the escapes would show up as text.
    if (RtfReader::isRtf(bytes))
        RtfReader::read(bytes, documento);
    else
        documento->setPlainText(texto);
}
