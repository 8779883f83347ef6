/*
 * Keeps rows in memory with a cursor, an optional filter, calculated columns and a single edit
 * buffer. load() replaces the rows; from then on the cursor and the signals use visible row
 * numbers, which storageRow() turns into stored ones. Changes gather in m_buffer until post()
 * hands them to writeUpdate() or writeInsert() and then stores them, so a write that throws leaves
 * the buffer and state untouched. Moving, locating or changing the filter of an open dataset first
 * posts a pending edit through checkBrowseMode().
 */
#include "platform/dataset/Dataset.h"

#include "platform/Error.h"

#include <algorithm>

namespace {

// Lets matches() compare numbers of different types by value, so a stored int 5 meets a wanted
// double 5.0. Other types, bool among them, are compared as text.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// One field of a Locate with its wanted value, converted once for the whole search.
struct LocateKey
{
    // A null wanted value gets an empty text that is never compared, because matches() settles
    // nulls first.
    LocateKey(int field, const QVariant &value)
        : column(field), wanted(value), number(isNumber(value)),
          text(value.isNull() ? QString() : Field(QString(), value).asString())
    {}
    int column;
    QVariant wanted;
    bool number;
    QString text;
};

// The record must satisfy each key in turn; with no keys at all it matches.
bool matches(const Record &record, const std::vector<LocateKey> &keys,
             Dataset::LocateOptions options)
{
    const Qt::CaseSensitivity cs =
        options.testFlag(Dataset::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (const LocateKey &key : keys) {
        if (const auto text = record.text(key.column)) {
            // Stored texts are compared where they lie.
            if (key.wanted.isNull())
                return false;
            const bool same = options.testFlag(Dataset::PartialKey)
                                  ? text->startsWith(key.text, cs)
                                  : text->compare(key.text, cs) == 0;
            if (!same)
                return false;
            continue;
        }
        const QVariant actual = record.value(key.column);
        // Null matches null and nothing else, so an empty partial key does not find a null here.
        if (actual.isNull() || key.wanted.isNull()) {
            if (actual.isNull() != key.wanted.isNull())
                return false;
            continue;
        }
        // Numbers are compared whole even with PartialKey: 1 does not find 12. Doubles hold
        // integers exactly up to 2^53.
        if (key.number && isNumber(actual)) {
            if (actual.toDouble() != key.wanted.toDouble())
                return false;
            continue;
        }
        // Texts are compared in place; other values as the field would show them.
        const QString converted =
            actual.typeId() == QMetaType::QString ? QString() : Field(QString(), actual).asString();
        // Refers into `actual` or `converted`, which both live until the end of this pass.
        const QString &text = actual.typeId() == QMetaType::QString
                                  ? *static_cast<const QString *>(actual.constData())
                                  : converted;
        const bool same = options.testFlag(Dataset::PartialKey) ? text.startsWith(key.text, cs)
                                                                : text.compare(key.text, cs) == 0;
        if (!same)
            return false;
    }
    return true;
}

} // namespace

QVariant Record::value(int column) const
{
    if (column >= m_dataset->m_columnCount)
        return m_dataset->calculated(column, *this);
    // With m_values set the record looks at a buffer of values; otherwise m_row is a stored row
    // number, not a visible one.
    return m_values ? m_values[column] : m_dataset->m_rows.value(m_row, column);
}

// An empty optional means that the value is calculated or not held as text, and the caller has to
// ask value() instead.
std::optional<QStringView> Record::text(int column) const
{
    if (column >= m_dataset->m_columnCount)
        return std::nullopt;
    if (!m_values)
        return m_dataset->m_rows.text(m_row, column);
    if (m_values[column].typeId() != QMetaType::QString)
        return std::nullopt;
    // The view points into the buffer itself and is valid until that value changes or the buffer
    // is cleared.
    return QStringView(*static_cast<const QString *>(m_values[column].constData()));
}

Field Record::field(const QString &name) const
{
    const int column = m_dataset->requireField(name);
    return Field(m_dataset->m_names[column], value(column));
}

Dataset::Dataset(QObject *parent) : QObject(parent) {}

Dataset::~Dataset() = default;

// A pending edit or insert is dropped, not posted. The filter, the column names and the calculated
// fields stay for the next load().
void Dataset::close()
{
    if (m_state == State::Inactive)
        return;
    emit rowsAboutToBeReset();
    m_state = State::Inactive;
    m_rows.clear();
    m_visible.clear();
    m_buffer.clear();
    m_changed.clear();
    m_pos = -1;
    // Both ends at once, so a loop that runs until the end stops before its first pass.
    m_bof = m_eof = true;
    emit rowsReset();
}

void Dataset::load(const QStringList &columns, Rows rows, std::vector<QMetaType> types)
{
    // Types may be left out: the missing ones become invalid, and startInsert() then makes untyped
    // empty values for those columns.
    types.resize(size_t(columns.size()));
    m_types = std::move(types);
    emit rowsAboutToBeReset();
    // Calculated names follow the stored ones, so their column numbers start at m_columnCount.
    m_names = columns + m_calculatedNames;
    m_index.clear();
    for (int i = m_names.size() - 1; i >= 0; --i)
        m_index.insert(m_names[i].toLower(), i); // the first of two equal names wins
    indexExactNames();
    m_columnCount = int(columns.size());
    // Rows whose width differs from the column list are discarded, and the dataset opens empty.
    m_rows = rows.columnCount() == m_columnCount ? std::move(rows) : Rows(m_columnCount);
    m_buffer.clear();
    m_changed.clear();
    // Set before rebuildVisible(), which leaves the view empty while the state is Inactive.
    m_state = State::Browse;
    rebuildVisible();
    m_pos = recordCount() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_pos < 0;
    emit rowsReset();
    emit afterScroll();
}

// Adds a row in memory alone, with no write call and no post signals. Missing values become
// invalid variants and surplus ones are cut. The cursor moves to the row when there was no current
// one and the filter accepts it.
void Dataset::appendRow(std::vector<QVariant> values)
{
    if (m_state == State::Inactive)
        throw TecError(QStringLiteral("O conjunto de dados está fechado."));
    values.resize(m_columnCount);
    const int row = insertRow(rowCount(), std::move(values));
    if (m_pos < 0 && row >= 0)
        setPosition(row);
}

int Dataset::fieldIndex(const QString &name) const
{
    // Most callers spell a name as the source does; only the others pay for the case folding.
    const auto exact = m_exactIndex.constFind(name);
    if (exact != m_exactIndex.cend())
        return *exact;
    return m_index.value(name.toLower(), -1);
}

// Built from m_index so that both agree on duplicates: with columns Id and ID, m_index holds id as
// 0, Id is found here as 0, and ID falls back to the folded name, also 0. Has to run after each
// change of m_index.
void Dataset::indexExactNames()
{
    m_exactIndex.clear();
    for (auto i = m_index.cbegin(); i != m_index.cend(); ++i)
        m_exactIndex.insert(m_names[*i], *i);
}

int Dataset::requireField(const QString &name) const
{
    const int column = fieldIndex(name);
    if (column < 0)
        throw TecError(QStringLiteral("Campo %1 não encontrado%2.")
                           .arg(name, objectName().isEmpty()
                                          ? QString()
                                          : QStringLiteral(" em ") + objectName()));
    return column;
}

void Dataset::addCalculatedField(const QString &name, Calculation calculation)
{
    if (m_state != State::Inactive)
        throw TecError(QStringLiteral("Campos calculados são definidos com o conjunto fechado."));
    m_calculatedNames << name;
    m_calculations.push_back(std::move(calculation));
    m_names << name;
    m_index.insert(name.toLower(), int(m_names.size()) - 1);
    indexExactNames();
}

QVariant Dataset::calculated(int column, const Record &record) const
{
    // With 3 stored columns, column 4 is calculation 4 - 3 = 1, the second one added.
    return m_calculations[column - m_columnCount](record);
}

void Dataset::requireCurrentRow() const
{
    if (m_state == State::Inactive)
        throw TecError(QStringLiteral("O conjunto de dados está fechado."));
    if (m_pos < 0)
        throw TecError(QStringLiteral("Não há registro atual."));
}

Record Dataset::currentRecord() const
{
    // Readers see the values being entered, calculated fields included. An insert needs no current
    // row for this.
    if (m_state == State::Edit || m_state == State::Insert)
        return Record(this, m_buffer.data());
    requireCurrentRow();
    return recordAt(m_pos);
}

Field Dataset::field(const QString &name) const
{
    const int column = requireField(name);
    return Field(m_names[column], currentRecord().value(column));
}

void Dataset::setValue(const QString &name, const QVariant &value)
{
    const int column = requireField(name);
    if (column >= m_columnCount)
        throw TecError(QStringLiteral("O campo calculado %1 não pode ser alterado.").arg(name));
    // Assigning starts the edit by itself; on an empty view edit() begins an insert instead. In
    // the closed state requireCurrentRow() throws, so the buffer below is there whenever it is
    // written.
    if (m_state == State::Browse)
        edit();
    else if (m_state == State::Inactive)
        requireCurrentRow();
    m_buffer[column] = value;
    // An inserted row is not in the view yet, so it has nothing to signal, and post() writes it
    // whole. For an edit each column is listed once, and stays listed even if it is set back to
    // its old value.
    if (m_state == State::Edit) {
        if (std::find(m_changed.begin(), m_changed.end(), column) == m_changed.end())
            m_changed.push_back(column);
        emit rowChanged(m_pos);
    }
}

QVariant Dataset::valueAt(int row, int column) const
{
    // The edited row shows its buffer. During an insert the row at m_pos is still a stored one and
    // is read as such.
    if (row == m_pos && m_state == State::Edit)
        return Record(this, m_buffer.data()).value(column);
    return recordAt(row).value(column);
}

std::optional<QStringView> Dataset::textAt(int row, int column) const
{
    if (row == m_pos && m_state == State::Edit)
        return Record(this, m_buffer.data()).text(column);
    return recordAt(row).text(column);
}

int Dataset::recordCount() const
{
    return m_filter ? int(m_visible.size()) : rowCount();
}

// A real row clears both end flags, which is why first() and last() set theirs after this call; -1
// means no row and sets both.
void Dataset::setPosition(int row)
{
    const bool moved = row != m_pos;
    m_pos = row;
    m_bof = m_eof = row < 0;
    if (moved)
        emit afterScroll();
}

// After the rows around the current one changed: always reports the scroll.
void Dataset::landOn(int row)
{
    // No row has position -2, nor does "no row", which is -1, so setPosition() takes any landing
    // for a move.
    m_pos = -2;
    setPosition(row);
}

void Dataset::first()
{
    checkBrowseMode();
    setPosition(isEmpty() ? -1 : 0);
    m_bof = true;
}

void Dataset::last()
{
    checkBrowseMode();
    setPosition(recordCount() - 1);
    m_eof = true;
}

void Dataset::next()
{
    checkBrowseMode();
    // On the last row the cursor stays and m_eof is set: with 3 rows, two calls reach position 2
    // and the third ends the loop.
    if (m_pos + 1 < recordCount())
        setPosition(m_pos + 1);
    else
        m_eof = true;
}

void Dataset::prior()
{
    checkBrowseMode();
    if (m_pos > 0)
        setPosition(m_pos - 1);
    else
        m_bof = true;
}

void Dataset::setRecNo(int recNo)
{
    checkBrowseMode();
    if (recNo < 1 || recNo > recordCount())
        throw TecError(QStringLiteral("Registro %1 fora do intervalo (1 a %2).")
                           .arg(recNo)
                           .arg(recordCount()));
    setPosition(recNo - 1);
}

bool Dataset::locate(const QString &fieldName, const QVariant &value, LocateOptions options)
{
    return locate(QStringList{fieldName}, QVariantList{value}, options);
}

bool Dataset::locate(const QStringList &fieldNames, const QVariantList &values,
                     LocateOptions options)
{
    if (fieldNames.size() != values.size())
        throw TecError(QStringLiteral("Locate precisa de um valor para cada campo."));
    // Comes before the count and the search, since posting can add a row or hide one.
    checkBrowseMode();
    std::vector<LocateKey> keys;
    for (qsizetype i = 0; i < fieldNames.size(); ++i)
        keys.push_back(LocateKey(requireField(fieldNames[i]), values[i]));
    const int count = recordCount();
    // Searches from the first visible row, wherever the cursor is; without a match the cursor
    // stays put.
    for (int row = 0; row < count; ++row) {
        if (matches(recordAt(row), keys, options)) {
            setPosition(row);
            return true;
        }
    }
    return false;
}

void Dataset::setFilter(Filter filter)
{
    // While closed there are no rows to test; load() applies the filter later.
    if (m_state == State::Inactive) {
        m_filter = std::move(filter);
        return;
    }
    checkBrowseMode();
    // The stored number survives the change of filter, the visible one does not.
    const int storage = m_pos >= 0 ? storageRow(m_pos) : -1;
    emit rowsAboutToBeReset();
    m_filter = std::move(filter);
    rebuildVisible();
    int row = isEmpty() ? -1 : 0;
    if (storage >= 0) {
        if (!m_filter) {
            row = storage;
        } else {
            // With m_visible {1, 4, 7}, stored row 4 is found at visible row 1. For 5 the search
            // stops at 7, which differs, so the cursor goes to the first row.
            const auto it = std::lower_bound(m_visible.begin(), m_visible.end(), storage);
            if (it != m_visible.end() && *it == storage)
                row = int(it - m_visible.begin());
        }
    }
    emit rowsReset();
    landOn(row);
}

// Going upwards keeps m_visible sorted, which the binary searches in setFilter() and insertRow()
// depend on.
void Dataset::rebuildVisible()
{
    m_visible.clear();
    if (!m_filter || m_state == State::Inactive)
        return;
    const int rows = rowCount();
    for (int s = 0; s < rows; ++s) {
        if (m_filter(Record(this, s)))
            m_visible.push_back(s);
    }
}

// Stores the row before `storage` and returns its visible number, or -1 when the filter rejects
// it; a rejected row is stored all the same, without signals.
int Dataset::insertRow(int storage, std::vector<QVariant> values)
{
    int row = storage;
    bool visible = true;
    if (m_filter) {
        visible = m_filter(Record(this, values.data()));
        row =
            int(std::lower_bound(m_visible.begin(), m_visible.end(), storage) - m_visible.begin());
    }
    if (visible)
        emit rowAboutToBeInserted(row);
    m_rows.insertRow(storage, values);
    if (m_filter) {
        // Stored numbers from the new row on move up by one. Inserting at 2 into {0, 2, 5} gives
        // {0, 3, 6}, then {0, 2, 3, 6}.
        for (int &s : m_visible) {
            if (s >= storage)
                ++s;
        }
        if (visible)
            m_visible.insert(m_visible.begin() + row, storage);
    }
    if (!visible)
        return -1;
    // Keeps the cursor on the same record, before the listeners of rowInserted() look at it.
    if (m_pos >= row)
        ++m_pos;
    emit rowInserted(row);
    return row;
}

void Dataset::eraseRow(int row)
{
    // Looked up before m_visible changes. The cursor is left alone here, so the caller must land
    // it afterwards.
    const int storage = storageRow(row);
    emit rowAboutToBeRemoved(row);
    m_rows.eraseRow(storage);
    if (m_filter) {
        m_visible.erase(m_visible.begin() + row);
        // Stored numbers above the erased one close up: {0, 2, 5} without its visible row 1
        // becomes {0, 4}.
        for (int &s : m_visible) {
            if (s > storage)
                --s;
        }
    }
    emit rowRemoved(row);
}

// A posted row that the filter no longer accepts stays stored but leaves the view.
void Dataset::hideRow(int row)
{
    emit rowAboutToBeRemoved(row);
    // Nothing leaves the storage, so the remaining numbers need no shift.
    m_visible.erase(m_visible.begin() + row);
    emit rowRemoved(row);
}

// Rejects a closed dataset alone; a pending edit or insert passes, and the callers deal with it.
void Dataset::requireBrowse(const char *operation) const
{
    if (m_state == State::Inactive)
        throw TecError(
            QStringLiteral("O conjunto de dados está fechado (%1).").arg(QLatin1String(operation)));
}

void Dataset::edit()
{
    requireBrowse("Edit");
    // A second call keeps the buffer and the changes already in it.
    if (m_state != State::Browse)
        return;
    if (isEmpty()) {
        append(); // as the desktop did: editing an empty table starts a new row
        return;
    }
    m_buffer = m_rows.row(storageRow(m_pos));
    m_changed.clear();
    m_state = State::Edit;
}

void Dataset::startInsert(int row)
{
    requireBrowse("Insert");
    checkBrowseMode();
    m_buffer.clear();
    // One empty value of the column's type for each stored column; calculated ones have no place
    // in the buffer.
    for (const QMetaType &type : m_types)
        m_buffer.emplace_back(type);
    m_changed.clear();
    // A visible row number, or -1 for the end; post() turns it into a stored one.
    m_insertAt = row;
    m_state = State::Insert;
}

void Dataset::append()
{
    startInsert(-1);
}

void Dataset::insert()
{
    startInsert(std::max(m_pos, 0));
}

// If the write throws, the exception passes through the caller, which has not moved the cursor
// yet, and the edit stays open.
void Dataset::checkBrowseMode()
{
    if (m_state == State::Edit || m_state == State::Insert)
        post();
}

void Dataset::post()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    // Values a handler sets at this point are still written, since the buffer is read afterwards.
    emit beforePost();
    if (m_state == State::Browse) // a handler cancelled
        return;
    if (m_state == State::Edit) {
        const int storage = storageRow(m_pos);
        // An edit that set nothing writes nothing, yet still ends and emits afterPost().
        if (!m_changed.empty()) {
            const std::vector<QVariant> before = m_rows.row(storage);
            // Comes before the stored row changes, so that a failed write leaves the old values in
            // place.
            writeUpdate(Values(before), Values(m_buffer), m_changed);
            for (const int column : m_changed)
                m_rows.set(storage, column, m_buffer[size_t(column)]);
        }
        // Set before the signals below, so that their listeners read the stored row and not the
        // buffer.
        m_state = State::Browse;
        m_buffer.clear();
        m_changed.clear();
        if (m_filter && !m_filter(recordAt(m_pos))) {
            hideRow(m_pos);
            // If the last of 3 rows is hidden, position 2 becomes 1; if the one visible row is
            // hidden, it becomes -1.
            landOn(std::min(m_pos, recordCount() - 1));
        } else {
            emit rowChanged(m_pos);
        }
    } else {
        writeInsert(Values(m_buffer));
        const bool atEnd = m_insertAt < 0 || m_insertAt >= recordCount();
        // Under a filter with m_visible {1, 4}, inserting at visible row 1 stores the row at 4,
        // directly before the one shown there. At the end it goes behind the hidden rows too.
        const int storage = atEnd ? rowCount() : storageRow(m_insertAt);
        m_state = State::Browse;
        const int row = insertRow(storage, std::move(m_buffer));
        m_buffer.clear();
        // A new row the filter rejects is written and stored, but the cursor stays where it was.
        if (row >= 0)
            setPosition(row);
    }
    emit afterPost();
}

void Dataset::cancel()
{
    const bool editing = m_state == State::Edit;
    if (!editing && m_state != State::Insert)
        return;
    m_state = State::Browse;
    m_buffer.clear();
    m_changed.clear();
    // Makes views show the stored values again; a cancelled insert was never in the view.
    if (editing)
        emit rowChanged(m_pos);
}

void Dataset::remove()
{
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    // A pending edit is given up rather than posted, as its row is about to go.
    cancel();
    requireCurrentRow();
    const std::vector<QVariant> values = m_rows.row(storageRow(m_pos));
    // Runs first, so a delete that throws keeps the row in memory.
    writeDelete(Values(values));
    const int row = m_pos;
    eraseRow(row);
    // The same number now belongs to the following row; after the last row it steps back by one,
    // and to -1 when nothing is left.
    landOn(std::min(row, recordCount() - 1));
}
