/*
 * Moves the dataset's own current row for the report; an inactive dataset acts as one without
 * rows.
 */
#include "platform/report/DatasetRowSource.h"

#include "platform/dataset/Dataset.h"

namespace report {

bool DatasetRowSource::first()
{
    if (!m_dataset.isActive())
        return false;
    m_dataset.first();
    return !m_dataset.isEmpty();
}

bool DatasetRowSource::next()
{
    if (!m_dataset.isActive())
        return false;
    m_dataset.next();
    return !m_dataset.eof();
}

QVariant DatasetRowSource::value(const QString &field) const
{
    // Tested in this order, so the field lookup needs an active dataset.
    if (!m_dataset.isActive() || m_dataset.recNo() == 0 || m_dataset.fieldIndex(field) < 0)
        return {};
    return m_dataset.field(field).value();
}

} // namespace report
