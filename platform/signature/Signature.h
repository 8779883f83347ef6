#pragma once

#include <QByteArray>
#include <QString>

// Detached Ed25519 signatures (libsodium): the publisher signs each program file it ships, and
// an installation checks the file against the publisher's public key before it installs it.
// Keys travel as hexadecimal text: the public key (32 bytes) is a setting of the installation,
// the secret seed (32 bytes) stays with the publisher.
namespace Signature {

inline constexpr int kPublicKeyBytes = 32;
inline constexpr int kSeedBytes = 32;
inline constexpr int kSignatureBytes = 64;

struct KeyPair
{
    QByteArray seed;      // the secret, kSeedBytes
    QByteArray publicKey; // kPublicKeyBytes
};

// A new key pair from the system's random source. Throws TecError when libsodium cannot start.
KeyPair Generate();
// The public key of a secret seed; empty when the seed has the wrong size.
QByteArray PublicKeyOf(const QByteArray &seed);
// The detached signature (kSignatureBytes) of `message` under the secret seed. Throws TecError
// when the seed has the wrong size.
QByteArray Sign(const QByteArray &message, const QByteArray &seed);
// True only when `signature` is a valid signature of `message` under `publicKey`; any size
// mistake answers false.
bool Verify(const QByteArray &message, const QByteArray &signature, const QByteArray &publicKey);

// `bytes` bytes from hexadecimal text (blanks around it ignored); empty when the text is not
// exactly that.
QByteArray FromHex(const QString &text, int bytes);

} // namespace Signature
