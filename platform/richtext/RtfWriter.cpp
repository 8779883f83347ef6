/*
 * Turns a QTextDocument into RTF bytes in one pass over its frames, tables, blocks and fragments.
 * The body is built first, because characterProperties() hands out font and colour numbers on
 * demand; only then does run() know the two tables that must stand in the header before it. Frames
 * recurse through frame(), table cells and plain blocks both go through paragraph(), and runs()
 * wraps linked or page-numbered text in fields. The methods share the growing body and tables, so
 * a Writer serves for a single run().
 */
#include "platform/richtext/RtfWriter.h"

#include "platform/richtext/Cp1252.h"
#include "platform/richtext/PageFields.h"
#include "platform/richtext/RtfReader.h"

#include <QColor>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <cmath>

namespace {

// Table widths given as shares are taken of an A4 text width with 2 cm margins.
constexpr int TextWidthTwips = 9638;
// Floor for a column without a width of its own, 24 pixels. When the sized columns leave little or
// no room, the row grows past the text width instead of squeezing the open columns to nothing.
constexpr int MinColumnTwips = 360;

int twips(qreal pixels)
{
    return int(std::lround(pixels * RtfReader::TwipsPerPixel));
}

// What a run of fragments belongs to: nothing, a link or a page field.
struct FieldKey
{
    QString href;
    PageFields::Kind kind = PageFields::Kind::None;

    static FieldKey of(const QTextCharFormat &f)
    {
        return {f.isAnchor() ? f.anchorHref() : QString(), PageFields::kindOf(f)};
    }
    bool isField() const { return !href.isEmpty() || kind != PageFields::Kind::None; }
    bool operator==(const FieldKey &) const = default;
};

class Writer
{
public:
    explicit Writer(const QTextDocument *document) : m_document(document) {}

    QByteArray run()
    {
        m_colors << QColor(); // index 0: the automatic colour
        frame(m_document->rootFrame());
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
        for (int i = 0; i < m_fonts.size(); ++i)
            out += "{\\f" + QByteArray::number(i) + "\\fnil " + escaped(m_fonts.at(i)) + ";}";
        out += "}{\\colortbl;";
        // The lone semicolon above is entry 0, so the colours written here start at 1 and keep the
        // numbers that \cf and \highlight already use in the body.
        for (int i = 1; i < m_colors.size(); ++i) {
            const QColor &c = m_colors.at(i);
            out += "\\red" + QByteArray::number(c.red()) + "\\green" +
                   QByteArray::number(c.green()) + "\\blue" + QByteArray::number(c.blue()) + ";";
        }
        out += "}\n" + m_body + "}\n";
        return out;
    }

private:
    // Blocks end with \par (or \page before a page break); the reader drops the empty paragraph
    // a final \par would open. The empty block that always follows a table at the end is implied.
    void frame(const QTextFrame *frame)
    {
        bool afterTable = false;
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (const QTextFrame *child = it.currentFrame()) {
                if (const auto *t = qobject_cast<const QTextTable *>(child))
                    table(t);
                else
                    this->frame(child);
                afterTable = true;
                continue;
            }
            const QTextBlock b = it.currentBlock();
            auto next = it;
            ++next;
            const bool last = next.atEnd();
            paragraph(b, false);
            // The block after a final table is still written, as its \pard ends the \intbl state;
            // only the \par is left out.
            if (last && afterTable && b.length() == 1)
                break;
            // In Qt the break belongs to the block that follows, in RTF it stands between the
            // paragraphs, so the current paragraph looks one step ahead and closes with \page.
            const bool pageBreak = !last && !next.currentFrame() &&
                                   next.currentBlock().blockFormat().pageBreakPolicy() &
                                       QTextFormat::PageBreak_AlwaysBefore;
            m_body += pageBreak ? "\\page\n" : "\\par\n";
            afterTable = false;
        }
    }

    // RTF knows a table only as a sequence of rows, so each row repeats the full definition with
    // all its edges before its cells. A row must hold as many \cell marks as \cellx edges, or the
    // texts after a gap slip into the wrong columns.
    void table(const QTextTable *t)
    {
        const QTextTableFormat format = t->format();
        const QList<int> edges = rightEdges(format, t->columns());
        for (int r = 0; r < t->rows(); ++r) {
            m_body += "\\trowd\\trgaph" + QByteArray::number(twips(format.cellPadding()));
            for (int edge : edges) {
                if (format.border() > 0)
                    m_body += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                              "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
                m_body += "\\cellx" + QByteArray::number(edge);
            }
            m_body += "\n";
            for (int c = 0; c < t->columns(); ++c) {
                const QTextTableCell cell = t->cellAt(r, c);
                // cellAt() gives the same merged cell for each position it covers. Its text goes
                // out at its top left position, and the others write an empty cell to keep the
                // count.
                if (cell.row() != r || cell.column() != c) { // covered by a merged cell
                    m_body += "\\pard\\intbl\\cell\n";
                    continue;
                }
                for (auto it = cell.begin(); !it.atEnd(); ++it) {
                    if (it.currentFrame())
                        continue; // nested tables are flattened away
                    paragraph(it.currentBlock(), true);
                    auto next = it;
                    ++next;
                    m_body += next.atEnd() ? "\\cell\n" : "\\par\n";
                }
            }
            m_body += "\\row\n";
        }
    }

    // \cellx takes the right edge of a cell, not its width, so the widths are summed up. With a
    // first column fixed at 200 pixels and two open ones, the first takes 3000 twips, the share is
    // (9638 - 3000) / 2 = 3319, and the edges are 3000, 6319 and 9638.
    static QList<int> rightEdges(const QTextTableFormat &format, int columns)
    {
        const QList<QTextLength> constraints = format.columnWidthConstraints();
        QList<int> widths(columns, 0);
        int used = 0;
        int open = 0;
        for (int c = 0; c < columns; ++c) {
            const QTextLength length = c < constraints.size() ? constraints.at(c) : QTextLength();
            if (length.type() == QTextLength::FixedLength)
                widths[c] = twips(length.rawValue());
            else if (length.type() == QTextLength::PercentageLength)
                widths[c] = int(std::lround(length.rawValue() * TextWidthTwips / 100.0));
            else
                ++open;
            used += widths[c];
        }
        const int share = open ? std::max(MinColumnTwips, (TextWidthTwips - used) / open) : 0;
        QList<int> edges;
        int edge = 0;
        for (int w : widths) {
            edge += w > 0 ? w : share;
            edges << edge;
        }
        return edges;
    }

    // \pard and \plain reset the paragraph and character state, so each paragraph states its whole
    // format and depends on nothing before it. That is also why \intbl is repeated in each
    // paragraph of a cell.
    void paragraph(const QTextBlock &block, bool inTable)
    {
        const QTextBlockFormat f = block.blockFormat();
        m_body += "\\pard\\plain";
        if (inTable)
            m_body += "\\intbl";
        const Qt::Alignment a = f.alignment();
        m_body += a & Qt::AlignHCenter                                               ? "\\qc"
                  : a & Qt::AlignJustify                                             ? "\\qj"
                  : a & (Qt::AlignRight | Qt::AlignTrailing) && !(a & Qt::AlignLeft) ? "\\qr"
                                                                                     : "\\ql";
        length("\\li", f.leftMargin());
        length("\\ri", f.rightMargin());
        length("\\fi", f.textIndent());
        length("\\sb", f.topMargin());
        length("\\sa", f.bottomMargin());
        // A block's length counts its separator, so 1 means no text. There are no fragments to
        // take a font from, and the block's own character format supplies it.
        if (block.length() == 1) { // an empty line keeps its height
            m_body += characterProperties(block.charFormat()) + " ";
            return;
        }
        runs(block);
    }

    // Zero is the default after \pard and is left out. Negative values are written, so a hanging
    // indent of -24 pixels becomes \fi-360.
    void length(const char *word, qreal pixels)
    {
        if (const int t = twips(pixels))
            m_body += word + QByteArray::number(t);
    }

    // A field opens when the key changes and stays open while it is the same, so a link with one
    // bold word in the middle is one field whose result holds three groups.
    void runs(const QTextBlock &block)
    {
        FieldKey open;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const FieldKey key = FieldKey::of(fragment.charFormat());
            if (!(key == open)) {
                if (open.isField())
                    m_body += "}}";
                if (key.isField())
                    m_body += "{\\field{\\*\\fldinst " + instruction(key) + "}{\\fldrslt ";
                open = key;
            }
            // The group confines the properties to this fragment. The space ends the last control
            // word and is not part of the text.
            m_body += "{" + characterProperties(fragment.charFormat()) + " " +
                      escaped(fragment.text()) + "}";
        }
        // A field that reaches the end of the block is closed here, otherwise the braces of the
        // whole file would no longer match.
        if (open.isField())
            m_body += "}}";
    }

    // A page field takes precedence over a link. Quotes are removed from the address because they
    // delimit it in the instruction.
    static QByteArray instruction(const FieldKey &key)
    {
        switch (key.kind) {
        case PageFields::Kind::PageNumber:
            return "PAGE";
        case PageFields::Kind::PageCount:
            return "NUMPAGES";
        case PageFields::Kind::None:
            break;
        }
        QString href = key.href;
        href.remove(QLatin1Char('"'));
        // "#notes" gives HYPERLINK \\l "notes": \l is the switch for a target inside the document,
        // and RTF needs its backslash doubled.
        return href.startsWith(QLatin1Char('#'))
                   ? "HYPERLINK \\\\l \"" + escaped(href.mid(1)) + "\""
                   : "HYPERLINK \"" + escaped(href) + "\"";
    }

    // Properties missing from the fragment come from the document's default font. \fs counts half
    // points, so 10.5 points become \fs21; a default font sized in pixels reports no point size,
    // and 12 is used.
    QByteArray characterProperties(const QTextCharFormat &f)
    {
        const QFont font = m_document->defaultFont();
        const QStringList families = f.fontFamilies().toStringList();
        const QString family = !families.isEmpty() ? families.first() : font.family();
        const qreal points = f.fontPointSize() > 0   ? f.fontPointSize()
                             : font.pointSizeF() > 0 ? font.pointSizeF()
                                                     : 12.0;
        QByteArray p = "\\f" + QByteArray::number(fontIndex(family)) + "\\fs" +
                       QByteArray::number(std::lround(points * 2));
        if (f.fontWeight() >= QFont::DemiBold)
            p += "\\b";
        if (f.fontItalic())
            p += "\\i";
        if (f.fontUnderline())
            p += "\\ul";
        if (f.foreground().style() != Qt::NoBrush)
            p += "\\cf" + QByteArray::number(colorIndex(f.foreground().color()));
        if (f.background().style() != Qt::NoBrush)
            p += "\\highlight" + QByteArray::number(colorIndex(f.background().color()));
        return p;
    }

    int fontIndex(const QString &family)
    {
        int i = int(m_fonts.indexOf(family));
        if (i < 0) {
            i = int(m_fonts.size());
            m_fonts << family;
        }
        return i;
    }

    // The search starts at 1, so a real colour never gets the automatic entry. Alpha is ignored:
    // colours that differ only in it share one entry.
    int colorIndex(const QColor &color)
    {
        const QColor opaque = color.toRgb();
        for (int i = 1; i < m_colors.size(); ++i) {
            if (m_colors.at(i).rgb() == opaque.rgb())
                return i;
        }
        m_colors << opaque;
        return int(m_colors.size()) - 1;
    }

    static QByteArray escaped(const QString &text)
    {
        QByteArray out;
        out.reserve(text.size());
        for (QChar ch : text) {
            const char16_t u = ch.unicode();
            if (u == '\\' || u == '{' || u == '}') {
                out += '\\';
                out += char(u);
            } else if (u == '\t') {
                out += "\\tab ";
            } else if (u == 0x2028 || u == QChar::ParagraphSeparator) {
                out += "\\line ";
            } else if (u < 0x20 || u == QChar::ObjectReplacementCharacter) {
                continue; // control characters; pictures are not written
            } else if (u < 0x80) {
                out += char(u);
            } else if (const unsigned char b = Cp1252::fromUnicode(ch)) {
                out += "\\'" + QByteArray::number(b, 16).rightJustified(2, '0');
            } else {
                out += "\\u" + QByteArray::number(qint16(u)) + "?";
            }
        }
        return out;
    }

    const QTextDocument *m_document;
    QByteArray m_body;
    QStringList m_fonts;
    QList<QColor> m_colors;
};

} // namespace

namespace RtfWriter {

QByteArray write(const QTextDocument *document)
{
    return Writer(document).run();
}

} // namespace RtfWriter
