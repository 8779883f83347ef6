/*
 * Exercises ZipArchive with archives from its own Write, from the zip command, and from libzip or
 * ForgedZip, the last two made wrong in one chosen way. Test and PasswordRefused are expected to
 * answer with a bool, whereas Extract must throw TecError and leave the target folder as it was.
 * Because a wrong password sometimes passes an entry's check byte, entryOpens asks libzip about
 * that byte directly, and wrongPasswordsThatPass uses it to find such passwords instead of leaving
 * the case to luck. Tests that touch files work in a temporary folder of their own, so they share
 * only the password and the helpers and depend on no order.
 */
#include "platform/Error.h"
#include "platform/zip/ZipArchive.h"
#include "tests/support/ForgedZip.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <zip.h>

namespace {

// Plain ASCII, so QString::fromLatin1 hands the zip and unzip commands the same bytes that
// ZipArchive and libzip get.
const QByteArray kPassword = "s3nh@";

// QVERIFY expands to a plain return, so a helper that uses it must return void. A failure here is
// recorded and ends the helper, but the calling test carries on.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// An archive with arbitrary entry names, as a hostile sender would write it.
void craft(const QString &archive, const QList<std::pair<QByteArray, QByteArray>> &entries,
           const QByteArray &password, int compression = ZIP_CM_DEFLATE)
{
    int error = 0;
    // ZIP_TRUNCATE drops what an earlier call left at this path, so a test may craft the same
    // archive repeatedly until it has the property it needs.
    zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(z);
    for (const auto &[name, data] : entries) {
        // The last argument 0 leaves the buffer with the caller: libzip keeps a pointer and reads
        // it at zip_close. The entries must therefore outlive the whole function, which the
        // reference parameter ensures; a copy made inside the loop would dangle.
        zip_source_t *src = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
        const zip_int64_t i = zip_file_add(z, name.constData(), src, ZIP_FL_ENC_UTF_8);
        QVERIFY(i >= 0);
        zip_set_file_compression(z, zip_uint64_t(i), compression, 0);
        zip_file_set_encryption(z, zip_uint64_t(i), ZIP_EM_TRAD_PKWARE, password.constData());
    }
    // Compression, encryption and writing to disk happen here; the calls above only queue the
    // entries.
    QCOMPARE(zip_close(z), 0);
}

// The name filter given to Extract: an empty result refuses the entry, anything else is the file
// name to write. "ok.MYD" becomes "ok.myd" and "Velmora" is refused. A name such as "../evil.MYD"
// passes this filter because only the ending is checked, so the tests with such names show that
// Extract refuses them by itself.
QString accept(const QString &name)
{
    return name.endsWith(QLatin1String(".MYD"), Qt::CaseInsensitive) ? name.toLower() : QString();
}

// Whether entry `index` of the archive opens with `password`: its encryption header holds one
// check byte, which a wrong password matches one time in 256.
bool entryOpens(const QString &archive, zip_uint64_t index, const QByteArray &password)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    if (!z)
        return false;
    // Opening reads just the encryption header, none of the entry's data, so success means the
    // check byte matched and not that the password is right.
    zip_file_t *entry = zip_fopen_index_encrypted(z, index, 0, password.constData());
    if (entry)
        zip_fclose(entry);
    // Closes without writing anything back. An archive that cannot be opened gives false above,
    // the same answer as a refused password.
    zip_discard(z);
    return entry != nullptr;
}

// Wrong passwords that pass the check byte of the entries `passing` and fail that of the
// entries `failing`, in the order tried.
QByteArrayList wrongPasswordsThatPass(const QString &archive, QList<zip_uint64_t> passing,
                                      QList<zip_uint64_t> failing, int wanted)
{
    // Candidates are "errada0", "errada1" and so on. The upper bound ends the search when too few
    // match, so the list can be shorter than wanted and callers must check its size. An empty
    // `failing` list excludes nothing, since none_of is true for an empty range.
    QByteArrayList found;
    for (int i = 0; i < 1000000 && found.size() < wanted; ++i) {
        const QByteArray candidate = "errada" + QByteArray::number(i);
        if (std::all_of(passing.begin(), passing.end(),
                        [&](zip_uint64_t e) { return entryOpens(archive, e, candidate); }) &&
            std::none_of(failing.begin(), failing.end(),
                         [&](zip_uint64_t e) { return entryOpens(archive, e, candidate); }))
            found << candidate;
    }
    return found;
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the table of rows for the
// test of the same name, which then runs once per row.
class tst_ZipArchive : public QObject
{
    Q_OBJECT

private slots:
    void plainNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("file") << "planilha.MYD" << true;
        QTest::newRow("dotdot") << "../planilha.MYD" << false;
        // Two dots inside a name are refused too, although "a..b" has no parent folder component.
        QTest::newRow("inner dotdot") << "a..b" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("folder") << "tec/planilha.MYD" << false;
        QTest::newRow("backslash") << "..\\Velmora" << false;
        QTest::newRow("drive") << "C:x" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("folder entry") << "tec/" << false;
    }
    void plainNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(ZipArchive::IsPlainEntryName(name), plain);
    }

    void writeReadsBackWithUnzip()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
            QSKIP("unzip is not installed");
        QTemporaryDir dir;
        writeFile(dir.filePath("a.MYD"), QByteArray(5000, 'x') + "fim");
        writeFile(dir.filePath("b.frm"), "definição");
        const QString archive = dir.filePath("out.bkp");
        // Starts at -1 so that a progress callback that is never called fails the comparison with
        // 100 below.
        int last = -1;
        QCOMPARE(ZipArchive::Write(archive, kPassword,
                                   {dir.filePath("a.MYD"), dir.filePath("b.frm")}, 6,
                                   [&](int p) { last = p; }),
                 2);
        QCOMPARE(last, 100);
        // Entries carry the bare file names, without the temporary folder, in the order the files
        // were given.
        QCOMPARE(ZipArchive::EntryNames(archive), QStringList({"a.MYD", "b.frm"}));
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"),
                    {"-P", QString::fromLatin1(kPassword), "-p", archive, "a.MYD"});
        QVERIFY(unzip.waitForFinished(10000));
        QCOMPARE(unzip.exitCode(), 0);
        QCOMPARE(unzip.readAllStandardOutput(), QByteArray(5000, 'x') + "fim");
        QVERIFY(ZipArchive::Test(archive, kPassword));
        QVERIFY(!ZipArchive::Test(archive, "errada"));
    }

    // The reason of a failed test goes to the update log: in the user's words, not libzip's.
    void reasonsInPortuguese_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("wrong password") << "password"
                                        << "a senha não confere";
        QTest::newRow("missing") << "missing"
                                 << "o arquivo não existe";
        QTest::newRow("no zip") << "text"
                                << "não é um arquivo ZIP";
    }
    void reasonsInPortuguese()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        // For the "missing" row neither branch below creates the file, so the path leads nowhere.
        const QString archive = dir.filePath("tec20261219");
        // Made again until the first entry's check byte refuses our password, as it does 255
        // times in 256: otherwise its data is what tells the password is wrong.
        if (kind == "password")
            do
                craft(archive, {{"a.MYD", QByteArray(3000, 'a')}, {"b.MYD", "b"}}, "outra senha");
            while (entryOpens(archive, 0, kPassword));
        if (kind == "text")
            writeFile(archive, QByteArray(200, 't'));
        QString got;
        // The size limit is passed only to reach the argument after it, which receives the reason.
        QVERIFY(!ZipArchive::Test(archive, kPassword, ZipArchive::MaxTableFile, &got));
        QVERIFY2(got.contains(reason), qPrintable(got));
    }

    void acceptsArchivesOfZipCommand()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("zip")).isEmpty())
            QSKIP("zip is not installed");
        QTemporaryDir dir;
        writeFile(dir.filePath("planilha.myd"), "dados");
        QProcess zip;
        // Run inside the folder so that the entry is stored under the bare name "planilha.myd".
        zip.setWorkingDirectory(dir.path());
        zip.start(QStringLiteral("zip"),
                  {"-q", "-P", QString::fromLatin1(kPassword), "in.zip", "planilha.myd"});
        QVERIFY(zip.waitForFinished(10000));
        QCOMPARE(zip.exitCode(), 0);
        // Not created beforehand: Extract has to make the target folder itself.
        const QString out = dir.filePath("out");
        const QStringList files =
            ZipArchive::Extract(dir.filePath("in.zip"), kPassword, out, accept);
        QCOMPARE(files, QStringList(out + "/planilha.myd"));
        QFile f(files.first());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("dados"));
    }

    // Each hostile archive is refused and the target folder keeps what it held.
    void hostileArchivesChangeNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("dotdot entry") << "dotdot";
        QTest::newRow("absolute entry") << "absolute";
        QTest::newRow("unexpected name") << "unexpected";
        QTest::newRow("wrong password") << "password";
        QTest::newRow("truncated") << "truncated";
        QTest::newRow("crc error") << "crc";
    }
    void hostileArchivesChangeNothing()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString archive = dir.filePath("x.zip");
        const QByteArray data = QByteArray(20000, 'd');
        if (kind == "dotdot")
            craft(archive, {{"ok.MYD", data}, {"../evil.MYD", data}}, kPassword);
        else if (kind == "absolute")
            craft(archive, {{"/tmp/evil.MYD", data}}, kPassword);
        else if (kind == "unexpected")
            craft(archive, {{"ok.MYD", data}, {"Velmora", data}}, kPassword);
        else if (kind == "password")
            craft(archive, {{"ok.MYD", data}}, "outra");
        else {
            // Stored without compression, so a changed byte cannot break a deflate stream and the
            // CRC-32 is what shows the damage.
            craft(archive, {{"ok.MYD", data}, {"two.MYD", data}}, kPassword, ZIP_CM_STORE);
            QFile f(archive);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            if (kind == "truncated") {
                // A ZIP's central directory is at its end, so half the file has lost it.
                bytes.truncate(bytes.size() / 2);
            } else {
                // The local header takes 30 bytes, the name "ok.MYD" 6 and the encryption header
                // 12, so the 20000 data bytes begin near byte 48 and byte 100 lies well within
                // them.
                bytes[100] = char(bytes[100] ^ 0x55); // inside the first entry's data
            }
            // Also moves the position, which readAll left at the end, back to 0. The file is
            // flushed and closed when f leaves this block, before the archive is tested.
            f.resize(0);
            f.write(bytes);
        }
        const QString target = dir.filePath("tec");
        QDir().mkpath(target);
        // The name that accept gives for "ok.MYD": an extraction that wrote its good first entry
        // before refusing the second would replace this content.
        writeFile(target + "/ok.myd", "antigo");

        // Test must fail for a wrong password or damage. For the three rows about names either
        // answer is accepted, since it is Extract that must refuse those.
        QVERIFY(!ZipArchive::Test(archive, kPassword) || kind == "dotdot" || kind == "absolute" ||
                kind == "unexpected");
        QVERIFY_THROWS_EXCEPTION(TecError, ZipArchive::Extract(archive, kPassword, target, accept));
        QCOMPARE(QDir(target).entryList(QDir::Files), QStringList("ok.myd"));
        QFile f(target + "/ok.myd");
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("antigo"));
        QVERIFY(!QFile::exists(dir.filePath("evil.MYD")));
    }

    // A small file may declare a huge entry, or hold more than it declares: such entries are
    // refused before anything is written, and no entry is read past its declared size.
    void declaredSizesAreChecked_data()
    {
        QTest::addColumn<qint64>("declared");
        QTest::addColumn<int>("holds");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("refusal"); // empty: accepted
        const qint64 petabyte = qint64(1) << 50;
        QTest::newRow("a petabyte") << petabyte << 4096 << ZipArchive::MaxTableFile << "limite";
        // With the largest possible limit the limit check cannot be the one that refuses, which
        // leaves the free space to do it.
        QTest::newRow("more than the free space")
            << petabyte << 4096 << std::numeric_limits<qint64>::max() << "espaço livre";
        QTest::newRow("more than declared")
            << qint64(100) << 20000 << ZipArchive::MaxTableFile << "mais dados";
        // The limit is inclusive: 1000 bytes pass a limit of 1000, and 1001 in the next row do
        // not.
        QTest::newRow("at the limit") << qint64(1000) << 1000 << qint64(1000) << "";
        QTest::newRow("over the limit") << qint64(1001) << 1001 << qint64(1000) << "limite";
    }
    void declaredSizesAreChecked()
    {
        QFETCH(qint64, declared);
        QFETCH(int, holds);
        QFETCH(qint64, limit);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        const QString archive = dir.filePath("forged.zip");
        writeFile(archive, ForgedZip("ok.MYD", declared, QByteArray(holds, 'z')));
        const QString target = dir.filePath("tec");
        // Test must agree with Extract under the same limit, so it succeeds only in the row
        // without a refusal text.
        QCOMPARE(ZipArchive::Test(archive, kPassword, limit), refusal.isEmpty());
        if (refusal.isEmpty()) {
            const QStringList files =
                ZipArchive::Extract(archive, kPassword, target, accept, {}, limit);
            QCOMPARE(files.size(), 1);
            QCOMPARE(QFileInfo(files.first()).size(), declared);
            return;
        }
        // Caught by hand, as the message has to show which check refused the archive.
        try {
            ZipArchive::Extract(archive, kPassword, target, accept, {}, limit);
            QFAIL("the forged archive was extracted");
        } catch (const TecError &error) {
            QVERIFY2(error.message().contains(refusal), qPrintable(error.message()));
        }
        // Hidden files are listed as well, so a leftover temporary file with a leading dot would
        // be noticed. A folder that was never created also gives an empty list.
        QCOMPARE(QDir(target).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A backup of another installation is told from a damaged one by whether the password
    // opens it. A wrong password passes an entry's check byte one time in 256: then the other
    // entries' checks, or the entry's data, refuse it.
    void wrongPasswordsAreToldFromDamage()
    {
        QTemporaryDir dir;
        // Its index is 0, as entries follow the order given to Write. An empty file offers hardly
        // any data that could expose a wrong password, so the other entries have to.
        writeFile(dir.filePath("vazia.MYD"), {}); // an empty table's data file
        writeFile(dir.filePath("item.MYD"), QByteArray(3000, 'i') + "fim");
        writeFile(dir.filePath("item.frm"), "definição");
        const QString archive = dir.filePath("outra.bkp");
        QCOMPARE(ZipArchive::Write(archive, kPassword,
                                   {dir.filePath("vazia.MYD"), dir.filePath("item.MYD"),
                                    dir.filePath("item.frm")},
                                   6),
                 3);
        QVERIFY(!ZipArchive::PasswordRefused(archive, kPassword));
        QVERIFY(ZipArchive::PasswordRefused(archive, "errada"));
        // About one candidate in 258 passes entry 0 and fails entries 1 and 2 (1/256 × 255/256 ×
        // 255/256), so three take some 770 tries.
        const QByteArrayList firstPasses = wrongPasswordsThatPass(archive, {0}, {1, 2}, 3);
        // Without this check an empty list would let the loop below pass with nothing tried.
        QCOMPARE(firstPasses.size(), 3);
        for (const QByteArray &wrong : firstPasses)
            QVERIFY2(ZipArchive::PasswordRefused(archive, wrong), wrong.constData());

        // A single entry whose check byte a wrong password passes: its data refuses it.
        const QString single = dir.filePath("uma.bkp");
        QCOMPARE(ZipArchive::Write(single, kPassword, {dir.filePath("item.MYD")}, 6), 1);
        const QByteArrayList singlePasses = wrongPasswordsThatPass(single, {0}, {}, 3);
        QCOMPARE(singlePasses.size(), 3);
        for (const QByteArray &wrong : singlePasses)
            QVERIFY2(ZipArchive::PasswordRefused(single, wrong), wrong.constData());

        // Damaged data under the right password is no refused password.
        QFile bytes(archive);
        QVERIFY(bytes.open(QIODevice::ReadWrite));
        QByteArray content = bytes.readAll();
        // The first match is the entry's local header, because the central directory repeats the
        // names only at the end. The 8 bytes of the name and the 12 of the encryption header are
        // skipped so that the right password still passes the check byte and only data is damaged.
        const qsizetype data = content.indexOf("item.MYD") + 8 + 12 + 4; // past the name and header
        content[data] = char(content[data] ^ 0x5a);
        QVERIFY(bytes.seek(0));
        QCOMPARE(bytes.write(content), content.size());
        // Closed first so that the change is on disk when ZipArchive opens the file by its path.
        bytes.close();
        QVERIFY(!ZipArchive::Test(archive, kPassword));
        // Test failing while PasswordRefused is false is how damage is recognised. A file that
        // does not exist has refused no password either.
        QVERIFY(!ZipArchive::PasswordRefused(archive, kPassword));
        QVERIFY(!ZipArchive::PasswordRefused(dir.filePath("nenhum.bkp"), kPassword));
    }

    void missingFileIsAnError()
    {
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(TecError, ZipArchive::Write(dir.filePath("a.zip"), kPassword,
                                                             {dir.filePath("none")}, 6));
        // The failed Write leaves no partial archive behind.
        QVERIFY(!QFile::exists(dir.filePath("a.zip")));
        QVERIFY(!ZipArchive::Test(dir.filePath("none.zip"), kPassword));
    }
};

// Creates a QCoreApplication only, so the tests need no display.
QTEST_GUILESS_MAIN(tst_ZipArchive)
#include "tst_ZipArchive.moc"
