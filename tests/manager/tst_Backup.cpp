/*
 * Drives the backup and restore forms against a live test server and judges them by the dialog
 * texts they show, the archive on disk and the rows read back. The helpers queue the answers
 * first, then open the form, click its button and return the texts joined by line breaks, so one
 * comparison checks both wording and order. The tests share one server, one data folder and one
 * stored archive password, so a test that stops the server or changes the password puts it back
 * for the next one. The date given to the backup form is fixed, so the default archive has the
 * same path in every test.
 */
#include "common/ConfigSettings.h"
#include "common/Cripto.h"
#include "common/DataModulePrincipal.h"
#include "common/VelmTools.h"
#include "common/controls/MySqlManagerImpl.h"
#include "manager/UBakup.h"
#include "manager/URestauraBKP.h"
#include "manager/UnitGerenciador.h"
#include "tests/support/Atalhos.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestServer.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Stored encrypted in the settings by initTestCase and given in plain form to zip and unzip, so
// the programs and the command-line tools must agree on it.
const QString kPassword = QStringLiteral("segredo-da-instalacao");

// Every row of a table as text, in a stable order. Through a session of its own that ends at
// once: an open one would count as Velmora holding the database.
QStringList rows(const QString &table)
{
    // Names the connections rows1, rows2 and so on, so that no call shares a name with an earlier
    // one whose session is already closed.
    static int n = 0;
    QSqlDatabase db = TestServer::instance().connection(QStringLiteral("rows%1").arg(++n));
    QStringList out;
    {
        // The inner block ends the query before db.close(), so no active query is left on a closed
        // connection.
        QSqlQuery q(db);
        // A failed SELECT adds a row of its own, so a check for an empty table does not pass on a
        // table that cannot be read. next() then returns false at once.
        if (!q.exec(QStringLiteral("SELECT * FROM `%1`").arg(table)))
            out << QStringLiteral("erro: ") + table;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << q.value(i).toString();
            out << cells.join(QLatin1Char('|'));
        }
    }
    db.close();
    // The SELECT has no ORDER BY, and restored rows may come back in another order. Sorting makes
    // two lists comparable, with duplicates still counted.
    out.sort();
    return out;
}

// True only for a program that started, ended within 30 seconds, did not crash and returned 0. The
// exit status is checked before the code because the code means nothing after a crash. An empty
// folder keeps the test's own working directory.
bool run(const QString &program, const QStringList &args, const QString &folder = {})
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(program, args);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Backups hold the users' worksheets: nobody but their owner reads them.
bool ownerOnly(const QString &path)
{
    const QFileDevice::Permissions mode = QFile::permissions(path);
    // In Qt's permission flags 0x0070 holds the group bits and 0x0007 those of others. Mode 0600
    // passes, while 0640 fails because ReadGroup, 0x0040, is set.
    return mode.testFlag(QFileDevice::ReadOwner) && (mode & 0x0077) == 0;
}

} // namespace

// Backup and restore of the personal tables against a real server: archives that zip and unzip
// read, a round trip that brings every worksheet back, and archives that must change nothing.
class tst_Backup : public QObject
{
    Q_OBJECT

    std::unique_ptr<TDMPrincipal> dm;
    // Compared before and after the round trip. A table left out of this list would not be checked
    // there.
    const QStringList tables{"planilha",    "item",   "favoritos",   "ids",
                             "planilhacfg", "debito", "usuariomail", "gravacaopendente"};

    bool serverRunning() { return TMySqlManager::GetInstancia().IsServerRunning(); }

    // The answers are queued before the form exists because a modal dialog opened by the click
    // blocks until it is answered. Called without answers, it expects a backup that asks nothing.
    QString makeBackup(const QString &typed, const QList<QMessageBox::StandardButton> &answers = {})
    {
        DialogScript dialogs;
        for (const QMessageBox::StandardButton answer : answers)
            dialogs.answer(answer);
        TfrmBackup form;
        // Makes the default archive backup/2011/03/bkpTEC050311.bkp: year and month as folders,
        // then day, month and two-digit year in the name.
        form.SetToday(QDate(2011, 3, 5));
        form.show();
        // Whatever is reported here is returned in place of the dialog texts and the button is
        // never clicked, so the caller's comparison fails and prints it.
        if (!Atalhos::Ambiguos(&form).isEmpty())
            return Atalhos::Ambiguos(&form).join(QLatin1Char('\n'));
        auto *edit = form.findChild<QLineEdit *>("edtArquivo");
        // The marker keeps the text the form filled in by itself. Any other value replaces it,
        // blanks included.
        if (typed != QLatin1String("<default>"))
            edit->setText(typed);
        form.findChild<QPushButton *>("btnExecutar")->click();
        return dialogs.texts().join(QLatin1Char('\n'));
    }

    // Works as makeBackup does, with passwords to type as well as buttons to press. On the early
    // return for the form's shortcuts, *result keeps the caller's value.
    QString restore(const QString &typed, int *result = nullptr, const QStringList &passwords = {},
                    const QList<QMessageBox::StandardButton> &answers = {})
    {
        DialogScript dialogs;
        for (const QString &password : passwords)
            dialogs.answerText(password);
        for (const QMessageBox::StandardButton answer : answers)
            dialogs.answer(answer);
        TfrmRestauraBkp form;
        form.show();
        if (!Atalhos::Ambiguos(&form).isEmpty())
            return Atalhos::Ambiguos(&form).join(QLatin1Char('\n'));
        form.findChild<QLineEdit *>("edtArquivo")->setText(typed);
        form.findChild<QPushButton *>("btnExecutar")->click();
        if (result)
            *result = form.result();
        return dialogs.texts().join(QLatin1Char('\n'));
    }

private slots:
    void initTestCase()
    {
        // QSKIP inside initTestCase skips every test of the class, not just this step.
        if (QStandardPaths::findExecutable("zip").isEmpty() ||
            QStandardPaths::findExecutable("unzip").isEmpty())
            QSKIP("zip and unzip are needed");
        DialogScript quiet; // the settings file is created on first use
        TestServer &server = TestServer::instance();
        TMySqlManager::GetInstancia().SetMySqlFile(server.folder() + "mysql/bin/mysqld-opt");
        // Has to be stored before the first backup, since the tests open the archives with this
        // same password.
        GravaIni("ATUALIZACAO", "SenhaArquivo", EnCript(kPassword, kChaveConfig));
        // Held in a member so that the data module outlives this method and serves all the tests.
        // The callback ignores its argument.
        dm = std::make_unique<TDMPrincipal>(nullptr, [](bool) {});
    }

    void roundTripThroughZipCommand()
    {
        // Gives usuariomail at least one row, so that its restore can be told from a table that
        // was empty all along.
        TestServer::instance().exec(
            "INSERT INTO usuariomail (usuario, moeda, ricms) VALUES ('10.0.0.7', '978', '18')");
        // A save cut off at this station: the journal goes with the rows it completes.
        TestServer::instance().exec("INSERT INTO gravacaopendente (CLIENTE, IP, PLANILHA, "
                                    "DESTINO, CODIGO, FASE) VALUES ('0', '10.0.0.7', 3, 4, "
                                    "'0000000004', 1)");
        QMap<QString, QStringList> before;
        for (const QString &t : tables)
            before[t] = rows(t);
        // With empty tables the final comparison would hold even if nothing had been restored.
        QVERIFY(!before["planilha"].isEmpty());
        QVERIFY(!before["favoritos"].isEmpty());

        // The emptied edit writes the default archive of the day.
        QCOMPARE(makeBackup("  "), QString("Backup Ok."));
        QVERIFY(serverRunning());
        const QString archive = TestServer::instance().folder() + "backup/2011/03/bkpTEC050311.bkp";
        QVERIFY(QFile::exists(archive));
        QVERIFY(ownerOnly(archive));
        // With -t, unzip decrypts and checks each entry without writing it, so a reader other than
        // Pellaro confirms the archive.
        QVERIFY(run("unzip", {"-q", "-t", "-P", kPassword, archive}));

        // Re-packed by zip with the lower-case names the Windows programs wrote.
        QTemporaryDir work;
        QVERIFY(run("unzip", {"-q", "-P", kPassword, archive, "-d", work.filePath("x")}));
        QDir x(work.filePath("x"));
        QStringList names;
        for (const QString &f : x.entryList(QDir::Files)) {
            // Only names with capitals are renamed, for example planilha.MYD to planilha.myd. A
            // name already in lower case must be skipped, because QDir::rename fails when the
            // target exists.
            if (f != f.toLower())
                QVERIFY(x.rename(f, f.toLower()));
            names << f.toLower();
        }
        QVERIFY(names.contains("planilha.myd"));
        const QString windows = work.filePath("windows.bkp");
        // Runs inside the extracted folder so that the entries are bare file names with no folder
        // part.
        QVERIFY(run("zip", QStringList{"-q", "-P", kPassword, windows} + names, x.path()));

        // Five of the eight tables are emptied, so their rows can come only from the archive. The
        // other three must come through the restore unchanged.
        TestServer::instance().exec("DELETE FROM planilha");
        TestServer::instance().exec("DELETE FROM favoritos");
        TestServer::instance().exec("DELETE FROM item");
        TestServer::instance().exec("DELETE FROM usuariomail");
        TestServer::instance().exec("DELETE FROM gravacaopendente");
        QVERIFY(rows("planilha").isEmpty());

        int result = 0;
        // The path is typed between double quotes, which the form has to strip before it looks for
        // the file.
        QCOMPARE(restore("\"" + windows + "\"", &result),
                 QString("Procedimento executado com sucesso.\rPor favor, re-inicie a sua TEC "
                         "para concluir as alterações."));
        QCOMPARE(result, TfrmRestauraBkp::Restored);
        QVERIFY(!serverRunning()); // stays stopped until a program connects again
        // rows() opens its own connection and does not start the server, so the server must be up
        // before the comparison.
        TestServer::instance().start();
        for (const QString &t : tables)
            QCOMPARE(rows(t), before[t]);
    }

    // A backup of another installation: its password is asked for until it opens the archive.
    void restoreAsksForTheArchivesPassword()
    {
        QCOMPARE(makeBackup("  "), QString("Backup Ok."));
        const QString archive = TestServer::instance().folder() + "backup/2011/03/bkpTEC050311.bkp";
        const QStringList before = rows("planilha");
        TestServer::instance().exec("DELETE FROM planilha");
        // Changing the stored password makes the archive just written look like one from another
        // installation.
        ConfigSettings::GravaSenhaArquivo("senha-desta-outra-instalacao");

        int result = 0;
        // The stored password fails, then "errada" fails, then kPassword opens the archive. That
        // gives two pairs of notice and prompt and the success message, five lines in all.
        const QString texts = restore(archive, &result, {"errada", kPassword});
        // Put back before any comparison: a failing QCOMPARE leaves the method at once, and later
        // tests would then run with the wrong password.
        ConfigSettings::GravaSenhaArquivo(kPassword);
        QCOMPARE(texts, QString("A senha desta instalação não abre o arquivo de backup.\n"
                                "Informe a senha do arquivo:\n"
                                "A senha informada não abre o arquivo de backup.\n"
                                "Informe a senha do arquivo:\n"
                                "Procedimento executado com sucesso.\rPor favor, re-inicie a sua "
                                "TEC para concluir as alterações."));
        QCOMPARE(result, TfrmRestauraBkp::Restored);
        TestServer::instance().start();
        QCOMPARE(rows("planilha"), before);
    }

    // Backup and restore stop the server: with Velmora or Dravik connected they say so first,
    // and "Não" changes nothing.
    void askedFirstWhileVelmoraIsOpen()
    {
        const QString archive = TestServer::instance().folder() + "backup/2011/03/bkpTEC050311.bkp";
        // With the old archive gone, the file's existence tells whether a backup was really
        // written.
        QFile::remove(archive);
        const QString said = "O Velmora ou o Dravik está usando o banco de dados e perderá a "
                             "conexão durante %1.\n%2";
        const QString backup = said.arg("o backup", "Deseja fazer o backup agora?");
        const QString restoring = said.arg("a restauração", "Deseja restaurar agora?");
        // The local handle goes away on return, but Qt keeps the connection under its name, so the
        // session stays open until it is closed by that name. The SELECT proves that the session
        // works.
        const auto openVelmora = [] {
            QSqlDatabase velmora = TestServer::instance().connection("velmora-aberto");
            return velmora.isOpen() && QSqlQuery(velmora).exec("SELECT 1");
        };

        QVERIFY(openVelmora());
        QCOMPARE(makeBackup("  ", {QMessageBox::No}), backup);
        QVERIFY(!QFile::exists(archive));
        QVERIFY(serverRunning());
        // The same session still answers, so the server was not even stopped and restarted, which
        // serverRunning() alone could not show.
        QVERIFY(QSqlQuery(QSqlDatabase::database("velmora-aberto")).exec("SELECT 1"));
        QCOMPARE(makeBackup("  ", {QMessageBox::Yes}), backup + "\nBackup Ok.");
        QVERIFY(QFile::exists(archive));

        QSqlDatabase::database("velmora-aberto").close(); // its session ended with the server
        // The restore needs a connected session of its own to ask about, since the backup ended
        // the first one.
        QVERIFY(openVelmora());
        int result = 0;
        QCOMPARE(restore(archive, &result, {}, {QMessageBox::No}), restoring);
        QVERIFY(result != TfrmRestauraBkp::Restored);
        QVERIFY(serverRunning());
        QSqlDatabase::database("velmora-aberto").close();
        // Nobody connected: nothing to ask.
        QCOMPARE(makeBackup("  "), QString("Backup Ok."));
    }

    void backupReplacesArchiveAndAddsExtension()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath("copia");
        // Only the name without extension is typed, while the old file already carries .bkp, so
        // the backup has to find and replace it.
        QFile old(name + ".bkp");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("velho");
        old.close();
        // Opens the old file to others, so ownerOnly can pass only if the new archive does not
        // inherit its permissions.
        QVERIFY(old.setPermissions(old.permissions() | QFileDevice::ReadOther));
        QCOMPARE(makeBackup(name), QString("Backup Ok."));
        QVERIFY(ownerOnly(name + ".bkp"));
        // The old five bytes are no archive, so this passes only if they were replaced and not
        // kept or appended to.
        QVERIFY(run("unzip", {"-q", "-t", "-P", kPassword, name + ".bkp"}));
    }

    // Each refused restore leaves the server running and the rows as they were.
    void refusedRestoresChangeNothing_data()
    {
        // The kind picks how the test builds its input. The message is the whole text of all
        // dialogs, so an extra dialog fails the row too.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a .bkp") << "txt"
                                    << "Arquivo não é do tipo esperado.";
        QTest::newRow("missing") << "missing"
                                 << "Arquivo solicitado NÃO ENCONTRADO.";
        QTest::newRow("empty edit") << "empty"
                                    << "Por favor, informe o arquivo a ser restaurado.";
        QTest::newRow("unexpected file") << "unexpected"
                                         << "Não foi possível restaurar backup.";
        // The prompt for the archive's own password, left unanswered.
        QTest::newRow("wrong password") << "password"
                                        << "A senha desta instalação não abre o arquivo de "
                                           "backup.\nInforme a senha do arquivo:";
        QTest::newRow("truncated") << "truncated"
                                   << "Não foi possível restaurar backup.";
        QTest::newRow("no table at all")
            << "empty archive"
            << "Não foi possível restaurar backup: o arquivo não contém nenhuma das tabelas "
               "pessoais. Nenhuma tabela foi alterada.";
        // A sound archive whose table the server cannot read: the old files go back.
        QTest::newRow("damaged table")
            << "damaged"
            << "Não foi possível restaurar backup: a tabela planilha do arquivo está danificada. "
               "Nenhuma tabela foi alterada.";
    }
    // Builds one bad input per row, then applies the same checks to all. The last branch serves
    // three kinds: "password", "truncated" and "damaged".
    void refusedRestoresChangeNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString before = rows("planilha").join('\n');
        QFile file(dir.filePath("x.MYD"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Bytes that form no table. Packed as planilha.MYD they make a readable archive with
        // unusable contents.
        file.write(QByteArray(4096, 'z'));
        file.close();
        QString typed = dir.filePath("a.bkp");
        if (kind == "txt") {
            typed = dir.filePath("a.txt");
            // The file does exist, so the extension is the only reason left to refuse it.
            QVERIFY(QFile::copy(file.fileName(), typed));
        } else if (kind == "missing") {
            typed = dir.filePath("nada.bkp");
        } else if (kind == "empty") {
            typed = " ";
        } else if (kind == "empty archive") {
            // What zip leaves of an archive whose entries were all deleted: the end record alone.
            QFile empty(typed);
            QVERIFY(empty.open(QIODevice::WriteOnly));
            // Four signature bytes and 18 zeros make the 22 bytes of a zip end record with no
            // entries and no comment.
            QCOMPARE(empty.write(QByteArray("PK\x05\x06") + QByteArray(18, '\0')), 22);
        } else if (kind == "unexpected") {
            // planilha.MYD is an acceptable name and Velmora is not, so one foreign entry must be
            // enough to refuse the whole archive.
            QFile::rename(file.fileName(), dir.filePath("planilha.MYD"));
            QFile other(dir.filePath("Velmora"));
            QVERIFY(other.open(QIODevice::WriteOnly));
            other.close();
            QVERIFY(
                run("zip", {"-q", "-P", kPassword, typed, "planilha.MYD", "Velmora"}, dir.path()));
        } else {
            QFile::rename(file.fileName(), dir.filePath("planilha.MYD"));
            QVERIFY(
                run("zip",
                    {"-q", "-P", kind == "password" ? "outra" : kPassword, typed, "planilha.MYD"},
                    dir.path()));
            if (kind == "truncated") {
                QFile f(typed);
                QVERIFY(f.open(QIODevice::ReadWrite));
                // A zip ends with its directory and end record, so half the file has lost the
                // record a reader starts from.
                f.resize(f.size() / 2);
            }
        }
        int result = -1;
        QCOMPARE(restore(typed, &result), message);
        QVERIFY(result != TfrmRestauraBkp::Restored);
        QVERIFY(serverRunning());
        // Read after the check above, because rows() needs a running server.
        QCOMPARE(rows("planilha").join('\n'), before);
    }

    // Pellaro keeps the server running: one killed outright is started again on its data, and
    // the user is told; one stopped from the menu stays stopped.
    void lostServerIsStartedAgain()
    {
        DialogScript dialogs; // none expected; a failure must not wait for an answer
        TMySqlManager &manager = TMySqlManager::GetInstancia();
        TFormGerenciador form;
        form.Iniciar(false); // takes over the running server
        const QStringList before = rows("planilha");
        QVERIFY(!before.isEmpty());
        // Ends the server with no orderly shutdown, so the restart has to cope with data files
        // left as they were.
        TestServer::instance().killHard();
        // The macro keeps the event loop turning, which lets the form notice the loss and act.
        // Both conditions are needed, since a process can be running before it accepts
        // connections.
        QTRY_VERIFY_WITH_TIMEOUT(serverRunning() && manager.AcceptsConnections(), 120000);
        QTRY_COMPARE(form.findChild<QLabel *>("lblAviso")->text(),
                     QString("O servidor de banco de dados parou inesperadamente e foi "
                             "reiniciado."));
        QCOMPARE(rows("planilha"), before);

        form.ActionStopMySqlExecute();
        QVERIFY(!serverRunning());
        // Runs one poll by hand instead of waiting for the timer. processEvents then delivers
        // whatever the poll queued, so a wrong restart would show in the next check.
        manager.FTimerOnTimer(); // the poll sees it stopped, as it was asked to be
        QCoreApplication::processEvents();
        QVERIFY(!serverRunning());
        // Covers both halves: neither the crash nor the requested stop may open a dialog, as the
        // notice belongs in the label.
        QVERIFY2(dialogs.texts().isEmpty(), qPrintable(dialogs.texts().join('\n')));
        TestServer::instance().start();
    }
};

// Creates the QApplication that the forms need before any test runs, then runs the private slots
// in the order they are declared.
QTEST_MAIN(tst_Backup)
#include "tst_Backup.moc"
