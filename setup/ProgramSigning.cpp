#include "setup/ProgramSigning.h"

#include "platform/Error.h"
#include "platform/signature/Signature.h"

#include <QFile>
#include <QSaveFile>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TecError(QStringLiteral("Não foi possível ler %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

void failedWrite(const QString &path, const QString &why)
{
    throw TecError(QStringLiteral("Não foi possível gravar %1: %2").arg(path, why));
}

} // namespace

QByteArray GenerateSigningKey(const QString &secretFile)
{
    if (QFile::exists(secretFile))
        throw TecError(
            QStringLiteral("O arquivo %1 já existe; a chave não foi substituída.").arg(secretFile));
    const Signature::KeyPair pair = Signature::Generate();
    // Created readable by its owner only, never over an existing file.
    QFile file(secretFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        failedWrite(secretFile, file.errorString());
    const QByteArray text = pair.seed.toHex() + '\n';
    if (file.write(text) != text.size() || !file.flush()) {
        file.remove();
        failedWrite(secretFile, file.errorString());
    }
    return pair.publicKey;
}

QString SignProgram(const QString &secretFile, const QString &program)
{
    const QByteArray seed =
        Signature::FromHex(QString::fromLatin1(readFile(secretFile)), Signature::kSeedBytes);
    if (seed.isEmpty())
        throw TecError(
            QStringLiteral("O arquivo %1 não contém uma chave secreta.").arg(secretFile));
    const QString signatureFile = program + QStringLiteral(".sig");
    const QByteArray signature = Signature::Sign(readFile(program), seed);
    QSaveFile file(signatureFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(signature) != signature.size() ||
        !file.commit())
        failedWrite(signatureFile, file.errorString());
    return signatureFile;
}
