/*
 * Checks how the desktop entry that starts a program at login is written, left alone, replaced,
 * removed and refused. init() points XDG_CONFIG_HOME at a temporary folder and clears its
 * autostart folder before each test, so the user's real entries stay untouched and no test depends
 * on another.
 */
#include "common/RegTools.h"
#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class tst_RegTools : public QObject
{
    Q_OBJECT

    QTemporaryDir m_config;

    // A file that can't be opened gives an empty array, the same as an empty file.
    static QByteArray contents(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void init()
    {
        // Set again for every test, since configFolder() changes it and cleanup() unsets it.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        QDir(m_config.path() + "/autostart").removeRecursively();
    }
    void cleanup() { qunsetenv("XDG_CONFIG_HOME"); }

    void configFolder()
    {
        QCOMPARE(UserConfigFolder(), m_config.path());
        QCOMPARE(AutostartFile("Pellaro"), m_config.path() + "/autostart/Pellaro.desktop");
        qputenv("XDG_CONFIG_HOME", "relative/path"); // not absolute: ignored
        QCOMPARE(UserConfigFolder(), QDir::homePath() + "/.config");
    }

    void entryIsWrittenReplacedAndRemoved()
    {
        const QString file = AutostartFile("Pellaro");
        DoAppToRun("Pellaro", "\"/opt/tec/mysql/bin/Pellaro\"");
        QCOMPARE(contents(file), QByteArray("[Desktop Entry]\nType=Application\nName=Pellaro\n"
                                            "Exec=\"/opt/tec/mysql/bin/Pellaro\"\n"
                                            "Terminal=false\nX-GNOME-Autostart-enabled=true\n"));
        // The same entry again leaves the file as it is.
        const QDateTime written = QFileInfo(file).lastModified();
        {
            // setFileTime() needs an open file; the block closes it before the next call.
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // Moving the time back a minute makes a rewrite visible even where file times are
            // coarse.
            QVERIFY(f.setFileTime(written.addSecs(-60), QFileDevice::FileModificationTime));
        }
        DoAppToRun("Pellaro", "\"/opt/tec/mysql/bin/Pellaro\"");
        QCOMPARE(QFileInfo(file).lastModified(), written.addSecs(-60));
        DoAppToRun("Pellaro", "\"/home/ana/Meus Programas/tec/mysql/bin/Pellaro\" --tray");
        // The unquoted --tray gets quotes of its own, while the path with a space stays one
        // argument.
        QVERIFY(contents(file).contains(
            "\nExec=\"/home/ana/Meus Programas/tec/mysql/bin/Pellaro\" \"--tray\"\n"));
        DelAppFromRun("Pellaro");
        QVERIFY(!QFile::exists(file));
        DelAppFromRun("Pellaro"); // nothing there: nothing to do
    }

    void reservedCharactersAreEscaped()
    {
        // The path is /opt/a$b`c\d%e/Pellaro. In the file $ becomes \\$, the backquote \\`, the
        // single backslash four backslashes, and % becomes %%.
        DoAppToRun("Pellaro", "\"/opt/a$b`c\\d%e/Pellaro\"");
        // $ ` \ escaped inside the quotes, % doubled, and backslashes doubled for the file.
        QVERIFY(contents(AutostartFile("Pellaro"))
                    .contains("Exec=\"/opt/a\\\\$b\\\\`c\\\\\\\\d%%e/Pellaro\"\n"));
    }

    void badNamesAndCommandsAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("command");
        QTest::newRow("folder in name") << "../x"
                                        << "\"/bin/true\"";
        QTest::newRow("hidden name") << ".Pellaro"
                                     << "\"/bin/true\"";
        QTest::newRow("empty name") << ""
                                    << "\"/bin/true\"";
        // Written as given, the line break would add a second Exec line to the entry.
        QTest::newRow("line break") << "Pellaro"
                                    << "\"/bin/true\"\nExec=/bin/sh";
        // Blanks alone count as empty.
        QTest::newRow("empty command") << "Pellaro"
                                       << "  ";
    }
    void badNamesAndCommandsAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, command);
        QVERIFY_THROWS_EXCEPTION(TecError, DoAppToRun(name, command));
        // Holds whether or not the folder was created, because listing a missing folder gives
        // nothing.
        QVERIFY(QDir(m_config.path() + "/autostart").entryList(QDir::Files).isEmpty());
    }

    void unwritableFolderThrows()
    {
        QFile blocker(m_config.path() + "/autostart");
        // Succeeds for a missing folder too, and frees the path for the file.
        QVERIFY(QDir(m_config.path() + "/autostart").removeRecursively());
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        QVERIFY_THROWS_EXCEPTION(TecError, DoAppToRun("Pellaro", "\"/bin/true\""));
        // Frees the path so that it can hold a folder again.
        QVERIFY(blocker.remove());
    }
};

QTEST_GUILESS_MAIN(tst_RegTools)
#include "tst_RegTools.moc"
