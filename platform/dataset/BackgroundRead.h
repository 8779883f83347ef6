#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

class QThread;
class SqlDataset;

// The rows of a SqlDataset read in a worker thread, so that the program goes on meanwhile (its
// main window built and shown). The worker opens a connection of its own with the settings of
// the dataset's connection (a connection serves only the thread it was opened in) and runs the
// dataset's statement with its parameters and order as open() would: the same rows, in the
// same order.
//
// With two connections, an ordered read of many rows is split in two ranges of its first order
// field, read at the same time and joined in order. The two ranges are two statements, so a
// caller whose rows can change meanwhile checks, once they are delivered, that they did not.
//
// deliver() hands them to the dataset in one move. When the worker failed (its connection
// refused, the statement, the server gone) or the dataset asks for other rows by then,
// deliver() opens the dataset the plain way instead, so what the caller meets, rows or error,
// is exactly what open() gives.
class BackgroundRead : public QObject
{
    Q_OBJECT
public:
    enum class Connections
    {
        One,
        Two
    };
    // Starts at once; the dataset's connection is opened first when it is not.
    explicit BackgroundRead(SqlDataset &dataset, Connections connections = Connections::One,
                            QObject *parent = nullptr);
    // Waits for the worker.
    ~BackgroundRead() override;

    bool isFinished() const;
    // Waits for the worker, then fills the dataset (closed first). Throws TecError as open()
    // does. Once only.
    void deliver();

signals:
    // The worker is done; emitted in this object's thread.
    void finished();

private:
    struct Work;

    QPointer<SqlDataset> m_dataset;
    std::shared_ptr<Work> m_work;
    QThread *m_thread = nullptr;
    bool m_delivered = false;
};
