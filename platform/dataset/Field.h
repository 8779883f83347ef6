#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

// One value of a row, read the way the programs read their fields:
// - NULL reads as "" (asString), 0 (asFloat, asInteger) or an invalid date;
// - a number stored as text reads as that number; the decimal separator may be "," (as the
//   tariff's rate texts are written) or "."; no digit grouping. A blank text reads as 0;
// - a text that is not a number (or not a date) is a TecError naming the field and the text,
//   never a silent 0;
// - asString writes numbers with the decimal comma and dates as dd/MM/yyyy, as the
//   Brazilian desktop did.
class Field
{
public:
    Field(QString name, QVariant value) : m_name(std::move(name)), m_value(std::move(value)) {}

    const QString &name() const { return m_name; }
    const QVariant &value() const { return m_value; }
    bool isNull() const { return m_value.isNull(); }

    QString asString() const;
    double asFloat() const;
    qint64 asInteger() const;
    QDate asDate() const;
    QDateTime asDateTime() const;

private:
    [[noreturn]] void fail(const char *what) const;

    QString m_name;
    QVariant m_value;
};
