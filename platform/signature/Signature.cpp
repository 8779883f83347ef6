/*
 * Creates Ed25519 key pairs with libsodium and signs or checks a message fed in parts. The key
 * functions and the Stream constructor start the library first; a Stream then hashes each part
 * into its state, and sign() or verify() finishes that state. One Stream therefore serves one
 * message and one final call. The secret key is derived from the seed where it is needed and wiped
 * after use.
 */
#include "platform/signature/Signature.h"

#include "platform/Error.h"

#include <sodium.h>

#include <cctype>

namespace Signature {

namespace {

void start()
{
    // Calling sodium_init() again does no harm: it answers 1 once the library is running, so only
    // a negative value is a failure.
    if (sodium_init() < 0)
        throw TecError(QStringLiteral("A biblioteca de assinaturas não pôde ser iniciada."));
}

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

unsigned char *bytes(QByteArray &data)
{
    return reinterpret_cast<unsigned char *>(data.data());
}

} // namespace

// The header gives these sizes as plain numbers and needs no libsodium include; the build stops
// here if they differ from the library's.
static_assert(kPublicKeyBytes == crypto_sign_PUBLICKEYBYTES);
static_assert(kSeedBytes == crypto_sign_SEEDBYTES);
static_assert(kSignatureBytes == crypto_sign_BYTES);

KeyPair Generate()
{
    start();
    KeyPair pair;
    pair.seed.resize(kSeedBytes);
    randombytes_buf(pair.seed.data(), size_t(kSeedBytes));
    pair.publicKey = PublicKeyOf(pair.seed);
    return pair;
}

QByteArray PublicKeyOf(const QByteArray &seed)
{
    if (seed.size() != kSeedBytes)
        return {};
    start();
    QByteArray publicKey(kPublicKeyBytes, '\0');
    QByteArray secret(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_seed_keypair(bytes(publicKey), bytes(secret), bytes(seed));
    sodium_memzero(secret.data(), size_t(secret.size()));
    return publicKey;
}

struct Stream::State
{
    crypto_sign_state state;
};

Stream::Stream() : m_state(std::make_unique<State>())
{
    start();
    crypto_sign_init(&m_state->state);
}

Stream::~Stream() = default;

void Stream::add(QByteArrayView part)
{
    crypto_sign_update(&m_state->state, reinterpret_cast<const unsigned char *>(part.data()),
                       static_cast<unsigned long long>(part.size()));
}

QByteArray Stream::sign(const QByteArray &seed)
{
    if (seed.size() != kSeedBytes)
        throw TecError(QStringLiteral("A chave secreta não tem o tamanho de uma chave Ed25519."));
    QByteArray publicKey(kPublicKeyBytes, '\0');
    QByteArray secret(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_seed_keypair(bytes(publicKey), bytes(secret), bytes(seed));
    QByteArray signature(kSignatureBytes, '\0');
    crypto_sign_final_create(&m_state->state, bytes(signature), nullptr, bytes(secret));
    sodium_memzero(secret.data(), size_t(secret.size()));
    return signature;
}

bool Stream::verify(const QByteArray &signature, const QByteArray &publicKey)
{
    if (signature.size() != kSignatureBytes || publicKey.size() != kPublicKeyBytes)
        return false;
    return crypto_sign_final_verify(&m_state->state, bytes(signature), bytes(publicKey)) == 0;
}

QByteArray FromHex(const QString &text, int size)
{
    const QByteArray hex = text.trimmed().toLatin1();
    if (hex.size() != size * 2)
        return {};
    // QByteArray::fromHex() skips characters that are not hexadecimal, so each one is checked
    // first. For a size of 32 the text must be exactly 64 digits.
    for (const char c : hex) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return {};
    }
    return QByteArray::fromHex(hex);
}

} // namespace Signature
