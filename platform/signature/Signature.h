#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

// Ed25519 signatures (libsodium) of the publisher's updates: the publisher signs each program
// file and table archive it ships, and an installation checks it against the publisher's public
// key before it installs anything. Keys travel as hexadecimal text: the public key (32 bytes) is a
// setting of the installation, the secret seed (32 bytes) stays with the publisher.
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

// A message signed or checked as it comes, part by part (Ed25519ph, libsodium's multi-part
// signatures), so that a program file or an archive of any size is never held whole.
class Stream
{
public:
    // Throws TecError when libsodium cannot start.
    Stream();
    ~Stream();
    Stream(const Stream &) = delete;
    Stream &operator=(const Stream &) = delete;

    void add(QByteArrayView part);
    // The signature (kSignatureBytes) of all that was added, under the secret seed. Throws
    // TecError when the seed has the wrong size.
    QByteArray sign(const QByteArray &seed);
    // True only when `signature` is a valid signature of all that was added under `publicKey`;
    // any size mistake answers false.
    bool verify(const QByteArray &signature, const QByteArray &publicKey);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// `bytes` bytes from hexadecimal text (blanks around it ignored); empty when the text is not
// exactly that.
QByteArray FromHex(const QString &text, int bytes);

} // namespace Signature
