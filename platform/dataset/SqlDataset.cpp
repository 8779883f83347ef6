#include "platform/dataset/SqlDataset.h"

#include "platform/Error.h"
#include "platform/dataset/Connection.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The ":name" placeholders of a statement, in order, each once; quoted text is skipped.
QStringList placeholders(const QString &sql)
{
    QStringList names;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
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
        if (c != QLatin1Char(':') || i + 1 >= sql.size() || !isNameChar(sql[i + 1]) ||
            (i > 0 && (isNameChar(sql[i - 1]) || sql[i - 1] == QLatin1Char(':'))))
            continue;
        qsizetype end = i + 1;
        while (end < sql.size() && isNameChar(sql[end]))
            ++end;
        const QString name = sql.mid(i + 1, end - i - 1);
        if (!names.contains(name, Qt::CaseInsensitive))
            names << name;
        i = end - 1;
    }
    return names;
}

QString quoted(const QString &identifier)
{
    return QLatin1Char('`') + identifier + QLatin1Char('`');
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

SqlDataset::SqlDataset(Connection &connection, QObject *parent)
    : Dataset(parent), m_connection(connection)
{}

SqlDataset::~SqlDataset() = default;

void SqlDataset::setSql(const QString &sql)
{
    close();
    m_sql = sql;
    m_parameterNames = placeholders(sql);
}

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
    const int recNo = this->recNo();
    requery();
    if (recNo > 1 && !isEmpty())
        setRecNo(std::min(recNo, recordCount()));
}

void SqlDataset::requery()
{
    QSqlQuery query = m_connection.prepare(m_sql);
    for (const QString &name : std::as_const(m_parameterNames))
        query.bindValue(QLatin1Char(':') + name, param(name));
    m_connection.exec(query);

    const QSqlRecord record = query.record();
    QStringList columns;
    std::vector<QMetaType> types;
    for (int i = 0; i < record.count(); ++i) {
        columns << record.fieldName(i);
        types.push_back(record.field(i).metaType());
    }
    const int width = int(columns.size());
    std::vector<QVariant> values;
    if (query.size() > 0)
        values.reserve(size_t(query.size()) * size_t(width));
    while (query.next()) {
        for (int c = 0; c < width; ++c)
            values.push_back(query.value(c));
    }
    if (query.lastError().isValid())
        m_connection.fail(query);
    if (m_target)
        m_target->checked = false;
    load(columns, std::move(values), std::move(types));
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
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_$]+$"));
    if (!plainName.match(table).hasMatch())
        throw TecError(QStringLiteral("Nome de tabela inválido: %1").arg(table));
    if (keyFields.isEmpty())
        throw TecError(QStringLiteral("A tabela %1 precisa de campos-chave.").arg(table));
    m_target = std::make_unique<Target>();
    m_target->table = table;
    m_target->keyFields = keyFields;
}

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
    t.checked = true;
    return t;
}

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

void SqlDataset::requireSingleRow(const QString &where, const QVariantList &bound)
{
    QSqlQuery count = m_connection.prepare(
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(quoted(m_target->table), where));
    for (const QVariant &v : bound)
        count.addBindValue(v);
    m_connection.exec(count);
    const qint64 rows = count.next() ? count.value(0).toLongLong() : 0;
    if (rows == 0)
        throw TecError(QStringLiteral("O registro não existe mais em %1; ele pode ter sido "
                                      "alterado ou excluído em outra estação.")
                           .arg(m_target->table));
    if (rows > 1)
        throw TecError(QStringLiteral("A chave (%1) identifica %2 linhas de %3; nada foi gravado.")
                           .arg(m_target->keyFields.join(QStringLiteral(", ")))
                           .arg(rows)
                           .arg(m_target->table));
}

void SqlDataset::writeInsert(Values row)
{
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
    Target &t = target();
    QStringList sets;
    QVariantList bound;
    for (int field : changed) {
        if (t.columns[size_t(field)].isEmpty())
            throw TecError(QStringLiteral("O campo %1 não pertence à tabela %2.")
                               .arg(columnNames()[field], t.table));
        sets << quoted(t.columns[size_t(field)]) + QStringLiteral(" = ?");
        bound << after[size_t(field)];
    }
    QVariantList keyValues;
    const QString where = keyCondition(before, keyValues);
    requireSingleRow(where, keyValues);
    m_connection.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                             .arg(quoted(t.table), sets.join(QLatin1Char(',')), where),
                         bound + keyValues);
}

void SqlDataset::writeDelete(Values row)
{
    QVariantList keyValues;
    const QString where = keyCondition(row, keyValues);
    requireSingleRow(where, keyValues);
    m_connection.execute(
        QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoted(m_target->table), where), keyValues);
}
