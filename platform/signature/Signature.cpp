#include "platform/signature/Signature.h"

#include "platform/Error.h"

#include <sodium.h>

#include <cctype>

namespace Signature {

namespace {

void start()
{
    if (sodium_init() < 0)
        throw TecError(QStringLiteral("A biblioteca de assinaturas não pôde ser iniciada."));
}

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

} // namespace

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
    crypto_sign_seed_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
                             reinterpret_cast<unsigned char *>(secret.data()), bytes(seed));
    sodium_memzero(secret.data(), size_t(secret.size()));
    return publicKey;
}

QByteArray Sign(const QByteArray &message, const QByteArray &seed)
{
    if (seed.size() != kSeedBytes)
        throw TecError(QStringLiteral("A chave secreta não tem o tamanho de uma chave Ed25519."));
    start();
    QByteArray publicKey(kPublicKeyBytes, '\0');
    QByteArray secret(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_seed_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
                             reinterpret_cast<unsigned char *>(secret.data()), bytes(seed));
    QByteArray signature(kSignatureBytes, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                         bytes(message), static_cast<unsigned long long>(message.size()),
                         bytes(secret));
    sodium_memzero(secret.data(), size_t(secret.size()));
    return signature;
}

bool Verify(const QByteArray &message, const QByteArray &signature, const QByteArray &publicKey)
{
    if (signature.size() != kSignatureBytes || publicKey.size() != kPublicKeyBytes)
        return false;
    start();
    return crypto_sign_verify_detached(bytes(signature), bytes(message),
                                       static_cast<unsigned long long>(message.size()),
                                       bytes(publicKey)) == 0;
}

QByteArray FromHex(const QString &text, int size)
{
    const QByteArray hex = text.trimmed().toLatin1();
    if (hex.size() != size * 2)
        return {};
    for (const char c : hex) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return {};
    }
    return QByteArray::fromHex(hex);
}

} // namespace Signature
