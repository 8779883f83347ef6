#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

// Keeps a program to one instance per user: a lock file in the user's runtime folder, and a
// local socket beside it through which a second start asks the first to come forward.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // `folder`: where the lock and the socket live; the user's runtime folder when empty.
    explicit SingleInstance(const QString &name, const QString &folder = {},
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this is the first instance: the lock is taken and the socket listens.
    bool acquire();
    // Gives the instance up (a program that restarts as its new version calls it first).
    void release();
    // Asks the running instance to come forward; false when none answered.
    bool activateRunning(int timeoutMs = 3000);
    // The live process the lock names (0 when there is no lock or its process has gone),
    // without taking the lock: whether another program runs, in one look.
    qint64 holder() const;

    QString lockPath() const;
    QString socketPath() const;

signals:
    // Another start asked this instance to come forward.
    void activationRequested();

private:
    QString m_folder;
    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr; // owned by this object
};
