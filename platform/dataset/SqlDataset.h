#pragma once

#include "platform/dataset/Dataset.h"

#include <QPointer>
#include <memory>

class Connection;
class QSqlQuery;

// Rows of one SELECT, fetched at open through a prepared statement whose named parameters
// (":id") are bound, never pasted into the text.
//
// Posted changes are written to the table named by setUpdateTable, row by row by the key
// fields the caller names (the working tables have no primary key). Table and column names
// come only from that call and the table's real columns; a post or delete whose key finds no
// row, or more than one, is refused with a TecError. Without an update table the rows are
// read-only.
//
// setOrder gives the rows the order of an ORDER BY without making the server sort them: a
// server sorts rows that carry long texts slowly, so they are fetched as they lie and sorted
// here whenever that gives the server's order for sure (numbers, and texts of digits, dots and
// capital letters, where the collation follows the characters); otherwise the server sorts.
//
// A detail dataset (setMaster) takes every parameter named like a field of its master from
// the master's current row and opens again whenever the master scrolls; it closes with it.
class SqlDataset : public Dataset
{
    Q_OBJECT
public:
    explicit SqlDataset(Connection &connection, QObject *parent = nullptr);
    ~SqlDataset() override;

    // Closes the dataset.
    void setSql(const QString &sql);
    const QString &sql() const { return m_sql; }
    const QStringList &parameterNames() const { return m_parameterNames; }
    // Names without regard to case; a parameter never set is NULL.
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    // The fields the rows are ordered by, as "ORDER BY" them; the statement must end where an
    // ORDER BY may follow. Plain column names only. Closes the dataset.
    void setOrder(const QStringList &fields);

    // Opening an open dataset does nothing (close it first to run it again).
    void open();
    // Runs the statement again, posting a pending edit first, and keeps the row number.
    void refresh();
    // Opens with a copy of the rows `source` read, in this dataset's order (setOrder), instead
    // of reading them again: for a dataset whose statement reads the same rows as `source`'s
    // (the same table and condition, ordered otherwise), right after `source` read them. When
    // `source` holds anything but the rows as read (an edit, a write, held updates), was read with
    // other values of this one's parameters, or only the server can order them, the rows are read.
    // Does nothing on an open dataset.
    void openFrom(const SqlDataset &source);

    void setMaster(Dataset *master);
    void setUpdateTable(const QString &table, const QStringList &keyFields);

    // Updates held back, for a step that rewrites many rows (a calculation writing every
    // addition of a worksheet): while they are held, a posted edit changes the row here and
    // waits; writeHeldUpdates writes them all with one check that each key still reaches one
    // row and one UPDATE, instead of two statements per row. A held update refused by the
    // check refuses them all: nothing is written and the rows are read again. An insert, a
    // delete, an edit of a key field or a new read writes what is held first.
    void holdUpdates();
    void writeHeldUpdates();
    // Forgets the held updates unwritten; the rows are read again to show what the table holds.
    void dropHeldUpdates();

    // Holds a dataset's updates for a scope; what write() has not written is dropped.
    class HeldUpdates
    {
    public:
        explicit HeldUpdates(SqlDataset &dataset) : m_dataset(dataset) { dataset.holdUpdates(); }
        ~HeldUpdates() { m_dataset.dropHeldUpdates(); }
        HeldUpdates(const HeldUpdates &) = delete;
        HeldUpdates &operator=(const HeldUpdates &) = delete;
        void write() { m_dataset.writeHeldUpdates(); }

    private:
        SqlDataset &m_dataset;
    };

protected:
    void writeInsert(Values row) override;
    void writeUpdate(Values before, Values after, const std::vector<int> &changed) override;
    void writeDelete(Values row) override;

private:
    friend class BackgroundRead;
    struct Target;
    // What open() reads: the statement, its parameters and the order of its rows.
    struct Request
    {
        QString sql;
        QStringList parameterNames;
        QHash<QString, QVariant> params;
        QStringList order;
        bool operator==(const Request &) const = default;
    };
    struct Result
    {
        QStringList columns;
        Rows rows;
        std::vector<QMetaType> types;
    };

    Request request() const { return {m_sql, m_parameterNames, m_params, m_order}; }
    // The rows of a request on a connection, in the thread that connection belongs to, with room
    // for `spareRows` more, for rows appended to them afterwards.
    static Result read(Connection &connection, const Request &request, qsizetype spareRows = 0);
    // Puts the rows in the order of an ORDER BY `order`; false, with nothing moved, when only
    // the server can.
    static bool putInOrder(Result &result, const QStringList &order);
    // A read, repeated once when it finds the connection lost (Connection::read).
    static Result fetch(Connection &connection, const Request &request, const QString &sql,
                        qsizetype spareRows);
    static Result fetchOnce(Connection &connection, const Request &request, const QString &sql,
                            qsizetype spareRows);
    // A statement of the request's parameters, run.
    static QSqlQuery run(Connection &connection, const Request &request, const QString &sql);
    void requery();
    // Replaces the rows with those read.
    void install(Result result);
    void followMaster();
    Target &target();
    QString keyCondition(Values row, QVariantList &bound);
    void requireSingleRow(const QString &where, const QVariantList &bound);
    // The refusal of a write whose key reaches `rows` rows instead of one.
    [[noreturn]] void refuseRows(qint64 rows);
    struct HeldRow;
    void hold(Values before, Values after, const std::vector<int> &changed);
    // Writes what is held, still holding.
    void flushHeld();
    void writeHeld(const std::vector<HeldRow> &held);

    Connection &m_connection;
    QString m_sql;
    QStringList m_parameterNames;
    QStringList m_order;
    QHash<QString, QVariant> m_params; // lower-case name -> value
    QPointer<Dataset> m_master;
    QMetaObject::Connection m_masterScroll;
    QMetaObject::Connection m_masterClose;
    std::unique_ptr<Target> m_target;
    bool m_holding = false;
    std::vector<HeldRow> m_held;
    bool m_asRead = false; // the rows are those read, nothing written since
};
