#pragma once

#include "platform/report/RowSource.h"

class Dataset;

namespace report {

// Lets a report run over a dataset, as the report bands ran over the data modules' tables:
// the report moves the dataset's current row (so a filter limits the rows printed and
// after-scroll handlers see each row), and fields are read by name without regard to case.
class DatasetRowSource : public RowSource
{
public:
    // Not owned; must outlive the source.
    explicit DatasetRowSource(Dataset &dataset) : m_dataset(dataset) {}

    bool first() override;
    bool next() override;
    // Invalid when the dataset has no such field or no current row.
    QVariant value(const QString &field) const override;

private:
    Dataset &m_dataset;
};

} // namespace report
