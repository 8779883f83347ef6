/*
 * Converts between Unicode and Windows-1252, by character or by whole text. One table serves
 * 0x80-0x9F both ways, indexed to decode and searched to encode; the other bytes equal their
 * character numbers. The Windows variants wrap the strict ones to fill the five gaps, and encode()
 * and decode() use them, so decoded bytes encode back unchanged.
 */
#include "platform/richtext/Cp1252.h"

#include <array>

namespace {

// 0x80-0x9F; 0 marks the five unassigned bytes.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

namespace Cp1252 {

QChar toUnicode(unsigned char byte)
{
    if (byte < 0x80 || byte > 0x9F)
        return QChar(byte);
    // 0x80 reads slot 0 and gives U+20AC; 0x81 reads an empty slot and gives U+FFFD.
    const char16_t mapped = HighControls[byte - 0x80];
    return mapped ? QChar(mapped) : QChar(QChar::ReplacementCharacter);
}

unsigned char fromUnicode(QChar ch)
{
    const char16_t u = ch.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<unsigned char>(u);
    // Empty slots cannot match, because a u of 0 has already returned above.
    for (std::size_t i = 0; i < HighControls.size(); ++i) {
        if (HighControls[i] == u)
            return static_cast<unsigned char>(0x80 + i);
    }
    return 0;
}

QChar toUnicodeWindows(unsigned char byte)
{
    const QChar c = toUnicode(byte);
    return c == QChar(QChar::ReplacementCharacter) ? QChar(byte) : c;
}

unsigned char fromUnicodeWindows(QChar ch)
{
    // U+0081 goes back to 0x81, but U+0080 gives 0: byte 0x80 belongs to U+20AC.
    if (ch.unicode() >= 0x80 && ch.unicode() <= 0x9F &&
        toUnicode(static_cast<unsigned char>(ch.unicode())) == QChar(QChar::ReplacementCharacter))
        return static_cast<unsigned char>(ch.unicode());
    return fromUnicode(ch);
}

QByteArray encode(const QString &text)
{
    constexpr char kSubstitute = 0x1A;
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Tested first because a 0 from fromUnicodeWindows() otherwise means that there is no
        // byte.
        if (c.isNull()) {
            out += '\0';
        } else if (const unsigned char byte = fromUnicodeWindows(c)) {
            out += char(byte);
        } else {
            // A pair of surrogates is one character.
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i;
            out += kSubstitute;
        }
    }
    return out;
}

QString decode(const QByteArray &bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = toUnicodeWindows(static_cast<unsigned char>(bytes.at(i)));
    return out;
}

} // namespace Cp1252
