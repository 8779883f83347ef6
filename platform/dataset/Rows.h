#pragma once

#include <QStringView>
#include <QVariant>
#include <concepts>
#include <memory>
#include <optional>
#include <vector>

// The values of a dataset's rows, row after row, in 16 bytes each: NULLs, integers, floats
// and dates in place, texts in large blocks shared by the whole set, anything else kept aside
// as it came. A whole tariff so costs a fraction of one QVariant (32 bytes) plus one heap
// block per text, and it is filled and freed in time linear in its size.
//
// value() gives back exactly what was stored: the same type, a typed NULL as a typed NULL, a
// null text as a null text. Texts are stored once and never move, so text() can lend them out
// until the rows are cleared or destroyed.
class Rows
{
public:
    Rows() = default;
    explicit Rows(int columns) : m_columns(columns) {}
    Rows(Rows &&) noexcept = default;
    Rows &operator=(Rows &&) noexcept = default;
    Rows(const Rows &) = delete;
    Rows &operator=(const Rows &) = delete;

    int columnCount() const { return m_columns; }
    int rowCount() const { return m_columns ? int(m_cells.size() / size_t(m_columns)) : 0; }
    void reserve(qsizetype rows) { m_cells.reserve(size_t(rows) * size_t(m_columns)); }

    // Values go in row after row; every columnCount() of them make one row.
    void append(const QVariant &value) { m_cells.push_back(store(value)); }
    // An int or a qint64 kept as append(QVariant(value)) keeps it, without making the QVariant:
    // a search's tens of thousands of lines go in many times faster.
    template <typename Number>
    requires std::same_as<Number, int> || std::same_as<Number, qint64>
    void append(Number value)
    {
        m_cells.push_back(
            integerCell(value, std::same_as<Number, int> ? QMetaType::Int : QMetaType::LongLong));
    }
    // Moves the rows of another set of the same width after these; `rows` is left empty.
    void append(Rows &&rows);
    // A set of its own holding the same values.
    Rows copy() const;
    // Gives back the room reserved beyond the rows.
    void squeeze();

    QVariant value(int row, int column) const { return load(at(row, column)); }
    bool isNull(int row, int column) const { return at(row, column).kind == Null; }
    // The text of a text value, without a copy; nothing for every other value, NULL included.
    std::optional<QStringView> text(int row, int column) const;
    // An integer (of any width, or a Boolean) as a number; nothing for every other value and
    // for an unsigned one too large for a signed number.
    std::optional<qint64> integer(int row, int column) const;

    std::vector<QVariant> row(int row) const;
    void set(int row, int column, const QVariant &value);
    // `values` holds one value per column.
    void insertRow(int row, const std::vector<QVariant> &values);
    void eraseRow(int row);
    // Puts the rows in the order given: order[i] is the row that becomes row i.
    void reorder(const std::vector<int> &order);
    void clear();

private:
    enum Kind : quint8
    {
        Null,
        Integer,
        Real,
        Date,
        Text,
        Other
    };
    struct Cell
    {
        union {
            qint64 integer;
            double real;
            const char16_t *text;
            size_t other;
        } u = {0};
        quint32 size = 0; // characters of a text
        quint16 type = 0; // QMetaType id of the stored value
        Kind kind = Null;
    };
    static_assert(sizeof(Cell) == 16);

    const Cell &at(int row, int column) const
    {
        return m_cells[size_t(row) * size_t(m_columns) + size_t(column)];
    }
    // A whole number of QMetaType `type`, Booleans included (1 or 0).
    static Cell integerCell(qint64 value, int type)
    {
        Cell cell;
        cell.u.integer = value;
        cell.type = quint16(type);
        cell.kind = Integer;
        return cell;
    }
    Cell store(const QVariant &value);
    QVariant load(const Cell &cell) const;
    const char16_t *keep(QStringView text);

    int m_columns = 0;
    std::vector<Cell> m_cells;
    std::vector<QVariant> m_other;                    // values of no kind of their own
    std::vector<std::unique_ptr<char16_t[]>> m_texts; // blocks of texts; they never move
    char16_t *m_free = nullptr;                       // the unused end of the last block
    qsizetype m_left = 0;
};
