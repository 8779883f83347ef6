#include "platform/signature/Signature.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run
{
    int code = -1;
    QByteArray out;
};

Run run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    Run r;
    if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit) {
        r.code = p.exitCode();
        r.out = p.readAllStandardOutput() + p.readAllStandardError();
    }
    return r;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The publisher's signing commands of tec-setup, checked against OpenSSL's Ed25519 both ways.
class tst_ProgramSigning : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString setup;
    QString openssl;

private slots:
    void initTestCase()
    {
        setup = QString::fromLocal8Bit(qgetenv("TEC_BINARY_DIR")) + "/setup/tec-setup";
        QVERIFY2(QFile::exists(setup), qPrintable(setup));
        openssl = QStandardPaths::findExecutable("openssl");
        if (openssl.isEmpty())
            QSKIP("openssl is needed for the independent check");
    }

    void signedProgramsVerifyWithOpenSsl()
    {
        const QString secret = dir.filePath("editor.chave");
        const Run made = run(setup, {"--generate-key", secret});
        QCOMPARE(made.code, 0);
        const QByteArray publicKey =
            Signature::FromHex(QString::fromLatin1(made.out), Signature::kPublicKeyBytes);
        QCOMPARE(publicKey.size(), Signature::kPublicKeyBytes);
        const QFileDevice::Permissions mode = QFile::permissions(secret);
        QVERIFY(mode.testFlag(QFileDevice::ReadOwner));
        QCOMPARE(int(mode & 0x0077), 0); // nothing for the group or others
        // A second key never replaces the first.
        const QByteArray before = readAll(secret);
        QVERIFY(run(setup, {"--generate-key", secret}).code != 0);
        QCOMPARE(readAll(secret), before);

        const QString program = dir.filePath("Velmora");
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
        QCOMPARE(run(setup, {"--sign", secret, program}).code, 0);
        QCOMPARE(readAll(program + ".sig").size(), Signature::kSignatureBytes);
        QVERIFY(Signature::Verify(readAll(program), readAll(program + ".sig"), publicKey));

        // The public key as OpenSSL reads it: the DER prefix of an Ed25519 key and its 32 bytes.
        QFile der(dir.filePath("editor.der"));
        QVERIFY(der.open(QIODevice::WriteOnly));
        der.write(QByteArray::fromHex("302a300506032b6570032100") + publicKey);
        der.close();
        const Run verified =
            run(openssl, {"pkeyutl", "-verify", "-rawin", "-pubin", "-keyform", "DER", "-inkey",
                          der.fileName(), "-in", program, "-sigfile", program + ".sig"});
        QVERIFY2(verified.code == 0, verified.out.constData());

        // And a signature OpenSSL makes verifies here, so either tool serves the publisher.
        const QString pem = dir.filePath("outra.pem");
        QCOMPARE(run(openssl, {"genpkey", "-algorithm", "ed25519", "-out", pem}).code, 0);
        QCOMPARE(run(openssl, {"pkeyutl", "-sign", "-rawin", "-inkey", pem, "-in", program, "-out",
                               dir.filePath("openssl.sig")})
                     .code,
                 0);
        const Run pub = run(openssl, {"pkey", "-in", pem, "-pubout", "-outform", "DER"});
        QCOMPARE(pub.code, 0);
        QVERIFY(Signature::Verify(readAll(program), readAll(dir.filePath("openssl.sig")),
                                  pub.out.right(Signature::kPublicKeyBytes)));
    }

    void refusesWhatIsNoKey()
    {
        const QString notKey = dir.filePath("texto");
        QFile f(notKey);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("isto não é uma chave\n");
        f.close();
        const QString program = dir.filePath("Dravik");
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
        QVERIFY(run(setup, {"--sign", notKey, program}).code != 0);
        QVERIFY(!QFile::exists(program + ".sig"));
    }
};

QTEST_GUILESS_MAIN(tst_ProgramSigning)
#include "tst_ProgramSigning.moc"
