#pragma once

#include "common/SignedUpdate.h"

#include <QByteArray>
#include <QString>

// The publisher's signature of a program file, as tec-setup --sign makes it: for the program
// `name` in `version` (its version marker).
inline QByteArray ProgramSignature(const QString &name, const QString &version,
                                   const QByteArray &bytes, const QByteArray &seed)
{
    SignedUpdate signedUpdate(SignedUpdate::Kind::Program, name, version);
    signedUpdate.beginFile(name, bytes.size());
    signedUpdate.addData(bytes);
    return signedUpdate.sign(seed);
}
