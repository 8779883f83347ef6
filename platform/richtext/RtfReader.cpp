/*
 * Turns RTF bytes into text, formats and tables at a QTextCursor, in one pass; data without the
 * RTF signature goes in as plain text. The parser keeps a stack of brace groups: control words
 * change the top group, and characters go where its destination sends them. Body text waits in a
 * run until its format changes, and a paragraph gets its block format when it ends. Fonts, colours
 * and fields sit in tables shared by the whole parse and are looked up when a run is inserted, so
 * they have to be read before the text that uses them.
 */
#include "platform/richtext/RtfReader.h"

#include "platform/richtext/Cp1252.h"
#include "platform/richtext/PageFields.h"

#include <QColor>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Limits that keep hostile or broken input from exhausting memory or time.
constexpr int MaxDepth = 256;
// Bounds both the edges kept from a row definition and the columns a table can grow to. Cells past
// the 64th add their text to the last column.
constexpr int MaxColumns = 64;
constexpr int MaxTwips = 31680; // 22 inches, more than any page
// Applied after each digit, so the running product stays near ten thousand million at most, well
// within qint64, and the result fits an int.
constexpr qint64 MaxParameter = 1'000'000'000;

// Where the characters of a group go. Nested groups inherit it, so one skipped group silences
// everything inside it unless an inner word sets another destination.
enum class Destination
{
    Text,
    FontTable,
    ColorTable,
    FieldInstruction,
    Skip
};

enum class Script
{
    Normal,
    Super,
    Sub
};

enum class Caps
{
    None,
    All,
    Small
};

// Character properties in force in a group. The comparison decides whether a character joins the
// pending run, so a property added here splits runs without further code.
struct CharState
{
    // Key into the font table; a number that is not there leaves the font family unset.
    int font = -1;
    // 24 half-points are 12 points.
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    Script script = Script::Normal;
    Caps caps = Caps::None;
    bool hidden = false;
    // Index into the colour table; 0 and indexes past its end mean that no colour is set.
    int foreground = 0;
    int background = 0;
    // Index of the field whose result this text is, or -1. It carries the link or page-number mark
    // to the run.
    int field = -1;
    bool operator==(const CharState &) const = default;
};

// Paragraph properties, with lengths in twips (1440 to the inch). They are read when the paragraph
// ends, so a word late in a paragraph still applies to all of it.
struct ParaState
{
    Qt::Alignment alignment = Qt::AlignLeft;
    int left = 0;
    int right = 0;
    int firstLine = 0;
    int before = 0;
    int after = 0;
    bool inTable = false;
};

// One level of braces. Opening a group copies the enclosing one and closing it drops the copy,
// which restores every property at once.
struct Group
{
    Destination destination = Destination::Text;
    CharState chars;
    ParaState para;
    int unicodeSkip = 1;
    int field = -1; // the field whose group this is, for its instruction and result
};

// The instruction text is gathered first; kind and href are worked out from it when the field's
// result begins.
struct Field
{
    QString instruction;
    PageFields::Kind kind = PageFields::Kind::None;
    QString href;
};

// The row layout gathered since the last \trowd. It is read when a table is created, so
// definitions of later rows do not alter a table already open.
struct RowDefinition
{
    std::vector<int> rightEdges; // twips
    bool borders = false;
    int gap = 108;
};

// What a control word does, apart from its spelling: several spellings can share one value, such
// as the underline styles, which all become a plain underline.
enum class Word
{
    // destinations
    FontTable,
    ColorTable,
    Field,
    FieldInstruction,
    FieldResult,
    SkippedDestination,
    // document
    CodePage,
    DefaultFont,
    UnicodeSkip,
    Unicode,
    Binary,
    // characters
    Plain,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    Superscript,
    Subscript,
    NoSuperSub,
    AllCaps,
    SmallCaps,
    Hidden,
    Font,
    FontSize,
    Foreground,
    Background,
    Red,
    Green,
    Blue,
    // paragraphs
    ParagraphDefaults,
    AlignLeft,
    AlignCenter,
    AlignRight,
    AlignJustify,
    LeftIndent,
    RightIndent,
    FirstLineIndent,
    SpaceBefore,
    SpaceAfter,
    InTable,
    // breaks and special characters
    Paragraph,
    Page,
    Character,
    // tables
    RowDefaults,
    CellRight,
    CellGap,
    Border,
    Cell,
    Row,
};

struct WordInfo
{
    Word word;
    char16_t character = 0; // for Word::Character
};

using WordTable = std::unordered_map<std::string_view, WordInfo>;

// Built on the first call and shared from then on. The keys view string literals, which live as
// long as the program, so a lookup copies no text.
const WordTable &words()
{
    static const WordTable table = [] {
        WordTable t{
            {"fonttbl", {Word::FontTable}},
            {"colortbl", {Word::ColorTable}},
            {"field", {Word::Field}},
            {"fldinst", {Word::FieldInstruction}},
            {"fldrslt", {Word::FieldResult}},
            {"ansicpg", {Word::CodePage}},
            {"deff", {Word::DefaultFont}},
            {"uc", {Word::UnicodeSkip}},
            {"u", {Word::Unicode}},
            {"bin", {Word::Binary}},
            {"plain", {Word::Plain}},
            {"b", {Word::Bold}},
            {"i", {Word::Italic}},
            {"ul", {Word::Underline}},
            {"uld", {Word::Underline}},
            {"uldb", {Word::Underline}},
            {"ulw", {Word::Underline}},
            {"ulth", {Word::Underline}},
            {"uldash", {Word::Underline}},
            {"ulwave", {Word::Underline}},
            {"ulnone", {Word::UnderlineNone}},
            {"strike", {Word::Strike}},
            {"striked", {Word::Strike}},
            {"super", {Word::Superscript}},
            {"sub", {Word::Subscript}},
            {"nosupersub", {Word::NoSuperSub}},
            {"caps", {Word::AllCaps}},
            {"scaps", {Word::SmallCaps}},
            {"v", {Word::Hidden}},
            {"f", {Word::Font}},
            {"fs", {Word::FontSize}},
            {"cf", {Word::Foreground}},
            {"cb", {Word::Background}},
            {"highlight", {Word::Background}},
            {"red", {Word::Red}},
            {"green", {Word::Green}},
            {"blue", {Word::Blue}},
            {"pard", {Word::ParagraphDefaults}},
            {"ql", {Word::AlignLeft}},
            {"qc", {Word::AlignCenter}},
            {"qr", {Word::AlignRight}},
            {"qj", {Word::AlignJustify}},
            {"li", {Word::LeftIndent}},
            {"lin", {Word::LeftIndent}},
            {"ri", {Word::RightIndent}},
            {"rin", {Word::RightIndent}},
            {"fi", {Word::FirstLineIndent}},
            {"sb", {Word::SpaceBefore}},
            {"sa", {Word::SpaceAfter}},
            {"intbl", {Word::InTable}},
            {"par", {Word::Paragraph}},
            {"sect", {Word::Paragraph}},
            {"page", {Word::Page}},
            {"line", {Word::Character, 0x2028}},
            {"tab", {Word::Character, '\t'}},
            {"lquote", {Word::Character, 0x2018}},
            {"rquote", {Word::Character, 0x2019}},
            {"ldblquote", {Word::Character, 0x201C}},
            {"rdblquote", {Word::Character, 0x201D}},
            {"bullet", {Word::Character, 0x2022}},
            {"endash", {Word::Character, 0x2013}},
            {"emdash", {Word::Character, 0x2014}},
            {"enspace", {Word::Character, 0x2002}},
            {"emspace", {Word::Character, 0x2003}},
            {"qmspace", {Word::Character, 0x2005}},
            {"trowd", {Word::RowDefaults}},
            {"cellx", {Word::CellRight}},
            {"trgaph", {Word::CellGap}},
            {"cell", {Word::Cell}},
            {"row", {Word::Row}},
        };
        // Destinations whose text is not part of the body even without "\*".
        for (std::string_view name :
             {"stylesheet",   "info",      "pict",      "header",    "headerl",
              "headerr",      "headerf",   "footer",    "footerl",   "footerr",
              "footerf",      "footnote",  "object",    "xe",        "tc",
              "txe",          "rxe",       "template",  "listtable", "listoverridetable",
              "revtbl",       "rsidtbl",   "filetbl",   "themedata", "colorschememapping",
              "latentstyles", "datastore", "xmlnstbl",  "generator", "pn",
              "annotation",   "atnid",     "atnauthor", "shp",       "shppict",
              "nonshppict",   "userprops", "docvar",    "bkmkstart", "bkmkend",
              "private"})
            t.emplace(name, WordInfo{Word::SkippedDestination});
        // Which side or cell a border word names is not kept: any one of them sets the same flag
        // for the row definition.
        for (std::string_view name : {"clbrdrt", "clbrdrb", "clbrdrl", "clbrdrr", "trbrdrt",
                                      "trbrdrb", "trbrdrl", "trbrdrr", "trbrdrh", "trbrdrv"})
            t.emplace(name, WordInfo{Word::Border});
        return t;
    }();
    return table;
}

// Returns -1 for anything but a hex digit, which lets symbol() stop after fewer than two digits.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Parameters can reach a thousand million; 1000000000 becomes 31680 and -40000 becomes -31680, so
// sums and differences of edges stay small.
int clampTwips(int value)
{
    return std::clamp(value, -MaxTwips, MaxTwips);
}

using CodePage = std::array<QChar, 256>;

CodePage windows1252()
{
    CodePage page;
    for (int b = 0; b < 256; ++b)
        page[b] = Cp1252::toUnicode(static_cast<unsigned char>(b));
    return page;
}

// Single-byte code pages other than 1252 as far as this Qt build knows them; 1252 otherwise.
CodePage buildCodePage(int number)
{
    // Bytes below 0x80 keep these entries; the loop below replaces the upper half alone.
    CodePage page = windows1252();
    if (number == 1252)
        return page;
    // A number without a matching decoder is found here, before the costly loop.
    QStringDecoder probe(QStringLiteral("windows-%1").arg(number).toLatin1().constData());
    if (!probe.isValid())
        return page;
    for (int b = 0x80; b < 256; ++b) {
        // A fresh decoder for each byte, so that no state left by one byte changes the meaning of
        // the next.
        QStringDecoder decoder(QStringLiteral("windows-%1").arg(number).toLatin1().constData());
        const QString s = decoder(QByteArray(1, char(b)));
        // A lead byte decoded alone gives an error or no character. One such byte rejects the
        // whole page rather than leaving a mix of two.
        if (s.size() != 1 || decoder.hasError())
            return windows1252(); // multi-byte pages are not supported
        page[b] = s.at(0);
    }
    return page;
}

// Building a page takes a decoder per byte: each page is built once per thread, so a text that
// names its code page over and over reads as fast as one that names it once. Only the few
// numbers that name a code page are kept.
const CodePage &codePage(int number)
{
    thread_local std::unordered_map<int, CodePage> known;
    thread_local const CodePage fallback = windows1252();
    if (const auto it = known.find(number); it != known.end())
        return it->second;
    CodePage page = buildCodePage(number);
    // An unrecognised number yields a page equal to 1252. It is not stored, so a text naming many
    // made-up numbers does not grow the map.
    if (number != 1252 && page == fallback)
        return fallback;
    // References to the elements of an unordered_map survive later insertions, so the returned
    // page stays valid while this thread lives.
    return known.emplace(number, page).first->second;
}

// Serves a single run() over one input. It points into the caller's bytes and moves the caller's
// cursor, so both must outlive it.
class Parser
{
public:
    Parser(const QByteArray &data, QTextCursor &cursor)
        : m_p(data.constData()), m_end(data.constData() + data.size()), m_cursor(cursor),
          m_codePage(windows1252())
    {}

    // The edit block makes the whole import one undo step. Raw line breaks in the source carry no
    // meaning; paragraphs come from control words.
    void run()
    {
        m_cursor.beginEditBlock();
        while (m_p < m_end && !m_done) {
            const char c = *m_p++;
            switch (c) {
            case '{':
                openGroup();
                break;
            case '}':
                closeGroup();
                break;
            case '\\':
                control();
                break;
            case '\r':
            case '\n':
                break;
            default:
                byte(static_cast<unsigned char>(c));
            }
        }
        // Input that stops with groups still open keeps what was read. After a proper closing
        // brace finish() has already run and must not run twice.
        if (!m_done && !m_groups.empty())
            finish();
        m_cursor.endEditBlock();
    }

private:
    // Needs a group on the stack; callers test for an empty stack first.
    Group &top() { return m_groups.back(); }

    void openGroup()
    {
        m_skip = 0;
        m_starred = false;
        // Groups beyond the limit are counted, not stored, and their words act on the deepest
        // stored group. With 258 opening braces the counter is 2, so the first two closing braces
        // lower it and the third pops level 256.
        if (m_groups.size() >= MaxDepth) {
            ++m_overflow;
            return;
        }
        // The conditional makes a temporary copy of the top group before push_back may reallocate
        // the vector.
        m_groups.push_back(m_groups.empty() ? Group{} : top());
    }

    void closeGroup()
    {
        m_skip = 0;
        if (m_overflow > 0) {
            --m_overflow;
            return;
        }
        if (m_groups.empty())
            return;
        // The outermost group stays on the stack, because finish() still reads the paragraph and
        // character state from it.
        if (m_groups.size() == 1) {
            finish(); // the end of the document; anything after it is ignored
            m_done = true;
            return;
        }
        // The pending run needs no flush here: it carries its own copy of the character state.
        m_groups.pop_back();
    }

    // Text bytes; ';' ends a table entry in the font and colour tables.
    void byte(unsigned char c)
    {
        if (m_groups.empty())
            return;
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        // In an entry such as {\f0 Arial;} the number came from \f and the name was gathered by
        // character(); the semicolon stores the pair. An entry before any \f is dropped.
        if (c == ';' && top().destination == Destination::FontTable) {
            if (m_fontNumber >= 0)
                m_fonts[m_fontNumber] = m_fontName.trimmed();
            m_fontName.clear();
            return;
        }
        // An entry without components is stored as an invalid colour so that later indexes still
        // match: ";\red255;" gives an unset entry 0 and red as entry 1.
        if (c == ';' && top().destination == Destination::ColorTable) {
            m_colors.push_back(m_colorSet ? m_color : QColor());
            // Components the next entry leaves out count as 0.
            m_color = QColor(0, 0, 0);
            m_colorSet = false;
            return;
        }
        if (c < 0x20 && c != '\t')
            return;
        character(m_codePage[c]);
    }

    void character(QChar ch)
    {
        switch (top().destination) {
        case Destination::Text:
            text(ch);
            break;
        case Destination::FontTable:
            m_fontName += ch;
            break;
        case Destination::FieldInstruction:
            if (top().field >= 0)
                m_fields[top().field].instruction += ch;
            break;
        case Destination::ColorTable:
        case Destination::Skip:
            break;
        }
    }

    // Entered with the read position just past the backslash. A word is letters, an optional minus
    // and digits, and one space that belongs to the word.
    void control()
    {
        if (m_p >= m_end)
            return;
        const char c = *m_p;
        // The cast matters: a negative char passed to isalpha is undefined behaviour.
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++m_p;
            symbol(c);
            return;
        }
        const char *start = m_p;
        while (m_p < m_end && std::isalpha(static_cast<unsigned char>(*m_p)))
            ++m_p;
        // A view into the input, cut at 32 letters; no known word is that long, so a longer one
        // simply stays unknown.
        const std::string_view name(start, std::min<std::size_t>(m_p - start, 32));
        bool hasParameter = false;
        qint64 parameter = 0;
        bool negative = false;
        if (m_p < m_end && *m_p == '-') {
            negative = true;
            ++m_p;
        }
        while (m_p < m_end && std::isdigit(static_cast<unsigned char>(*m_p))) {
            hasParameter = true;
            parameter = std::min(parameter * 10 + (*m_p - '0'), MaxParameter);
            ++m_p;
        }
        // Just one space is the delimiter: after \b, two spaces leave one in the text.
        if (m_p < m_end && *m_p == ' ')
            ++m_p;
        if (m_groups.empty())
            return;
        const int value = int(negative ? -parameter : parameter);
        // Clears the mark whatever the word is, so \* affects the one word after it.
        const bool starred = std::exchange(m_starred, false);
        const auto it = words().find(name);
        // A starred destination may be ignored by readers that do not handle it, so the rest of
        // its group is skipped. Field instructions are the exception, as they are commonly written
        // with \* and are needed here.
        if (starred && (it == words().end() || it->second.word != Word::FieldInstruction)) {
            top().destination = Destination::Skip;
            return;
        }
        if (it == words().end()) {
            if (m_skip > 0)
                --m_skip;
            return;
        }
        if (it->second.word != Word::Unicode && m_skip > 0) {
            --m_skip;
            return;
        }
        word(it->second, hasParameter, value);
    }

    void symbol(char c)
    {
        switch (c) {
        // A byte as hex digits: \'e9 is 14 * 16 + 9 = 233, looked up in the code page. It goes
        // straight to character(), so an escaped semicolon does not end a font entry.
        case '\'': {
            int value = 0;
            int digits = 0;
            while (digits < 2 && m_p < m_end && hexValue(*m_p) >= 0) {
                value = value * 16 + hexValue(*m_p++);
                ++digits;
            }
            if (digits > 0 && !m_groups.empty()) {
                // The whole escape counts as one fallback character.
                if (m_skip > 0)
                    --m_skip;
                else if (value >= 0x20 || value == '\t')
                    character(m_codePage[value]);
            }
            return;
        }
        case '*':
            m_starred = true;
            return;
        case '\\':
        case '{':
        case '}':
            // Sent as a byte so that escaped braces and backslashes are also counted when a
            // fallback is being skipped.
            byte(static_cast<unsigned char>(c));
            return;
        // A backslash before a line break means the same as \par.
        case '\r':
        case '\n':
            if (!m_groups.empty())
                endParagraph();
            return;
        }
        if (m_groups.empty())
            return;
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        // \~ is a no-break space, \- a soft hyphen and \_ a non-breaking hyphen.
        switch (c) {
        case '~':
            character(QChar(0x00A0));
            break;
        case '-':
            character(QChar(0x00AD));
            break;
        case '_':
            character(QChar(0x2011));
            break;
        default:
            break; // \: \| and unknown symbols
        }
    }

    // Carries out a known word on the top group. The references below hold because no case pushes
    // or pops a group.
    void word(const WordInfo &info, bool hasParameter, int value)
    {
        Group &g = top();
        CharState &chars = g.chars;
        ParaState &para = g.para;
        // Toggles: \b and \b1 switch on, \b0 switches off.
        const bool on = !hasParameter || value != 0;
        switch (info.word) {
        case Word::FontTable:
            g.destination = Destination::FontTable;
            break;
        case Word::ColorTable:
            g.destination = Destination::ColorTable;
            break;
        case Word::Field:
            if (g.destination != Destination::Skip) {
                // The index is inherited by the nested groups that hold the instruction and the
                // result, which is how both find their field.
                g.field = int(m_fields.size());
                m_fields.push_back({});
            }
            break;
        case Word::FieldInstruction:
            if (g.destination != Destination::Skip)
                g.destination = g.field >= 0 ? Destination::FieldInstruction : Destination::Skip;
            break;
        case Word::FieldResult:
            if (g.destination != Destination::Skip && g.field >= 0) {
                g.destination = Destination::Text;
                // The instruction comes before the result, so it is complete now, and the kind and
                // target must be known before the first run of the result is inserted.
                resolveField(m_fields[g.field]);
                chars.field = g.field;
            }
            break;
        case Word::SkippedDestination:
            g.destination = Destination::Skip;
            break;
        case Word::CodePage:
            m_codePage = codePage(value);
            break;
        case Word::DefaultFont:
            m_defaultFont = value;
            // Also the current font, for text that comes before any \f.
            chars.font = value;
            break;
        case Word::UnicodeSkip:
            g.unicodeSkip = std::clamp(value, 0, 8);
            break;
        case Word::Unicode:
            m_skip = 0;
            if (hasParameter) {
                // Values above 32767 are written as negative 16-bit numbers: -3913 becomes 61623.
                // A character outside the basic plane arrives as two such words, whose halves meet
                // again in the run.
                const int code = value < 0 ? value + 65536 : value;
                if (code > 0 && code <= 0xFFFF)
                    character(QChar(char16_t(code)));
            }
            m_skip = g.unicodeSkip;
            break;
        case Word::Binary:
            // Jumps over raw data, whose bytes may look like braces or backslashes, and stops at
            // the end of the input.
            m_p += std::min<qint64>(std::max(value, 0), m_end - m_p);
            break;
        case Word::Plain: {
            // \plain resets the look but not the field; otherwise a link or page number would lose
            // its mark in the middle of its result.
            const int field = chars.field;
            chars = CharState{};
            chars.font = m_defaultFont;
            chars.field = field;
            break;
        }
        case Word::Bold:
            chars.bold = on;
            break;
        case Word::Italic:
            chars.italic = on;
            break;
        case Word::Underline:
            chars.underline = on;
            break;
        case Word::UnderlineNone:
            chars.underline = false;
            break;
        case Word::Strike:
            chars.strike = on;
            break;
        case Word::Superscript:
            chars.script = Script::Super;
            break;
        case Word::Subscript:
            chars.script = Script::Sub;
            break;
        case Word::NoSuperSub:
            chars.script = Script::Normal;
            break;
        case Word::AllCaps:
            chars.caps = on ? Caps::All : Caps::None;
            break;
        case Word::SmallCaps:
            chars.caps = on ? Caps::Small : Caps::None;
            break;
        case Word::Hidden:
            chars.hidden = on;
            break;
        case Word::Font:
            // In the font table \f names the entry being defined; elsewhere it selects a font.
            if (g.destination == Destination::FontTable)
                m_fontNumber = value;
            else
                chars.font = value;
            break;
        case Word::FontSize:
            // Keeps sizes between 1 and 1638 points; without a number the size returns to 12
            // points.
            chars.halfPoints = hasParameter ? std::clamp(value, 2, 3276) : 24;
            break;
        case Word::Foreground:
            chars.foreground = value;
            break;
        case Word::Background:
            chars.background = value;
            break;
        case Word::Red:
            m_color.setRed(std::clamp(value, 0, 255));
            m_colorSet = true;
            break;
        case Word::Green:
            m_color.setGreen(std::clamp(value, 0, 255));
            m_colorSet = true;
            break;
        case Word::Blue:
            m_color.setBlue(std::clamp(value, 0, 255));
            m_colorSet = true;
            break;
        case Word::ParagraphDefaults:
            // Also clears the table flag, so the next paragraph leaves the table unless \intbl
            // follows.
            para = ParaState{};
            break;
        case Word::AlignLeft:
            para.alignment = Qt::AlignLeft;
            break;
        case Word::AlignCenter:
            para.alignment = Qt::AlignHCenter;
            break;
        case Word::AlignRight:
            para.alignment = Qt::AlignRight;
            break;
        case Word::AlignJustify:
            para.alignment = Qt::AlignJustify;
            break;
        case Word::LeftIndent:
            para.left = clampTwips(value);
            break;
        case Word::RightIndent:
            para.right = clampTwips(value);
            break;
        case Word::FirstLineIndent:
            para.firstLine = clampTwips(value);
            break;
        case Word::SpaceBefore:
            para.before = clampTwips(value);
            break;
        case Word::SpaceAfter:
            para.after = clampTwips(value);
            break;
        case Word::InTable:
            para.inTable = true;
            break;
        case Word::Paragraph:
            if (g.destination == Destination::Text)
                endParagraph();
            break;
        case Word::Page:
            if (g.destination == Destination::Text) {
                endParagraph();
                // Must follow endParagraph(), which clears the flag with the paragraph it closes.
                // Within a table no break is requested.
                m_breakBefore = m_table == nullptr;
            }
            break;
        case Word::Character:
            character(QChar(info.character));
            break;
        case Word::RowDefaults:
            m_rowDefinition = RowDefinition{};
            break;
        case Word::CellRight:
            if (m_rowDefinition.rightEdges.size() < MaxColumns)
                m_rowDefinition.rightEdges.push_back(clampTwips(value));
            break;
        case Word::CellGap:
            m_rowDefinition.gap = std::clamp(value, 0, 1440);
            break;
        case Word::Border:
            m_rowDefinition.borders = true;
            break;
        case Word::Cell:
            if (g.destination == Destination::Text)
                endCell();
            break;
        case Word::Row:
            if (g.destination == Destination::Text)
                endRow();
            break;
        }
    }

    // Reads the first word as the keyword. An instruction of another kind leaves the field
    // unmarked, and its result stays ordinary text.
    static void resolveField(Field &field)
    {
        const QString instruction = field.instruction.trimmed();
        const QString keyword = instruction.section(QLatin1Char(' '), 0, 0).toUpper();
        if (keyword == QLatin1String("PAGE")) {
            field.kind = PageFields::Kind::PageNumber;
        } else if (keyword == QLatin1String("NUMPAGES")) {
            field.kind = PageFields::Kind::PageCount;
        } else if (keyword == QLatin1String("HYPERLINK")) {
            const QStringList quoted = instruction.split(QLatin1Char('"'));
            // The switch marks a target inside the document: HYPERLINK \l "Part2" splits at the
            // quotes into three pieces, the middle one is the target, and the link becomes #Part2.
            const bool local = instruction.contains(QLatin1String("\\l"));
            QString target = quoted.size() >= 3 ? quoted.at(1)
                                                : instruction.section(QLatin1Char(' '), 1, 1,
                                                                      QString::SectionSkipEmpty);
            field.href = local && !target.isEmpty() ? QLatin1Char('#') + target : target;
        }
    }

    // Text collects in a run until the character format changes. Hidden text is left out.
    void text(QChar ch)
    {
        if (top().chars.hidden)
            return;
        // Comes before the character is stored, since it may move the cursor into or out of a
        // table; the run gathered so far is inserted at the old place first.
        syncTable();
        if (!m_run.isEmpty() && !(m_runChars == top().chars))
            flush();
        if (m_run.isEmpty())
            m_runChars = top().chars;
        m_run += ch;
    }

    // Uses the state saved with the run, as the top group may have changed since. It has to run
    // before anything moves the cursor or ends the paragraph.
    void flush()
    {
        if (m_run.isEmpty())
            return;
        m_cursor.insertText(m_run, charFormat(m_runChars));
        m_run.clear();
    }

    // Turns the indexes in the state into real fonts, colours and fields, using the tables as
    // filled so far. What cannot be found is left unset, so the document's default applies.
    QTextCharFormat charFormat(const CharState &chars) const
    {
        QTextCharFormat f;
        if (const auto font = m_fonts.find(chars.font); font != m_fonts.end() && !font->isEmpty())
            f.setFontFamilies({*font});
        f.setFontPointSize(chars.halfPoints / 2.0);
        f.setFontWeight(chars.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(chars.italic);
        f.setFontUnderline(chars.underline);
        f.setFontStrikeOut(chars.strike);
        if (chars.script != Script::Normal)
            f.setVerticalAlignment(chars.script == Script::Super ? QTextCharFormat::AlignSuperScript
                                                                 : QTextCharFormat::AlignSubScript);
        if (chars.caps != Caps::None)
            f.setFontCapitalization(chars.caps == Caps::All ? QFont::AllUppercase
                                                            : QFont::SmallCaps);
        if (const QColor c = color(chars.foreground); c.isValid())
            f.setForeground(c);
        if (const QColor c = color(chars.background); c.isValid())
            f.setBackground(c);
        if (chars.field >= 0) {
            const Field &field = m_fields[chars.field];
            PageFields::mark(f, field.kind);
            if (!field.href.isEmpty()) {
                f.setAnchor(true);
                f.setAnchorHref(field.href);
            }
        }
        return f;
    }

    QColor color(int index) const
    {
        return index > 0 && index < int(m_colors.size()) ? m_colors[index] : QColor();
    }

    // Reads the top group, so it needs at least one group. A negative first-line value gives a
    // hanging indent.
    QTextBlockFormat blockFormat() const
    {
        const ParaState &para = m_groups.back().para;
        QTextBlockFormat f;
        f.setAlignment(para.alignment);
        f.setLeftMargin(para.left / RtfReader::TwipsPerPixel);
        f.setRightMargin(para.right / RtfReader::TwipsPerPixel);
        f.setTextIndent(para.firstLine / RtfReader::TwipsPerPixel);
        f.setTopMargin(para.before / RtfReader::TwipsPerPixel);
        f.setBottomMargin(para.after / RtfReader::TwipsPerPixel);
        if (m_breakBefore)
            f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        return f;
    }

    // Gives the paragraph that ends now the properties in force at its end, as RTF does.
    void closeParagraph()
    {
        // The text must be in the block before the length test below, which takes a length of 1,
        // the block's end mark alone, as empty.
        flush();
        m_cursor.setBlockFormat(blockFormat());
        if (m_cursor.block().length() == 1)
            m_cursor.setBlockCharFormat(charFormat(top().chars)); // the height of an empty line
        // The break belongs to one paragraph; the next starts without it.
        m_breakBefore = false;
    }

    void endParagraph()
    {
        // An empty paragraph marked \intbl opens its cell here, as no character has done so.
        syncTable();
        closeParagraph();
        m_cursor.insertBlock();
        // Tells blocks opened by this parser from those the caller's document already had, which
        // must not be deleted.
        ++m_paragraphs;
    }

    // Moves in or out of a table as the paragraph's \intbl says.
    void syncTable()
    {
        // While a cell is open the cursor stays in it, even if \intbl is missing; the table is
        // left once \cell or \row has closed the cell and text outside follows.
        if (top().para.inTable && !m_cellOpen)
            openCell();
        else if (!top().para.inTable && m_table && !m_cellOpen)
            closeTable();
    }

    // Puts the cursor in the cell at the current row and column, creating the table on first use
    // and growing it when a row has more cells than its definition.
    void openCell()
    {
        flush();
        if (!m_table) {
            closeParagraphBeforeTable();
            m_table = m_cursor.insertTable(
                1, int(std::max<std::size_t>(1, m_rowDefinition.rightEdges.size())), tableFormat());
            m_row = 0;
            m_column = 0;
            m_rowsUsed = 0;
        }
        // Every change of the row count makes the table rebuild its cell grid on the next
        // lookup: rows are added in doubling batches, and the spare ones go when the table
        // closes, so a table of n rows loads in time linear in n.
        if (m_row >= m_table->rows())
            m_table->appendRows(std::max(m_row - m_table->rows() + 1, m_table->rows()));
        // Counts rows really reached, for closeTable() to tell them from the spare ones.
        m_rowsUsed = std::max(m_rowsUsed, m_row + 1);
        if (m_column >= m_table->columns()) {
            if (m_table->columns() < MaxColumns)
                m_table->appendColumns(m_column - m_table->columns() + 1);
            else
                m_column = m_table->columns() - 1;
        }
        // The end of the cell, so text sent to an already filled last column is added after what
        // is there.
        m_cursor = m_table->cellAt(m_row, m_column).lastCursorPosition();
        m_cellOpen = true;
    }

    // A table follows the paragraph before it: text already in the current paragraph stays
    // before the table, and the empty paragraph a \par opened is not kept in front of it.
    void closeParagraphBeforeTable()
    {
        if (m_cursor.block().length() > 1) {
            closeParagraph();
            return;
        }
        const QTextBlock previous = m_cursor.block().previous();
        // Deletes the empty block only when it was opened here and follows an ordinary paragraph.
        // After another table it stays and keeps the two tables apart.
        if (m_paragraphs > 0 && previous.isValid() && !QTextCursor(previous).currentTable() &&
            !m_cursor.currentTable())
            m_cursor.deletePreviousChar();
    }

    // RTF gives the right edges of cells, Qt wants widths: edges at 1440 and 4320 twips make
    // columns of 1440 and 2880.
    QTextTableFormat tableFormat() const
    {
        QTextTableFormat f;
        f.setBorder(m_rowDefinition.borders ? 1 : 0);
        f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        f.setBorderCollapse(true);
        f.setCellSpacing(0);
        f.setCellPadding(m_rowDefinition.gap / RtfReader::TwipsPerPixel);
        f.setAlignment(Qt::AlignLeft);
        QList<QTextLength> widths;
        int left = 0;
        for (int right : m_rowDefinition.rightEdges) {
            // An edge that does not lie beyond the earlier ones gives a column of free width:
            // 1440, 1000, 2880 yields 1440, free, 1440.
            widths << (right > left ? QTextLength(QTextLength::FixedLength,
                                                  (right - left) / RtfReader::TwipsPerPixel)
                                    : QTextLength());
            left = std::max(left, right);
        }
        f.setColumnWidthConstraints(widths);
        return f;
    }

    void endCell()
    {
        // An empty cell has had no text to open it, yet must still take its column.
        if (!m_cellOpen)
            openCell();
        // Closes without inserting a block: the cell already has its last paragraph, and another
        // would show as a blank line.
        closeParagraph();
        m_cellOpen = false;
        ++m_column;
    }

    // A \row outside a table is ignored, and a cell still open is closed as if by \cell. The next
    // row is added when its first cell opens.
    void endRow()
    {
        if (!m_table)
            return;
        if (m_cellOpen) {
            closeParagraph();
            m_cellOpen = false;
        }
        ++m_row;
        m_column = 0;
    }

    void closeTable()
    {
        flush();
        // Batches grow a table of five rows through 1, 2 and 4 to 8, so three are removed here. At
        // least one row remains, because opening the first cell counted it.
        if (m_table->rows() > m_rowsUsed)
            m_table->removeRows(m_rowsUsed, m_table->rows() - m_rowsUsed);
        // Taken after the removal, which shifts positions. Qt keeps a block after every table, and
        // this is its start.
        m_cursor.setPosition(m_table->lastPosition() + 1);
        m_table = nullptr;
        m_cellOpen = false;
    }

    // Runs once, with a group still on the stack. The open cell is closed before the table, and
    // the cursor is outside the table before the last paragraph gets its format.
    void finish()
    {
        flush();
        if (m_cellOpen) {
            closeParagraph();
            m_cellOpen = false;
        }
        if (m_table)
            closeTable();
        closeParagraph();
        dropFinalEmptyParagraph();
    }

    // Every writer ends its last paragraph with \par; that does not start another one.
    void dropFinalEmptyParagraph()
    {
        // Text after the cursor makes the block longer than 1, so inserting in the middle of a
        // paragraph removes nothing. For "a\par b\par" the third, empty block goes and two remain.
        if (m_paragraphs == 0 || m_cursor.block().length() > 1 || m_cursor.currentTable())
            return;
        const QTextBlock previous = m_cursor.block().previous();
        // The block after a table has to stay.
        if (!previous.isValid() || QTextCursor(previous).currentTable())
            return;
        m_cursor.deletePreviousChar();
    }

    // The next byte to read.
    const char *m_p;
    const char *m_end;
    QTextCursor &m_cursor;
    CodePage m_codePage;
    std::vector<Group> m_groups;
    // Open groups beyond MaxDepth that are not on the stack.
    int m_overflow = 0;
    bool m_done = false;
    bool m_starred = false;
    int m_skip = 0;

    int m_defaultFont = 0;
    QHash<int, QString> m_fonts;
    // The font entry being read, or -1 before the first.
    int m_fontNumber = -1;
    QString m_fontName;
    std::vector<QColor> m_colors;
    QColor m_color = QColor(0, 0, 0);
    // Whether the entry being read named any component; without one it is stored as unset.
    bool m_colorSet = false;
    std::vector<Field> m_fields;

    // Body text not yet in the document; m_runChars holds its format.
    QString m_run;
    CharState m_runChars;
    bool m_breakBefore = false;
    int m_paragraphs = 0;

    RowDefinition m_rowDefinition;
    // Owned by the document; null while no table is open.
    QTextTable *m_table = nullptr;
    int m_row = 0;
    int m_rowsUsed = 0; // the table may hold spare rows beyond these
    int m_column = 0;
    // True from the opening of a cell until its \cell or \row; between cells the table is open but
    // this is false.
    bool m_cellOpen = false;
};

// Plain texts: UTF-8 when they are valid UTF-8, Windows-1252 otherwise.
QString decodePlain(const QByteArray &data)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(data);
    // An error anywhere discards the UTF-8 result, so one text never mixes two encodings.
    if (utf8.hasError()) {
        text.clear();
        text.reserve(data.size());
        for (char c : data)
            text += Cp1252::toUnicode(static_cast<unsigned char>(c));
    }
    // Pairs go first; otherwise each \r\n would become two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

namespace RtfReader {

// Accepts white space before the signature; the parser drops those bytes too, since no group is
// open yet.
bool isRtf(const QByteArray &data)
{
    int i = 0;
    while (i < data.size() && QChar::isSpace(static_cast<unsigned char>(data.at(i))))
        ++i;
    return data.mid(i, 5) == "{\\rtf";
}

// Replaces the whole content of the document, while insert() adds to what is there.
void read(const QByteArray &data, QTextDocument *document)
{
    document->clear();
    QTextCursor cursor(document);
    insert(data, cursor);
}

// Leaves the caller's cursor after the inserted content. Plain text takes on the format at the
// cursor.
void insert(const QByteArray &data, QTextCursor &cursor)
{
    if (!isRtf(data)) {
        cursor.insertText(decodePlain(data));
        return;
    }
    Parser(data, cursor).run();
}

} // namespace RtfReader
