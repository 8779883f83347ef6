#pragma once

#include "platform/signature/Signature.h"

#include <QByteArrayView>
#include <QString>

// What the publisher signs for an update, a program file and a table archive alike: a tag, the
// kind of update, its name and version, then each of its files by name and contents, every part
// preceded by its length. A signature therefore holds for that one program or table archive in
// that one version: a signed Pellaro placed as Dravik, or an archive offered under another name
// or version than it was signed for, does not verify.
class SignedUpdate
{
public:
    enum class Kind
    {
        Program, // name: the program's file name ("Dravik"); version: its version marker
        Tables,  // name and version: the table archive's entry in the update site's index
    };

    // Throws TecError when the signature library cannot start.
    SignedUpdate(Kind kind, const QString &name, const QString &version);

    // The next file: its name, then exactly `size` bytes through addData.
    void beginFile(const QString &name, qint64 size);
    void addData(QByteArrayView data);
    // A whole file read from disk, under `name`. Throws TecError when it cannot be read.
    void addFile(const QString &name, const QString &path);

    // The signature under the publisher's secret seed. Throws TecError when the seed has the
    // wrong size or a file did not give the bytes it announced.
    QByteArray sign(const QByteArray &seed);
    // Whether `signature` is the publisher's signature of all that was given.
    bool verify(const QByteArray &signature, const QByteArray &publicKey);

    // The entry of a table archive that holds its signature: the archive's name + ".sig".
    static QString TableSignatureEntry(const QString &archiveName);
    // An update's archive on the update site, which installations ask for and the publisher
    // writes: its name in the index (a program's without ".exe") and its version without the
    // dots, "tec20261219" for tec=2026.12.19.
    static QString ArchiveName(const QString &name, const QString &version);

private:
    void field(QByteArrayView bytes);
    bool complete() const { return m_left == 0 && !m_overrun; }

    Signature::Stream m_stream;
    qint64 m_left = 0;
    bool m_overrun = false;
};
