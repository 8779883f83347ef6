#pragma once

#include "platform/FileErrors.h"

#include <QFile>
#include <QProcess>
#include <QString>

#include <unistd.h>
#include <utility>

// Makes a folder take no new file, as a read-only folder does; for root too, which writes
// wherever a mode forbids it (the folder is made immutable then). Undone when it goes.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(QString folder) : m_folder(std::move(folder))
    {
        set(true);
        m_ok = !WhyFolderTakesNoFile(m_folder).isEmpty();
    }
    ~ReadOnlyFolder() { set(false); }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;
    // Whether the folder refuses new files now; where it cannot be made to, a test skips.
    bool ok() const { return m_ok; }

private:
    void set(bool readOnly)
    {
        if (::geteuid() == 0) {
            QProcess::execute("chattr", {readOnly ? "+i" : "-i", m_folder});
            return;
        }
        QFile::setPermissions(m_folder, readOnly
                                            ? QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                            : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner);
    }
    QString m_folder;
    bool m_ok = false;
};
