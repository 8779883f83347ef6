#pragma once

#include "platform/dataset/Field.h"
#include "platform/dataset/Rows.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <span>
#include <vector>

class Dataset;

// A read-only view of one row, handed to filters and calculations. Valid only during the call.
class Record
{
public:
    // A stored row.
    Record(const Dataset *dataset, int storageRow) : m_dataset(dataset), m_row(storageRow) {}
    // A row being edited or inserted.
    Record(const Dataset *dataset, const QVariant *values) : m_dataset(dataset), m_values(values) {}
    QVariant value(int column) const;
    Field field(const QString &name) const;
    // The text of a text value, without a copy; nothing for every other value.
    std::optional<QStringView> text(int column) const;

private:
    const Dataset *m_dataset;
    const QVariant *m_values = nullptr;
    int m_row = -1;
};

// Rows with a current row, as the programs' data modules and grids use them: navigation,
// fields by name without regard to case, Edit/Append/Insert/Post/Cancel/Delete, Locate,
// filters and calculated fields.
//
// Rows are kept compactly (see Rows), so a grid over a whole tariff costs 16 bytes per value
// and its texts, and nothing per row. Subclasses fill the rows (SqlDataset from a query,
// MemoryDataset by hand) and write posted changes back.
//
// Errors (no such field, no current row, a post the source refuses) throw TecError. Moving to
// another row or refreshing posts a pending edit first, so nothing typed is dropped silently;
// close() discards it.
class Dataset : public QObject
{
    Q_OBJECT
public:
    enum class State
    {
        Inactive,
        Browse,
        Edit,
        Insert
    };
    enum LocateOption
    {
        CaseInsensitive = 0x1,
        PartialKey = 0x2
    };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)
    using Filter = std::function<bool(const Record &)>;
    using Calculation = std::function<QVariant(const Record &)>;

    ~Dataset() override;

    State state() const { return m_state; }
    bool isActive() const { return m_state != State::Inactive; }
    void close();

    // Fields: the columns of the rows, then the calculated fields.
    int fieldCount() const { return int(m_names.size()); }
    const QStringList &fieldNames() const { return m_names; }
    int fieldIndex(const QString &name) const; // -1 when there is none
    bool isCalculated(int field) const { return field >= m_columnCount; }
    // The type its source gives a field; unknown (invalid) for in-memory and calculated ones.
    QMetaType fieldType(int field) const
    {
        return size_t(field) < m_types.size() ? m_types[size_t(field)] : QMetaType();
    }
    // A field computed from its row whenever it is read. Only while inactive.
    void addCalculatedField(const QString &name, Calculation calculation);

    // The current row's field; during Edit or Insert the values being edited.
    Field field(const QString &name) const;
    // Writing a field while browsing starts an Edit of the current row.
    void setValue(const QString &name, const QVariant &value);

    // Navigation. Next on the last row stays there and sets eof, Prior on the first sets bof;
    // First sets bof and Last sets eof, so both loop directions read naturally.
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    void first();
    void last();
    void next();
    void prior();
    // 1-based position of the current row; 0 when there is none.
    int recNo() const { return m_pos + 1; }
    void setRecNo(int recNo);

    // Moves to the first row whose fields match; the current row stays when none does.
    // PartialKey matches texts by prefix; numbers always compare as numbers.
    bool locate(const QString &fieldName, const QVariant &value, LocateOptions options = {});
    bool locate(const QStringList &fieldNames, const QVariantList &values,
                LocateOptions options = {});

    // Only rows the filter accepts are seen; an empty filter shows all rows again.
    void setFilter(Filter filter);

    // Append starts a new row that goes to the end, Insert one that goes before the current
    // row; Edit on an empty dataset starts a new row. remove() is Delete. A write the source
    // refuses throws and leaves the state and the typed values as they were.
    void edit();
    void append();
    void insert();
    void post();
    void cancel();
    void remove();

    // For views: the value at a 0-based row, taking a pending edit of the current row into
    // account.
    QVariant valueAt(int row, int column) const;
    // The same for a text, without a copy; nothing for every other value, NULL included.
    std::optional<QStringView> textAt(int row, int column) const;

signals:
    void afterScroll();
    void beforePost();
    void afterPost();

    // Changes of the row set, for views (rows are 0-based).
    void rowsAboutToBeReset();
    void rowsReset();
    void rowChanged(int row);
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);

protected:
    explicit Dataset(QObject *parent = nullptr);

    using Values = std::span<const QVariant>;

    // Replaces the columns and rows and moves to the first row. The column types, when known,
    // give a new row its typed NULLs.
    void load(const QStringList &columns, Rows rows, std::vector<QMetaType> types = {});
    int columnCount() const { return m_columnCount; }
    const QStringList &columnNames() const { return m_names; }
    // The stored rows, filtered out ones included, and their columns' types.
    const Rows &storedRows() const { return m_rows; }
    const std::vector<QMetaType> &columnTypes() const { return m_types; }
    // Appends one row without going through Edit/Post (for filling an in-memory table).
    void appendRow(std::vector<QVariant> values);

    // Write a posted row to where the rows come from; throw TecError to refuse it.
    // `changed` lists the columns an Edit changed.
    virtual void writeInsert(Values row) { Q_UNUSED(row) }
    virtual void writeUpdate(Values before, Values after, const std::vector<int> &changed)
    {
        Q_UNUSED(before)
        Q_UNUSED(after)
        Q_UNUSED(changed)
    }
    virtual void writeDelete(Values row) { Q_UNUSED(row) }

    // Posts a pending edit; called before anything that leaves the current row.
    void checkBrowseMode();

private:
    friend class Record;

    int rowCount() const { return m_rows.rowCount(); }
    int storageRow(int row) const { return m_filter ? m_visible[row] : row; }
    Record currentRecord() const;
    Record recordAt(int row) const { return Record(this, storageRow(row)); }
    QVariant calculated(int column, const Record &record) const;
    int requireField(const QString &name) const;
    void requireCurrentRow() const;
    void requireBrowse(const char *operation) const;
    void rebuildVisible();
    void indexExactNames();
    void landOn(int row);
    void setPosition(int row);
    void startInsert(int row);
    int insertRow(int storage, std::vector<QVariant> values);
    void eraseRow(int row);
    void hideRow(int row);

    State m_state = State::Inactive;
    QStringList m_names;
    QHash<QString, int> m_index;      // lower-case name -> column
    QHash<QString, int> m_exactIndex; // the spelling of each name m_index finds -> column
    int m_columnCount = 0;            // stored columns; calculated ones follow them
    std::vector<QMetaType> m_types;
    QStringList m_calculatedNames;
    std::vector<Calculation> m_calculations;
    Rows m_rows;

    Filter m_filter;
    std::vector<int> m_visible; // storage rows the filter accepts, in order

    int m_pos = -1; // current row among the visible ones
    bool m_bof = true;
    bool m_eof = true;

    std::vector<QVariant> m_buffer; // the row being edited or inserted
    std::vector<int> m_changed;     // columns changed during Edit
    int m_insertAt = -1;            // visible row an insert goes before
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Dataset::LocateOptions)
