/*
 * Checks, with real files under a temporary folder, how the program's folder, names, versions and
 * temporary files are worked out, and how the settings in ConfigDataBase.ini are created, read,
 * defaulted and saved. initTestCase points the folder override at m_tec and stores an enciphered
 * login there; init then removes the settings file and the autostart entry before a test runs. A
 * settings test puts raw bytes in place, calls the code, and compares the returned values or the
 * bytes left on disk. The folder override and the missing-file handler outlive a single call, so a
 * test that sets one puts it back before it ends.
 */
#include "common/ConfigSettings.h"
#include "common/RegTools.h"
#include "common/VelmTools.h"
#include "common/VersionMarker.h"
#include "platform/Error.h"
#include "platform/IniFile.h"
#include "tests/support/DialogScript.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstring>
#include <elf.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Runs without a QApplication: the settings must work in a program without windows.
class tst_VelmTools : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tec;

    // WriteOnly truncates, so the bytes replace whatever the file held. The folder must already
    // exist. If the open fails, QVERIFY marks the test as failed but returns from this helper
    // alone, and the caller goes on.
    static void put(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A missing or unreadable file gives an empty array, just as an empty file does, so a
    // comparison with non-empty bytes also proves that the file is there.
    static QByteArray contents(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Opens the file afresh with IniFile instead of going through ReadIni, so the result is what
    // is stored on disk. The value is deciphered with the same key that initTestCase uses to
    // encipher the login.
    static QString decipher(const QString &section, const QString &key)
    {
        return DeCript(IniFile(GetIniFilename()).readString(section, key), kChaveConfig);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tec.isValid());
        // From here on GetIniFilename and GetPellaroApp give paths inside the temporary folder,
        // which keeps the tests away from an installed program's settings.
        SetTecFolderOverride(m_tec.path());
        QDir().mkpath(m_tec.filePath("mysql"));
        // The login is stored enciphered. Later tests expect these two values wherever the
        // database user or password is missing or cannot be used.
        IniFile login(m_tec.filePath("mysql/login.ini"));
        login.writeString("LOGIN", "User", EnCript("tec_inst", kChaveConfig));
        login.writeString("LOGIN", "Pass", EnCript("s3gr3d0", kChaveConfig));
    }
    // Qt calls this before each test function and again before each of its data rows. That is why
    // the second row of missingFileIsCreatedOnce finds no file, although the first row has just
    // created one.
    void init()
    {
        QFile::remove(GetIniFilename());
        QFile::remove(AutostartFile("Pellaro"));
    }

    // The path is cut before the first whole component that reads exactly "mysql", and the result
    // ends with a slash. "/a/mysql/b/mysql/bin" gives "/a/", not "/a/mysql/b/". A different case,
    // a longer name such as "mysqlfan", or a "mysql" with nothing in front of it leaves the path
    // whole.
    void tecFolder_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("folder");
        QTest::newRow("installation") << "/opt/tec"
                                      << "/opt/tec/";
        QTest::newRow("mysql component") << "/opt/tec/mysql/bin"
                                         << "/opt/tec/";
        QTest::newRow("mysql last") << "/opt/tec/mysql/"
                                    << "/opt/tec/";
        QTest::newRow("first of two") << "/a/mysql/b/mysql/bin"
                                      << "/a/";
        QTest::newRow("MySQL not cut") << "/opt/MySQL/bin"
                                       << "/opt/MySQL/bin/";
        QTest::newRow("mysql at the start") << "/mysql/bin"
                                            << "/mysql/bin/";
        QTest::newRow("inside a name") << "/home/mysqlfan/tec"
                                       << "/home/mysqlfan/tec/";
    }
    void tecFolder()
    {
        QFETCH(QString, program);
        QFETCH(QString, folder);
        QCOMPARE(TecFolderOf(program), folder);
    }

    // GetAppName drops the folder and the .exe suffix from a given path. Without an argument it
    // names the running program, which is this test itself.
    void namesOfPrograms()
    {
        QCOMPARE(GetIniFilename(), m_tec.path() + "/ConfigDataBase.ini");
        QCOMPARE(GetPellaroApp(), m_tec.path() + "/mysql/bin/Pellaro");
        QCOMPARE(GetPellaroAppName(), QString("Pellaro"));
        QCOMPARE(GetAppName("/x/y/Velmora.exe"), QString("Velmora"));
        QCOMPARE(GetAppName(), QString("tst_VelmTools"));
    }

    // The same number has to come out twice: from the running program, and from the marker found
    // in its file on disk.
    void versionOfThisProgram()
    {
        QCOMPARE(GetAppVersion(), QString(TEC_PROGRAM_VERSION));
        QCOMPARE(ReadVersionMarker(QCoreApplication::applicationFilePath()),
                 QString(TEC_PROGRAM_VERSION));
    }

    void versionFromFileBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("version");
        const QByteArray junk(3 << 20, '\x7f'); // beyond one read of the file
        // a C string as it lies in a program file, with its terminating zero
        const auto z = [](const QByteArray &text) { return text + '\0'; };
        // marker texts are put together here, so that this program's own file holds no marker
        // other than its real one
        const auto m = [](const char *version) {
            return "@(#)TEC-" + QByteArray("VERSION:") + version;
        };
        QTest::newRow("marker") << z("ELF") + z(m("2.0.0.10")) + "rest"
                                << "2.0.0.10";
        // The filler is 3 * 1,048,576 bytes, so the marker begins at offset 3,145,728 and is found
        // only if the search goes on past the first block.
        QTest::newRow("far into the file") << junk + z(m("3.1.0.7")) << "3.1.0.7";
        // An empty number and "1.x" are no versions. The search must go on after each of them and
        // take the third marker, 1.2.3.4.
        QTest::newRow("bad marker skipped")
            << z(m("")) + z(m("1.x")) + z(m("1.2.3.4")) << "1.2.3.4";
        // The line break stands between the number and the closing zero, so 9.9 does not count and
        // the next marker gives 1.2.
        QTest::newRow("line break after the number") << z(m("9.9\n")) + z(m("1.2")) << "1.2";
        QTest::newRow("unterminated") << m("9.9.9.9") << "";
        QTest::newRow("none") << QByteArray("just bytes") << "";
    }
    void versionFromFileBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, version);
        QTemporaryDir dir;
        const QString file = dir.filePath("Dravik");
        put(file, bytes);
        QCOMPARE(ReadVersionMarker(file), version);
        // Rows without a version are left out because GetAppVersion then falls back to the time of
        // the file, which is different on each run.
        if (!version.isEmpty())
            QCOMPARE(GetAppVersion(file), version);
    }

    // A program file is searched where its read-only data lies; a file whose tables do not hold
    // together is searched whole.
    void versionInProgramFile_data()
    {
        QTest::addColumn<bool>("tablesFit");
        QTest::addColumn<QString>("version");
        // Both rows hold the same two markers, 9.9 first and outside the read-only data, 2.5.1
        // inside it. The answer therefore tells which search ran: 2.5.1 means the section was
        // found through the tables, 9.9 means the file was searched from its start.
        QTest::newRow("read-only data") << true << "2.5.1";
        QTest::newRow("section table beyond the file") << false << "9.9";
    }
    void versionInProgramFile()
    {
        QFETCH(bool, tablesFit);
        QFETCH(QString, version);
        const auto m = [](const char *v) { return "@(#)TEC-" + QByteArray("VERSION:") + v + '\0'; };
        // Header, a marker outside the read-only data, the names, the read-only data, and the
        // table of sections: none, the names, the read-only data.
        QByteArray file(sizeof(Elf64_Ehdr), '\0');
        file += m("9.9");
        // The length is given because the text starts with a zero byte, where a plain C string
        // would end at once. It counts 1 + 9 + 1 + 7 + 1 = 19 bytes, which puts .shstrtab at
        // offset 1 and .rodata at offset 11.
        const QByteArray names = QByteArray("\0.shstrtab\0.rodata\0", 19);
        const qsizetype namesAt = file.size();
        file += names;
        const qsizetype dataAt = file.size();
        // The word in front keeps the marker from starting exactly where the section starts.
        file += "other" + m("2.5.1");
        const qsizetype dataSize = file.size() - dataAt;
        Elf64_Ehdr header{};
        std::memcpy(header.e_ident, ELFMAG, SELFMAG);
        header.e_ident[EI_CLASS] = ELFCLASS64;
        // The structures are copied from memory as they are, so the header has to declare the byte
        // order of the machine that runs the test.
        header.e_ident[EI_DATA] =
            QSysInfo::ByteOrder == QSysInfo::LittleEndian ? ELFDATA2LSB : ELFDATA2MSB;
        // The table is appended at the present end of the file, and the replace below does not
        // change the length, so the size taken here is the table's true offset. The other row
        // points to 2^40, one tebibyte, far beyond the few hundred bytes written.
        header.e_shoff = tablesFit ? quint64(file.size()) : quint64(1) << 40;
        header.e_shentsize = sizeof(Elf64_Shdr);
        header.e_shnum = 3;
        header.e_shstrndx = 1;
        // The header goes over the zero bytes reserved for it at the front. Both have the same
        // size, so the offsets noted above stay valid.
        file.replace(0, sizeof header,
                     QByteArray(reinterpret_cast<const char *>(&header), sizeof header));
        Elf64_Shdr sections[3]{};
        // The first value of an entry is the offset of its name: 1 for .shstrtab and 11 for
        // .rodata. Entry 0 stays zero, as ELF requires of the first section, and e_shstrndx = 1
        // refers to this entry.
        sections[1] = {1, SHT_STRTAB, 0, 0, quint64(namesAt), quint64(names.size()), 0, 0, 1, 0};
        sections[2] = {11, SHT_PROGBITS, 0, 0, quint64(dataAt), quint64(dataSize), 0, 0, 1, 0};
        file += QByteArray(reinterpret_cast<const char *>(sections), sizeof sections);
        QTemporaryDir dir;
        put(dir.filePath("Dravik"), file);
        QCOMPARE(ReadVersionMarker(dir.filePath("Dravik")), version);
    }

    // An installer may rewrite a program file while its version is read: the read gives what it
    // finds and never ends the program, as reading through a mapping of a file that someone
    // shortens meanwhile does (SIGBUS).
    void versionOfAFileRewrittenMeanwhile()
    {
        QFile program(QStandardPaths::findExecutable("true"));
        QVERIFY(program.open(QIODevice::ReadOnly));
        const QByteArray bytes =
            program.readAll() + "@(#)TEC-" + QByteArray("VERSION:") + "1.2.3.4" + '\0';
        QTemporaryDir dir;
        const QString file = dir.filePath("Dravik");
        put(file, bytes);
        std::atomic<int> rewrites = 0;
        std::atomic<bool> stop = false;
        // The thread uses the locals by reference and has to be joined before they go out of
        // scope. The two shared counters are atomic because both threads touch them without a
        // lock.
        std::thread installer([&] {
            while (!stop) {
                QFile f(file);
                if (f.open(QIODevice::WriteOnly)) // cut to nothing, then written again
                    f.write(bytes);
                ++rewrites;
            }
        });
        int reads = 0;
        QStringList found;
        // Both sides must reach 300, so a quick reader cannot finish before the writer has got
        // going. Odd answers are collected and not compared here, because a failing QCOMPARE would
        // leave the function while the thread runs.
        while (reads < 300 || rewrites < 300) {
            const QString version = ReadVersionMarker(file);
            if (!version.isEmpty() && version != "1.2.3.4")
                found << version;
            ++reads;
        }
        stop = true;
        // The join comes before the comparison. Returning with a thread that is still joinable
        // would end the whole test program through std::terminate.
        installer.join();
        QCOMPARE(found, QStringList());
    }

    // Without a marker the version is built from the modification time down to the minute:
    // 17:42:31 ends as 1742 and the seconds are dropped. A file that does not exist gives "0".
    void versionWithoutMarkerOrFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("Velmora");
        put(file, "no marker here");
        QFile f(file);
        // setFileTime works on an open file, and ReadWrite opens it without cutting its content.
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime(QDate(2011, 3, 5), QTime(17, 42, 31)),
                              QFileDevice::FileModificationTime));
        f.close();
        QCOMPARE(GetAppVersion(file), QString("2011.03.05.1742"));
        QCOMPARE(GetAppVersion(dir.filePath("missing")), QString("0"));
    }

    void tempFilesAreUniqueAndPrivate()
    {
        const QString dir = TempDir();
        QVERIFY(dir.endsWith('/'));
        struct stat st
        {
        };
        // lstat looks at the name itself and not at what a link points to. The slash is chopped
        // off because a path ending in one would be followed through a link.
        QCOMPARE(::lstat(QFile::encodeName(dir.chopped(1)).constData(), &st), 0);
        // The mask removes the bits for the file type. What remains must be 0700, access for the
        // owner alone.
        QCOMPARE(st.st_mode & 0777, 0700u);
        QCOMPARE(st.st_uid, ::getuid());

        // A name is "TEC-" and 17 digits, with a further number allowed behind them. Where two
        // calls produce the same digits, that number has to tell them apart.
        static const QRegularExpression name("^TEC-\\d{17}(-\\d+)?$");
        QSet<QString> seen;
        for (int i = 0; i < 300; ++i) { // many fall in the same millisecond
            const QString f = TempFile();
            QVERIFY2(!seen.contains(f), qPrintable(f));
            seen.insert(f);
            QVERIFY(f.startsWith(dir));
            QVERIFY2(name.match(f.mid(dir.size())).hasMatch(), qPrintable(f));
            QVERIFY(QFile::exists(f)); // reserved, so other programs do not take it
        }
        // With the extension the caller writes, that file reserves the name; within one
        // millisecond the next call gets another.
        const QString pdf = TempFile(".pdf");
        // The returned path has no extension, while the empty file that reserves it does. The
        // caller has to append the same extension to write into the reserved file.
        QVERIFY(QFile::exists(pdf + ".pdf"));
        QCOMPARE(QFileInfo(pdf + ".pdf").size(), 0);
        QVERIFY(TempFile(".pdf") != pdf);
    }

    void tempDirIsNotTakenOver()
    {
        const QString dir = TempDir().chopped(1);
        // Someone loosened our folder: it is made private again.
        QVERIFY(QFile::setPermissions(dir, QFile::Permissions(0x7755)));
        // 0x7755 in Qt's permission flags gives the owner full access and lets group and others
        // read and enter, which is mode 0755. TempDir must keep the same path and bring the mode
        // back to 0700, which is checked next.
        QCOMPARE(TempDir(), dir + '/');
        struct stat st
        {
        };
        QCOMPARE(::lstat(QFile::encodeName(dir).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0700u);

        // The name is a link planted elsewhere: not used; the cache folder takes over and its
        // TEC files older than three days are removed, nothing else.
        const QString cache =
            QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/tec-tmp";
        QVERIFY(QDir().mkpath(cache));
        // mkpath leaves the mode to the umask or to an earlier run, so the folder is set to
        // owner-only access explicitly.
        QVERIFY(
            QFile::setPermissions(cache, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        put(cache + "/TEC-old", "x");
        put(cache + "/other-old", "x");
        // Both files are dated four days back, past the limit of three, so the age is the same and
        // the name decides: TEC-old goes, other-old stays.
        for (const char *n : {"/TEC-old", "/other-old"}) {
            QFile f(cache + n);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addDays(-4),
                                  QFileDevice::FileModificationTime));
        }
        QTemporaryDir elsewhere;
        // The real folder has to go first, because a link cannot be created under a name that
        // exists.
        QVERIFY(QDir(dir).removeRecursively());
        QVERIFY(QFile::link(elsewhere.path(), dir));
        // This one call both turns away from the link and clears the old files; the two checks
        // after it look at what it did.
        QCOMPARE(TempDir(), cache + '/');
        QVERIFY(!QFile::exists(cache + "/TEC-old"));
        QVERIFY(QFile::exists(cache + "/other-old"));
        QVERIFY(TempFile().startsWith(cache + "/TEC-"));
        // Nothing may have been written through the link into the folder it points to.
        QVERIFY(QDir(elsewhere.path()).isEmpty());
        // Removing a link leaves its target alone. The name is free again afterwards, so the
        // planted link does not outlast the test.
        QFile::remove(dir);
    }

    // The number selects the branch in the test. The first access to the absent file may be a
    // read, a write or the removal of a section, and each must lead to the same complete file.
    void missingFileIsCreatedOnce_data()
    {
        QTest::addColumn<int>("operation");
        QTest::newRow("ReadIni") << 0;
        QTest::newRow("GravaIni") << 1;
        QTest::newRow("DeleteSecao") << 2;
    }
    void missingFileIsCreatedOnce()
    {
        QFETCH(int, operation);
        QStringList told;
        // The second argument tells a plain notice from a problem: creating the file is a notice,
        // while an unreadable file is reported with true. The lambda writes to a local list, so it
        // has to be taken off before the test returns.
        SetMissingIniHandler([&](const QString &text, bool problem) {
            QVERIFY(!problem);
            told << text;
        });
        DialogScript script;
        QVERIFY(!QFile::exists(GetIniFilename()));
        if (operation == 0)
            QCOMPARE(ReadIni("DATABASE", "Host", "x"), QString("127.0.0.1"));
        else if (operation == 1)
            GravaIni("MOEDA", "Default", "978");
        else
            DeleteSecao("INDICE");

        const IniFile ini(GetIniFilename());
        // Every known setting must have its key in the new file, whichever operation created it.
        for (const ConfigSettings::Row &r : ConfigSettings::Rows())
            QVERIFY2(ini.hasKey(r.section, r.key), qPrintable(r.section + "/" + r.key));
        QCOMPARE(ini.readString("DATABASE", "OpenPellaro"), QString("1"));
        QCOMPARE(ini.readString("GERAL", "LoadPellaro"), QString("1"));
        QCOMPARE(ini.readString("GERAL", "FirstUpdateCheck"), QString("3"));
        // Base, User and Pass lie enciphered in the file. The user and password were taken over
        // from the login.ini that initTestCase wrote.
        QCOMPARE(decipher("DATABASE", "Base"), QString("tec"));
        QCOMPARE(decipher("DATABASE", "User"), QString("tec_inst"));
        QCOMPARE(decipher("DATABASE", "Pass"), QString("s3gr3d0"));
        // Creating the settings also registers Pellaro to start at logon. init had removed that
        // entry, so the one found here is new.
        QVERIFY(contents(AutostartFile("Pellaro")).contains(QFile::encodeName(GetPellaroApp())));
        if (operation == 1)
            QCOMPARE(ini.readString("MOEDA", "Default"), QString("978"));

        // The file exists by now, so these two calls must add no second message to the list
        // compared below.
        ReadIni("GERAL", "Ano", "0");
        GravaIni("GERAL", "Ano", "2026");
        SetMissingIniHandler({});
        // The program is told once, through its handler; the settings show no box themselves.
        QCOMPARE(told, QStringList{ConfigSettings::kMensagemSalvo});
        QVERIFY(script.seen().isEmpty());
    }

    // Only the exact value 0 switches the local server off. A missing key and a text such as "sim"
    // both count as local.
    void localServerUnlessOpenPellaroIsZero_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("local");
        QTest::newRow("key missing") << QByteArray("[DATABASE]\nHost=10.0.0.9\n") << true;
        QTest::newRow("1") << QByteArray("[DATABASE]\nOpenPellaro=1\n") << true;
        QTest::newRow("0") << QByteArray("[DATABASE]\nOpenPellaro=0\n") << false;
        QTest::newRow("other text") << QByteArray("[DATABASE]\nOpenPellaro=sim\n") << true;
    }
    void localServerUnlessOpenPellaroIsZero()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, local);
        put(GetIniFilename(), file);
        QCOMPARE(ConfigSettings::UsaServidorLocal(), local);
    }

    void typedReadersTakeTheirDefaults()
    {
        // The file exists but has no keys, so the answers below are the readers' own defaults and
        // not values stored when a missing file is created.
        put(GetIniFilename(), "[GERAL]\n");
        QCOMPARE(ConfigSettings::HostBanco(), QString("127.0.0.1"));
        QCOMPARE(ConfigSettings::PortaBanco(), 3306);
        QCOMPARE(ConfigSettings::BaseBanco(), QString("tec"));
        QCOMPARE(ConfigSettings::UsuarioBanco(), QString("tec_inst"));
        QCOMPARE(ConfigSettings::SenhaBanco(), QString("s3gr3d0"));
        QVERIFY(ConfigSettings::PellaroNoLogon()); // never decided
        QVERIFY(!ConfigSettings::MostraAtualizacao());
        QCOMPARE(ConfigSettings::PrimeiraVerificacao(), 3);
        QCOMPARE(ConfigSettings::ProximaVerificacao(), 60);
        QCOMPARE(ConfigSettings::Ano(), QString("0"));
        QCOMPARE(ConfigSettings::Exibe(), 2);
        QCOMPARE(ConfigSettings::CanalAtualizacao(), QString("0"));
        QCOMPARE(ConfigSettings::ProxyPorta(), 0);
        QVERIFY(!ConfigSettings::ConfirmaTroca("Dravik"));
        // VersaoTabela answers with an optional, so a missing key (no value) can be told from a
        // key that is stored empty. VersaoPrograma gives an empty string for a missing key.
        QVERIFY(!ConfigSettings::VersaoTabela("tec.zip"));
        QVERIFY(ConfigSettings::VersaoPrograma("Velmora.exe").isEmpty());
    }

    void typedReadersReadWhatIsStored()
    {
        put(GetIniFilename(),
            "[DATABASE]\nPort=abc\nBase=" + EnCript("outra", kChaveConfig).toLatin1() +
                "\n[GERAL]\nLoadPellaro=0\nShowUpdate=-1\nFirstUpdateCheck=0\n"
                "NextUpdateCheck=x\n[CORVANE]\nExibe= 0 \n[PROXY]\nPort=70000\n"
                "[ATUALIZACAO]\nConfirmarDravik=1\n[TABLEVERSIONS]\ntec.zip=\n"
                "[INTERNET]\nHostAtualizacao= site:8080 \n");
        // The readers differ on bad numbers. Port=abc for the database throws, although a missing
        // port gives 3306. NextUpdateCheck=x falls back to 60, and the proxy port 70000, above the
        // highest possible port 65535, becomes 0.
        QVERIFY_THROWS_EXCEPTION(TecError, ConfigSettings::PortaBanco());
        QCOMPARE(ConfigSettings::BaseBanco(), QString("outra"));
        QVERIFY(!ConfigSettings::PellaroNoLogon());
        // The stored -1 counts as yes, not just 1.
        QVERIFY(ConfigSettings::MostraAtualizacao());
        QCOMPARE(ConfigSettings::PrimeiraVerificacao(), 0); // no scheduled checks
        QCOMPARE(ConfigSettings::ProximaVerificacao(), 60);
        // The blanks around the 0 are ignored; otherwise the default 2 would come back. The host
        // name further down is trimmed in the same way.
        QCOMPARE(ConfigSettings::Exibe(), 0);
        QCOMPARE(ConfigSettings::ProxyPorta(), 0);
        QVERIFY(ConfigSettings::ConfirmaTroca("Dravik"));
        QCOMPARE(ConfigSettings::VersaoTabela("tec.zip"), std::optional<QString>(""));
        QCOMPARE(ConfigSettings::HostAtualizacao(), QString("site:8080"));

        ConfigSettings::GravaVersaoTabela("tec.zip", "2.1");
        ConfigSettings::GravaMostraAtualizacao(false);
        QCOMPARE(ConfigSettings::VersaoTabela("tec.zip"), std::optional<QString>("2.1"));
        QVERIFY(!ConfigSettings::MostraAtualizacao());
        // Afterwards the key is gone altogether: the reader gives no value, not an empty text.
        ConfigSettings::ApagaVersoesTabelas();
        QVERIFY(!ConfigSettings::VersaoTabela("tec.zip"));
    }

    void installationLogin()
    {
        QCOMPARE(GetInstallationLogin().user, QString("tec_inst"));
        QCOMPARE(GetInstallationLogin().password, QString("s3gr3d0"));
        const QString path = m_tec.filePath("mysql/login.ini");
        // login.ini is shared by the whole class, and the tests further down expect its user as a
        // default. Its bytes are kept here and put back at the end.
        const QByteArray saved = contents(path);
        // A user that cannot be deciphered and a password that is missing both come back empty,
        // without an exception. A missing file has the same result.
        put(path, "[LOGIN]\nUser=not hex\n");
        QVERIFY(GetInstallationLogin().user.isEmpty());
        QVERIFY(GetInstallationLogin().password.isEmpty());
        QFile::remove(path);
        QVERIFY(GetInstallationLogin().user.isEmpty());
        put(path, saved);
    }

    // Values the dialog cannot use are reported and replaced by their defaults for the user to
    // save; the file itself is left alone, and a later save keeps what it does not own. A file
    // with lines that are no settings is not saved over at all.
    void badValuesAreReportedNotLost()
    {
        const QByteArray file =
            "[GERAL]\r\nShowUpdate=abc\r\nNextUpdateCheck=15\r\nLoadPellaro=1\r\n"
            "[DATABASE]\r\nUser=ZZZZ\r\nHost=10.0.0.7\r\nOpenPellaro=0\r\n"
            "[MOEDA]\r\nResumo=220,978,790\r\n";
        // insert changes the array it is called on, so a copy is taken and the sound version stays
        // available for the second half.
        const QByteArray damaged =
            QByteArray(file).insert(file.indexOf("[DATABASE]"), "\x01\x02 garbage \xff\r\n");
        put(GetIniFilename(), damaged);
        ConfigSettings::Loaded loaded = ConfigSettings::Load();
        // The three problems are the damaged line, ShowUpdate=abc and User=ZZZZ. The sound file
        // below has the last two only.
        QCOMPARE(loaded.problems.size(), 3);
        QVERIFY(loaded.problems.at(0).contains("linha"));
        QVERIFY_THROWS_EXCEPTION(TecError, ConfigSettings::Save(loaded.values));
        QCOMPARE(contents(GetIniFilename()), damaged);

        put(GetIniFilename(), file);
        loaded = ConfigSettings::Load();
        // Loading must not write its replacements back; the file changes only when Save is called.
        QCOMPARE(contents(GetIniFilename()), file);
        QCOMPARE(loaded.problems.size(), 2);
        QVERIFY(loaded.problems.join('\n').contains("GERAL/ShowUpdate"));
        QVERIFY(loaded.problems.join('\n').contains("DATABASE/User"));
        QVERIFY(!loaded.problems.join('\n').contains("ZZZZ")); // enciphered values are not shown
        QCOMPARE(loaded.values["CheckBoxShowUpdateForm"], QString("0"));
        QCOMPARE(loaded.values["EditDBUser"], QString("tec_inst"));
        QCOMPARE(loaded.values["EditDBHost"], QString("10.0.0.7"));
        QCOMPARE(loaded.values["EditNextUpdateCheck"], QString("15"));
        // The check box is the opposite of the key: OpenPellaro=0 means a remote database, so the
        // box is "1". Saving turns it round again, and the key is still 0 at the end.
        QCOMPARE(loaded.values["CheckBoxUseRemoteBase"], QString("1"));

        // Saving makes the replacement permanent, so ShowUpdate goes from abc to 0, while the
        // currency list, which is not among the saved values, stays as it was.
        ConfigSettings::Save(loaded.values);
        const IniFile ini(GetIniFilename());
        QCOMPARE(ini.readString("MOEDA", "Resumo"), QString("220,978,790"));
        QCOMPARE(ini.readString("GERAL", "ShowUpdate"), QString("0"));
        QCOMPARE(ini.readString("DATABASE", "OpenPellaro"), QString("0"));
    }

    void unreadableFileIsNeverOverwritten()
    {
        // A folder where the file should be cannot be read by anyone, root included. A folder of
        // its own: the user is told about a file once per run.
        QTemporaryDir other;
        SetTecFolderOverride(other.path());
        QVERIFY(QDir().mkpath(GetIniFilename()));
        // The file inside shows at the end that nobody has removed the folder to put a settings
        // file in its place.
        put(GetIniFilename() + "/keep", "x");
        QStringList told;
        SetMissingIniHandler([&](const QString &text, bool problem) {
            QVERIFY(problem);
            told << text;
        });
        // A read does not fail on an unreadable file; it hands back the caller's default. GravaIni
        // throws in the same situation, because its value would be lost.
        QCOMPARE(ReadIni("DATABASE", "Host", "dflt"), QString("dflt"));
        QCOMPARE(ReadIni("DATABASE", "Port", "dflt"), QString("dflt"));
        QVERIFY_THROWS_EXCEPTION(TecError, GravaIni("DATABASE", "Host", "h"));
        // The programs' own writes tell instead of failing, and the user hears of it once.
        QVERIFY(!ConfigSettings::GravaVersaoPrograma("Pellaro.exe", "2.0.0.1"));
        QVERIFY(!ConfigSettings::GravaAno("2026"));
        SetMissingIniHandler({});
        // Five calls have met the unreadable path by now, two reads and three writes, and together
        // they gave one message.
        QCOMPARE(told.size(), 1);
        QVERIFY(told.first().contains(GetIniFilename()));
        // Loading still fills in the defaults so that there is something to show, but Save refuses
        // to write them over what could not be read.
        const ConfigSettings::Loaded loaded = ConfigSettings::Load();
        QVERIFY(loaded.problems.first().contains("Não foi possível ler"));
        QCOMPARE(loaded.values["EditDBHost"], QString("127.0.0.1"));
        QVERIFY_THROWS_EXCEPTION(TecError, ConfigSettings::Save(loaded.values));
        QCOMPARE(contents(GetIniFilename() + "/keep"), QByteArray("x"));
        // The override goes back while the folder of this test still exists; later tests count on
        // m_tec.
        SetTecFolderOverride(m_tec.path());
    }

    // A damaged file keeps its bytes: reads take what they can, writes are refused, and no key
    // is added while the user is being told about it.
    void damagedFileIsNeverWritten()
    {
        // Besides the line of control bytes there is a lone \xe3, which is not valid UTF-8. If a
        // write decoded and encoded the text again, the comparison of bytes at the end would show
        // it.
        const QByteArray damaged =
            "[GERAL]\r\nAno=2025\r\n\x01\x7f\x02\xff\xfe\r\n"
            "[DATABASE]\r\nHost=10.0.0.7\r\n[RICMS]\r\nEstado=S\xe3o Paulo\r\n";
        put(GetIniFilename(), damaged);
        QStringList told;
        // The handler writes settings while it is itself being called. Those writes must neither
        // call it again, which would make the list longer than one, nor touch the file.
        SetMissingIniHandler([&](const QString &text, bool) {
            told << text;
            // The user reads the warning; meanwhile the program goes on writing.
            ConfigSettings::GravaVersaoPrograma("Pellaro.exe", "2.0.0.1");
            ConfigSettings::GravaMostraAtualizacao(true);
        });
        // Ano stands before the damaged line and Host after it, so reading has to carry on beyond
        // the damage.
        QCOMPARE(ConfigSettings::HostBanco(), QString("10.0.0.7"));
        QCOMPARE(ConfigSettings::Ano(), QString("2025"));
        // The program's own writers answer false on a damaged file, while the general GravaIni
        // throws.
        QVERIFY(!ConfigSettings::GravaAno("2026"));
        QVERIFY(!ConfigSettings::ApagaVersoesTabelas());
        QVERIFY_THROWS_EXCEPTION(TecError, GravaIni("GERAL", "Ano", "2026"));
        SetMissingIniHandler({});
        QCOMPARE(contents(GetIniFilename()), damaged);
        QCOMPARE(told.size(), 1);
        QVERIFY(told.first().contains("não será alterado"));
    }
};

// This main creates a QCoreApplication, which the test of the program's own file path needs. The
// moc file is included because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(tst_VelmTools)
#include "tst_VelmTools.moc"
