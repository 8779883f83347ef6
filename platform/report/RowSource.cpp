/*
 * Walks a list of in-memory rows with a cursor, finding fields without regard to case by lowering
 * names both when storing and when reading.
 */
#include "platform/report/RowSource.h"

namespace report {

ListRowSource::ListRowSource(const QList<QVariantMap> &rows)
{
    for (const QVariantMap &row : rows)
        append(row);
}

void ListRowSource::append(const QVariantMap &row)
{
    QVariantMap lower;
    // Names that differ only in case collapse into one; the later key in map order wins.
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        lower.insert(it.key().toLower(), it.value());
    m_rows << lower;
}

bool ListRowSource::first()
{
    m_current = 0;
    return !m_rows.isEmpty();
}

bool ListRowSource::next()
{
    // Stops at size(), so further calls keep returning false; from the initial -1 it moves to row
    // 0.
    if (m_current < m_rows.size())
        ++m_current;
    return m_current < m_rows.size();
}

QVariant ListRowSource::value(const QString &field) const
{
    if (m_current < 0 || m_current >= m_rows.size())
        return {};
    return m_rows[m_current].value(field.toLower());
}

} // namespace report
