/*
 * Creates the signing key and signs what is published: a single program, with the signature in a
 * file beside it, or a set of table files, with the signature packed into their archive. Both ways
 * read the seed from the secret file, collect names and files in a SignedUpdate and write out what
 * its sign() returns. The secret file must therefore exist before anything can be signed, and any
 * failure is thrown as a TecError.
 */
#include "setup/ProgramSigning.h"

#include "common/SignedUpdate.h"
#include "common/VelmTools.h"
#include "platform/Error.h"
#include "platform/signature/Signature.h"
#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TecError(QStringLiteral("Não foi possível ler %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

// Always throws, so code after a call to it does not run.
void failedWrite(const QString &path, const QString &why)
{
    throw TecError(QStringLiteral("Não foi possível gravar %1: %2").arg(path, why));
}

// Reads the key back from the hex text GenerateSigningKey() writes. An empty result means no
// usable key and stops the signing.
QByteArray secretSeed(const QString &secretFile)
{
    const QByteArray seed =
        Signature::FromHex(QString::fromLatin1(readFile(secretFile)), Signature::kSeedBytes);
    if (seed.isEmpty())
        throw TecError(
            QStringLiteral("O arquivo %1 não contém uma chave secreta.").arg(secretFile));
    return seed;
}

// QSaveFile writes to a temporary file and puts it in place on commit(), so a failure leaves an
// earlier file at `path` unchanged.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        failedWrite(path, file.errorString());
}

} // namespace

// Only the public key is returned; the seed exists afterwards in the secret file alone. An
// existing key is never replaced, as signatures made with it belong to its public key.
QByteArray GenerateSigningKey(const QString &secretFile)
{
    if (QFile::exists(secretFile))
        throw TecError(
            QStringLiteral("O arquivo %1 já existe; a chave não foi substituída.").arg(secretFile));
    const Signature::KeyPair pair = Signature::Generate();
    // Created readable by its owner only, never over an existing file.
    QFile file(secretFile);
    // NewOnly makes the opening fail if the file appeared after the check above.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        failedWrite(secretFile, file.errorString());
    const QByteArray text = pair.seed.toHex() + '\n';
    // write() may only fill a buffer, so flush() brings out errors such as a full disk while the
    // incomplete file can still be removed.
    if (file.write(text) != text.size() || !file.flush()) {
        file.remove();
        failedWrite(secretFile, file.errorString());
    }
    return pair.publicKey;
}

QString SignProgram(const QString &secretFile, const QString &program)
{
    const QByteArray seed = secretSeed(secretFile);
    const QString name = QFileInfo(program).fileName();
    // The version is read from the program itself rather than passed in, so the signature names
    // the version the file carries.
    const QString version = ReadVersionMarker(program);
    if (version.isEmpty())
        throw TecError(
            QStringLiteral("O programa %1 não traz a marca de versão; nada foi assinado.")
                .arg(program));
    SignedUpdate signedUpdate(SignedUpdate::Kind::Program, name, version);
    signedUpdate.addFile(name, program);
    const QString signatureFile = program + QStringLiteral(".sig");
    writeFile(signatureFile, signedUpdate.sign(seed));
    return signatureFile;
}

QString SignTableArchive(const QString &secretFile, const QByteArray &password, const QString &name,
                         const QString &version, const QStringList &files, const QString &folder)
{
    const QByteArray seed = secretSeed(secretFile);
    if (files.isEmpty())
        throw TecError(QStringLiteral("Nenhum arquivo de tabela foi dado."));
    const QString signatureEntry = SignedUpdate::TableSignatureEntry(name);
    QStringList names;
    SignedUpdate signedUpdate(SignedUpdate::Kind::Tables, name, version);
    for (const QString &file : files) {
        // Folders are dropped, as they are in the archive: /a/x.MYD and /b/x.MYD both become
        // x.MYD, and the second is refused.
        const QString entry = QFileInfo(file).fileName();
        // The archive holds each name once, and the signature's own name only for it.
        if (names.contains(entry) || entry == signatureEntry)
            throw TecError(QStringLiteral("O nome %1 aparece mais de uma vez.").arg(entry));
        names << entry;
        signedUpdate.addFile(entry, file);
    }
    // The signature's file name becomes its entry name, so it is written under exactly that name
    // in a folder of its own, which must last until the archive is written.
    QTemporaryDir work;
    if (!work.isValid())
        failedWrite(work.path(), work.errorString());
    const QString signatureFile = work.filePath(signatureEntry);
    writeFile(signatureFile, signedUpdate.sign(seed));
    const QString archive = QDir(folder).filePath(SignedUpdate::ArchiveName(name, version));
    // The signature goes in after the table files, as the last entry.
    ZipArchive::Write(archive, password, files + QStringList{signatureFile}, 6);
    return archive;
}
