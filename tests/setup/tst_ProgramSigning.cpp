/*
 * Drives the setup executable as a separate process and checks what its signing commands print,
 * write and refuse. The key pair made once at the start serves the later tests: the secret stays
 * in a file in a shared temporary directory, the public half is parsed from the command's output.
 * Signatures made by the command are then verified in this process through SignedUpdate, and the
 * archive is read back with unzip. The tests share files as well as keys, so their order matters.
 */
#include "common/SignedUpdate.h"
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
    // Stays -1 when the process does not start, crashes or outlasts the wait, so a comparison with
    // 0 fails in those cases too.
    int code = -1;
    QByteArray out;
};

Run run(const QString &program, const QStringList &arguments, const QString &folder = {})
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(program, arguments);
    Run r;
    // The wait is limited to 30 seconds. A process still running after that is killed when `p` is
    // destroyed.
    if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit) {
        r.code = p.exitCode();
        // Standard output comes first, then the error stream, so an exact comparison of `out` also
        // fails on a stray warning.
        r.out = p.readAllStandardOutput() + p.readAllStandardError();
    }
    return r;
}

// An unreadable file and an empty one both give an empty array; callers that need content check
// its size.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Whether `signature` is the one of `program` for the program `name` in `version`.
bool signedFor(const QString &program, const QByteArray &signature, const QString &name,
               const QString &version, const QByteArray &publicKey)
{
    SignedUpdate signedUpdate(SignedUpdate::Kind::Program, name, version);
    // The file is entered under `name`, whatever its path, so the same bytes can be tested against
    // another program's name.
    signedUpdate.addFile(name, program);
    return signedUpdate.verify(signature, publicKey);
}

} // namespace

// The publisher's signing commands of tec-setup.
class tst_ProgramSigning : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString setup;
    QString secret;
    QByteArray publicKey;

private slots:
    void initTestCase()
    {
        // Without TEC_BINARY_DIR the path begins at "/setup", and the check below normally fails;
        // a failure here keeps the other tests from running.
        setup = QString::fromLocal8Bit(qgetenv("TEC_BINARY_DIR")) + "/setup/tec-setup";
        QVERIFY2(QFile::exists(setup), qPrintable(setup));
        secret = dir.filePath("editor.chave");
        const Run made = run(setup, {"--generate-key", secret});
        QCOMPARE(made.code, 0);
        publicKey = Signature::FromHex(QString::fromLatin1(made.out), Signature::kPublicKeyBytes);
        QCOMPARE(publicKey.size(), Signature::kPublicKeyBytes);
    }

    void theSecretKeyIsTheOwnersOnlyAndNeverReplaced()
    {
        const QFileDevice::Permissions mode = QFile::permissions(secret);
        QVERIFY(mode.testFlag(QFileDevice::ReadOwner));
        QCOMPARE(int(mode & 0x0077), 0); // nothing for the group or others
        const QByteArray before = readAll(secret);
        QVERIFY(run(setup, {"--generate-key", secret}).code != 0);
        QCOMPARE(readAll(secret), before);
    }

    // A program's signature holds for the program its file name names, in the version its
    // marker carries, and for no other.
    void programsAreSignedForTheirNameAndVersion()
    {
        const QString program = dir.filePath("Velmora");
        // The marker is joined at run time from two pieces and appended to a real executable; the
        // zero byte ends the version text.
        QVERIFY(writeFile(program, readAll(QStandardPaths::findExecutable("true")) + "@(#)TEC-" +
                                       QByteArray("VERSION:") + "1.2.0.0" + '\0'));
        QCOMPARE(run(setup, {"--sign", secret, program}).code, 0);
        const QByteArray signature = readAll(program + ".sig");
        QCOMPARE(signature.size(), Signature::kSignatureBytes);
        QVERIFY(signedFor(program, signature, "Velmora", "1.2.0.0", publicKey));
        // Bytes and signature are unchanged here and below: first only the name differs, then only
        // the version.
        QVERIFY(!signedFor(program, signature, "Dravik", "1.2.0.0", publicKey));
        QVERIFY(!signedFor(program, signature, "Velmora", "1.3.0.0", publicKey));

        // A file that says no version is no program of the suite.
        const QString unmarked = dir.filePath("Dravik");
        QVERIFY(QFile::copy(QStandardPaths::findExecutable("true"), unmarked));
        QVERIFY(run(setup, {"--sign", secret, unmarked}).code != 0);
        QVERIFY(!QFile::exists(unmarked + ".sig"));
    }

    // One command makes the table archive of an index entry: under the site's name, every entry
    // enciphered with the archive password, the signature beside the tables.
    void tableArchivesAreMadeWhole()
    {
        const QString folder = dir.filePath("site");
        QVERIFY(QDir().mkpath(folder));
        // The file ends in a newline, yet unzip is given "segredo" alone below, so the line end
        // must not become part of the password.
        QVERIFY(writeFile(dir.filePath("senha.txt"), "segredo\n"));
        QVERIFY(writeFile(dir.filePath("tec.frm"), "definição"));
        QVERIFY(writeFile(dir.filePath("tec.MYD"), QByteArray(5000, 'd')));
        const Run made =
            run(setup,
                {"--sign", secret, "--table", "tec=2026.12.19", "--archive-password-file",
                 dir.filePath("senha.txt"), dir.filePath("tec.frm"), dir.filePath("tec.MYD")},
                folder);
        QVERIFY2(made.code == 0, made.out.constData());
        // The archive lands in the working folder given to run(), named from the table and its
        // version without the dots: "tec=2026.12.19" gives "tec20261219".
        const QString archive = folder + "/tec20261219";
        QVERIFY(QFile::exists(archive));
        const QString unzip = QStandardPaths::findExecutable("unzip");
        if (unzip.isEmpty())
            QSKIP("unzip is needed for the independent check");
        const Run listed = run(unzip, {"-Z1", archive});
        QCOMPARE(listed.out, QByteArray("tec.frm\ntec.MYD\ntec.sig\n"));
        // With -p unzip writes only the entry's raw bytes, so their count must equal the
        // signature's length.
        const Run opened = run(unzip, {"-P", "segredo", "-p", archive, "tec.sig"});
        QCOMPARE(opened.out.size(), Signature::kSignatureBytes);
        QVERIFY(run(unzip, {"-P", "outra", "-t", archive}).code != 0);
    }

    void refusesWhatIsNoKey()
    {
        const QString notKey = dir.filePath("texto");
        QFile f(notKey);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("isto não é uma chave\n");
        // Closing flushes the text to disk before the other process reads it.
        f.close();
        const QString program = dir.filePath("Pellaro");
        // Needs the marked program written by programsAreSignedForTheirNameAndVersion(), which
        // runs earlier because Qt Test follows declaration order. Being signable, it leaves the
        // key file as the reason for refusal.
        QVERIFY(QFile::copy(dir.filePath("Velmora"), program));
        QVERIFY(run(setup, {"--sign", notKey, program}).code != 0);
        QVERIFY(!QFile::exists(program + ".sig"));
    }
};

QTEST_GUILESS_MAIN(tst_ProgramSigning)
#include "tst_ProgramSigning.moc"
