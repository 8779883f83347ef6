#pragma once

#include "platform/dataset/Dataset.h"

// A dataset that lives only in memory: client datasets and scratch report tables. Define the
// fields, open it, then add rows with appendRecord or Append/Post; navigation, Locate, filters
// and calculated fields work as on any dataset.
class MemoryDataset : public Dataset
{
    Q_OBJECT
public:
    explicit MemoryDataset(QObject *parent = nullptr);
    explicit MemoryDataset(const QStringList &fields, QObject *parent = nullptr);

    // Only while closed. A type, when given, is what typed entry converts texts to.
    void addField(const QString &name, QMetaType type = {});
    // Opens with no rows; opening again empties the table.
    void open();
    // Opens with these rows, one value of each field per row (a whole result in one move).
    void open(Rows rows);
    // A row with its values in field order; missing values are NULL.
    void appendRecord(const QVariantList &values);

private:
    QStringList m_fields;
    std::vector<QMetaType> m_types;
};
