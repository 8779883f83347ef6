#pragma once

#include <QByteArray>
#include <QString>

// The publisher's side of signed program updates: a key pair whose secret stays in a file of the
// publisher's, and the detached signature (<program>.sig) that goes into each program archive
// beside the program. Installations check it against the public key the set-up wrote.

// Writes a new secret key (its seed, as hexadecimal text) into `secretFile`, readable by its
// owner only, and returns the public key. Refuses to overwrite an existing file. Throws TecError.
QByteArray GenerateSigningKey(const QString &secretFile);

// Signs `program` with the secret key of `secretFile` and writes the signature to
// `program` + ".sig". Returns that file's name. Throws TecError.
QString SignProgram(const QString &secretFile, const QString &program);
