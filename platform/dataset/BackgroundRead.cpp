#include "platform/dataset/BackgroundRead.h"

#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlDataset.h"

#include <QThread>
#include <optional>

// What the worker reads and what it got; the worker writes the result, the owner's thread reads
// it only after the worker ended.
struct BackgroundRead::Work
{
    Connection::Settings settings;
    SqlDataset::Request request;
    std::optional<SqlDataset::Result> result;
};

BackgroundRead::BackgroundRead(SqlDataset &dataset, QObject *parent)
    : QObject(parent), m_dataset(&dataset), m_work(std::make_shared<Work>())
{
    m_work->settings = dataset.m_connection.settings();
    m_work->request = dataset.request();
    m_thread = QThread::create([work = m_work] {
        try {
            Connection connection(work->settings);
            work->result = SqlDataset::read(connection, work->request);
        } catch (...) {
            // deliver() reads again on the dataset's own connection, which reports the error
            // as the program reports every read of it.
        }
    });
    m_thread->setObjectName(QStringLiteral("BackgroundRead"));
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
