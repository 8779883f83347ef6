/*
 * Converts one stored value to text, a number or a date on request. Each reader deals with NULL
 * first, then with the types it can take directly, and last with the value's text. In the numeric
 * and date readers a blank text counts as empty, and a text that cannot be parsed ends in fail(),
 * which throws.
 */
#include "platform/dataset/Field.h"

#include "platform/Error.h"

#include <QLocale>
#include <cmath>

namespace {

// Bool is included, so true reads as 1 in asFloat() and asInteger().
bool isIntegral(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool isFloating(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// Text of a bytes column (BLOB): the programs stored single-byte texts there.
QString textOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray());
    return v.toString();
}

bool parseNumber(QString text, double *out)
{
    // With both signs present one would have to be grouping, so "1.234,56" is refused. "1,5" gives
    // 1.5, and "1.234" is a little over one, not a thousand.
    if (text.contains(QLatin1Char(',')) && text.contains(QLatin1Char('.')))
        return false;
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    const double d = c.toDouble(text, &ok);
    // QLocale also parses "inf" and "nan"; they are turned down here, and out is left untouched.
    if (!ok || !std::isfinite(d))
        return false;
    *out = d;
    return true;
}

QDate parseDate(const QString &text)
{
    // Both formats are ten characters long, so the cut drops a time that follows. "05/03/2024" is
    // 5 March.
    const QString t = text.left(10);
    QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    return d;
}

} // namespace

void Field::fail(const char *what) const
{
    // The strings are substituted in a single arg() call, so a "%1" inside the value is not
    // replaced in turn.
    throw TecError(QStringLiteral("O campo %1 contém \"%2\", que não é %3.")
                       .arg(m_name, textOf(m_value), QString::fromUtf8(what)));
}

QString Field::asString() const
{
    if (m_value.isNull())
        return {};
    if (isFloating(m_value)) {
        // Fifteen digits hide binary rounding noise: 0.1 + 0.2 shows as "0,3". From 1e15 on the
        // text turns to exponent form.
        QString s = QString::number(m_value.toDouble(), 'g', 15);
        s.replace(QLatin1Char('.'), QLatin1Char(','));
        return s;
    }
    switch (m_value.typeId()) {
    case QMetaType::QDate:
        return m_value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = m_value.toDateTime();
        // Midnight is a plain date, as the desktop showed it.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    default:
        return textOf(m_value);
    }
}

double Field::asFloat() const
{
    if (m_value.isNull())
        return 0;
    if (isFloating(m_value) || isIntegral(m_value))
        return m_value.toDouble();
    const QString text = textOf(m_value).trimmed();
    if (text.isEmpty())
        return 0;
    double d = 0;
    if (!parseNumber(text, &d))
        fail("um número");
    return d;
}

qint64 Field::asInteger() const
{
    if (m_value.isNull())
        return 0;
    if (isIntegral(m_value))
        return m_value.toLongLong();
    if (isFloating(m_value)) {
        // Rounded to the nearest, halves to even, as the desktop's integer reads of a float did.
        const double d = std::nearbyint(m_value.toDouble());
        // 9.2e18 lies just below the qint64 limit, which keeps the cast in range. The negated
        // comparison also catches NaN, for which every ordering test is false.
        if (!(std::fabs(d) < 9.2e18))
            fail("um número inteiro");
        return static_cast<qint64>(d);
    }
    const QString text = textOf(m_value).trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    // Texts must be whole numbers: "12,5" is refused here, while a stored double 12.5 is rounded
    // to 12.
    const qint64 n = text.toLongLong(&ok);
    if (!ok)
        fail("um número inteiro");
    return n;
}

QDate Field::asDate() const
{
    // Goes through the full date and time, so a text with a good date but a malformed time throws
    // here too.
    return asDateTime().date();
}

QDateTime Field::asDateTime() const
{
    if (m_value.isNull())
        return {};
    switch (m_value.typeId()) {
    case QMetaType::QDate:
        return m_value.toDate().startOfDay();
    case QMetaType::QDateTime:
        return m_value.toDateTime();
    default:
        break;
    }
    const QString text = textOf(m_value).trimmed();
    if (text.isEmpty())
        return {};
    const QDate d = parseDate(text);
    if (!d.isValid())
        fail("uma data");
    if (text.size() <= 10)
        return d.startOfDay();
    // Position 10 is skipped unchecked, so a space or a "T" may separate date and time. Fractions
    // of a second do not match the format and fail.
    const QTime t = QTime::fromString(text.mid(11), QStringLiteral("hh:mm:ss"));
    if (!t.isValid())
        fail("uma data");
    return QDateTime(d, t);
}
