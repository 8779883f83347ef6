#include "platform/Error.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class tst_IniFile : public QObject
{
    Q_OBJECT

    QByteArray contents(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void put(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private slots:
    void namesIgnoreCase()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.ini");
        put(path, "[DATABASE]\r\nHost = 10.0.0.1\r\nPort=3307\r\n");
        IniFile ini(path);
        QCOMPARE(ini.readString("database", "HOST"), QString("10.0.0.1"));
        QCOMPARE(ini.readString("Database", "port", "3306"), QString("3307"));
        QCOMPARE(ini.readString("DATABASE", "Base", "dflt"), QString("dflt"));
        QCOMPARE(ini.readString("NOPE", "Host", "x"), QString("x"));
        ini.writeString("database", "HOST", "127.0.0.1");
        QCOMPARE(contents(path), QByteArray("[DATABASE]\r\nHost=127.0.0.1\r\nPort=3307\r\n"));
    }

    void writeKeepsEverythingElse()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.ini");
        put(path, "; comment\n[GERAL]\nAno=2025\n\n[MOEDA]\nResumo=220,978,790\n");
        IniFile ini(path);
        ini.writeString("GERAL", "LoadPellaro", "1");
        ini.writeString("NOVA", "Chave", "valor = com igual");
        QCOMPARE(ini.readString("MOEDA", "Resumo"), QString("220,978,790"));
        QCOMPARE(ini.readString("GERAL", "Ano"), QString("2025"));
        QCOMPARE(ini.readString("GERAL", "LoadPellaro"), QString("1"));
        QCOMPARE(ini.readString("NOVA", "Chave"), QString("valor = com igual"));
        QVERIFY(contents(path).startsWith("; comment\r\n[GERAL]\r\nAno=2025\r\nLoadPellaro=1\r\n"));
        QCOMPARE(QFile(path).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
    }

    void eraseSectionAndKey()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.ini");
        put(path, "[A]\nx=1\n[TABLEVERSIONS]\ntec.zip=3\nii.zip=4\n[B]\ny=2\n");
        IniFile ini(path);
        ini.eraseSection("tableversions");
        QCOMPARE(ini.sections(), QStringList({"A", "B"}));
        ini.deleteKey("a", "X");
        QVERIFY(!ini.hasKey("A", "x"));
        QCOMPARE(ini.readString("B", "y"), QString("2"));
    }

    void corruptFileIsReadAsFarAsItGoes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.ini");
        static const char bytes[] =
            "[DATABASE\nPort=33\x00\xff\xfe\n=semchave\nlixo sem igual\n[GERAL]\nAno=2026";
        put(path, QByteArray(bytes, sizeof bytes - 1));
        IniFile ini(path);
        QCOMPARE(ini.readString("GERAL", "Ano"), QString("2026"));
        ini.writeString("GERAL", "Ano", "2027");
        QCOMPARE(ini.readString("GERAL", "Ano"), QString("2027"));
        QVERIFY(contents(path).contains("lixo sem igual"));
    }

    void missingFileAndUnwritableFolder()
    {
        QTemporaryDir dir;
        IniFile missing(dir.filePath("sub/novo.ini"));
        QVERIFY(!missing.exists());
        QCOMPARE(missing.readString("A", "b", "d"), QString("d"));
        missing.writeString("A", "b", "c");
        QCOMPARE(contents(missing.path()), QByteArray("[A]\r\nb=c\r\n"));

        IniFile blocked("/proc/tec-no-such-folder/x.ini");
        QVERIFY_THROWS_EXCEPTION(TecError, blocked.writeString("A", "b", "c"));
    }
    void checkNamesWhatIsWrong()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.ini");
        IniFile ini(path);
        QVERIFY(ini.check().isEmpty()); // missing is not wrong
        put(path, "; nota\n# outra\n[A]\nx=1\n\n");
        QVERIFY(ini.check().isEmpty());
        put(path, "[A]\nx=1\nlixo sem igual\n[B\nz\x01=2\n");
        QVERIFY(ini.check().contains("3 linha(s)"));
        QVERIFY(ini.check().contains("\"lixo sem igual\""));

        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path)); // exists, cannot be read as a file
        QVERIFY(ini.check().contains("Não foi possível ler"));
        QCOMPARE(ini.readString("A", "x", "d"), QString("d"));
        QVERIFY_THROWS_EXCEPTION(TecError, ini.writeString("A", "x", "2"));
        QVERIFY(QFileInfo(path).isDir());
    }

    void severalKeysInOneWrite()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.ini");
        put(path, "[B]\nk=old\n");
        IniFile ini(path);
        ini.writeStrings({{"A", "x", "1"}, {"b", "K", "new"}, {"A", "y", "2"}});
        QCOMPARE(contents(path), QByteArray("[B]\r\nk=new\r\n\r\n[A]\r\nx=1\r\ny=2\r\n"));
    }

    void lineBreaksCannotAddLines()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.ini");
        IniFile ini(path);
        ini.writeString("A", "x", "1");
        QVERIFY_THROWS_EXCEPTION(TecError,
                                 ini.writeString("A", "x", "2\r\n[DATABASE]\r\nHost=evil"));
        QVERIFY_THROWS_EXCEPTION(TecError,
                                 ini.writeStrings({{"A", "y", "ok"}, {"A", "k\nz", "v"}}));
        QCOMPARE(contents(path), QByteArray("[A]\r\nx=1\r\n"));
    }
};

QTEST_GUILESS_MAIN(tst_IniFile)
#include "tst_IniFile.moc"
