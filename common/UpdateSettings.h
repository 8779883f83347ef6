#pragma once

#include <QByteArray>
#include <QString>

// The installation's secrets of updates and backups, written by the set-up and read by Pellaro:
// the password of update archives and .bkp backups (ATUALIZACAO/SenhaArquivo, enciphered like
// the other passwords of the settings file) and the public key that program updates must be
// signed with (ATUALIZACAO/ChavePublica, 64 hexadecimal digits).

// The archive password; the database password of the settings when none is set. Throws
// TecError when neither is set.
QByteArray ArchivePassword();
void SetArchivePassword(const QString &password);

// The publisher's Ed25519 public key; empty when the setting is missing or is no such key.
QByteArray PublisherPublicKey();
// Whether the setting holds something at all (to tell a missing key from a damaged one).
bool PublisherPublicKeySet();
// Writes the key (32 bytes) as hexadecimal text.
void SetPublisherPublicKey(const QByteArray &publicKey);
