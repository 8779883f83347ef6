/*
 * Checks reading and writing of ini files on real files in temporary folders. Most tests put exact
 * bytes on disk, act through an IniFile and compare the bytes again, because what a write leaves
 * alone matters as much as what it changes. Successful writes give CRLF line ends and keep the
 * file's encoding; refused or failed ones raise TecError and leave an existing file as it was. The
 * full disk test is the odd one, as it starts this same program a second time.
 */
#include "platform/Error.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

class tst_IniFile : public QObject
{
    Q_OBJECT

    QByteArray contents(const QString &path)
    {
        // A file that cannot be opened gives the same empty result as an empty file.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void put(const QString &path, const QByteArray &bytes)
    {
        // The file is closed, and so flushed, when f goes out of scope; the IniFile reads the
        // complete bytes afterwards.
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
        // A whole section reads as its keys read one by one.
        put(dir.filePath("b.ini"),
            "[V]\r\ntec=1\r\n[DATABASE]\r\nhost=9\r\n[v]\r\nTEC=2\r\nii=3\r\n");
        // The section appears twice, as [V] and [v], and both parts are read as one. For the
        // repeated key the first value wins, so tec is 1 and not 2, while ii comes from the second
        // part.
        QStringList section;
        for (const IniFile::Entry &e : IniFile(dir.filePath("b.ini")).entries("v"))
            section << e.key + "=" + e.value;
        QCOMPARE(section, QStringList({"tec=1", "ii=3"}));
        // The key keeps the spelling found in the file, "Host", and not the one passed in. The
        // spaces around the equals sign go, as the line is written anew.
        ini.writeString("database", "HOST", "127.0.0.1");
        QCOMPARE(contents(path), QByteArray("[DATABASE]\r\nHost=127.0.0.1\r\nPort=3307\r\n"));
    }

    void writeKeepsEverythingElse()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.ini");
        put(path, "; comment\n[GERAL]\nAno=2025\n\n[MOEDA]\nResumo=220,978,790\n");
        IniFile ini(path);
        // A new key goes right after the last key of its section, before the blank line that
        // separates it from [MOEDA].
        ini.writeString("GERAL", "LoadPellaro", "1");
        // This section does not exist yet and is created. The value holds an equals sign itself,
        // so a line must be split at its first one.
        ini.writeString("NOVA", "Chave", "valor = com igual");
        QCOMPARE(ini.readString("MOEDA", "Resumo"), QString("220,978,790"));
        QCOMPARE(ini.readString("GERAL", "Ano"), QString("2025"));
        QCOMPARE(ini.readString("GERAL", "LoadPellaro"), QString("1"));
        QCOMPARE(ini.readString("NOVA", "Chave"), QString("valor = com igual"));
        QVERIFY(contents(path).startsWith("; comment\r\n[GERAL]\r\nAno=2025\r\nLoadPellaro=1\r\n"));
        // After a write neither the group nor others may read the file.
        QCOMPARE(QFile(path).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
    }

    void eraseSectionAndKey()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.ini");
        put(path, "[A]\nx=1\n[TABLEVERSIONS]\ntec.zip=3\nii.zip=4\n[B]\ny=2\n");
        IniFile ini(path);
        // Erasing must stop at the next header, so [B] and its key survive. Section and key names
        // are again given in another case than the file's.
        ini.eraseSection("tableversions");
        QCOMPARE(ini.sections(), QStringList({"A", "B"}));
        ini.deleteKey("a", "X");
        QVERIFY(!ini.hasKey("A", "x"));
        QCOMPARE(ini.readString("B", "y"), QString("2"));
    }

    // A damaged file is read as far as it goes, and never written: what it holds stays for
    // someone to mend.
    void corruptFileIsReadAsFarAsItGoes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.ini");
        static const char bytes[] =
            "[DATABASE\nPort=33\x00\xff\xfe\n=semchave\nlixo sem igual\n[GERAL]\nAno=2026";
        // The length is passed because the bytes hold a zero in the middle, where a plain C string
        // would end. The 1 taken off is the terminator the compiler adds.
        const QByteArray damaged(bytes, sizeof bytes - 1);
        put(path, damaged);
        IniFile ini(path);
        // The damaged lines come before this section, and its last line has no line end; the value
        // is still found.
        QCOMPARE(ini.readString("GERAL", "Ano"), QString("2026"));
        QVERIFY_THROWS_EXCEPTION(TecError, ini.writeString("GERAL", "Ano", "2027"));
        QVERIFY_THROWS_EXCEPTION(TecError, ini.eraseSection("DATABASE"));
        QCOMPARE(contents(path), damaged);
        try {
            ini.writeStrings({{"GERAL", "Ano", "2027"}});
        } catch (const TecError &e) {
            QCOMPARE(e.message(), ini.check()); // what the user was told at the first read
        }
    }

    // Files of the original programs are Windows-1252, ours UTF-8: each is written back as it
    // came, byte for byte where nothing changed.
    void fileKeepsItsEncoding_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("estado");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");
        // Byte 0x80 is the euro sign in Windows-1252, and 0x81 has no character there. It is read
        // as U+0081 so that the same byte can be written back.
        QTest::newRow("Windows-1252")
            << QByteArray("[RICMS]\r\nEstado=S\xe3o Paulo \x80\x81\r\n")
            << QString::fromUtf8("São Paulo €\u0081") << QString::fromUtf8("Descrição")
            << QByteArray("[RICMS]\r\nEstado=S\xe3o Paulo \x80\x81\r\nNota=Descri\xe7\xe3o\r\n");
        // The euro sign takes three bytes here, against the single 0x80 of the row above.
        QTest::newRow("UTF-8") << QByteArray("[RICMS]\r\nEstado=S\xc3\xa3o Paulo\r\n")
                               << QString::fromUtf8("São Paulo") << QString::fromUtf8("€")
                               << QByteArray("[RICMS]\r\nEstado=S\xc3\xa3o "
                                             "Paulo\r\nNota=\xe2\x82\xac\r\n");
        // The mark must stay at the start of the file and must not become part of the first
        // section name, or [RICMS] would not be found.
        QTest::newRow("UTF-8 with its mark")
            << QByteArray("\xef\xbb\xbf[RICMS]\r\nEstado=SP\r\n") << QString("SP") << QString("x")
            << QByteArray("\xef\xbb\xbf[RICMS]\r\nEstado=SP\r\nNota=x\r\n");
    }
    void fileKeepsItsEncoding()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, estado);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const QString path = dir.filePath("a.ini");
        put(path, before);
        IniFile ini(path);
        // None of these encodings counts as damage; otherwise the write below would be refused.
        QVERIFY(ini.check().isEmpty());
        QCOMPARE(ini.readString("ricms", "estado"), estado);
        ini.writeString("RICMS", "Nota", value);
        QCOMPARE(contents(path), after);
        QCOMPARE(ini.readString("RICMS", "Nota"), value);
    }

    void windows1252FileRefusesWhatItCannotHold()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.ini");
        // The literal is split because a hex escape takes in every hex digit that follows: without
        // the break, the "e" of "es" would join \xf5.
        const QByteArray before("[UPDATE]\r\nLocalHosts=C:\\Atualiza\xe7\xf5"
                                "es\r\n");
        put(path, before);
        IniFile ini(path);
        QCOMPARE(ini.readString("UPDATE", "LocalHosts"), QString::fromUtf8("C:\\Atualizações"));
        // Windows-1252 has no Japanese characters. The write is refused as a whole, with no
        // replacement characters and no change of the file to UTF-8.
        QVERIFY_THROWS_EXCEPTION(TecError, ini.writeString("UPDATE", "LocalHosts", "/dados/日本"));
        QCOMPARE(contents(path), before);
    }

    void missingFileAndUnwritableFolder()
    {
        QTemporaryDir dir;
        IniFile missing(dir.filePath("sub/novo.ini"));
        QVERIFY(!missing.exists());
        QCOMPARE(missing.readString("A", "b", "d"), QString("d"));
        // The folder "sub" does not exist either, so the write has to create it along with the
        // file.
        missing.writeString("A", "b", "c");
        QCOMPARE(contents(missing.path()), QByteArray("[A]\r\nb=c\r\n"));

        // No folder can be made under /proc, whatever rights the user has.
        IniFile blocked("/proc/tec-no-such-folder/x.ini");
        QVERIFY_THROWS_EXCEPTION(TecError, blocked.writeString("A", "b", "c"));
    }
    // A failed write names its real cause, not another program holding the file.
    void writeFailuresSayWhy()
    {
        QTemporaryDir dir;
        put(dir.filePath("arquivo"), "x");
        // A regular file stands where the path needs a folder. Permission bits would not do for
        // this test, since root passes over them.
        IniFile underAFile(dir.filePath("arquivo/ConfigDataBase.ini")); // stops root as well
        try {
            underAFile.writeString("A", "b", "c");
            // Reached when no exception came; without it a write that wrongly succeeded would pass
            // the test.
            QFAIL("written");
        } catch (const TecError &e) {
            QVERIFY2(e.message().contains("a pasta não existe"), qPrintable(e.message()));
        }
    }

    // Runs again in a mount namespace of its own over a small memory disk that is full.
    void fullDiskSaysSo()
    {
        // The variable tells the two runs apart and carries the mount path. Unset, this is the
        // outer run, which starts the child and judges its output; set, this is the child on the
        // small disk.
        const QByteArray full = qgetenv("TEC_FULL_DISK");
        if (full.isEmpty()) {
            QTemporaryDir mount;
            QProcess child;
            child.setProcessChannelMode(QProcess::MergedChannels);
            // A mapped root user in its own namespace may mount without real root rights. For sh
            // -c the first extra argument is $0, the mount folder, and the next is $1, this
            // program. Exit code 77 marks a failed mount, and exec makes the test's own exit code
            // the one seen here.
            child.start(QStringLiteral("unshare"),
                        {"--map-root-user", "--mount", "sh", "-c",
                         "mount -t tmpfs -o size=256k tmpfs \"$0\" || exit 77; "
                         "TEC_FULL_DISK=\"$0\" exec \"$1\" fullDiskSaysSo",
                         mount.path(), QCoreApplication::applicationFilePath()});
            if (!child.waitForStarted())
                QSKIP("unshare is not installed");
            QVERIFY(child.waitForFinished(60000));
            const QString output = QString::fromLocal8Bit(child.readAll());
            // A system that forbids such namespaces skips the test. Messages of unshare itself
            // start with its name.
            if (child.exitCode() == 77 || output.startsWith("unshare:"))
                QSKIP(qPrintable("no mount namespace here: " + output));
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                     qPrintable(output));
            // An exit code of 0 also comes from a skipped test, so the PASS line is needed as
            // proof that the child really ran this function.
            QVERIFY2(output.contains("PASS   : tst_IniFile::fullDiskSaysSo()"), qPrintable(output));
            return;
        }
        const QString disk = QString::fromLocal8Bit(full);
        const QString path = disk + "/ConfigDataBase.ini";
        IniFile ini(path);
        // Written while there is still room, so that there is an old file to compare with after
        // the failure.
        ini.writeString("GERAL", "Ano", "2026");
        const QByteArray before = contents(path);
        QFile filler(disk + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // flush() is part of the condition because QFile buffers: a write can succeed in memory
        // and fail on the way to the disk. At 4096 bytes a block, a 256k disk takes at most 64 of
        // them.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        try {
            ini.writeString("GERAL", "Ano", "2027");
            QFAIL("written on a full disk");
        } catch (const TecError &e) {
            QVERIFY2(e.message().contains("não há espaço livre no disco"), qPrintable(e.message()));
            // A full disk must not be reported as a file locked by another program.
            QVERIFY2(!e.message().contains("bloqueado"), qPrintable(e.message()));
        }
        QCOMPARE(contents(path), before); // the old file stands
        // The lock file must go even when the write fails.
        QVERIFY(!QFile::exists(path + ".lock"));
    }

    void checkNamesWhatIsWrong()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.ini");
        IniFile ini(path);
        // The same object is used while the file under it changes, so each check() must read the
        // disk again.
        QVERIFY(ini.check().isEmpty()); // missing is not wrong
        // Both comment signs and blank lines are accepted.
        put(path, "; nota\n# outra\n[A]\nx=1\n\n");
        QVERIFY(ini.check().isEmpty());
        // Three lines are wrong: the one without an equals sign, the header without its closing
        // bracket and the key with a control character.
        put(path, "[A]\nx=1\nlixo sem igual\n[B\nz\x01=2\n");
        QVERIFY(ini.check().contains("3 linha(s)"));
        QVERIFY(ini.check().contains("\"lixo sem igual\""));

        QVERIFY(QFile::remove(path));
        // A folder in the file's place tells "cannot be read" from "missing": reading still gives
        // the default, but check() complains and writing is refused.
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
        // The two keys for A end up in one new section although another entry stands between them,
        // and "b"/"K" finds the existing [B] and k. The new section goes to the end after a blank
        // line.
        ini.writeStrings({{"A", "x", "1"}, {"b", "K", "new"}, {"A", "y", "2"}});
        QCOMPARE(contents(path), QByteArray("[B]\r\nk=new\r\n\r\n[A]\r\nx=1\r\ny=2\r\n"));
    }

    // Writing what the file already holds leaves it alone (the same file, untouched), unless
    // others may read it: then it is written and closed to them.
    void unchangedValuesAreNotRewritten()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.ini");
        IniFile ini(path);
        ini.writeStrings({{"DATABASE", "User", "ABC"}, {"GERAL", "Ano", "2026"}});
        // The inode number shows whether the file on disk is still the same one; equal contents
        // could not tell an untouched file from one written again. A failed stat gives 0.
        const auto inode = [&] {
            struct stat st;
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
        };
        const ino_t first = inode();
        ini.writeString("database", "USER", "ABC");
        ini.writeStrings({{"GERAL", "Ano", "2026"}});
        // Erasing a section that is not there changes nothing, so it must not cause a write
        // either.
        ini.eraseSection("NONE");
        QCOMPARE(inode(), first);
        ini.writeString("GERAL", "Ano", "2027");
        // A real change puts a new file in place of the old one and does not overwrite it.
        QVERIFY(inode() != first);
        QCOMPARE(ini.readString("GERAL", "Ano"), QString("2027"));

        QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadOther));
        // The value is the same as before, yet the write must go ahead here because others can
        // read the file.
        ini.writeString("GERAL", "Ano", "2027");
        QCOMPARE(QFile::permissions(path) & QFile::ReadOther, QFile::Permissions());
        QCOMPARE(contents(path),
                 QByteArray("[DATABASE]\r\nUser=ABC\r\n\r\n[GERAL]\r\nAno=2027\r\n"));
    }

    void lineBreaksCannotAddLines()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.ini");
        IniFile ini(path);
        ini.writeString("A", "x", "1");
        // Written as it stands, this value would end its own line and add a [DATABASE] section
        // with a Host key to the file.
        QVERIFY_THROWS_EXCEPTION(TecError,
                                 ini.writeString("A", "x", "2\r\n[DATABASE]\r\nHost=evil"));
        // The break is in a key this time. The first entry is valid but must not be written
        // either: the batch is refused whole, and the file keeps its single key.
        QVERIFY_THROWS_EXCEPTION(TecError,
                                 ini.writeStrings({{"A", "y", "ok"}, {"A", "k\nz", "v"}}));
        QCOMPARE(contents(path), QByteArray("[A]\r\nx=1\r\n"));
    }
};

// No widgets are used, so a core application without a display is enough. It also gives the full
// disk test the path of this program.
QTEST_GUILESS_MAIN(tst_IniFile)
#include "tst_IniFile.moc"
