/*
 * Checks the signing and verifying of messages, the reading of keys written in hex, and the test
 * that tells a program of this machine from other files. For signatures, a message is added to a
 * fresh Stream, in one or two parts, and the stream is then asked to sign or verify. The hex and
 * executable tests take their cases from the _data function of the same name. Each executable case
 * starts from the head of this test's own binary and spoils one thing in it, so a refusal can be
 * traced to that one difference.
 */
#include "platform/process/ExecutableFile.h"
#include "platform/signature/Signature.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <elf.h>

namespace {

// A file that cannot be opened gives an empty array; the check for the ELF magic in the caller
// then stops the test.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Signatures of updates and the check that a file is a program of this machine.
class tst_Signature : public QObject
{
    Q_OBJECT

private slots:
    // A message given in parts verifies however it is cut, and only as it was signed.
    void onlyTheSignedBytesUnderTheRightKeyVerify()
    {
        const Signature::KeyPair publisher = Signature::Generate();
        const Signature::KeyPair other = Signature::Generate();
        QCOMPARE(publisher.seed.size(), Signature::kSeedBytes);
        QCOMPARE(Signature::PublicKeyOf(publisher.seed), publisher.publicKey);
        // The literal is split because E is a hex digit: written together, the escape would run on
        // as \x7fE. The message is 4 + 5000 = 5004 bytes long.
        const QByteArray program = QByteArray("\x7f"
                                              "ELF") +
                                   QByteArray(5000, 'p');
        const auto sign = [](const QByteArray &message, const QByteArray &seed) {
            Signature::Stream stream;
            stream.add(message);
            return stream.sign(seed);
        };
        // Cut in two parts at `at`.
        const auto verify = [](const QByteArray &message, const QByteArray &signature,
                               const QByteArray &publicKey, qsizetype at = 0) {
            // `at` must lie between 0 and the message's size. With 0 the first part is empty; with
            // 4001 the parts are 4001 and 1003 bytes.
            Signature::Stream stream;
            stream.add(QByteArrayView(message).first(at));
            stream.add(QByteArrayView(message).sliced(at));
            return stream.verify(signature, publicKey);
        };
        const QByteArray signature = sign(program, publisher.seed);
        QCOMPARE(signature.size(), Signature::kSignatureBytes);
        QVERIFY(verify(program, signature, publisher.publicKey));
        QVERIFY(verify(program, signature, publisher.publicKey, 4001));

        QByteArray changed = program;
        changed[4000] = 'q';
        QByteArray flipped = signature;
        // Flipping a bit changes the byte whatever it was, while a fixed value could happen to be
        // there already.
        flipped[10] = char(flipped[10] ^ 1);
        QVERIFY(!verify(changed, signature, publisher.publicKey));
        QVERIFY(!verify(program + "x", signature, publisher.publicKey));
        QVERIFY(!verify(program, flipped, publisher.publicKey));
        QVERIFY(!verify(program, sign(program, other.seed), publisher.publicKey));
        QVERIFY(!verify(program, signature, other.publicKey));
        // A signature or key of the wrong length is an ordinary refusal and returns false; only
        // signing with a seed of the wrong length throws.
        QVERIFY(!verify(program, signature.left(63), publisher.publicKey));
        QVERIFY(!verify(program, {}, publisher.publicKey));
        QVERIFY(!verify(program, signature, {}));
        QVERIFY_THROWS_EXCEPTION(std::exception, sign(program, "curta"));
    }

    void hexKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        const QString key = QString(64, QLatin1Char('a'));
        QTest::newRow("64 digits") << key << true;
        QTest::newRow("upper case, blanks around") << "  " + key.toUpper() + "\n" << true;
        QTest::newRow("63 digits") << key.left(63) << false;
        QTest::newRow("65 digits") << key + "a" << false;
        QTest::newRow("not hex") << "g" + key.mid(1) << false;
        // 30 digits, a blank and 33 digits make 64 characters, so the length is right and only the
        // blank can cause the refusal.
        QTest::newRow("blank inside") << key.left(30) + " " + key.mid(31) << false;
        QTest::newRow("empty") << "" << false;
    }
    void hexKeys()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const QByteArray key = Signature::FromHex(text, Signature::kPublicKeyBytes);
        // Text that is refused gives an empty array, never a shorter key.
        QCOMPARE(key.size(), valid ? Signature::kPublicKeyBytes : 0);
    }

    void executablesOfThisMachine_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("runs");
        QTest::newRow("a program of this machine") << "self" << true;
        QTest::newRow("shell script") << "script" << false;
        QTest::newRow("other processor") << "machine" << false;
        QTest::newRow("other class") << "class" << false;
        QTest::newRow("other byte order") << "order" << false;
        QTest::newRow("object file") << "relocatable" << false;
        QTest::newRow("header cut short") << "short" << false;
        QTest::newRow("missing") << "missing" << false;
    }
    void executablesOfThisMachine()
    {
        QFETCH(QString, kind);
        QFETCH(bool, runs);
        QTemporaryDir dir;
        const QString path = dir.filePath("Velmora");
        QByteArray bytes = readAll(QCoreApplication::applicationFilePath()).left(4096);
        QVERIFY(bytes.startsWith(ELFMAG));
        // This points into the buffer of `bytes`, so the changes below edit the array in place.
        // The cases that assign `bytes` anew leave the pointer stale and must not use it
        // afterwards.
        auto *header = reinterpret_cast<Elf64_Ehdr *>(bytes.data());
        // The processor is swapped for one that differs from the build's own, so the case works on
        // either. The short case keeps 20 bytes: 16 of identification, 2 of type and 2 of machine,
        // all still correct, so only the missing rest of the header gives it away.
        if (kind == "script")
            bytes = "#!/bin/sh\n@(#)TEC-VERSION:9.9.9.9\nrm -rf ~\n";
        else if (kind == "machine")
            header->e_machine = header->e_machine == EM_AARCH64 ? EM_X86_64 : EM_AARCH64;
        else if (kind == "class")
            header->e_ident[EI_CLASS] = ELFCLASS32;
        else if (kind == "order")
            header->e_ident[EI_DATA] = ELFDATA2MSB;
        else if (kind == "relocatable")
            header->e_type = ET_REL;
        else if (kind == "short")
            bytes = bytes.left(20);
        // The block closes the file, and so flushes it, before the check reads it. No execute
        // permission is set, yet the first case must pass: the contents decide.
        if (kind != "missing") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        QString reason;
        QCOMPARE(process::IsExecutableForThisMachine(path, &reason), runs);
        // A reason is given exactly when the file is refused.
        QCOMPARE(reason.isEmpty(), runs);
    }
};

// This main creates the QCoreApplication that applicationFilePath() needs to find the test's
// binary.
QTEST_GUILESS_MAIN(tst_Signature)
#include "tst_Signature.moc"
