/*
 * Turns a QTextDocument into plain text, so that two documents can be compared as strings, and
 * loads fixture files from disk. The walk starts at the root frame and follows document order,
 * recursing into plain frames and expanding tables cell by cell. Each block it reaches becomes one
 * line that holds the paragraph settings and then the text runs with their character formats.
 * Nothing is cached or modified, and a property that is not printed cannot show up as a
 * difference.
 */
#pragma once

#include "platform/richtext/PageFields.h"

#include <QColor>
#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

// A readable, complete listing of what the RTF layer keeps of a document, for comparisons.
inline QString dumpFormat(const QTextCharFormat &f)
{
    // With no family set, value(0) yields an empty string, so the entry starts with a space.
    QString s = f.fontFamilies().toStringList().value(0) + QLatin1Char(' ') +
                QString::number(f.fontPointSize());
    if (f.fontWeight() >= QFont::DemiBold)
        s += QLatin1String(" b");
    if (f.fontItalic())
        s += QLatin1String(" i");
    if (f.fontUnderline())
        s += QLatin1String(" u");
    if (f.fontStrikeOut())
        s += QLatin1String(" s");
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        s += QLatin1String(" sup");
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        s += QLatin1String(" sub");
    if (f.fontCapitalization() == QFont::AllUppercase)
        s += QLatin1String(" caps");
    if (f.fontCapitalization() == QFont::SmallCaps)
        s += QLatin1String(" scaps");
    if (f.foreground().style() != Qt::NoBrush)
        s += QLatin1String(" fg") + f.foreground().color().name();
    if (f.background().style() != Qt::NoBrush)
        s += QLatin1String(" bg") + f.background().color().name();
    if (f.isAnchor())
        s += QLatin1String(" href=") + f.anchorHref();
    // Prints the enum's numeric value, so reordering Kind changes the listing.
    if (PageFields::kindOf(f) != PageFields::Kind::None)
        s += QLatin1String(" field") + QString::number(int(PageFields::kindOf(f)));
    return s;
}

inline QString dumpBlock(const QTextBlock &b)
{
    const QTextBlockFormat f = b.blockFormat();
    QString s = QStringLiteral("P a%1 l%2 r%3 f%4 t%5 b%6%7:")
                    .arg(int(f.alignment() & Qt::AlignHorizontal_Mask))
                    .arg(f.leftMargin())
                    .arg(f.rightMargin())
                    .arg(f.textIndent())
                    .arg(f.topMargin())
                    .arg(f.bottomMargin())
                    .arg(f.pageBreakPolicy() ? QStringLiteral(" break") : QString());
    // Such a block holds only its separator, so the fragment loop below would print nothing for
    // it.
    if (b.length() == 1) // an empty line's height comes from the block's character format
        s += QStringLiteral(" {%1}").arg(dumpFormat(b.charFormat()));
    for (auto it = b.begin(); !it.atEnd(); ++it)
        s += QStringLiteral(" [%1|%2]")
                 .arg(it.fragment().text(), dumpFormat(it.fragment().charFormat()));
    return s + QLatin1Char('\n');
}

inline QString dumpFrame(const QTextFrame *frame)
{
    QString s;
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        // A table is also a frame, so this test must precede the general frame branch.
        if (const auto *t = qobject_cast<const QTextTable *>(it.currentFrame())) {
            const QTextTableFormat f = t->format();
            s += QStringLiteral("TABLE %1x%2 border%3\n")
                     .arg(t->rows())
                     .arg(t->columns())
                     .arg(f.border());
            // rawValue() drops the length's type: fixed 50 and 50 percent both print w50.
            for (const QTextLength &w : f.columnWidthConstraints())
                s += QStringLiteral(" w%1").arg(w.rawValue());
            for (int r = 0; r < t->rows(); ++r) {
                for (int c = 0; c < t->columns(); ++c) {
                    // cellAt() returns a merged cell for every position it covers, so one spanning
                    // two columns is listed twice.
                    const QTextTableCell cell = t->cellAt(r, c);
                    s += QStringLiteral("CELL %1,%2\n").arg(r).arg(c);
                    for (auto ci = cell.begin(); !ci.atEnd(); ++ci)
                        s += dumpBlock(ci.currentBlock());
                }
            }
            s += QLatin1String("END TABLE\n");
        } else if (it.currentFrame()) {
            s += dumpFrame(it.currentFrame());
        } else {
            s += dumpBlock(it.currentBlock());
        }
    }
    return s;
}

inline QString dump(const QTextDocument &d)
{
    return dumpFrame(d.rootFrame());
}

inline QByteArray fixture(const QString &name)
{
    QFile f(QStringLiteral(TEC_RICHTEXT_FIXTURES "/") + name);
    // A file that cannot be opened gives the same empty array as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
