/*
 * Takes a report or a rich text through TDMEmail to a PDF and on to an external mail program,
 * which a shell script replaces. The script writes the arguments it gets to a file in a temporary
 * folder, and handedOver() reads them back, so the cases can check the exact command line. init()
 * deletes that file and installs a script ending with 0 before each case; a case that needs
 * another outcome replaces the program itself. The command-line tools qpdf and pdftotext judge the
 * PDFs that were written.
 */
#include "common/DataModuleEmail.h"
#include "common/VelmTools.h"
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"
#include "platform/richtext/PagedDocument.h"
#include "tests/support/DialogScript.h"
#include "tests/support/RecordingProgram.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

using namespace report;

namespace {

// Waits at most 60 seconds and returns standard output only. exitCode may be left null by a caller
// that needs just the text, as the pdftotext check does.
QByteArray run(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitCode();
    return p.readAllStandardOutput();
}

// The report and its row source are locals, so the shared pages are what can be returned: the
// shared_ptr keeps them alive after both are gone. rows is declared before r and therefore
// outlives the report that was given its address.
std::shared_ptr<const PageStore> onePageReport()
{
    ListRowSource rows(QList<QVariantMap>{{{"t", "linha"}}});
    Report r;
    r.setRowSource(&rows);
    r.addBand(BandType::Detail, 10).addField("t", QRectF(0, 0, 60, 8), "t");
    r.prepare();
    return r.sharedPages();
}

} // namespace

class tst_DataModuleEmail : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_recorder;

    // A stand-in for xdg-email that records its arguments, each ended by a NUL, and ends with
    // `exitCode`.
    void useRecorder(int exitCode)
    {
        m_recorder = m_dir.filePath(QStringLiteral("xdg-email-%1").arg(exitCode));
        QFile script(m_recorder);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The shell's printf repeats its format for each argument, so "--body" and " " are stored
        // as "--body", NUL, " ", NUL. arg() replaces only %1 and %2 and leaves the %s for the
        // shell.
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\0' \"$@\" > '%1'\nexit %2\n")
                         .arg(argsFile())
                         .arg(exitCode)
                         .toUtf8());
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // The program is set on the class, not on an object, so it holds for each TDMEmail sent
        // from afterwards, until it is set again.
        TMapiControl::setProgram(m_recorder);
    }
    QString argsFile() const { return m_dir.filePath(QStringLiteral("args")); }
    QStringList handedOver() const
    {
        // No file means that the program never ran, which reads as an empty list.
        QFile f(argsFile());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Two arguments stored as "a", NUL, "b", NUL split into "a", "b" and an empty string; the
        // last one is not an argument.
        QStringList args = QString::fromUtf8(f.readAll()).split(QChar(0));
        args.removeLast(); // after the last NUL
        return args;
    }
    // Gives the argument after the first --attach, or a null string when the option is absent or
    // is the last argument.
    static QString attachment(const QStringList &args)
    {
        const int at = int(args.indexOf(QStringLiteral("--attach")));
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
    }

private slots:
    void init()
    {
        // Without this, the arguments of an earlier case could pass for a hand-off in this one.
        QFile::remove(argsFile());
        useRecorder(0);
    }
    void cleanupTestCase() { TMapiControl::setProgram({}); }

    void reportIsMailedAsPdfAndTheSubjectCleared()
    {
        DialogScript dialogs;
        TDMEmail dm;
        // Constructing the module also sets the global DMEmail to it.
        QCOMPARE(DMEmail, &dm);
        dm.Export1.setReport(onePageReport());
        dm.Setsubject(QStringLiteral("[TEC] - Indice"));
        QVERIFY(dm.EnviaEmail());

        const QStringList args = handedOver();
        // No body was set, yet a single space is passed as one.
        QCOMPARE(args.mid(0, 5),
                 (QStringList{"--utf8", "--subject", "[TEC] - Indice", "--body", " "}));
        const QString file = attachment(args);
        QCOMPARE(file, dm.Export1.PDFFileName());
        QVERIFY(file.startsWith(TempDir()));
        QCOMPARE(dm.outlook.DisplayFileName, QStringList{QFileInfo(file).fileName()});
        // Kept after the hand-off: the mail program reads it later.
        int code = -1;
        run(QStringLiteral("qpdf"), {QStringLiteral("--check"), file}, &code);
        QCOMPARE(code, 0);
        // An A4 page, and no other file of that name beside it.
        QCOMPARE(PdfPageSizes(file), QList<QSize>{QSize(595, 842)});
        QVERIFY(!QFile::exists(file.chopped(4)));

        // Each send clears the subject; a message without one leaves the option out, since
        // xdg-email refuses an empty subject.
        QVERIFY(dm.EnviaEmail());
        QCOMPARE(handedOver().mid(0, 3), (QStringList{"--utf8", "--body", " "}));
        // The same report is exported again under a new name, so the file of the first message
        // stays as it was for a mail program still reading it.
        QVERIFY(attachment(handedOver()) != file);
        QVERIFY(dialogs.seen().isEmpty());
    }

    void richTextIsMailedAsPdf()
    {
        DialogScript dialogs;
        TDMEmail dm;
        QTextDocument text;
        text.setPlainText(QStringLiteral("Notas do Capitulo 01"));
        dm.Setsubject(QStringLiteral("[TEC] - Notas"));
        // This overload takes its pages from the argument, so Export1 needs no report.
        QVERIFY(dm.EnviaEmail(PagedDocument(text)));

        const QString file = attachment(handedOver());
        QVERIFY(file.endsWith(QStringLiteral(".pdf")));
        int code = -1;
        run(QStringLiteral("qpdf"), {QStringLiteral("--check"), file}, &code);
        QCOMPARE(code, 0);
        QVERIFY(run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")})
                    .contains("Notas do Capitulo 01"));
        // A4 is 210 by 297 mm, which at 72 points to the inch gives 595.3 by 841.9, rounded here
        // to 595 by 842.
        QCOMPARE(PdfPageSizes(file), QList<QSize>{QSize(595, 842)});
        QVERIFY(!QFile::exists(file.chopped(4)));
    }

    void fileOfTheCallerIsAttached()
    {
        DialogScript dialogs;
        TDMEmail dm;
        dm.Anexo = m_dir.filePath(QStringLiteral("planilha.xlsx"));
        // An empty file is enough, since the case depends on its presence and not on its content.
        QFile f(dm.Anexo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        dm.Setsubject(QStringLiteral("[TEC] - Planilha"));
        QVERIFY(dm.EnviarEmail());
        QCOMPARE(attachment(handedOver()), dm.Anexo);
    }

    // Nothing is handed over without its file, and the user learns why.
    void nothingMailedWithoutTheFile()
    {
        DialogScript dialogs;
        TDMEmail dm;
        dm.Setsubject(QStringLiteral("[TEC] - Indice"));
        QVERIFY(!dm.EnviaEmail()); // no report was prepared: the export fails
        dm.Anexo = m_dir.filePath(QStringLiteral("nao-existe.pdf"));
        QVERIFY(!dm.EnviarEmail());
        QVERIFY(handedOver().isEmpty());
        QCOMPARE(dialogs.seen().size(), 2);
        QVERIFY(dialogs.texts().at(0).startsWith("Ocorreu um Erro Ao Exportar o Relatório"));
        QVERIFY(dialogs.texts().at(1).contains(dm.Anexo));
    }

    void handOffFailureIsReported_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("kept"); // the report written for the message
        QTest::newRow("not installed")
            << "/nao/existe/xdg-email" << 0 << "Nenhum programa" << false;
        QTest::newRow("no mail program") << "" << 3 << "Nenhum programa" << false;
        QTest::newRow("refused") << "" << 4 << "não aceitou" << true;
    }
    void handOffFailureIsReported()
    {
        QFETCH(QString, program);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        useRecorder(exitCode);
        // Must follow useRecorder(), which sets the program too and would otherwise undo this
        // choice.
        if (!program.isEmpty())
            TMapiControl::setProgram(program);
        DialogScript dialogs;
        TDMEmail dm;
        // Attached before the send, because the spy counts only signals emitted after it exists.
        QSignalSpy errors(&dm.outlook, &TMapiControl::OnMapiError);
        dm.Export1.setReport(onePageReport());
        QVERIFY(!dm.EnviaEmail());
        QCOMPARE(errors.size(), 1);
        QCOMPARE(dialogs.seen().size(), 1);
        QVERIFY2(dialogs.texts().at(0).contains(message), qPrintable(dialogs.texts().at(0)));
        // Kept where the message names it, gone where no mail program can take it.
        QFETCH(bool, kept);
        // PDFFileName() still gives the path after the file has been deleted, so it serves both
        // outcomes.
        QCOMPARE(QFile::exists(dm.Export1.PDFFileName()), kept);
    }

    void recipientsAndCopies()
    {
        TMapiControl mail;
        mail.Subject = QStringLiteral("s");
        mail.Recipients = QStringList{"a@x.com.br", "b@x.com.br"};
        mail.CopyTo = QStringList{"c@x.com.br"};
        mail.BlindCopyTo = QStringList{"d@x.com.br"};
        mail.AttachedFiles = QStringList{"/tmp/r 1.pdf"};
        // Options come first and the plain recipients last. The path with a space stays one list
        // element and needs no quotes. With no body set there is no --body here, so the space seen
        // in the report case is added by TDMEmail.
        QCOMPARE(mail.arguments(),
                 (QStringList{"--utf8", "--cc", "c@x.com.br", "--bcc", "d@x.com.br", "--subject",
                              "s", "--attach", "/tmp/r 1.pdf", "a@x.com.br", "b@x.com.br"}));
    }
};

QTEST_MAIN(tst_DataModuleEmail)
#include "tst_DataModuleEmail.moc"
