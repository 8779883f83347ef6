#pragma once

#include <QByteArray>
#include <QString>

// The reversible scrambling that keeps the database login and the proxy password out of
// plain sight in ConfigDataBase.ini. All three programs must produce and accept the same texts.
//
// Clear text is scrambled as Windows-1252 bytes, one byte per character.
class TCriptografa
{
public:
    TCriptografa();

    const QString &Key() const { return m_key; }
    const QString &Text() const { return m_text; }
    const QByteArray &CriptoBin() const { return m_bin; }
    const QString &CriptoHex() const { return m_hex; }

    // An empty key throws TecError. A different key clears the other three values.
    void setKey(const QString &key);
    void setText(const QString &text);
    void setCriptoBin(const QByteArray &bin);
    // Throws TecError when a pair of characters is not hexadecimal; a trailing odd digit is
    // ignored.
    void setCriptoHex(const QString &hex);

    static QByteArray scramble(const QByteArray &clear, const QString &key);
    static QByteArray unscramble(const QByteArray &scrambled, const QString &key);
    static QString toHex(const QByteArray &bytes);
    static QByteArray fromHex(const QString &hex);

private:
    QString m_key;
    QString m_text;
    QByteArray m_bin;
    QString m_hex;
};

// The fixed key every program uses for the settings file; it must never change once settings
// files exist.
inline constexpr int kChaveConfig = 1976;

QString EnCript(const QString &text, int key);
// Throws TecError when the text is not hexadecimal.
QString DeCript(const QString &hex, int key);
