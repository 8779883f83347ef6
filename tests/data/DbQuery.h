#pragma once

#include "tests/support/TestServer.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

// Small read helpers over the test server's connection. A failing statement yields an invalid
// value (and a warning naming it), so the comparison that uses it fails with the statement.
namespace dbquery {

inline QSqlQuery run(const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery query(TestServer::instance().connection());
    query.prepare(sql);
    for (const QVariant &value : binds)
        query.addBindValue(value);
    if (!query.exec())
        qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    return query;
}

inline QVariant scalar(const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery query = run(sql, binds);
    return query.next() ? query.value(0) : QVariant();
}

inline QStringList column(const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery query = run(sql, binds);
    QStringList values;
    while (query.next())
        values << query.value(0).toString();
    return values;
}

inline QStringList tables()
{
    return column(QStringLiteral("SELECT table_name FROM information_schema.tables "
                                 "WHERE table_schema = 'tec' ORDER BY table_name"));
}

// Column names and types of a table in their stored order.
inline QStringList columnsOf(const QString &table)
{
    return column(QStringLiteral("SELECT CONCAT(column_name, ' ', column_type) "
                                 "FROM information_schema.columns "
                                 "WHERE table_schema = 'tec' AND table_name = ? "
                                 "ORDER BY ordinal_position"),
                  {table});
}

} // namespace dbquery
