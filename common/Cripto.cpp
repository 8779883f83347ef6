/*
 * Scrambling reverses the bytes and XORs them with a key stream that depends on position;
 * unscrambling undoes the two steps in the opposite order. A TCriptografa holds one value as text,
 * bytes and hexadecimal, and setting one form derives the other two under the current key, so the
 * key has to be set first. EnCript and DeCript wrap that sequence for a numeric key.
 */
#include "common/Cripto.h"

#include "platform/Error.h"
#include "platform/richtext/Cp1252.h"

#include <algorithm>

namespace {

// Position p (from 1) uses key character number (p mod L) + 1, and adds p to its code.
QByteArray xorWithKey(const QByteArray &in, const QByteArray &key)
{
    if (key.isEmpty())
        throw TecError(QStringLiteral("A chave de criptografia não pode ser vazia."));
    QByteArray out(in.size(), '\0');
    const qsizetype len = key.size();
    for (qsizetype i = 0; i < in.size(); ++i) {
        const qsizetype p = i + 1;
        // With the key "1976" the first byte uses '9' (57) plus 1, and the fourth wraps round to
        // '1' (49) plus 4.
        const auto k = static_cast<unsigned char>(key.at(p % len));
        out[i] = static_cast<char>(static_cast<unsigned char>(in.at(i)) ^ ((k + p) & 0xFF));
    }
    return out;
}

QByteArray reversed(QByteArray bytes)
{
    std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

} // namespace

TCriptografa::TCriptografa() : m_key(QStringLiteral("#$%&")) {}

QByteArray TCriptografa::scramble(const QByteArray &clear, const QString &key)
{
    return xorWithKey(reversed(clear), Cp1252::encode(key));
}

QByteArray TCriptografa::unscramble(const QByteArray &scrambled, const QString &key)
{
    return reversed(xorWithKey(scrambled, Cp1252::encode(key)));
}

QString TCriptografa::toHex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QByteArray TCriptografa::fromHex(const QString &hex)
{
    const QString upper = hex.toUpper();
    QByteArray out;
    out.reserve(upper.size() / 2);
    auto digit = [&](QChar c) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return c.unicode() - '0';
        if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            return c.unicode() - 'A' + 10;
        throw TecError(
            QStringLiteral("Valor criptografado inválido: \"%1\" não é hexadecimal.").arg(hex));
    };
    // Stops before an unpaired last digit: "ABC" gives the one byte AB.
    for (qsizetype i = 0; i + 1 < upper.size(); i += 2)
        out.append(static_cast<char>(digit(upper.at(i)) * 16 + digit(upper.at(i + 1))));
    return out;
}

void TCriptografa::setKey(const QString &key)
{
    if (key.isEmpty())
        throw TecError(QStringLiteral("A chave de criptografia não pode ser vazia."));
    // The same key keeps the held values; under a new one they would no longer match.
    if (key == m_key)
        return;
    m_key = key;
    m_text.clear();
    m_bin.clear();
    m_hex.clear();
}

void TCriptografa::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_bin = scramble(Cp1252::encode(text), m_key);
    m_hex = toHex(m_bin);
}

void TCriptografa::setCriptoBin(const QByteArray &bin)
{
    if (bin == m_bin)
        return;
    m_bin = bin;
    m_text = Cp1252::decode(unscramble(bin, m_key));
    m_hex = toHex(m_bin);
}

void TCriptografa::setCriptoHex(const QString &hex)
{
    if (hex == m_hex)
        return;
    const QByteArray bytes = fromHex(hex); // throws before anything changes
    // Kept as the caller wrote it, lower case included, while the bytes are rebuilt from the
    // decoded text.
    m_hex = hex;
    m_text = Cp1252::decode(unscramble(bytes, m_key));
    m_bin = scramble(Cp1252::encode(m_text), m_key);
}

// The key is the number's decimal digits. "AB" with 1976 is reversed to 42 41, XORed with 3A 39,
// and gives "7878".
QString EnCript(const QString &text, int key)
{
    TCriptografa c;
    c.setKey(QString::number(key));
    c.setText(text);
    return c.CriptoHex();
}

QString DeCript(const QString &hex, int key)
{
    TCriptografa c;
    c.setKey(QString::number(key));
    c.setCriptoHex(hex);
    return c.Text();
}
