#include "platform/dataset/BackgroundRead.h"

#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlDataset.h"

#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <algorithm>
#include <optional>

namespace {

// Fewer rows than this are read faster on one connection than split. Most of a read is the
// program turning the rows into values, which the split does on two threads: for rows as wide
// as the tariff's (some forty fields) that outweighs the extra statement and connection from
// about ten thousand rows on.
constexpr qint64 kRowsWorthSplitting = 10000;

const QString kLimit = QStringLiteral("parte_limite");

} // namespace

// What the worker reads and what it got; the worker writes the result, the owner's thread reads
// it only after the worker ended. The connections are made and dropped by the owner's thread
// (see Connection::moveToThread); the workers have them in between and give them back.
struct BackgroundRead::Work
{
    QThread *owner = nullptr;
    std::unique_ptr<Connection> connection;
    std::unique_ptr<Connection> second; // for the other range of a split read
    SqlDataset::Request request;
    std::optional<SqlDataset::Result> result;

    void run();
    SqlDataset::Result readSplit();
};

void BackgroundRead::Work::run()
{
    try {
        result = second ? readSplit() : SqlDataset::read(*connection, request);
    } catch (...) {
        // deliver() reads again on the dataset's own connection, which reports the error as
        // the program reports every read of it.
    }
    for (Connection *c : {connection.get(), second.get()}) {
        if (c)
            c->moveToThread(owner);
    }
}

// The rows in two ranges of the first order field, split at its middle value, each read on a
// connection of its own at the same time; the first range holds the NULLs, which come first.
// Both are in the server's order and every key of the first is below every key of the second
// by the server's own comparison, so one after the other they are in the order of the whole.
SqlDataset::Result BackgroundRead::Work::readSplit()
{
    if (request.order.isEmpty() || request.parameterNames.contains(kLimit, Qt::CaseInsensitive))
        return SqlDataset::read(*connection, request);
    const QString all = QStringLiteral("(%1) AS parte").arg(request.sql);
    // Plain names only (setOrder).
    const QString key = QLatin1Char('`') + request.order.first() + QLatin1Char('`');
    // The server's own estimate, from its plan, decides: counting the rows would read them all
    // once more. Only the speed depends on it; a middle beyond the rows reads them in one go.
    QSqlQuery plan =
        SqlDataset::run(*connection, request, QStringLiteral("EXPLAIN ") + request.sql);
    const int estimate = plan.record().indexOf(QStringLiteral("rows"));
    qint64 rows = 0;
    while (estimate >= 0 && plan.next())
        rows = std::max(rows, plan.value(estimate).toLongLong());
    if (rows < kRowsWorthSplitting)
        return SqlDataset::read(*connection, request);
    QSqlQuery middle = SqlDataset::run(
        *connection, request,
        QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL ORDER BY %1 LIMIT 1 OFFSET %3")
            .arg(key, all)
            .arg(rows / 2));
    if (!middle.next())
        return SqlDataset::read(*connection, request);

    SqlDataset::Request first = request;
    first.parameterNames << kLimit;
    first.params.insert(kLimit, middle.value(0));
    SqlDataset::Request upperRange = first;
    first.sql =
        QStringLiteral("SELECT * FROM %1 WHERE %2 IS NULL OR %2 < :%3").arg(all, key, kLimit);
    upperRange.sql = QStringLiteral("SELECT * FROM %1 WHERE %2 >= :%3").arg(all, key, kLimit);

    std::optional<SqlDataset::Result> upper;
    QThread *here = QThread::currentThread();
    const std::unique_ptr<QThread> other(QThread::create([this, &upperRange, &upper, here] {
        try {
            upper = SqlDataset::read(*second, upperRange);
        } catch (...) {
            // The whole read fails below.
        }
        second->moveToThread(here);
    }));
    second->moveToThread(other.get());
    other->start();
    // Waited for also when the first range throws.
    const auto join = qScopeGuard([&other] { other->wait(); });
    // With room for the second range as the estimate has it, so that joining them does not move
    // the first one: for many rows, most of the join's time.
    SqlDataset::Result lower = SqlDataset::read(*connection, first, rows - rows / 2);
    other->wait();
    if (!upper || upper->columns != lower.columns)
        throw TecError(QStringLiteral("A leitura em duas partes falhou."));
    lower.rows.append(std::move(upper->rows));
    lower.rows.squeeze(); // the room the estimate reserved beyond the rows
    return lower;
}

BackgroundRead::BackgroundRead(SqlDataset &dataset, Connections connections, QObject *parent)
    : QObject(parent), m_dataset(&dataset), m_work(std::make_shared<Work>())
{
    const Connection::Settings settings = dataset.m_connection.settings();
    m_work->owner = QThread::currentThread();
    m_work->connection = std::make_unique<Connection>(settings);
    if (connections == Connections::Two)
        m_work->second = std::make_unique<Connection>(settings);
    m_work->request = dataset.request();
    m_thread = QThread::create([work = m_work] { work->run(); });
    m_thread->setObjectName(QStringLiteral("BackgroundRead"));
    for (Connection *c : {m_work->connection.get(), m_work->second.get()}) {
        if (c)
            c->moveToThread(m_thread);
    }
    connect(m_thread, &QThread::finished, this, &BackgroundRead::finished);
    m_thread->start();
}

BackgroundRead::~BackgroundRead()
{
    m_thread->wait();
    delete m_thread;
}

bool BackgroundRead::isFinished() const
{
    return m_thread->isFinished();
}

void BackgroundRead::deliver()
{
    if (m_delivered || !m_dataset)
        return;
    m_delivered = true;
    m_thread->wait();
    SqlDataset &dataset = *m_dataset;
    std::optional<SqlDataset::Result> result = std::move(m_work->result);
    dataset.close();
    if (result && dataset.request() == m_work->request)
        dataset.install(std::move(*result));
    else
        dataset.open();
}
