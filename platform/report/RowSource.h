#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace report {

// The rows a report runs over, one detail band each. The dataset layer plugs in here.
class RowSource
{
public:
    virtual ~RowSource() = default;
    // Positions on the first row; false when there is none.
    virtual bool first() = 0;
    // Moves to the next row; false past the last one.
    virtual bool next() = 0;
    // A field of the current row by name, ignoring case; invalid when there is no such field.
    virtual QVariant value(const QString &field) const = 0;
};

// Rows held in memory: scratch report tables and tests.
class ListRowSource : public RowSource
{
public:
    ListRowSource() = default;
    explicit ListRowSource(const QList<QVariantMap> &rows);

    void append(const QVariantMap &row);
    int count() const { return int(m_rows.size()); }

    bool first() override;
    bool next() override;
    QVariant value(const QString &field) const override;

private:
    QList<QVariantMap> m_rows; // field names kept in lower case
    int m_current = -1;
};

} // namespace report
