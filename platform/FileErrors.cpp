/*
 * Finds why a write or a move failed by probing the disk afterwards, not from the error of the
 * failed call. The folder probe does a real write and puts its errno into words; the reasons for
 * files and moves build on that probe and add what they learn from the paths. The answer therefore
 * describes the disk at the time of asking.
 */
#include "platform/FileErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

QString SystemErrorText(int error)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("não há espaço livre no disco");
    case EDQUOT:
        return QStringLiteral("a cota de disco do usuário se esgotou");
    case EACCES:
    case EPERM:
        return QStringLiteral("não há permissão para gravar na pasta");
    case EROFS:
        return QStringLiteral("o disco só permite leitura");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("a pasta não existe");
    case EIO:
        return QStringLiteral("houve um erro de leitura ou gravação no disco");
    default:
        return QStringLiteral("o sistema recusou a gravação (erro %1)").arg(error);
    }
}

QString WhyFolderTakesNoFile(const QString &folder)
{
    // mkstemp replaces the X's in this buffer with the name it made, which unlink needs later.
    QByteArray name = QFile::encodeName(folder + QStringLiteral("/.tec-XXXXXX"));
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return SystemErrorText(errno);
    int error = 0;
    // An empty file can often be created on a full disk, so a block is written and synced to bring
    // out a missing quota or space. errno is kept before close and unlink can change it.
    const char block[4096] = {};
    if (::write(fd, block, sizeof block) < 0 || ::fsync(fd) != 0)
        error = errno;
    ::close(fd);
    ::unlink(name.constData());
    return error ? SystemErrorText(error) : QString();
}

QString WhyFileNotWritten(const QString &file)
{
    const QFileInfo info(file);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir()) {
        // Made when it is first needed: say what kept it from being made.
        QString existing = folder;
        // Climbs to the nearest ancestor that exists: for /a/b/c with just /a present it stops at
        // /a. The root is its own parent, which ends the loop.
        while (!QFileInfo::exists(existing) && existing != QFileInfo(existing).absolutePath())
            existing = QFileInfo(existing).absolutePath();
        const QString reason =
            QFileInfo(existing).isDir() ? WhyFolderTakesNoFile(existing) : QString();
        if (!reason.isEmpty())
            return QStringLiteral("a pasta %1 não existe e não pode ser criada: %2 (%3)")
                .arg(QDir::toNativeSeparators(folder), reason, QDir::toNativeSeparators(existing));
        return QStringLiteral("a pasta %1 não existe").arg(QDir::toNativeSeparators(folder));
    }
    if (QString reason = WhyFolderTakesNoFile(folder); !reason.isEmpty())
        return reason;
    if (info.isDir())
        return QStringLiteral("há uma pasta com o nome do arquivo");
    if (info.exists() && !info.isWritable())
        return QStringLiteral("o arquivo só permite leitura");
    return QStringLiteral("o sistema recusou a gravação");
}

QString WhyFileNotMoved(const QString &from, const QString &to)
{
    QString folder = QFileInfo(from).absolutePath();
    QString reason = WhyFolderTakesNoFile(folder);
    if (reason.isEmpty()) {
        folder = QFileInfo(to).absolutePath();
        // Not empty even when the target's folder takes files, as WhyFileNotWritten ends in a
        // general reason.
        reason = WhyFileNotWritten(to);
    }
    return QStringLiteral("%1 (%2)").arg(reason, QDir::toNativeSeparators(folder));
}
