#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The publisher's side of signed updates: a key pair whose secret stays in a file of the
// publisher's, the detached signature (<program>.sig) that goes into each program archive beside
// the program, and table archives made whole, enciphered and signed. Installations check both
// against the public key the set-up wrote (what is signed: common/SignedUpdate.h).

// Writes a new secret key (its seed, as hexadecimal text) into `secretFile`, readable by its
// owner only, and returns the public key. Refuses to overwrite an existing file. Throws TecError.
QByteArray GenerateSigningKey(const QString &secretFile);

// Signs `program` with the secret key of `secretFile`, for the program its file name names, in
// the version its version marker carries, and writes the signature to `program` + ".sig".
// Returns that file's name. Throws TecError (no marker, unreadable files).
QString SignProgram(const QString &secretFile, const QString &program);

// Writes the table archive of the update site's index entry `name`=`version`: `files` under
// their bare names, then its signature entry (SignedUpdate::TableSignatureEntry), every entry
// enciphered with `password`, into `folder` under the site's name (`name` + `version` without
// dots). Returns the archive's path. Throws TecError.
QString SignTableArchive(const QString &secretFile, const QByteArray &password, const QString &name,
                         const QString &version, const QStringList &files, const QString &folder);
