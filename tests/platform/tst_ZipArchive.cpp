#include "platform/Error.h"
#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

namespace {

const QByteArray kPassword = "s3nh@";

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
    zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(z);
    for (const auto &[name, data] : entries) {
        zip_source_t *src = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
        const zip_int64_t i = zip_file_add(z, name.constData(), src, ZIP_FL_ENC_UTF_8);
        QVERIFY(i >= 0);
        zip_set_file_compression(z, zip_uint64_t(i), compression, 0);
        zip_file_set_encryption(z, zip_uint64_t(i), ZIP_EM_TRAD_PKWARE, password.constData());
    }
    QCOMPARE(zip_close(z), 0);
}

QString accept(const QString &name)
{
    return name.endsWith(QLatin1String(".MYD"), Qt::CaseInsensitive) ? name.toLower() : QString();
}

} // namespace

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
        int last = -1;
        QCOMPARE(ZipArchive::Write(archive, kPassword,
                                   {dir.filePath("a.MYD"), dir.filePath("b.frm")}, 6,
                                   [&](int p) { last = p; }),
                 2);
        QCOMPARE(last, 100);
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

    void acceptsArchivesOfZipCommand()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("zip")).isEmpty())
            QSKIP("zip is not installed");
        QTemporaryDir dir;
        writeFile(dir.filePath("planilha.myd"), "dados");
        QProcess zip;
        zip.setWorkingDirectory(dir.path());
        zip.start(QStringLiteral("zip"),
                  {"-q", "-P", QString::fromLatin1(kPassword), "in.zip", "planilha.myd"});
        QVERIFY(zip.waitForFinished(10000));
        QCOMPARE(zip.exitCode(), 0);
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
            craft(archive, {{"ok.MYD", data}, {"two.MYD", data}}, kPassword, ZIP_CM_STORE);
            QFile f(archive);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            if (kind == "truncated") {
                bytes.truncate(bytes.size() / 2);
            } else {
                bytes[100] = char(bytes[100] ^ 0x55); // inside the first entry's data
            }
            f.resize(0);
            f.write(bytes);
        }
        const QString target = dir.filePath("tec");
        QDir().mkpath(target);
        writeFile(target + "/ok.myd", "antigo");

        QVERIFY(!ZipArchive::Test(archive, kPassword) || kind == "dotdot" || kind == "absolute" ||
                kind == "unexpected");
        QVERIFY_THROWS_EXCEPTION(TecError, ZipArchive::Extract(archive, kPassword, target, accept));
        QCOMPARE(QDir(target).entryList(QDir::Files), QStringList("ok.myd"));
        QFile f(target + "/ok.myd");
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("antigo"));
        QVERIFY(!QFile::exists(dir.filePath("evil.MYD")));
    }

    void missingFileIsAnError()
    {
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(TecError, ZipArchive::Write(dir.filePath("a.zip"), kPassword,
                                                             {dir.filePath("none")}, 6));
        QVERIFY(!QFile::exists(dir.filePath("a.zip")));
        QVERIFY(!ZipArchive::Test(dir.filePath("none.zip"), kPassword));
    }
};

QTEST_GUILESS_MAIN(tst_ZipArchive)
#include "tst_ZipArchive.moc"
