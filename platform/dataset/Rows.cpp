/*
 * Packs values into 16-byte cells and unpacks them again. store() turns a QVariant into a cell and
 * load() reverses it, so their two switches must agree on every type. Cells refer to larger data
 * outside themselves: texts by a pointer into blocks filled by keep(), other values by their index
 * in m_other. Code that moves cells between sets must therefore take the blocks along or copy the
 * texts, and keep the indexes right, as append() and copy() do.
 */
#include "platform/dataset/Rows.h"

#include <QDate>
#include <algorithm>
#include <cstring>

namespace {

// Texts share blocks of this many characters; a longer one gets a block of its own.
constexpr qsizetype kBlock = 32 * 1024;

// An empty text points here, so its pointer is not null and load() can tell it from a null text.
const char16_t kEmpty[1] = {0};

} // namespace

Rows::Cell Rows::store(const QVariant &value)
{
    Cell cell;
    const int type = value.typeId();
    // The cell has 16 bits for the type id. Larger ids, such as those of user types, would be cut
    // short, so their values are kept whole in m_other.
    if (type < 0 || type > 0xFFFF) {
        cell.kind = Other;
    } else {
        cell.type = quint16(type);
        if (value.isNull())
            return cell; // Null, keeping its type
        const void *data = value.constData();
        switch (type) {
        case QMetaType::Int:
            return integerCell(*static_cast<const int *>(data), type);
        case QMetaType::UInt:
            return integerCell(*static_cast<const uint *>(data), type);
        case QMetaType::LongLong:
            return integerCell(*static_cast<const qlonglong *>(data), type);
        case QMetaType::ULongLong:
            // A value of 2^63 or more turns negative here and load() casts it back: 2^64 - 1 is
            // kept as -1. integer() knows such values by their sign.
            return integerCell(qint64(*static_cast<const qulonglong *>(data)), type);
        case QMetaType::Bool:
            return integerCell(*static_cast<const bool *>(data) ? 1 : 0, type);
        case QMetaType::Double:
            cell.kind = Real;
            cell.u.real = *static_cast<const double *>(data);
            return cell;
        case QMetaType::QDate:
            cell.kind = Date;
            cell.u.integer = static_cast<const QDate *>(data)->toJulianDay();
            return cell;
        case QMetaType::QString: {
            const QString &text = *static_cast<const QString *>(data);
            if (text.size() <= qsizetype(0xFFFFFFFFu)) {
                cell.kind = Text;
                cell.size = quint32(text.size());
                cell.u.text = text.isNull() ? nullptr : keep(text);
                return cell;
            }
            break;
        }
        default:
            break;
        }
        cell.kind = Other;
    }
    cell.u.other = m_other.size();
    m_other.push_back(value);
    return cell;
}

QVariant Rows::load(const Cell &cell) const
{
    switch (cell.kind) {
    case Null:
        return QVariant(QMetaType(cell.type));
    case Integer:
        switch (cell.type) {
        case QMetaType::Int:
            return QVariant(int(cell.u.integer));
        case QMetaType::UInt:
            return QVariant(uint(cell.u.integer));
        case QMetaType::LongLong:
            return QVariant(qlonglong(cell.u.integer));
        case QMetaType::ULongLong:
            return QVariant(qulonglong(cell.u.integer));
        default:
            return QVariant(cell.u.integer != 0);
        }
    case Real:
        return QVariant(cell.u.real);
    case Date:
        return QVariant(QDate::fromJulianDay(cell.u.integer));
    case Text:
        if (!cell.u.text)
            return QVariant(QString());
        return QVariant(QString(reinterpret_cast<const QChar *>(cell.u.text), cell.size));
    case Other:
        break;
    }
    return m_other[cell.u.other];
}

// Copies the text into a block and returns its place there. A text over 8,192 characters gets its
// own block and leaves m_free alone, so the shared block goes on filling. A smaller one that no
// longer fits starts a new shared block, giving up at most 8,191 characters of the old one.
// Growing m_texts moves only the pointers to the blocks.
const char16_t *Rows::keep(QStringView text)
{
    const qsizetype size = text.size();
    if (size == 0)
        return kEmpty;
    char16_t *place;
    if (size > kBlock / 4) {
        m_texts.push_back(std::make_unique_for_overwrite<char16_t[]>(size_t(size)));
        place = m_texts.back().get();
    } else {
        if (m_left < size) {
            m_texts.push_back(std::make_unique_for_overwrite<char16_t[]>(size_t(kBlock)));
            m_free = m_texts.back().get();
            m_left = kBlock;
        }
        place = m_free;
        m_free += size;
        m_left -= size;
    }
    std::memcpy(place, text.utf16(), size_t(size) * sizeof(char16_t));
    return place;
}

std::optional<QStringView> Rows::text(int row, int column) const
{
    const Cell &cell = at(row, column);
    if (cell.kind != Text)
        return std::nullopt;
    if (!cell.u.text)
        return QStringView();
    return QStringView(cell.u.text, qsizetype(cell.size));
}

std::optional<qint64> Rows::integer(int row, int column) const
{
    const Cell &cell = at(row, column);
    // An unsigned value past the signed range has no signed number.
    if (cell.kind != Integer || (cell.type == QMetaType::ULongLong && cell.u.integer < 0))
        return std::nullopt;
    return cell.u.integer;
}

std::vector<QVariant> Rows::row(int row) const
{
    std::vector<QVariant> values;
    values.reserve(size_t(m_columns));
    for (int c = 0; c < m_columns; ++c)
        values.push_back(value(row, c));
    return values;
}

void Rows::set(int row, int column, const QVariant &value)
{
    // The text or value it held stays in its block until the rows are cleared.
    m_cells[size_t(row) * size_t(m_columns) + size_t(column)] = store(value);
}

void Rows::insertRow(int row, const std::vector<QVariant> &values)
{
    std::vector<Cell> cells;
    cells.reserve(size_t(m_columns));
    for (int c = 0; c < m_columns; ++c)
        cells.push_back(store(size_t(c) < values.size() ? values[size_t(c)] : QVariant()));
    m_cells.insert(m_cells.begin() + qsizetype(row) * m_columns, cells.begin(), cells.end());
}

void Rows::eraseRow(int row)
{
    const auto begin = m_cells.begin() + qsizetype(row) * m_columns;
    m_cells.erase(begin, begin + m_columns);
}

// A row that the order leaves out is dropped. With {2, 0, 1} the third row comes first. Only cells
// are copied; the texts stay where they are.
void Rows::reorder(const std::vector<int> &order)
{
    std::vector<Cell> cells;
    cells.reserve(m_cells.capacity()); // with the room reserved for more rows
    for (const int row : order) {
        const auto begin = m_cells.begin() + qsizetype(row) * m_columns;
        cells.insert(cells.end(), begin, begin + m_columns);
    }
    m_cells = std::move(cells);
}

void Rows::append(Rows &&rows)
{
    const size_t others = m_other.size();
    m_cells.reserve(m_cells.size() + rows.m_cells.size());
    // Cells of kind Other hold an index into their own set's m_other: with 3 such values here
    // already, index 0 becomes 3.
    for (Cell cell : rows.m_cells) {
        if (cell.kind == Other)
            cell.u.other += others;
        m_cells.push_back(cell);
    }
    m_other.insert(m_other.end(), std::make_move_iterator(rows.m_other.begin()),
                   std::make_move_iterator(rows.m_other.end()));
    // The blocks keep their place, so the texts they hold stay where the cells point.
    m_texts.insert(m_texts.end(), std::make_move_iterator(rows.m_texts.begin()),
                   std::make_move_iterator(rows.m_texts.end()));
    // This also resets m_free, so that the emptied set cannot write on into a block that now
    // belongs to this one.
    rows.clear();
}

Rows Rows::copy() const
{
    Rows rows(m_columns);
    rows.m_cells = m_cells;
    rows.m_other = m_other;
    // m_other was copied whole, so its indexes still hold, but text pointers lead into the
    // source's blocks and need a copy here. Null and empty texts have nothing there to copy.
    for (Cell &cell : rows.m_cells) {
        if (cell.kind == Text && cell.u.text && cell.size > 0)
            cell.u.text = rows.keep(QStringView(cell.u.text, qsizetype(cell.size)));
    }
    return rows;
}

void Rows::squeeze()
{
    m_cells.shrink_to_fit();
}

// m_free must go with the blocks, or keep() would write into freed memory. Views lent out by
// text() end here; the column count stays.
void Rows::clear()
{
    m_cells.clear();
    m_other.clear();
    m_texts.clear();
    m_free = nullptr;
    m_left = 0;
}
