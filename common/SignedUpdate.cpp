/*
 * Feeds an update's identity and then its files into one signature stream, which is finally signed
 * or verified. Each file is opened with beginFile and given its bytes through addData, or passed
 * whole to addFile, which does both. Signer and verifier must make the same calls in the same
 * order, since the stream depends on every byte. A count of bytes still owed checks each file
 * against its announced size; after a mismatch sign throws and verify returns false.
 */
#include "common/SignedUpdate.h"

#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

namespace {

// Names the layout, so that nothing signed for another purpose with the same key can pass for
// an update.
constexpr QByteArrayView kTag = "TEC-ATUALIZACAO/1";

// Eight little-endian bytes on any machine: 6 becomes 06 00 00 00 00 00 00 00. As a prefix it
// keeps the parts "ab", "c" distinct from "a", "bc".
QByteArray length(qint64 size)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(quint64(size), bytes.data());
    return bytes;
}

} // namespace

SignedUpdate::SignedUpdate(Kind kind, const QString &name, const QString &version)
{
    field(kTag);
    field(kind == Kind::Program ? QByteArrayView("programa") : QByteArrayView("tabelas"));
    field(name.toUtf8());
    field(version.toUtf8());
}

void SignedUpdate::field(QByteArrayView bytes)
{
    m_stream.add(length(bytes.size()));
    m_stream.add(bytes);
}

void SignedUpdate::beginFile(const QString &name, qint64 size)
{
    if (m_left != 0)
        m_overrun = true; // the previous file came short
    field(name.toUtf8());
    m_stream.add(length(size));
    m_left = size;
}

void SignedUpdate::addData(QByteArrayView data)
{
    if (data.size() > m_left)
        m_overrun = true;
    // Goes below zero on excess data. m_overrun is never reset, so no later file can make up for
    // it.
    m_left -= data.size();
    m_stream.add(data);
}

void SignedUpdate::addFile(const QString &name, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TecError(QStringLiteral("Não foi possível ler %1: %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString()));
    // The size is taken before reading, so a file that grows or shrinks meanwhile leaves
    // complete() false.
    beginFile(name, file.size());
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(buffer.data(), buffer.size());
        if (read < 0)
            throw TecError(QStringLiteral("Não foi possível ler %1: %2")
                               .arg(QDir::toNativeSeparators(path), file.errorString()));
        if (read == 0)
            break;
        addData(QByteArrayView(buffer.constData(), read));
    }
}

QByteArray SignedUpdate::sign(const QByteArray &seed)
{
    if (!complete())
        throw TecError(
            QStringLiteral("Um arquivo mudou de tamanho enquanto era lido; nada foi assinado."));
    return m_stream.sign(seed);
}

bool SignedUpdate::verify(const QByteArray &signature, const QByteArray &publicKey)
{
    return complete() && m_stream.verify(signature, publicKey);
}

QString SignedUpdate::TableSignatureEntry(const QString &archiveName)
{
    return archiveName + QStringLiteral(".sig");
}

QString SignedUpdate::ArchiveName(const QString &name, const QString &version)
{
    return name + QString(version).remove(QLatin1Char('.'));
}
