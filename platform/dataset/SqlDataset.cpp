/*
 * Runs a SELECT into the rows of a dataset and writes posted rows back to one table. A read goes
 * through read(), fetch() and putInOrder() to install(), which hands the rows to load(). Inserts,
 * updates and deletes look up the table's columns through target() and check that a key finds
 * exactly one row before changing it. Updates can be collected in m_held; flushHeld() writes them
 * together, and runs before a requery, an insert or a delete. m_asRead tells whether the rows are
 * still as read, which openFrom() relies on.
 */
#include "platform/dataset/SqlDataset.h"

#include "platform/Error.h"
#include "platform/dataset/Connection.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <functional>
#include <numeric>

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The ":name" placeholders of a statement, in order, each once; quoted text is skipped.
QStringList placeholders(const QString &sql)
{
    QStringList names;
    QSet<QString> seen; // lower case
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            // A backslash escapes the next character, so that one cannot close the quote. A
            // doubled quote needs no case: it closes the text and opens it again at once.
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
            continue;
        }
        // A colon counts only before a name character, and not after one or after another colon,
        // so 10:30 and a::b hold no placeholder. From id = :id AND x = ':y' only id comes out.
        if (c != QLatin1Char(':') || i + 1 >= sql.size() || !isNameChar(sql[i + 1]) ||
            (i > 0 && (isNameChar(sql[i - 1]) || sql[i - 1] == QLatin1Char(':'))))
            continue;
        qsizetype end = i + 1;
        while (end < sql.size() && isNameChar(sql[end]))
            ++end;
        const QString name = sql.mid(i + 1, end - i - 1);
        const QString lower = name.toLower();
        if (!seen.contains(lower)) {
            seen.insert(lower);
            names << name;
        }
        i = end - 1;
    }
    return names;
}

// Nothing is escaped, so callers pass names without backticks: setUpdateTable() checks the table,
// target() leaves out such columns, and the other names are made up in this code.
QString quoted(const QString &identifier)
{
    return QLatin1Char('`') + identifier + QLatin1Char('`');
}

const QRegularExpression &plainName()
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_$]+$"));
    return name;
}

// A text whose order under the server's collation is the order of its characters: digits,
// dots and capital letters (codes, positions). Lower case, blanks, accents and other signs
// are ordered by the collation's own rules, which only the server knows.
bool plainKey(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || u == u'.'))
            return false;
    }
    return true;
}

// Sorts the rows by the key columns the way the server's ORDER BY does (NULL first, ascending),
// when every key value is a NULL, an integer or a plain text; false, with nothing moved,
// otherwise. Rows with equal keys keep the order they came in.
bool sortLikeServer(Rows &rows, const std::vector<int> &keys)
{
    // The values of one key column, by row. At most one of numbers and texts is filled, so a
    // column that mixes them is refused; both stay empty when every value is NULL.
    struct Key
    {
        std::vector<qint64> numbers;
        std::vector<QStringView> texts;
        std::vector<bool> nulls;
    };
    const int count = rows.rowCount();
    std::vector<Key> columns(keys.size());
    for (size_t k = 0; k < keys.size(); ++k) {
        Key &key = columns[k];
        key.nulls.resize(size_t(count));
        for (int row = 0; row < count; ++row) {
            if (rows.isNull(row, keys[k])) {
                key.nulls[size_t(row)] = true;
            } else if (const auto n = rows.integer(row, keys[k]); n && key.texts.empty()) {
                key.numbers.resize(size_t(count));
                key.numbers[size_t(row)] = *n;
            } else if (const auto t = rows.text(row, keys[k]);
                       t && key.numbers.empty() && plainKey(*t)) {
                key.texts.resize(size_t(count));
                key.texts[size_t(row)] = *t;
            } else {
                return false;
            }
        }
    }
    // A strict order, as the standard sorts need: rows equal on every key are not before each
    // other. A NULL on one side decides; with NULL on both sides, or equal values, the next key
    // does. So (NULL, 9) comes before (1, 2), and that before (1, 5).
    const auto before = [&columns](int a, int b) {
        for (const Key &key : columns) {
            const bool nullA = key.nulls[size_t(a)];
            const bool nullB = key.nulls[size_t(b)];
            if (nullA || nullB) {
                if (nullA != nullB)
                    return nullA;
                continue;
            }
            if (!key.numbers.empty()) {
                if (key.numbers[size_t(a)] != key.numbers[size_t(b)])
                    return key.numbers[size_t(a)] < key.numbers[size_t(b)];
            } else if (!key.texts.empty()) {
                const int order = key.texts[size_t(a)].compare(key.texts[size_t(b)]);
                if (order != 0)
                    return order < 0;
            }
        }
        return false;
    };
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // Tables are often stored in their reading order already.
    if (std::is_sorted(order.begin(), order.end(), before))
        return true;
    std::stable_sort(order.begin(), order.end(), before);
    rows.reorder(order);
    return true;
}

} // namespace

// The table posted rows go to, checked against its real columns once per open.
struct SqlDataset::Target
{
    QString table;
    QStringList keyFields;
    bool checked = false;
    std::vector<QString> columns; // per stored field: the table's column, empty when none
    std::vector<int> keys;        // stored fields that identify a row
};

// A row whose update is held: the key it was read with (and which of its values are NULL), its
// values now and which of them changed.
struct SqlDataset::HeldRow
{
    std::vector<QVariant> key;
    std::vector<bool> keyNull;
    std::vector<QVariant> row;
    std::vector<bool> changed;
};

SqlDataset::SqlDataset(Connection &connection, QObject *parent)
    : Dataset(parent), m_connection(connection)
{}

// Defined here because std::unique_ptr can delete a Target only where the struct is complete.
SqlDataset::~SqlDataset() = default;

void SqlDataset::setSql(const QString &sql)
{
    close();
    m_sql = sql;
    m_parameterNames = placeholders(sql);
}

void SqlDataset::setOrder(const QStringList &fields)
{
    // The names go into ORDER BY as they are, unquoted. All are checked before close(), so a
    // refused one leaves the dataset as it was.
    for (const QString &field : fields) {
        if (!plainName().match(field).hasMatch())
            throw TecError(QStringLiteral("Nome de campo inválido: %1").arg(field));
    }
    close();
    m_order = fields;
}

// Names are kept in lower case, so setting ID gives :id its value. Rows already open do not
// change; the value counts from the next read.
void SqlDataset::setParam(const QString &name, const QVariant &value)
{
    m_params.insert(name.toLower(), value);
}

QVariant SqlDataset::param(const QString &name) const
{
    return m_params.value(name.toLower());
}

void SqlDataset::open()
{
    if (!isActive())
        requery();
}

void SqlDataset::refresh()
{
    checkBrowseMode();
    // The place is kept by row number, not by key: from row 8 of a result that shrinks to 5 rows
    // it goes to row 5.
    const int recNo = this->recNo();
    requery();
    if (recNo > 1 && !isEmpty())
        setRecNo(std::min(recNo, recordCount()));
}

SqlDataset::Result SqlDataset::fetch(Connection &connection, const Request &request,
                                     const QString &sql, qsizetype spareRows)
{
    Result result;
    connection.read([&] { result = fetchOnce(connection, request, sql, spareRows); });
    return result;
}

SqlDataset::Result SqlDataset::fetchOnce(Connection &connection, const Request &request,
                                         const QString &sql, qsizetype spareRows)
{
    QSqlQuery query = run(connection, request, sql);
    Result result;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i) {
        result.columns << record.fieldName(i);
        result.types.push_back(record.field(i).metaType());
    }
    const int width = int(result.columns.size());
    result.rows = Rows(width);
    // QSqlQuery::size() is -1 when the driver cannot tell the number of rows; the set then grows
    // as they come.
    if (query.size() > 0)
        result.rows.reserve(query.size() + spareRows);
    while (query.next()) {
        for (int c = 0; c < width; ++c)
            result.rows.append(query.value(c));
    }
    // next() returns false after the last row and on an error alike; without this check a read cut
    // short would pass for a complete one.
    if (query.lastError().isValid())
        connection.fail(query);
    return result;
}

QSqlQuery SqlDataset::run(Connection &connection, const Request &request, const QString &sql)
{
    QSqlQuery query = connection.prepare(sql);
    for (const QString &name : std::as_const(request.parameterNames))
        query.bindValue(QLatin1Char(':') + name, request.params.value(name.toLower()));
    connection.exec(query);
    return query;
}

// False means that the server must sort: an order field is not among the result's columns, or
// sortLikeServer() met a value it cannot place. The rows are then still as they came.
bool SqlDataset::putInOrder(Result &result, const QStringList &order)
{
    if (order.isEmpty())
        return true;
    std::vector<int> keys;
    for (const QString &field : order) {
        const auto at =
            std::find_if(result.columns.cbegin(), result.columns.cend(), [&](const QString &c) {
                return c.compare(field, Qt::CaseInsensitive) == 0;
            });
        if (at == result.columns.cend())
            return false;
        keys.push_back(int(at - result.columns.cbegin()));
    }
    return sortLikeServer(result.rows, keys);
}

// Reads without ORDER BY first and sorts here; only when that fails does the statement run again
// with the clause. It is added at the very end, so a statement used with an order must be able to
// take it there: fields grupo and codigo add ORDER BY grupo, codigo.
SqlDataset::Result SqlDataset::read(Connection &connection, const Request &request,
                                    qsizetype spareRows)
{
    Result result = fetch(connection, request, request.sql, spareRows);
    if (!putInOrder(result, request.order))
        result = fetch(connection, request,
                       request.sql + QStringLiteral(" ORDER BY ") +
                           request.order.join(QStringLiteral(", ")),
                       spareRows);
    return result;
}

void SqlDataset::requery()
{
    // Held updates go first, or the rows read would show the old values. If writing them fails,
    // the error leaves from here, after flushHeld() has tried to read the rows again.
    flushHeld();
    install(read(m_connection, request()));
}

// Opens with a copy of the source's rows instead of a read, and does nothing when already open.
// The two statements are not compared: the caller must know that both ask for the same thing. Only
// this statement's parameters are checked, and one that the source was never given counts as
// different.
void SqlDataset::openFrom(const SqlDataset &source)
{
    if (isActive())
        return;
    const bool sameParams =
        std::all_of(m_parameterNames.cbegin(), m_parameterNames.cend(), [&](const QString &name) {
            return source.m_params.contains(name.toLower()) && source.param(name) == param(name);
        });
    // The copy must stand for a fresh read: the source has had no insert, update or delete since
    // its own read, has no edit under way and holds no updates.
    if (!source.m_asRead || source.state() != State::Browse || !source.m_held.empty() ||
        !sameParams) {
        requery();
        return;
    }
    Result result{source.columnNames().first(source.columnCount()), source.storedRows().copy(),
                  source.columnTypes()};
    if (!putInOrder(result, m_order)) {
        requery();
        return;
    }
    flushHeld();
    install(std::move(result));
}

// New rows from a read or a copy enter here. Their columns may differ, so target() must match them
// again; m_asRead then holds until the next insert, update or delete.
void SqlDataset::install(Result result)
{
    if (m_target)
        m_target->checked = false;
    load(result.columns, std::move(result.rows), std::move(result.types));
    m_asRead = true;
}

void SqlDataset::setMaster(Dataset *master)
{
    disconnect(m_masterScroll);
    disconnect(m_masterClose);
    m_master = master;
    if (!master)
        return;
    m_masterScroll = connect(master, &Dataset::afterScroll, this, &SqlDataset::followMaster);
    m_masterClose = connect(master, &Dataset::rowsReset, this, [this] {
        if (!m_master->isActive())
            close();
    });
    if (master->isActive())
        followMaster();
}

void SqlDataset::followMaster()
{
    checkBrowseMode(); // a pending edit of the detail is posted, not dropped
    if (!m_master->isActive()) {
        close();
        return;
    }
    // Parameters named like a field of the master take its value; the others keep theirs. With no
    // current row they become NULL, and a condition such as pedido = :pedido then finds nothing.
    const bool hasRow = m_master->recNo() > 0;
    for (const QString &name : std::as_const(m_parameterNames)) {
        if (m_master->fieldIndex(name) >= 0)
            setParam(name, hasRow ? m_master->field(name).value() : QVariant());
    }
    close();
    requery();
}

void SqlDataset::setUpdateTable(const QString &table, const QStringList &keyFields)
{
    if (!plainName().match(table).hasMatch())
        throw TecError(QStringLiteral("Nome de tabela inválido: %1").arg(table));
    if (keyFields.isEmpty())
        throw TecError(QStringLiteral("A tabela %1 precisa de campos-chave.").arg(table));
    // Both checks come first, so a refused call keeps the earlier target. Whether the table and
    // its columns exist is checked by target(), at the first write.
    m_target = std::make_unique<Target>();
    m_target->table = table;
    m_target->keyFields = keyFields;
}

// Matches the stored fields to the table's columns, ignoring case, and keeps the result until
// install() brings new rows. A field without a column, such as a count under a name of its own,
// keeps an empty entry: it can be read but not written.
SqlDataset::Target &SqlDataset::target()
{
    if (!m_target)
        throw TecError(QStringLiteral("Este conjunto de dados é somente leitura."));
    Target &t = *m_target;
    if (t.checked)
        return t;
    const QSqlRecord table = m_connection.database().record(t.table);
    if (table.isEmpty())
        throw TecError(QStringLiteral("A tabela %1 não existe.").arg(t.table));
    t.columns.assign(size_t(columnCount()), QString());
    for (int i = 0; i < columnCount(); ++i) {
        for (int j = 0; j < table.count(); ++j) {
            const QString column = table.fieldName(j);
            if (column.compare(columnNames()[i], Qt::CaseInsensitive) == 0 &&
                !column.contains(QLatin1Char('`')))
                t.columns[size_t(i)] = column;
        }
    }
    t.keys.clear();
    for (const QString &key : std::as_const(t.keyFields)) {
        const int field = fieldIndex(key);
        if (field < 0 || isCalculated(field) || t.columns[size_t(field)].isEmpty())
            throw TecError(
                QStringLiteral("O campo-chave %1 não é coluna de %2.").arg(key, t.table));
        t.keys.push_back(field);
    }
    // Set last, so that a check that threw is done again at the next call.
    t.checked = true;
    return t;
}

// Builds the WHERE for one row and adds its values to bound in the order of the marks. Two key
// fields give two terms joined by AND, and two values.
QString SqlDataset::keyCondition(Values row, QVariantList &bound)
{
    Target &t = target();
    QStringList terms;
    for (int field : t.keys) {
        // <=> so that a NULL key still finds its row.
        terms << quoted(t.columns[size_t(field)]) + QStringLiteral(" <=> ?");
        bound << row[size_t(field)];
    }
    return terms.join(QStringLiteral(" AND "));
}

// Counts the rows before anything is written: none means that the row is gone, several that the
// key fields do not identify it. It reads m_target directly, so target() must have run, as it has
// in keyCondition().
void SqlDataset::requireSingleRow(const QString &where, const QVariantList &bound)
{
    QSqlQuery count = m_connection.prepare(
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(quoted(m_target->table), where));
    for (const QVariant &v : bound)
        count.addBindValue(v);
    m_connection.exec(count);
    const qint64 rows = count.next() ? count.value(0).toLongLong() : 0;
    if (rows != 1)
        refuseRows(rows);
}

void SqlDataset::refuseRows(qint64 rows)
{
    if (rows == 0)
        throw TecError(QStringLiteral("O registro não existe mais em %1; ele pode ter sido "
                                      "alterado ou excluído em outra estação.")
                           .arg(m_target->table));
    throw TecError(QStringLiteral("A chave (%1) identifica %2 linhas de %3; nada foi gravado.")
                       .arg(m_target->keyFields.join(QStringLiteral(", ")))
                       .arg(rows)
                       .arg(m_target->table));
}

void SqlDataset::holdUpdates()
{
    // The flag outlives a flush by requery(), an insert or a delete, so updates posted after those
    // are held again, until writeHeldUpdates() or dropHeldUpdates() ends it.
    m_holding = true;
}

void SqlDataset::dropHeldUpdates()
{
    m_holding = false;
    if (m_held.empty())
        return;
    m_held.clear();
    try {
        install(read(m_connection, request()));
    } catch (const TecError &) {
        // The rows stay as edited; the next read brings the table's.
    }
}

void SqlDataset::writeHeldUpdates()
{
    // Cleared before the write, so holding ends even when the write throws.
    m_holding = false;
    flushHeld();
}

void SqlDataset::flushHeld()
{
    if (m_held.empty())
        return;
    // m_held is emptied before the write, so a set that failed is not tried again by the next
    // flush. The rows are then read again to show what the table has, and the caller gets the
    // error.
    const std::vector<HeldRow> held = std::exchange(m_held, {});
    try {
        writeHeld(held);
    } catch (const TecError &) {
        try {
            install(read(m_connection, request()));
        } catch (const TecError &) {
        }
        // Rethrows the write's error, not one from the reading, whose handler has already ended.
        throw;
    }
}

namespace {

// Two values as QVariant compares them, without its dispatch where both are of one type of whole
// number or text.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.metaType() == b.metaType()) {
        switch (a.metaType().id()) {
        case QMetaType::Int:
            return *static_cast<const int *>(a.constData()) ==
                   *static_cast<const int *>(b.constData());
        case QMetaType::LongLong:
            return *static_cast<const qlonglong *>(a.constData()) ==
                   *static_cast<const qlonglong *>(b.constData());
        case QMetaType::QString:
            return *static_cast<const QString *>(a.constData()) ==
                   *static_cast<const QString *>(b.constData());
        default:
            break;
        }
    }
    return a == b;
}

// "SELECT ? AS `a`, ? AS `b` UNION ALL SELECT ?, ? ...": `rows` rows of bound values, a derived
// table a statement joins to its target.
QString boundRows(const QStringList &names, size_t rows)
{
    // Only the first SELECT names its columns, as a UNION takes the names from there. Two names
    // and 3 rows give one SELECT with names and two without, 6 marks in all. The number of rows
    // must be at least 1, since 0 would still give one SELECT.
    QStringList first;
    for (const QString &name : names)
        first << QStringLiteral("? AS ") + quoted(name);
    const QString next = QStringLiteral(" UNION ALL SELECT ") +
                         QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','));
    QString sql = QStringLiteral("SELECT ") + first.join(QLatin1Char(','));
    sql.reserve(sql.size() + next.size() * qsizetype(rows));
    for (size_t i = 1; i < rows; ++i)
        sql += next;
    return sql;
}

} // namespace

// Writes the held rows in joined updates, after checking all their keys. Each statement sets every
// column that changed in some held row: if one row changed its price and another its name, both
// columns are set in both rows, each from the row's own latest values.
void SqlDataset::writeHeld(const std::vector<HeldRow> &held)
{
    Target &t = target();
    std::vector<int> columns; // changed in some row, in the table's order
    for (int field = 0; field < columnCount(); ++field) {
        if (std::any_of(held.begin(), held.end(),
                        [field](const HeldRow &h) { return h.changed[size_t(field)]; }))
            columns.push_back(field);
    }
    QStringList keyNames;
    QString join;
    for (size_t k = 0; k < t.keys.size(); ++k) {
        keyNames << QStringLiteral("k%1").arg(k);
        join += (k ? QStringLiteral(" AND t.") : QStringLiteral("t.")) +
                quoted(t.columns[size_t(t.keys[k])]) + QStringLiteral(" <=> v.") +
                quoted(keyNames.last());
    }
    QStringList valueNames = keyNames;
    QStringList sets;
    for (size_t c = 0; c < columns.size(); ++c) {
        valueNames << QStringLiteral("c%1").arg(c);
        sets << QStringLiteral("t.") + quoted(t.columns[size_t(columns[c])]) +
                    QStringLiteral(" = v.") + quoted(valueNames.last());
    }
    // Well below the protocol's 65,535 bound values per statement.
    const size_t perStatement = std::max<size_t>(1, 30000 / size_t(valueNames.size() + 1));
    // With 2 keys and 3 changed columns there are 5 names, so a statement takes 30000 / 6 = 5000
    // rows; 12,000 held rows go as 0 to 5000, 5000 to 10000 and 10000 to 12000. The extra 1 leaves
    // room for the row number that the key check binds.
    const auto chunks = [&](const std::function<void(size_t from, size_t to)> &each) {
        for (size_t from = 0; from < held.size(); from += perStatement)
            each(from, std::min(held.size(), from + perStatement));
    };

    // Every key checked before anything is written: how many of them reach a row, and the
    // most rows one reaches. (Only the server's own counts come back: a column made of bound
    // values is described to the client by its first row.)
    chunks([&](size_t from, size_t to) {
        QVariantList bound;
        for (size_t i = from; i < to; ++i) {
            bound << qint64(i);
            for (const QVariant &v : held[i].key)
                bound << v;
        }
        QSqlQuery q = m_connection.prepare(
            QStringLiteral("SELECT COUNT(*), MAX(n) FROM (SELECT COUNT(*) AS n FROM (%1) AS v "
                           "JOIN %2 AS t ON %3 GROUP BY v.`r`) AS c")
                .arg(boundRows(QStringList{QStringLiteral("r")} + keyNames, to - from),
                     quoted(t.table), join));
        for (const QVariant &v : std::as_const(bound))
            q.addBindValue(v);
        m_connection.exec(q);
        if (!q.next())
            m_connection.fail(q);
        // When no key finds a row, MAX(n) is NULL and reads as 0; the count below then refuses the
        // set.
        const qint64 most = q.value(1).toLongLong();
        if (most > 1)
            refuseRows(most);
        // The join leaves out held rows whose key finds nothing: with 3 held and 1 of them deleted
        // meanwhile, the count is 2.
        if (q.value(0).toLongLong() != qint64(to - from))
            refuseRows(0);
    });
    chunks([&](size_t from, size_t to) {
        QVariantList bound;
        for (size_t i = from; i < to; ++i) {
            for (const QVariant &v : held[i].key)
                bound << v;
            for (const int field : columns)
                bound << held[i].row[size_t(field)];
        }
        m_connection.execute(QStringLiteral("UPDATE %1 AS t JOIN (%2) AS v ON %3 SET %4")
                                 .arg(quoted(t.table), boundRows(valueNames, to - from), join,
                                      sets.join(QLatin1Char(','))),
                             bound);
    });
}

void SqlDataset::writeInsert(Values row)
{
    m_asRead = false;
    // Updates held so far are written first, so the table gets the changes in the order they were
    // posted.
    flushHeld();
    Target &t = target();
    QStringList columns;
    QStringList marks;
    QVariantList bound;
    for (int i = 0; i < columnCount(); ++i) {
        if (row[size_t(i)].isNull())
            continue; // left to the column's default
        if (t.columns[size_t(i)].isEmpty())
            throw TecError(QStringLiteral("O campo %1 não pertence à tabela %2.")
                               .arg(columnNames()[i], t.table));
        columns << quoted(t.columns[size_t(i)]);
        marks << QStringLiteral("?");
        bound << row[size_t(i)];
    }
    m_connection.execute(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(quoted(t.table), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
        bound);
}

void SqlDataset::writeUpdate(Values before, Values after, const std::vector<int> &changed)
{
    m_asRead = false;
    Target &t = target();
    for (int field : changed) {
        if (t.columns[size_t(field)].isEmpty())
            throw TecError(QStringLiteral("O campo %1 não pertence à tabela %2.")
                               .arg(columnNames()[field], t.table));
    }
    // A held row is found again by its key, so an update that changes the key is never held: it
    // flushes the others and is written at once.
    const bool keyChanged = std::any_of(changed.begin(), changed.end(), [&t](int field) {
        return std::find(t.keys.begin(), t.keys.end(), field) != t.keys.end();
    });
    if (m_holding && !keyChanged) {
        hold(before, after, changed);
        return;
    }
    flushHeld();
    QStringList sets;
    QVariantList bound;
    for (int field : changed) {
        sets << quoted(t.columns[size_t(field)]) + QStringLiteral(" = ?");
        bound << after[size_t(field)];
    }
    QVariantList keyValues;
    // The key comes from the row as it was, since a changed key is not in the table yet.
    const QString where = keyCondition(before, keyValues);
    requireSingleRow(where, keyValues);
    m_connection.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                             .arg(quoted(t.table), sets.join(QLatin1Char(',')), where),
                         bound + keyValues);
}

void SqlDataset::hold(Values before, Values after, const std::vector<int> &changed)
{
    const Target &t = *m_target;
    std::vector<QVariant> key;
    std::vector<bool> keyNull;
    for (const int field : t.keys) {
        key.push_back(before[size_t(field)]);
        keyNull.push_back(key.back().isNull());
    }
    // Each row posted is looked for among those held before it, hundreds in a worksheet: the
    // NULLs are compared as kept, and values of one type through that type.
    const auto sameKey = [&key, &keyNull](const HeldRow &h) {
        if (h.keyNull != keyNull)
            return false;
        for (size_t k = 0; k < key.size(); ++k) {
            if (!keyNull[k] && !sameValue(h.key[k], key[k]))
                return false;
        }
        return true;
    };
    // A row edited twice is written once, with its latest values.
    auto held = std::find_if(m_held.begin(), m_held.end(), sameKey);
    if (held == m_held.end()) {
        m_held.push_back(
            {std::move(key), std::move(keyNull), {}, std::vector<bool>(after.size(), false)});
        // push_back may move the held rows and make the old iterator invalid, so it is taken anew.
        held = m_held.end() - 1;
    }
    // The row is replaced but the flags add up: field 3 changed first and field 5 later leaves
    // both marked, and both are written with their latest values.
    held->row.assign(after.begin(), after.end());
    for (const int field : changed)
        held->changed[size_t(field)] = true;
}

void SqlDataset::writeDelete(Values row)
{
    m_asRead = false;
    // A held update of this very row, written after the delete, would find no row and make the
    // whole held set fail.
    flushHeld();
    QVariantList keyValues;
    const QString where = keyCondition(row, keyValues);
    requireSingleRow(where, keyValues);
    m_connection.execute(
        QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoted(m_target->table), where), keyValues);
}
