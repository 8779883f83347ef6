/*
 * Runs the program updater against a temporary installation and checks what is left on disk, in
 * the update log and in the dialogs. A typical test writes an installed file and a signed waiting
 * file, stores settings with GravaIni, queues the dialog answers, calls UpdateFile or
 * UpdateProgramsAtStart, and then compares bytes, versions and leftovers. The tests share one
 * folder tree, one key pair and the TMPDIR set in initTestCase. Before each test init empties the
 * installation and stores the public key again, so files must be written, and then signed, inside
 * the test itself.
 */
#include "common/ConfigSettings.h"
#include "common/UpdateFiles.h"
#include "common/VelmTools.h"
#include "platform/process/ProcessTable.h"
#include "platform/richtext/RtfReader.h"
#include "platform/signature/Signature.h"
#include "tests/support/DialogScript.h"
#include "tests/support/PublisherSignature.h"
#include "tests/support/ReadOnlyFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

namespace {

// The closing zero byte separates the version from whatever follows it in the file, such as the
// "#" that one refused case appends. The marker for "1.1" is the 16 characters of the prefix, 3 of
// the version and the zero, 20 bytes in all.
QByteArray marker(const QString &version)
{
    return QByteArray("@(#)TEC-VERSION:") + version.toLatin1() + '\0';
}

// Creates the parent folders and replaces earlier content. A failed open or a short write gives
// false, so callers wrap it in QVERIFY.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file that is absent or cannot be opened reads as empty, so comparing it with the bytes of a
// program fails instead of stopping the test.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A small program of this machine (a copy of "true"), told apart by its name, with the version
// marker when there is a version.
QByteArray program(const QString &name, const QString &version)
{
    // The name and marker come after the executable's own bytes, so the result still begins as a
    // real program. program("old", "1.0") and program("new", "1.1") therefore differ only in their
    // tails, which is enough for the byte comparisons to tell which one is installed.
    return readFile(QStandardPaths::findExecutable(QStringLiteral("true"))) + "program " +
           name.toLatin1() + '\n' + (version.isEmpty() ? QByteArray() : marker(version));
}

// The text of the update log.
QString logText()
{
    // The log is RTF, so it is parsed first. Searching the raw bytes could miss accented words,
    // which RTF may write as escapes.
    QTextDocument document;
    RtfReader::read(readFile(UpdateLogFile()), &document);
    return document.toPlainText();
}

// A copy of a real executable, carrying a version marker after its own bytes.
bool copyExecutable(const QString &from, const QString &to, const QString &version)
{
    // QFile::copy does not overwrite, so an earlier file at the destination has to go first.
    QFile::remove(to);
    // The steps are chained, and the first failure ends them with false. Owner write permission is
    // added because the copy takes over the permissions of a system program, which may be
    // read-only, and the marker still has to be appended.
    return QDir().mkpath(QFileInfo(to).absolutePath()) && QFile::copy(from, to) &&
           QFile::setPermissions(to, QFile::permissions(from) | QFileDevice::WriteOwner) && [&] {
               // The file is closed when the lambda returns, before a caller starts the program.
               // Linux refuses to execute a file that is still open for writing.
               QFile f(to);
               return f.open(QIODevice::Append) && f.write(marker(version)) > 0;
           }();
}

} // namespace

class tst_UpdateFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir m_install;
    // Ends in a slash, as m_scripts does, because paths are built by plain concatenation.
    QString m_folder;
    QString m_scripts;
    // One pair serves the whole run: the seed signs the waiting files and init stores the public
    // key in the settings.
    Signature::KeyPair m_publisher = Signature::Generate();

    // The name may carry a subfolder, as "mysql/bin/Pellaro" does.
    QString installed(const QString &name) const { return m_folder + name; }
    QString waiting(const QString &name) const { return m_scripts + name; }

    // A waiting file as the publisher ships it: with its signature beside it, for the program
    // its name says (or `as`).
    bool sign(const QString &path, const QString &as = {}) const
    {
        // The signature covers the program name, the version read from the marker and the bytes as
        // they are now, so the file must have its final content before this call. Passing `as`
        // gives a genuine signature of the publisher made out to a different program.
        const QByteArray bytes = readFile(path);
        return writeFile(path + QStringLiteral(".sig"),
                         ProgramSignature(as.isEmpty() ? QFileInfo(path).fileName() : as,
                                          ReadVersionMarker(path), bytes, m_publisher.seed));
    }
    // Writes before it signs, since sign reads the bytes and the version back from the disk.
    bool writeSigned(const QString &path, const QByteArray &bytes) const
    {
        return writeFile(path, bytes) && sign(path);
    }
    // The private copies of waiting programs that are left: none, whatever the outcome.
    static QStringList privateCopies()
    {
        return QDir(TempDir()).entryList({QStringLiteral("TEC-programa-*")}, QDir::Dirs);
    }
    // Both keys are needed: LocalHosts names the folder, but it is used only when LocalFirst is
    // on, as the rows of exchangeFolder show.
    void useLocalFolder(const QString &folder) const
    {
        GravaIni(QStringLiteral("UPDATE"), QStringLiteral("LocalFirst"), QStringLiteral("1"));
        GravaIni(QStringLiteral("UPDATE"), QStringLiteral("LocalHosts"), folder);
    }

    // A running copy of Dravik, started from the installed file (a stand-in: "sleep" with the
    // version marker), beside another Dravik of the same name that belongs to no installation.
    struct Running
    {
        QProcess installed;
        QProcess unrelated;
        // A failing QVERIFY returns from the test at once, so the cleanup sits in the destructor.
        // Waiting after the kill makes sure neither process outlives the test, nor keeps running
        // from a folder that init is about to remove.
        ~Running()
        {
            for (QProcess *p : {&installed, &unrelated}) {
                p->kill();
                p->waitForFinished();
            }
        }
    };
    bool startRunningDravik(Running &running)
    {
        const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
        const QString target = installed(QStringLiteral("Dravik"));
        const QString source = waiting(QStringLiteral("Dravik"));
        // The same file name in another folder: an updater that looked for running programs by
        // name alone would end this one too.
        const QString other = m_folder + QStringLiteral("outra/Dravik");
        // The installed copy gets 1.0 and the waiting one 1.1, so an update is due. The waiting
        // file is signed only after its marker has been appended, because the signature covers the
        // marker.
        if (sleep.isEmpty() || !copyExecutable(sleep, target, QStringLiteral("1.0")) ||
            !copyExecutable(sleep, source, QStringLiteral("1.1")) || !sign(source) ||
            !copyExecutable(sleep, other, QStringLiteral("1.0")))
            return false;
        // Sixty seconds is meant to outlast the test. The destructor of Running ends the processes
        // earlier.
        running.installed.start(target, {QStringLiteral("60")});
        running.unrelated.start(other, {QStringLiteral("60")});
        return running.installed.waitForStarted() && running.unrelated.waitForStarted();
    }

private slots:
    void initTestCase()
    {
        // A temporary folder of the test's own (the children inherit it), where the private
        // copies of waiting programs can be seen to go.
        QVERIFY(QDir().mkpath(m_install.filePath(QStringLiteral("tmp"))));
        qputenv("TMPDIR", QFile::encodeName(m_install.filePath(QStringLiteral("tmp"))));
        // A sibling of the tmp folder, not its parent: when init empties the installation, a
        // private copy left by an earlier test stays visible to privateCopies.
        m_folder = m_install.path() + QStringLiteral("/tec/");
        m_scripts = m_folder + QStringLiteral("mysql/bin/scripts/");
        SetTecFolderOverride(m_folder);
    }

    void init()
    {
        // Removes installed and waiting files from the previous test or data row, then recreates
        // only the empty scripts folder.
        QDir(m_folder).removeRecursively();
        QVERIFY(QDir().mkpath(m_scripts));
        SetTecFolderOverride(m_folder);
        // Stored before each test because one refused case overwrites this setting.
        ConfigSettings::GravaChavePublicaEditor(m_publisher.publicKey);
    }

    void compareVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("equal") << "2.0.0.9"
                               << "2.0.0.9" << 0;
        QTest::newRow("two digits are more") << "2.0.0.10"
                                             << "2.0.0.9" << 1;
        // The second part decides here, 9 against 10, and the rest no longer matters.
        QTest::newRow("minor before build") << "1.9.0.0"
                                            << "1.10.0.0" << -1;
        QTest::newRow("missing parts are 0") << "1.2"
                                             << "1.2.0.0" << 0;
        QTest::newRow("no installed file") << "0"
                                           << "0.0.0.1" << -1;
        // The first part decides, 2026 against 2025, although the month and day of the older stamp
        // are larger.
        QTest::newRow("date stamps") << "2026.01.02.0900"
                                     << "2025.12.31.2359" << 1;
    }
    void compareVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        // Only the sign of the result matters, so it is clamped to -1, 0 or 1. The swapped call
        // must give the opposite sign, which lets each row test both directions.
        QCOMPARE(qBound(-1, CompareVersions(a, b), 1), order);
        QCOMPARE(qBound(-1, CompareVersions(b, a), 1), -order);
    }

    void updateFile_data()
    {
        QTest::addColumn<QString>("installedVersion"); // "-" : no installed file
        QTest::addColumn<QString>("waitingVersion");   // "-" : nothing waits; "" : no marker
        QTest::addColumn<bool>("silent");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("questions");

        const int yes = QMessageBox::Yes, no = QMessageBox::No;
        // The results travel as int because the data columns are declared with that type, and are
        // cast back to nothing more than a comparison below.
        const int notNeeded = int(UpdateResult::NotNeeded), updated = int(UpdateResult::Updated),
                  declined = int(UpdateResult::Declined), refused = int(UpdateResult::Refused);
        QTest::newRow("equal versions") << "2.0.0.9"
                                        << "2.0.0.9" << false << yes << notNeeded << 0;
        QTest::newRow("older waiting") << "2.0.0.10"
                                       << "2.0.0.9" << false << yes << notNeeded << 0;
        QTest::newRow("newer waiting") << "2.0.0.9"
                                       << "2.0.0.10" << false << yes << updated << 1;
        // The answer is queued but must not be used: a silent update installs without a question.
        QTest::newRow("silent") << "1.0"
                                << "1.1" << true << yes << updated << 0;
        QTest::newRow("user says no") << "1.0"
                                      << "1.1" << false << no << declined << 1;
        QTest::newRow("not installed") << "-"
                                       << "1.0" << false << yes << updated << 1;
        QTest::newRow("nothing waits") << "1.0"
                                       << "-" << false << yes << notNeeded << 0;
        // A file with no marker is refused even in silent mode. It is signed like the others, so
        // the absent version is what sets this row apart.
        QTest::newRow("waiting without marker") << "1.0"
                                                << "" << true << yes << refused << 0;
    }
    void updateFile()
    {
        QFETCH(QString, installedVersion);
        QFETCH(QString, waitingVersion);
        QFETCH(bool, silent);
        QFETCH(int, answer);
        QFETCH(int, result);
        QFETCH(int, questions);

        const QString target = installed(QStringLiteral("Dravik"));
        const QString source = waiting(QStringLiteral("Dravik"));
        // Kept in memory so that the checks can compare whole contents, whichever way the update
        // went.
        const QByteArray before = program("old", installedVersion);
        const QByteArray fresh = program("new", waitingVersion);
        if (installedVersion != QLatin1String("-"))
            QVERIFY(writeFile(target, before));
        if (waitingVersion != QLatin1String("-"))
            QVERIFY(writeSigned(source, fresh));

        // The answer is queued in each row. The number of dialogs seen then shows whether it was
        // asked for.
        DialogScript dialogs;
        dialogs.answer(QMessageBox::StandardButton(answer));
        QCOMPARE(int(UpdateFile(source, target, silent)), result);
        QCOMPARE(dialogs.seen().size(), questions);
        if (questions > 0)
            QCOMPARE(dialogs.texts().first(), QString::fromUtf8("Existe uma atualização para este "
                                                                "aplicativo (Dravik), Deseja "
                                                                "atualizar agora?"));

        if (result == int(UpdateResult::Updated)) {
            QCOMPARE(readFile(target), fresh);
            // The waiting file was created by a plain write, without execute permission, so the
            // update itself has to make the installed program executable.
            QVERIFY(QFileInfo(target).isExecutable());
            QVERIFY(!QFileInfo::exists(source)); // consumed by the copy, with its signature
            QVERIFY(!QFileInfo::exists(source + QStringLiteral(".sig")));
            QVERIFY2(logText().contains(
                         QStringLiteral("Programa Dravik %1 instalado").arg(waitingVersion)),
                     qPrintable(logText()));
        } else {
            // Without an update nothing may appear where no program was installed, and an existing
            // one must keep its bytes.
            QCOMPARE(QFileInfo::exists(target), installedVersion != QLatin1String("-"));
            if (QFileInfo::exists(target))
                QCOMPARE(readFile(target), before);
            // A refused file does not wait in the scripts folder any more.
            QCOMPARE(QFileInfo::exists(source),
                     waitingVersion != QLatin1String("-") && result != int(UpdateResult::Refused));
        }
        // Holds for all outcomes: neither a set-aside old program nor a private copy may stay
        // behind.
        QVERIFY(!QFileInfo::exists(target + QStringLiteral(".old")));
        QCOMPARE(privateCopies(), QStringList());
    }

    void failedCopyKeepsTheInstalledFile()
    {
        const QString target = installed(QStringLiteral("Dravik"));
        const QString source = waiting(QStringLiteral("Dravik"));
        QVERIFY(writeFile(target, program("old", "1.0")));
        QVERIFY(writeSigned(source, program("new", "1.1")));
        // Something in the way of the copy that cannot be removed.
        QVERIFY(writeFile(target + QStringLiteral(".new/x"), "x"));

        // The folder at ".new" is not empty, so it cannot be removed like a stale file and the
        // copy has no place to go. The installed program must come through untouched.
        QCOMPARE(UpdateFile(source, target, true), UpdateResult::Failed);
        QCOMPARE(readFile(target), program("old", "1.0"));
        // After a failure, unlike a refusal, the waiting file stays and can be tried again.
        QVERIFY(QFileInfo::exists(source));
        QVERIFY(!QFileInfo::exists(target + QStringLiteral(".old")));
        QVERIFY2(logText().contains(QStringLiteral("Não foi possível instalar o programa Dravik")),
                 qPrintable(logText()));
        // The general message is not enough: the log must also name the actual obstacle.
        QVERIFY2(logText().contains(QStringLiteral("há uma pasta com o nome do arquivo")),
                 qPrintable(logText()));
    }

    // A waiting program whose private copy cannot be made is logged with the reason in the
    // user's words, not the system's, and nothing changes.
    void privateCopyThatCannotBeMadeSaysWhy()
    {
        const QString target = installed(QStringLiteral("Dravik"));
        const QString source = waiting(QStringLiteral("Dravik"));
        QVERIFY(writeFile(target, program("old", "1.0")));
        QVERIFY(writeSigned(source, program("new", "1.1")));
        {
            // Lives in its own block so that the guard is gone before the checks that follow.
            const ReadOnlyFolder temporary(TempDir());
            // Permission bits do not stop every user, root for example, and then the failure
            // cannot be provoked.
            if (!temporary.ok())
                QSKIP("no folder can be made read-only here");
            QCOMPARE(UpdateFile(source, target, true), UpdateResult::Failed);
        }
        QCOMPARE(readFile(target), program("old", "1.0"));
        // The program was never examined or installed, so it stays waiting for another attempt.
        QVERIFY(QFileInfo::exists(source));
        QVERIFY2(logText().contains(QStringLiteral("Não foi possível criar uma pasta temporária em "
                                                   "%1: não há permissão para gravar na pasta")
                                        .arg(QDir::toNativeSeparators(TempDir()))),
                 qPrintable(logText()));
    }

    // Asked first, the user may end a running program to replace it.
    void runningProgramIsEndedFirst_data()
    {
        QTest::addColumn<int>("secondAnswer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("yes") << int(QMessageBox::Yes) << true;
        QTest::newRow("no") << int(QMessageBox::No) << false;
    }
    void runningProgramIsEndedFirst()
    {
        QFETCH(int, secondAnswer);
        QFETCH(bool, replaced);
        Running running;
        QVERIFY(startRunningDravik(running));
        const QString target = installed(QStringLiteral("Dravik"));

        DialogScript dialogs;
        // The first answer accepts the update, the second replies to the request to close the
        // running program. The order of the queue is the order of the questions.
        dialogs.answer(QMessageBox::Yes);
        dialogs.answer(QMessageBox::StandardButton(secondAnswer));
        const UpdateResult result = UpdateFile(waiting(QStringLiteral("Dravik")), target, false);
        QCOMPARE(dialogs.texts().size(), 2);
        QCOMPARE(dialogs.texts().at(1),
                 "Este Programa esta sendo executado, Para continuar, precisa ser fechado!");
        // Refusing to close the program counts as declining the whole update, even though the
        // first question was answered with yes.
        QCOMPARE(result, replaced ? UpdateResult::Updated : UpdateResult::Declined);
        QCOMPARE(process::isAlive(running.installed.processId()), !replaced);
        QCOMPARE(GetAppVersion(target), replaced ? QStringLiteral("1.1") : QStringLiteral("1.0"));
        // Must hold in both rows, since this process was started from a file outside the
        // installation's own path.
        QVERIFY(process::isAlive(running.unrelated.processId()));
    }

    // A program open with the user's work is never ended unasked: where the start replaces it
    // silently, the new file waits for a start when the program is closed.
    void openProgramWaitsAtAStartThatReplacesSilently()
    {
        // With this key at 0 the start replaces Dravik without asking, which is the case where an
        // open program has to be spared.
        GravaIni(QStringLiteral("ATUALIZACAO"), QStringLiteral("ConfirmarDravik"),
                 QStringLiteral("0"));
        Running running;
        QVERIFY(startRunningDravik(running));
        const QString target = installed(QStringLiteral("Dravik"));
        const QString source = waiting(QStringLiteral("Dravik"));

        // No answers are queued, because no question may appear.
        DialogScript dialogs;
        UpdateProgramsAtStart();
        QVERIFY(dialogs.seen().isEmpty());
        QVERIFY(process::isAlive(running.installed.processId()));
        QCOMPARE(GetAppVersion(target), QStringLiteral("1.0"));
        // The signature has to stay along with the program, or the next start would refuse the
        // file.
        QVERIFY(QFileInfo::exists(source) && QFileInfo::exists(source + QStringLiteral(".sig")));
        QVERIFY2(logText().contains(QStringLiteral("O programa Dravik está aberto")),
                 qPrintable(logText()));

        // Waiting for the end matters: the second call must find the program closed to go from 1.0
        // to 1.1.
        running.installed.kill();
        QVERIFY(running.installed.waitForFinished());
        UpdateProgramsAtStart();
        QCOMPARE(GetAppVersion(target), QStringLiteral("1.1"));
        QVERIFY(!QFileInfo::exists(source));
        QCOMPARE(privateCopies(), QStringList());
    }

    // The running program replaces itself and starts its new version. A file of the scripts
    // folder is consumed; the installer's file in the local folder stays where it is.
    void runningProgramReplacesItselfAndStartsTheNewOne_data()
    {
        QTest::addColumn<bool>("local");
        QTest::newRow("from the scripts folder") << false;
        QTest::newRow("from the local folder") << true;
    }
    void runningProgramReplacesItselfAndStartsTheNewOne()
    {
        QFETCH(bool, local);
        const QString folder = local ? m_folder + QStringLiteral("local/") : m_scripts;
        if (local)
            useLocalFolder(folder);
        const QString target = installed(QStringLiteral("Velmora"));
        const QString source = folder + QStringLiteral("Velmora");
        // UPDATE_SELF_PROGRAM is a path set by the build. The same helper serves as old and new
        // program, told apart only by the markers 1.0 and 2.0.
        QVERIFY(copyExecutable(QStringLiteral(UPDATE_SELF_PROGRAM), target, QStringLiteral("1.0")));
        // The new version is the same program, which notes the arguments it was started with.
        QVERIFY(copyExecutable(QStringLiteral(UPDATE_SELF_PROGRAM), source, QStringLiteral("2.0")));
        QVERIFY(sign(source));
        // Read before the run, because a file in the scripts folder is gone afterwards.
        const QByteArray fresh = readFile(source);

        QProcess self;
        // The first argument tells the helper which file to install. The second must reach the
        // newly started program, which is checked below.
        self.start(target, {source, QStringLiteral("estacao")});
        QVERIFY(self.waitForFinished(10000));
        QCOMPARE(self.exitCode(), 0);
        QVERIFY(QFileInfo::exists(source + QStringLiteral(".released")));
        // Waiting for the old process says nothing about the one it started, so this check polls
        // until the arguments have been written.
        QTRY_VERIFY(readFile(source + QStringLiteral(".started")).endsWith("estacao\n"));
        QCOMPARE(readFile(target), fresh);
        // The flag doubles as the expected value: the file stays in the local folder and is
        // consumed in the scripts folder.
        QCOMPARE(QFileInfo::exists(source), local);
        QVERIFY(!QFileInfo::exists(target + QStringLiteral(".old")));
        QVERIFY(!QFileInfo::exists(target + QStringLiteral(".new")));
        QVERIFY2(logText().contains(QStringLiteral("Programa Velmora 2.0 instalado")),
                 qPrintable(logText()));
        QCOMPARE(privateCopies(), QStringList());
        // Nothing staged for Pellaro to offer again.
        QVERIFY(!QFileInfo::exists(waiting(QStringLiteral("Velmora"))));
        QVERIFY(!QFileInfo::exists(waiting(QStringLiteral("Velmora.sig"))));
    }

    void exchangeFolder_data()
    {
        QTest::addColumn<QString>("localFirst");
        QTest::addColumn<QString>("localHosts");
        QTest::addColumn<QString>("folder"); // "*" : the installation's scripts folder
        // Naming a local folder is not enough; without LocalFirst the scripts folder is used.
        QTest::newRow("default") << ""
                                 << "/srv/tec"
                                 << "*";
        // The folder comes back with a slash at its end, so a file name can be appended directly.
        QTest::newRow("local first") << "1"
                                     << "/srv/tec"
                                     << "/srv/tec/";
        // With local first on and no folder named, the result is empty and does not fall back to
        // the scripts folder.
        QTest::newRow("local first, no folder") << "1"
                                                << ""
                                                << "";
    }
    void exchangeFolder()
    {
        QFETCH(QString, localFirst);
        QFETCH(QString, localHosts);
        QFETCH(QString, folder);
        // The default row leaves LocalFirst unwritten, so it tests the built-in choice and not a
        // stored value.
        if (!localFirst.isEmpty())
            GravaIni(QStringLiteral("UPDATE"), QStringLiteral("LocalFirst"), localFirst);
        GravaIni(QStringLiteral("UPDATE"), QStringLiteral("LocalHosts"), localHosts);
        QCOMPARE(ExchangeFolder(), folder == QLatin1String("*") ? m_scripts : folder);
    }

    void programsAtStartFollowTheirConfirmationKeys()
    {
        // Only Dravik is set to ask. Pellaro gets no key here and is expected to be replaced
        // without a question.
        GravaIni(QStringLiteral("ATUALIZACAO"), QStringLiteral("ConfirmarDravik"),
                 QStringLiteral("1"));
        QVERIFY(writeFile(installed(QStringLiteral("Dravik")), program("old", "1.0")));
        QVERIFY(writeSigned(waiting(QStringLiteral("Dravik")), program("new", "1.1")));
        // Pellaro is installed below mysql/bin, not beside Dravik, while both wait in the same
        // scripts folder.
        QVERIFY(writeFile(installed(QStringLiteral("mysql/bin/Pellaro")), program("old", "1.0")));
        QVERIFY(writeSigned(waiting(QStringLiteral("Pellaro")), program("new", "1.1")));

        DialogScript dialogs;
        dialogs.answer(QMessageBox::No); // Dravik
        UpdateProgramsAtStart();
        // One question for two waiting programs. Declining Dravik must not stop Pellaro, which
        // reaches 1.1 while Dravik stays at 1.0.
        QCOMPARE(dialogs.seen().size(), 1);
        QVERIFY(dialogs.texts().first().contains(QStringLiteral("(Dravik)")));
        QCOMPARE(GetAppVersion(installed(QStringLiteral("Dravik"))), QStringLiteral("1.0"));
        QCOMPARE(GetAppVersion(installed(QStringLiteral("mysql/bin/Pellaro"))),
                 QStringLiteral("1.1"));
    }

    // Whatever folder a program file waits in, it replaces nothing unless it is the publisher's
    // signed program for this machine. The refusal goes to the update log with its reason; the
    // file leaves the scripts folder, while the installer's LocalHosts folder is left alone.
    void refusedProgramFilesReplaceNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("local");
        QTest::addColumn<QString>("logged");
        QTest::newRow("unsigned") << "unsigned" << false << "não traz a sua assinatura";
        QTest::newRow("signed with another key")
            << "other key" << false << "não confere com a chave do editor";
        QTest::newRow("changed after signing")
            << "changed" << false << "não confere com a chave do editor";
        QTest::newRow("no public key setting") << "no key" << false << "não está configurada";
        // The signature is genuine but made out to Pellaro, so the name inside it has to match the
        // file being replaced.
        QTest::newRow("the publisher's Pellaro placed as Dravik")
            << "other program" << false
            << "não confere com a chave do editor para o programa Dravik";
        QTest::newRow("a script in the local folder") << "script" << true << "não confere";
        // Here the signature is the publisher's own and valid. The refusal must come from the file
        // type, hence the different log text.
        QTest::newRow("a signed script in the local folder")
            << "signed script" << true << "não é um programa ELF";
    }
    void refusedProgramFilesReplaceNothing()
    {
        QFETCH(QString, kind);
        QFETCH(bool, local);
        QFETCH(QString, logged);
        const QString folder = local ? m_folder + QStringLiteral("local/") : m_scripts;
        if (local)
            useLocalFolder(folder);
        // Replaces the key that init has just stored.
        if (kind == QLatin1String("no key"))
            GravaIni(QStringLiteral("ATUALIZACAO"), QStringLiteral("ChavePublica"), QString());
        const QString target = installed(QStringLiteral("Dravik"));
        const QString source = folder + QStringLiteral("Dravik");
        const QByteArray before = program("old", "1.0");
        QVERIFY(writeFile(target, before));
        QByteArray fresh = program("new", "1.1");
        // The suffix covers both "script" and "signed script". The marker says 9.9 against the
        // installed 1.0, so the file cannot be passed over merely for being older.
        if (kind.endsWith(QLatin1String("script")))
            fresh = "#!/bin/sh\necho instalado > /dev/null\n" + marker(QStringLiteral("9.9"));
        QVERIFY(writeFile(source, fresh));
        // Cases left out here either stay without a signature or get one from a foreign key below.
        if (kind != QLatin1String("unsigned") && kind != QLatin1String("script"))
            QVERIFY(sign(source, kind == QLatin1String("other program") ? QStringLiteral("Pellaro")
                                                                        : QString()));
        // The key is generated on the spot and does not match the stored one. For "other key" this
        // overwrites the signature written just before.
        if (kind == QLatin1String("other key") || kind == QLatin1String("script"))
            QVERIFY(writeFile(source + QStringLiteral(".sig"),
                              ProgramSignature(QStringLiteral("Dravik"), QStringLiteral("9.9"),
                                               fresh, Signature::Generate().seed)));
        // One byte is added after signing while the old signature stays in place, so the content
        // no longer matches it.
        if (kind == QLatin1String("changed"))
            QVERIFY(writeFile(source, fresh + "#"));

        DialogScript dialogs;
        UpdateProgramsAtStart(); // Velmora's start
        // A refusal comes before any question: the user is not asked about a file that will not be
        // installed.
        QVERIFY(dialogs.seen().isEmpty());
        QCOMPARE(readFile(target), before);
        QVERIFY(!QFileInfo::exists(target + QStringLiteral(".new")));
        // The file survives exactly when it came from the local folder.
        QCOMPARE(QFileInfo::exists(source), local);
        if (!local)
            QVERIFY(!QFileInfo::exists(source + QStringLiteral(".sig")));
        const QString log = logText();
        // The entry must give the full path besides the reason, so that the reader can find the
        // file concerned.
        QVERIFY2(log.contains(logged) && log.contains(source), qPrintable(log));
    }

    // Whichever folder it waits in, a waiting file may be written by others while the user is
    // asked: what gets installed is the file that was checked, never one put there after the
    // check.
    void fileSwappedAfterItsCheckIsNotInstalled_data()
    {
        QTest::addColumn<bool>("local");
        QTest::newRow("scripts folder") << false;
        QTest::newRow("local folder") << true;
    }
    void fileSwappedAfterItsCheckIsNotInstalled()
    {
        QFETCH(bool, local);
        const QString folder = local ? m_folder + QStringLiteral("local/") : m_scripts;
        if (local)
            useLocalFolder(folder);
        const QString target = installed(QStringLiteral("Dravik"));
        const QString source = folder + QStringLiteral("Dravik");
        QVERIFY(writeFile(target, program("old", "1.0")));
        const QByteArray fresh = program("new", "1.1");
        QVERIFY(writeSigned(source, fresh));

        // Carries a marker of 9.9, so an updater that looked at the waiting file again would find
        // a newer version than the 1.1 it had checked.
        const QByteArray swapped = "#!/bin/sh\necho trocado\n" + marker(QStringLiteral("9.9"));
        bool asked = false;
        // The hook runs while the question is open, that is after the check and before the
        // installation, and puts the other content in place at that moment.
        Dialogs::Hook previous = Dialogs::setHook([&](const Dialogs::Request &) {
            asked = writeFile(source, swapped);
            Dialogs::Answer a;
            a.button = QMessageBox::Yes;
            return a;
        });
        const UpdateResult result = UpdateFile(source, target, false);
        // Put back before the first check. A failing check returns from the test, and the hook
        // refers to local variables that would then be gone.
        Dialogs::setHook(std::move(previous));
        // True only if the question was really asked and the exchange was written. Otherwise the
        // checks below would pass without having tested anything.
        QVERIFY(asked);
        QCOMPARE(result, UpdateResult::Updated);
        QCOMPARE(readFile(target), fresh);
        // In the scripts folder row this also shows that the exchanged file was removed with its
        // signature.
        QCOMPARE(QDir(m_scripts).entryList(QDir::Files), QStringList());
        QCOMPARE(privateCopies(), QStringList());
    }

    // A local folder reached through a link to the scripts folder: the file waiting there is
    // installed (and consumed, as any file of the scripts folder), never deleted unused.
    void localFolderLinkedToTheScriptsFolder()
    {
        // The link has no slash at its end and its path differs from m_scripts, so comparing the
        // two as text would take them for different folders.
        const QString link = m_folder + QStringLiteral("local");
        QVERIFY(QFile::link(m_scripts, link));
        useLocalFolder(link);
        const QString target = installed(QStringLiteral("Dravik"));
        QVERIFY(writeFile(target, program("old", "1.0")));
        const QByteArray fresh = program("new", "1.1");
        QVERIFY(writeSigned(waiting(QStringLiteral("Dravik")), fresh));

        UpdateProgramsAtStart();
        QCOMPARE(readFile(target), fresh);
        // Both the program and its signature are gone, although the settings name the folder as a
        // local one.
        QCOMPARE(QDir(m_scripts).entryList(QDir::Files), QStringList());
    }

    // A local update declined or failed leaves nothing behind in the scripts folder, so Pellaro
    // has nothing to offer afterwards; the installer's file stays.
    void localUpdateNotInstalledLeavesNothingStaged_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("declined") << false;
        QTest::newRow("failed") << true;
    }
    void localUpdateNotInstalledLeavesNothingStaged()
    {
        QFETCH(bool, fails);
        const QString folder = m_folder + QStringLiteral("local/");
        useLocalFolder(folder);
        // Makes the start ask, so that the declined row has a question to refuse.
        GravaIni(QStringLiteral("ATUALIZACAO"), QStringLiteral("ConfirmarDravik"),
                 QStringLiteral("1"));
        const QString target = installed(QStringLiteral("Dravik"));
        QVERIFY(writeFile(target, program("old", "1.0")));
        QVERIFY(writeSigned(folder + QStringLiteral("Dravik"), program("new", "1.1")));
        if (fails) // something in the way of the copy that cannot be removed
            QVERIFY(writeFile(target + QStringLiteral(".new/x"), "x"));

        DialogScript dialogs;
        // The failing row needs a yes, otherwise the copy that is meant to fail would never be
        // tried.
        dialogs.answer(fails ? QMessageBox::Yes : QMessageBox::No);
        UpdateProgramsAtStart();
        QCOMPARE(dialogs.seen().size(), 1);
        QCOMPARE(GetAppVersion(target), QStringLiteral("1.0"));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("Dravik")));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("Dravik.sig")));
        // Shows that nothing from the local folder was left in the scripts folder on the way.
        QCOMPARE(QDir(m_scripts).entryList(QDir::Files), QStringList());
        QCOMPARE(privateCopies(), QStringList());

        // A later run finds nothing to offer, so the count of dialogs stays at 1. A second
        // question would also find no answer queued.
        UpdateProgramsAfterUpdateRun(true); // Pellaro
        QCOMPARE(dialogs.seen().size(), 1);
    }
};

QTEST_MAIN(tst_UpdateFiles)
#include "tst_UpdateFiles.moc"
