/*
 * Keeps the update settings through ReadIni and GravaIni: the archive password enciphered with
 * kChaveConfig, the publisher's public key as plain hex.
 */
#include "common/UpdateSettings.h"

#include "common/Cripto.h"
#include "common/VelmTools.h"
#include "platform/Error.h"
#include "platform/signature/Signature.h"

namespace {

const QString kSection = QStringLiteral("ATUALIZACAO");
const QString kSenhaArquivo = QStringLiteral("SenhaArquivo");
const QString kChavePublica = QStringLiteral("ChavePublica");

// A TecError becomes an empty text, so a damaged value looks unset to the caller.
QString decipheredSetting(const QString &section, const QString &key)
{
    try {
        return DeCript(ReadIni(section, key, {}), kChaveConfig);
    } catch (const TecError &) {
        return {};
    }
}

} // namespace

QByteArray ArchivePassword()
{
    QString password = decipheredSetting(kSection, kSenhaArquivo);
    // Also reached when the archive's own password cannot be deciphered.
    if (password.isEmpty())
        password = decipheredSetting(QStringLiteral("DATABASE"), QStringLiteral("Pass"));
    if (password.isEmpty())
        throw TecError(QStringLiteral("A senha dos arquivos compactados não está configurada."));
    // Characters outside Latin-1 do not survive this conversion.
    return password.toLatin1();
}

void SetArchivePassword(const QString &password)
{
    GravaIni(kSection, kSenhaArquivo, EnCript(password, kChaveConfig));
}

QByteArray PublisherPublicKey()
{
    return Signature::FromHex(ReadIni(kSection, kChavePublica, {}), Signature::kPublicKeyBytes);
}

bool PublisherPublicKeySet()
{
    // Tests for text without decoding it: "xyz" counts as set, blanks alone do not.
    return !ReadIni(kSection, kChavePublica, {}).trimmed().isEmpty();
}

void SetPublisherPublicKey(const QByteArray &publicKey)
{
    // Two hex digits a byte; an empty key is stored as unset.
    GravaIni(kSection, kChavePublica, QString::fromLatin1(publicKey.toHex()));
}
