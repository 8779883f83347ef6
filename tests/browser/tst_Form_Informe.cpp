/*
 * Opens the bulletins and legislation windows on the test server's rows and works their real
 * widgets, found by object name. One data module connects before the first test and serves every
 * window; each test builds its own window and a DialogScript, which answers the dialogs and
 * records them. What is printed or mailed goes to a PDF in the temporary directory, and its text
 * is read back for the check.
 */
#include "browser/DataForm.h"
#include "browser/Form_Informe.h"
#include "browser/Form_Legislacao.h"
#include "common/ConfigSettings.h"
#include "common/DataModuleEmail.h"
#include "common/MapiControl.h"
#include "common/VelmTools.h"
#include "platform/richtext/PagedDocument.h"
#include "tests/support/DialogScript.h"
#include "tests/support/RecordingProgram.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QListWidget>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

// The bulletins and legislation windows on the fixture's texts.
class tst_Form_Informe : public QObject
{
    Q_OBJECT

    std::unique_ptr<Tdm1> dm;
    // Created after the connection and released before it; no test calls it directly.
    std::unique_ptr<TDMEmail> email;
    QTemporaryDir m_dir;

    // Reads the cells from the top row down, so comparing the result checks the order and the
    // number of rows as well as the texts. Every row needs an item in that column, since the
    // pointer is used unchecked.
    static QStringList coluna(QTableWidget *grade, int coluna)
    {
        QStringList out;
        for (int row = 0; row < grade->rowCount(); ++row)
            out << grade->item(row, coluna)->text();
        return out;
    }

    // Writes the document under the temporary directory and reads its text back. simplified()
    // turns line breaks and runs of blanks into single blanks, so a phrase wrapped over two lines
    // is still found.
    QString pdfDe(PagedDocument &documento, const char *nome)
    {
        const QString arquivo = m_dir.filePath(QLatin1String(nome));
        documento.writePdf(arquivo);
        return PdfText(arquivo).simplified();
    }

private slots:
    // The server comes first, so that it is there when Conecta asks for it. A failed check here
    // makes Qt Test skip the test functions instead of running them without a connection.
    void initTestCase()
    {
        TestServer::instance();
        dm = std::make_unique<Tdm1>(nullptr, [](bool) {});
        QVERIFY(dm->Conecta({"Velmora"}));
        email = std::make_unique<TDMEmail>();
    }
    void cleanupTestCase()
    {
        // The reverse of the order of creation: the connection goes last.
        email.reset();
        dm.reset();
    }

    // The newest year's bulletins, newest first; the number and period buttons toggle the
    // order; another year lists its own.
    void informes()
    {
        // Declared before the window and so destroyed after it: the script still stands while the
        // window is being taken down.
        DialogScript dialogs;
        TFormInforme janela(*dm);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        const QString ano = QString::number(QDate::currentDate().year());
        auto *anos = w<QComboBox>(&janela, "cbAno");
        QCOMPARE(anos->currentText(), ano);
        QCOMPARE(anos->count(), 3);
        auto *grade = w<QTableWidget>(&janela, "Grid1");
        // Compared as texts, in the order shown: the highest number is on top before any button is
        // used.
        QCOMPARE(coluna(grade, 1), (QStringList{"5", "4", "3"}));
        QCOMPARE(w<QTextBrowser>(&janela, "RichEdit1")->toPlainText().trimmed(),
                 QStringLiteral("Informe 5."));
        QCOMPARE(janela.FormatarTitulo(), QString::fromUtf8("INFORME - 5 de Março"));

        auto *informe = w<QToolButton>(&janela, "sbInforme");
        QCOMPARE(informe->arrowType(), Qt::DownArrow);
        // The grid is already sorted by number, so a click only turns the order round: down arrow
        // and 5, 4, 3 become up arrow and 3, 4, 5, and the next click turns them back.
        informe->click();
        QCOMPARE(coluna(grade, 1), (QStringList{"3", "4", "5"}));
        QCOMPARE(informe->arrowType(), Qt::UpArrow);
        informe->click();
        QCOMPARE(coluna(grade, 1), (QStringList{"5", "4", "3"}));
        // Changing to another column starts in ascending order and takes the arrow off the button
        // used before.
        w<QToolButton>(&janela, "sbPeriodo")->click();
        QCOMPARE(coluna(grade, 2), (QStringList{"Janeiro", "Janeiro", QString::fromUtf8("Março")}));
        QCOMPARE(informe->arrowType(), Qt::NoArrow);

        // The two January bulletins tie on the period. Number 4 in row 1 means that number 3
        // stands above it, with the March bulletin, 5, in the last row.
        grade->setCurrentCell(1, 1);
        QCOMPARE(janela.InformeAtual(), 4);
        QCOMPARE(w<QTextBrowser>(&janela, "RichEdit1")->toPlainText().trimmed(),
                 QStringLiteral("Informe 4."));

        anos->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the test emits it itself.
        emit anos->activated(1);
        QCOMPARE(coluna(grade, 1), (QStringList{"2", "1"}));

        // A damaged text shows what can be read of it.
        anos->setCurrentIndex(2);
        emit anos->activated(2);
        QCOMPARE(w<QTextBrowser>(&janela, "RichEdit1")->toPlainText().trimmed(),
                 QStringLiteral("Informe 6 danificado"));
        QVERIFY(dialogs.seen().isEmpty());
    }

    // The bulletin printed under the report header and footer; mailed whole even with part of
    // it selected, under its title.
    void imprimeEEnvia()
    {
        DialogScript dialogs;
        TFormInforme janela(*dm);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        // Taken before anything is selected in the viewer; the selection made further down
        // concerns the mail only.
        const auto documento = janela.DocumentoImpressao();
        const QString texto = pdfDe(*documento, "informe.pdf");
        QVERIFY2(texto.contains("Informe 5.") &&
                     texto.contains(QString::fromUtf8("INFORME - 5 de Março")) &&
                     texto.contains("TEC - base de testes"),
                 qPrintable(texto));

        const RecordingProgram mail(m_dir.path(), "xdg-email");
        QVERIFY(mail.ok());
        TMapiControl::setProgram(mail.path());
        // Puts the mail program back on every way out, a failed check included. The guard is
        // declared after the recorder, so the setting is cleared before the recorder goes.
        const auto volta = qScopeGuard([] { TMapiControl::setProgram({}); });
        auto *visor = w<QTextBrowser>(&janela, "RichEdit1");
        QTextCursor selecao(visor->document());
        // Moving to the next word with the anchor kept selects the first word. This cursor is a
        // separate object, so the viewer has no selection until setTextCursor hands it over.
        selecao.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
        visor->setTextCursor(selecao);
        w<QAbstractButton>(&janela, "btnEmail")->click();
        QVERIFY2(dialogs.seen().isEmpty(), qPrintable(dialogs.texts().join('|')));
        const QStringList args = mail.arguments();
        QVERIFY2(args.contains(QString::fromUtf8("[TEC] - INFORME - 5 de Março")),
                 qPrintable(args.join('|')));
        // The attachment's path is the argument that follows the flag. The whole text must be in
        // it although one word was selected.
        const QString anexo = PdfText(args.value(args.indexOf("--attach") + 1)).simplified();
        QVERIFY2(anexo.contains("Informe 5."), qPrintable(anexo));
    }

    // Topics from the installation's list, found whatever their letter case; the texts of each
    // by title; find in the viewer.
    void legislacao()
    {
        DialogScript dialogs;
        TFormLegislacao janela(*dm);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        auto *topicos = w<QListWidget>(&janela, "ListBox1");
        QCOMPARE(topicos->count(), 2);
        QCOMPARE(topicos->currentItem()->text(), QStringLiteral("Regimes Aduaneiros"));
        auto *grade = w<QTableWidget>(&janela, "DBGrid1");
        QCOMPARE(coluna(grade, 0),
                 (QStringList{QString::fromUtf8("Admissão temporária"), "Drawback"}));
        auto *visor = w<QTextBrowser>(&janela, "RichEdit1");
        QCOMPARE(visor->toPlainText().trimmed(),
                 QString::fromUtf8("Texto sobre admissão temporária."));
        // Making another row current is enough to change the text in the viewer; no click or
        // double click is needed.
        grade->setCurrentCell(1, 0);
        QCOMPARE(visor->toPlainText().trimmed(), QStringLiteral("Texto sobre drawback."));
        // Another topic refills the grid, and the search below runs on the text then in the
        // viewer.
        topicos->setCurrentRow(1);
        QCOMPARE(coluna(grade, 0), (QStringList{QString::fromUtf8("Acordo de valoração"),
                                                QString::fromUtf8("Métodos")}));

        // The answer is queued before the click, because the dialog opens inside the click and
        // needs it there.
        dialogs.answerText("valoração");
        w<QAbstractButton>(&janela, "btnLocalizar")->click();
        QCOMPARE(visor->textCursor().selectedText(), QString::fromUtf8("valoração"));
        dialogs.answerText("inexistente");
        w<QAbstractButton>(&janela, "btnLocalizar")->click();
        // The script has recorded the earlier dialogs too, so only the last text is the message.
        QCOMPARE(dialogs.texts().last(), QStringLiteral("Texto não encontrado."));

        const auto documento = janela.DocumentoImpressao();
        const QString texto = pdfDe(*documento, "legislacao.pdf");
        QVERIFY2(texto.contains(QString::fromUtf8("LEGISLAÇÃO DOS REGIMES ESPECIAIS E ATÍPICOS")),
                 qPrintable(texto));
    }

    // The regional view lists the states, starts on the one chosen last time and keeps the
    // choice; a state no longer there leaves the list without a choice.
    void icmsRegional()
    {
        DialogScript dialogs;
        // Stored before the window is built, so that ICMSRegional finds it as the last choice.
        QVERIFY(ConfigSettings::GravaEstadoRICMS("RJ"));
        {
            TFormLegislacao janela(*dm);
            // Called before show(), so the window first appears with the state list and its own
            // labels.
            janela.ICMSRegional();
            QCOMPARE(janela.Tag(), TFormLegislacao::TagICMSRegional);
            janela.show();
            QVERIFY(QTest::qWaitForWindowExposed(&janela));
            QCOMPARE(w<QLabel>(&janela, "Panel5")->text(), QStringLiteral("ICMS Regional"));
            QCOMPARE(w<QLabel>(&janela, "Label1")->text(), QStringLiteral("Estado"));
            auto *estados = w<QListWidget>(&janela, "ListBox1");
            QCOMPARE(estados->count(), 3);
            QCOMPARE(estados->currentItem()->text(), QStringLiteral("RJ"));
            QCOMPARE(w<QTableWidget>(&janela, "DBGrid1")->rowCount(), 1);
            // Row 0 is MG: its two texts replace the single one of RJ, and the setting read after
            // the block has become MG.
            estados->setCurrentRow(0);
            QCOMPARE(w<QTableWidget>(&janela, "DBGrid1")->rowCount(), 2);
            janela.close();
        }
        QCOMPARE(ConfigSettings::EstadoRICMS(), QStringLiteral("MG"));

        // No state has this code, so nothing in the list is current, and the grid and the viewer
        // stay empty instead of falling back to the first state.
        QVERIFY(ConfigSettings::GravaEstadoRICMS("XX"));
        TFormLegislacao janela(*dm);
        janela.ICMSRegional();
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QVERIFY(!w<QListWidget>(&janela, "ListBox1")->currentItem());
        QCOMPARE(w<QTableWidget>(&janela, "DBGrid1")->rowCount(), 0);
        QVERIFY(w<QTextBrowser>(&janela, "RichEdit1")->toPlainText().isEmpty());
        QVERIFY(dialogs.seen().isEmpty());
    }
};

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(tst_Form_Informe)
#include "tst_Form_Informe.moc"
