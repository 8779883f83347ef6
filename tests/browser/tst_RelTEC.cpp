/*
 * Runs the tariff reports against a test server: the selection of rows by range or list, the band
 * report, the analytic document and the TRelTEC window that drives them. One Tdm1, opened in
 * initTestCase, serves the whole run and keeps its current position from test to test, so tests
 * about a certain position move it there with LocalizaPosicao. Output is caught on its way out:
 * mail goes to a recording program, previews to a hook set with SetPreviewBanda, and dialogs to a
 * DialogScript. The PDFs are then read back as text.
 */
#include "browser/ArquivosTEC.h"
#include "browser/DataForm.h"
#include "browser/Form01.h"
#include "browser/RelTEC.h"
#include "browser/reports/AnaliticoTEC.h"
#include "browser/reports/RepTEC.h"
#include "common/MapiControl.h"
#include "common/VelmTools.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlDataset.h"
#include "platform/report/PageStore.h"
#include "platform/report/Report.h"
#include "platform/richtext/PagedDocument.h"
#include "tests/support/DialogScript.h"
#include "tests/support/RecordingProgram.h"
#include "tests/support/TestServer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>

namespace {

// Writes each row as "posicao/tipo", because rows can share a position: "8471.30.12/40" and
// "8471.30.12/42" differ in the type alone. The order of the rows is kept, so a comparison checks
// the sorting as well.
QStringList posicoes(const QList<RepTEC::Linha> &linhas)
{
    QStringList out;
    for (const auto &l : linhas)
        out << l.value("posicao").toString() + "/" + l.value("tipo").toString();
    return out;
}

} // namespace

class tst_RelTEC : public QObject
{
    Q_OBJECT

    std::unique_ptr<Tdm1> dm;
    // Holds the recorded mail arguments and the PDFs the tests write, and is deleted with the test
    // object. It is declared before mail, so the recording program inside it is destroyed first.
    QTemporaryDir m_dir;
    std::unique_ptr<RecordingProgram> mail; // the mail program, recording what it is handed

private slots:
    void initTestCase()
    {
        TestServer::instance();
        // Catches dialogs raised while the data module opens; their texts become the failure
        // message, which would otherwise say only that DataModuleCreate returned false.
        DialogScript dialogs;
        dm = std::make_unique<Tdm1>(nullptr, [](bool) {});
        QVERIFY2(dm->DataModuleCreate({"Velmora"}), qPrintable(dialogs.texts().join('|')));
        mail = std::make_unique<RecordingProgram>(m_dir.path(), QStringLiteral("xdg-email"));
        QVERIFY(mail->ok());
        // From here on mail sent by the reports runs the recording program, so arguments can be
        // read back and no real mail window opens.
        TMapiControl::setProgram(mail->path());
    }
    void cleanupTestCase()
    {
        // The setting is global to TMapiControl, and the recording program disappears with the
        // temporary directory, so the path is cleared first.
        TMapiControl::setProgram({});
        dm.reset();
    }

    void selecao_data()
    {
        QTest::addColumn<QString>("de");
        QTest::addColumn<QString>("ate");
        QTest::addColumn<bool>("exIPI");
        QTest::addColumn<QStringList>("esperado");
        // Both ends belong to the range: with the same code twice, the row of that code is still
        // found.
        QTest::newRow("equal ends") << "0101.21.00"
                                    << "0101.21.00" << true << QStringList{"0101.21.00/3"};
        // Type 41 is the one missing between 40 and 42. Types such as 30 and 50, which
        // PosicaoVisivel hides in the grid, are selected here all the same.
        QTest::newRow("Ex IPI left out")
            << "8471.30.12"
            << "8471.30.12" << false
            << QStringList{"8471.30.12/3",  "8471.30.12/30", "8471.30.12/40",
                           "8471.30.12/42", "8471.30.12/43", "8471.30.12/50"};
        // Both ends are well formed, so the range is valid; it selects nothing because no row lies
        // between them.
        QTest::newRow("ends not in the tariff") << "0101.95.00"
                                                << "0101.99.00" << true << QStringList{};
    }
    void selecao()
    {
        QFETCH(QString, de);
        QFETCH(QString, ate);
        QFETCH(bool, exIPI);
        QFETCH(QStringList, esperado);
        RepTEC::Selecao s;
        s.exIPI = exIPI;
        // Validity looks at the form and order of the codes and not at the tariff, so it holds
        // even for the row whose ends don't exist.
        QVERIFY(RepTEC::IntervaloValido(de, ate));
        const QStringList achadas =
            posicoes(RepTEC::LinhasIntervalo(*dm, dm->dbt_tec(), de, ate, s));
        QVERIFY2(achadas == esperado, qPrintable(achadas.join(" ")));
    }

    // A range is two whole codes, the end not before the start.
    void intervaloInvalido()
    {
        QVERIFY(!RepTEC::IntervaloValido("0102.10.00", "0101.21.00"));
        QVERIFY(!RepTEC::IntervaloValido("0101.21.00", ""));
        QVERIFY(!RepTEC::IntervaloValido("0101", "0101.21.00"));
        QVERIFY(!RepTEC::IntervaloValido("0101.21.00", "8471.30"));
    }

    // A list entry matches positions exactly, and odd texts are only values.
    void listaExata()
    {
        // Spliced into the SQL text, the second entry would turn the condition true for every row;
        // as a value it matches no position, and the one row of "0101" is left.
        const auto linhas =
            RepTEC::LinhasLista(*dm, dm->dbt_tec(), {"0101", "17' OR '1'='1"}, RepTEC::Selecao());
        QCOMPARE(posicoes(linhas), QStringList{"0101/1"});
        // An empty list selects nothing, not the whole tariff.
        QVERIFY(RepTEC::LinhasLista(*dm, dm->dbt_tec(), {}, RepTEC::Selecao()).isEmpty());
    }

    // Convergence codes give the year's rate, a missing code an empty one.
    void convergencia()
    {
        const auto linhas =
            RepTEC::LinhasIntervalo(*dm, dm->dbt_tec(), "0101.29.00", "0101.90.00", {});
        QCOMPARE(linhas.size(), 3);
        // The expected rate is asked from ValorConvergencia with the code of each position: 1 for
        // 0101.29.00, 2 for 0101.30.00 and 3 for 0101.90.00. A code without a rate comes back as
        // an empty optional, which must print as an empty text.
        for (const auto &l : linhas)
            QCOMPARE(l.value("ii").toString(),
                     dm->ValorConvergencia(l.value("posicao").toString() == "0101.29.00"   ? "1"
                                           : l.value("posicao").toString() == "0101.30.00" ? "2"
                                                                                           : "3")
                         .value_or(QString()));
    }

    void relatorioVazioTemUmaPagina()
    {
        RepTEC::Relatorio r(dm->dbt_tec(), QString::fromUtf8("Relatório da TEC "), {});
        // The result is the number of pages. Without rows there is still one, so a preview or a
        // PDF has a page to show.
        QCOMPARE(r.Prepara(), 1);
    }

    void bandaEnviadaPorEmail()
    {
        // Arguments recorded by an earlier test would satisfy the checks below even if nothing
        // were sent now, so they are removed before sending.
        QFile::remove(m_dir.filePath("args"));
        // The rows come straight from LinhasIntervalo, so a start such as "01", which is no whole
        // code, is accepted here. The window goes through the range check first.
        RepTEC::Relatorio r(dm->dbt_tec(), QString::fromUtf8("Relatório da TEC "),
                            RepTEC::LinhasIntervalo(*dm, dm->dbt_tec(), "01", "0102.21.90", {}));
        QVERIFY(r.EnviaEmail());
        const QStringList args = mail->arguments();
        QVERIFY(args.contains(QString::fromUtf8("[TEC] - Posições da TEC")));
        const int at = int(args.indexOf("--attach"));
        QVERIFY(at >= 0);
        // The pages as they print, on A4, and nothing else left beside the PDF.
        const QString pdf = args[at + 1];
        // A4 is 210 by 297 mm, which at 72 points to the inch rounds to 595 by 842. The list
        // repeats that size once per report page, so a missing page or one of another size fails.
        QCOMPARE(PdfPageSizes(pdf), QList<QSize>(r.report().pageCount(), QSize(595, 842)));
        // chopped(4) drops ".pdf", and a file under the bare name must not remain.
        QVERIFY(!QFile::exists(pdf.chopped(4)));
        QCOMPARE(r.report().margins(), QMarginsF(10, 10, 10, 10));
    }

    void posicaoAtualEmPdf()
    {
        QVERIFY(dm->LocalizaPosicao("0101.21.00", true));
        // An empty body leaves just the title and the data of the current position in the
        // document.
        QTextDocument vazio;
        const auto doc =
            AnaliticoTEC::MontaDocumento(dm->dbt_tec(), dm->QTEC(), "Posição Atual", vazio)
                ->Paginas();
        const QString file = m_dir.filePath("atual.pdf");
        doc->writePdf(file);
        // The column heads are narrow: with a wider font "Posição NCM/SH" takes two lines.
        const QString text = PdfTextWithoutBreaks(file);
        for (const char *expected : {"Posição Atual", "Posição NCM/SH", "NALADI", "0101.21.00",
                                     "Reprodutores de raça pura", "Cavalos, asininos e muares"}) {
            // The text was read without breaks, so the blanks are taken out of the expected phrase
            // as well; a phrase wrapped over two lines would otherwise not be found.
            QVERIFY2(text.contains(QString::fromUtf8(expected).remove(QLatin1Char(' '))),
                     qPrintable(PdfText(file, true)));
        }
    }

    void analiticoTrazOsOrgaosAnuentes()
    {
        QVERIFY(dm->LocalizaPosicao("1701.14.00", true));
        // The empty braces set all boxes to false. Notas declared without them holds no defined
        // values, which is why the other tests call fill before they use it.
        AnaliticoTEC::Notas marcadas{};
        marcadas[AnaliticoTEC::Tratamento] = true;
        QTextDocument corpo;
        AnaliticoTEC::ImprimeAnalitico(dm->dbt_tec(), dm->QTEC(), marcadas, &corpo);
        const QString body = corpo.toPlainText();
        QVERIFY2(body.contains(QString::fromUtf8("Orgãos Anuentes")), qPrintable(body));
        QVERIFY(body.contains("Impedir embarque sem LI"));
        QVERIFY(body.contains("Alertar antes do embarque")); // the red marks are gone
        QVERIFY(body.indexOf("DECEX") < body.indexOf("Siscomex  "));

        // Printed, no table cell splits a word: the narrow columns widen to their words.
        const QString file = m_dir.filePath("anuentes.pdf");
        AnaliticoTEC::MontaDocumento(dm->dbt_tec(), dm->QTEC(),
                                     QString::fromUtf8("Relatório da TEC"), corpo)
            ->Paginas()
            ->writePdf(file);
        // Splitting at white space and looking for whole entries is what detects a broken word:
        // "Fundamento" cut over two lines would give two entries, neither of them equal to it.
        const QStringList palavras = PdfText(file).split(QRegularExpression("\\s+"));
        for (const char *palavra : {"COFINS", "Fundamento", "Finalidade", "Anuente", "Destaque",
                                    "Importação", "ANVISA", "01/01/2024"})
            QVERIFY2(palavras.contains(QString::fromUtf8(palavra)), palavra);
    }

    void analiticoComNotas()
    {
        QVERIFY(dm->LocalizaPosicao("0101.21.00", true));
        QVERIFY(AnaliticoTEC::PossuiObservacoes(dm->QTEC()));
        // With every box set, each section of notes goes through ImprimeAnalitico once.
        AnaliticoTEC::Notas todas;
        todas.fill(true);
        QTextDocument corpo;
        AnaliticoTEC::ImprimeAnalitico(dm->dbt_tec(), dm->QTEC(), todas, &corpo);
        const QString body = corpo.toPlainText();
        QVERIFY2(body.contains("Nota 001 do II"), qPrintable(body));
        QVERIFY(!body.contains("Nota duplicada"));
        QVERIFY(body.contains(QString::fromUtf8("Resumo de Atos Legais Vinculados ")));
        QVERIFY(body.contains(QString::fromUtf8("       - Resolução de exemplo nº 1/2024")));
        QVERIFY(body.contains("        - Acordos Internacionais."));

        // corpo holds the notes alone; MontaDocumento joins them with the title and the position
        // into the document that is printed.
        const auto documento = AnaliticoTEC::MontaDocumento(
            dm->dbt_tec(), dm->QTEC(), QString::fromUtf8("Relatório da TEC"), corpo);
        // The headings stay headings in the printed document, the first one too: the pages keep
        // each with what it heads.
        QStringList titulos;
        // Walks the text blocks of the composed document and keeps those with a heading level. The
        // title is cut at its first dot and trimmed, so whatever follows the dot plays no part in
        // the comparison.
        for (QTextBlock b = documento->RichEdit3.document()->begin(); b.isValid(); b = b.next()) {
            if (b.blockFormat().headingLevel() > 0)
                titulos << b.text().section(QLatin1Char('.'), 0, 0).trimmed();
        }
        // value(0) gives an empty text when no heading was found, so the test fails with a message
        // instead of stopping on an index outside the list.
        QCOMPARE(titulos.value(0), QString::fromUtf8("OBS do Imposto sobre Importação - II"));
        QCOMPARE(titulos.size(), AnaliticoTEC::NotasCount); // one per box
        QCOMPARE(titulos.last(), QString::fromUtf8("Resumo de Atos Legais Vinculados"));
        const auto doc = documento->Paginas();
        const QString file = m_dir.filePath("analitico.pdf");
        doc->writePdf(file);
        const QString text = PdfText(file, true);
        QVERIFY2(text.contains("Nota 001 do II"), qPrintable(text));
        QVERIFY(text.contains(QString::fromUtf8("Relatório da TEC")));

        QFile::remove(m_dir.filePath("args"));
        // Mails the same pages that were just written as a PDF, so the attachment must contain the
        // same note.
        QVERIFY(AnaliticoTEC::EnviaEmail(*doc, QString::fromUtf8("Relatório da TEC")));
        const QStringList args = mail->arguments();
        QVERIFY2(args.contains(QString::fromUtf8("[TEC] - Relatório da TEC")),
                 qPrintable(args.join('|')));
        const int at = int(args.indexOf("--attach"));
        QVERIFY(at >= 0);
        QVERIFY(PdfText(args[at + 1], true).contains("Nota 001 do II"));
    }

    // No list and no II note: the default act; no box: only the classification remains.
    void analiticoSemNotas()
    {
        QVERIFY(dm->LocalizaPosicao("0101.90.00", true));
        AnaliticoTEC::Notas marcadas;
        marcadas.fill(false);
        // Only the summary box is set. Since this position brings no act of its own for II, the
        // summary must name the default resolution.
        marcadas[AnaliticoTEC::Resumo] = true;
        QTextDocument corpo;
        AnaliticoTEC::ImprimeAnalitico(dm->dbt_tec(), dm->QTEC(), marcadas, &corpo);
        QVERIFY(corpo.toPlainText().contains(
            QString::fromUtf8("Imposto sobre Importação - II\n       - RESOLUÇÃO CAMEX Nº 94")));
        marcadas.fill(false);
        // corpo still holds the summary from the call above, so an empty result also shows that
        // ImprimeAnalitico replaces the content and does not append to it.
        AnaliticoTEC::ImprimeAnalitico(dm->dbt_tec(), dm->QTEC(), marcadas, &corpo);
        QVERIFY(corpo.isEmpty());
    }

    void seamDasNotas()
    {
        QVERIFY(dm->LocalizaPosicao("0101.21.00", true));
        QStringList chamadas;
        // The hook takes the place of the code that builds the notes and records which table and
        // codes it is asked for. It refers to a local list, so it must be removed before this
        // function returns.
        AnaliticoTEC::SetMontadorNotas(
            [&](QTextCursor &c, const QString &codigos, const QString &tabela) {
                chamadas << tabela + ":" + codigos;
                c.insertText("montado");
            });
        AnaliticoTEC::Notas marcadas;
        marcadas.fill(false);
        marcadas[AnaliticoTEC::II] = true;
        marcadas[AnaliticoTEC::IPI] = true;
        QTextDocument corpo;
        AnaliticoTEC::ImprimeAnalitico(dm->dbt_tec(), dm->QTEC(), marcadas, &corpo);
        // No check stands between setting and removing the hook: a failing one returns at once and
        // would leave later tests calling a lambda whose list is gone.
        AnaliticoTEC::SetMontadorNotas({});
        // Only the two marked boxes ask for notes, II before IPI, and the codes arrive as one text
        // with a blank after each, the last included.
        QCOMPARE(chamadas, (QStringList{"ii:001 ", "ipi:001 002 "}));
        QVERIFY(corpo.toPlainText().contains("montado"));
    }

    void organiza_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("tecla");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("digit") << "010" << int(Qt::Key_1) << "1"
                               << "0101";
        // The dot comes with the fifth digit, not with the fourth: "010" plus "1" stays "0101",
        // and the next key gives "0101.2".
        QTest::newRow("dot after four") << "0101" << int(Qt::Key_2) << "2"
                                        << "0101.2";
        QTest::newRow("dot after seven") << "0101.21" << int(Qt::Key_0) << "0"
                                         << "0101.21.0";
        QTest::newRow("full") << "0101.21.00" << int(Qt::Key_5) << "5"
                              << "0101.21.00";
        QTest::newRow("letter swallowed") << "0101" << int(Qt::Key_A) << "a"
                                          << "0101";
        // Backspace takes one character here and leaves the dot standing, unlike EditaPosicao,
        // which turns "0101.2" into "0101".
        QTest::newRow("backspace") << "0101.2" << int(Qt::Key_Backspace) << ""
                                   << "0101.";
    }
    void organiza()
    {
        QFETCH(QString, texto);
        QFETCH(int, tecla);
        QFETCH(QString, digitado);
        QFETCH(QString, esperado);
        QCOMPARE(TRelTEC::organiza(texto, tecla, digitado), esperado);
    }

    // The window's mail of the current position: the subject and the position in the PDF.
    void janelaEnviaPosicaoAtual()
    {
        QVERIFY(dm->LocalizaPosicao("0101.21.00", true));
        QFile::remove(m_dir.filePath("args"));
        DialogScript dialogs;
        // The mode is set before the window is built, and the window then comes without BitBtn2,
        // the button that prints.
        dm->ModoEmail = true;
        TRelTEC janela(*dm);
        auto *email = janela.findChild<QAbstractButton *>("BitBtn4");
        // The window is never shown, so isVisible would be false for every button. isVisibleTo
        // tells whether the button would appear if the window did.
        QVERIFY(!janela.findChild<QAbstractButton *>("BitBtn2")->isVisibleTo(&janela));
        email->click();
        QCOMPARE(janela.result(), int(QDialog::Accepted));
        const QStringList args = mail->arguments();
        QVERIFY2(args.contains(QString::fromUtf8("[TEC] - Relatório da TEC ")),
                 qPrintable(args.join('|')));
        const int at = int(args.indexOf("--attach"));
        QVERIFY(at >= 0);
        QVERIFY(PdfText(args[at + 1], true).contains("0101.21.00"));
        // The window clears the mode when it has finished; left set, it would make the next window
        // open for mail again.
        QVERIFY(!dm->ModoEmail);
    }

    // Reversed ranges, ranges of codes not whole and empty lists are refused with the window's
    // message, not an error box, and nothing is printed.
    void janelaIntervaloInvalido_data()
    {
        QTest::addColumn<QString>("escolha");
        QTest::addColumn<QString>("de");
        QTest::addColumn<QString>("ate");
        QTest::newRow("reversed") << "posicao"
                                  << "0102.10.00"
                                  << "0101.21.00";
        QTest::newRow("start not whole") << "posicao"
                                         << "0101"
                                         << "0101.21.00";
        QTest::newRow("no end") << "posicao"
                                << "0101.21.00"
                                << "";
        // The list is left without entries; the two range texts have no bearing on this choice.
        QTest::newRow("empty list") << "RadioLista"
                                    << ""
                                    << "";
    }
    void janelaIntervaloInvalido()
    {
        QFETCH(QString, escolha);
        QFETCH(QString, de);
        QFETCH(QString, ate);
        int previews = 0;
        TRelTEC::SetPreviewBanda([&](auto, QWidget *) { ++previews; });
        DialogScript dialogs;
        TRelTEC janela(*dm);
        janela.findChild<QAbstractButton *>(escolha)->click();
        // setText does not pass through the key handling, so half codes such as "0101" reach the
        // check as they are.
        janela.findChild<QLineEdit *>("Edit1")->setText(de);
        janela.findChild<QLineEdit *>("Edit2")->setText(ate);
        janela.findChild<QAbstractButton *>("BitBtn2")->click();
        // Removed before the checks, because a failing check returns early and the hook refers to
        // the local counter.
        TRelTEC::SetPreviewBanda({});
        QCOMPARE(previews, 0);
        QVERIFY2(dialogs.texts().contains(QString::fromUtf8("Intervalo de Posições não é valido!")),
                 qPrintable(dialogs.texts().join('|')));
        QCOMPARE(dialogs.seen().last().kind, Dialogs::Kind::Information);
    }

    // The range boxes start on the current position; Ctrl+A and a code typed over it print
    // that code's range.
    void janelaIntervaloDigitado()
    {
        QVERIFY(dm->LocalizaPosicao("0101.21.00", true));
        const QString pdf = m_dir.filePath("intervalo.pdf");
        // In place of a preview window, the hook writes the pages it receives to a PDF that can be
        // read back.
        TRelTEC::SetPreviewBanda(
            [&](std::shared_ptr<const report::PageStore> p, QWidget *) { p->writePdf(pdf); });
        // Removes the hook on every way out, including the early return of a failed check.
        const auto volta = qScopeGuard([] { TRelTEC::SetPreviewBanda({}); });
        DialogScript dialogs;
        TRelTEC janela(*dm);
        janela.show();
        // Mouse and key events are sent to real widgets here, so the window has to be on screen
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        janela.findChild<QAbstractButton *>("posicao")->click();
        for (const char *nome : {"Edit1", "Edit2"}) {
            auto *caixa = janela.findChild<QLineEdit *>(nome);
            QCOMPARE(caixa->text(), QStringLiteral("0101.21.00"));
            QTest::mouseClick(caixa, Qt::LeftButton);
            // Selecting everything first makes the typed digits replace the old position. Without
            // it the box would already be full at ten characters and the new digits would be
            // dropped.
            QTest::keyClick(caixa, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(caixa, "84713012");
            QCOMPARE(caixa->text(), QStringLiteral("8471.30.12"));
        }
        janela.findChild<QAbstractButton *>("BitBtn2")->click();
        QCOMPARE(janela.result(), int(QDialog::Accepted));
        const QString texto = PdfText(pdf, true);
        QVERIFY2(texto.contains("8471.30.12") && !texto.contains("0101.21.00"), qPrintable(texto));
    }

    // While a range is prepared the bar moves and the window answers: "&Cancela", or Esc,
    // stops it; nothing is printed, and the window closes with the cursor back.
    void janelaPreparaECancela_data()
    {
        QTest::addColumn<QString>("como"); // empty: not cancelled
        QTest::newRow("to the end") << "";
        QTest::newRow("Cancela") << "BitBtn1";
        QTest::newRow("Esc") << "Esc";
    }
    void janelaPreparaECancela()
    {
        QFETCH(QString, como);
        int previews = 0;
        TRelTEC::SetPreviewBanda([&](auto, QWidget *) { ++previews; });
        const auto volta = qScopeGuard([] { TRelTEC::SetPreviewBanda({}); });
        DialogScript dialogs;
        TRelTEC janela(*dm);
        janela.findChild<QAbstractButton *>("posicao")->click();
        // Two whole codes that enclose the entire tariff give the report enough rows to report
        // several steps of progress.
        janela.findChild<QLineEdit *>("Edit1")->setText("0000.00.00");
        janela.findChild<QLineEdit *>("Edit2")->setText("9999.99.99");
        auto *barra = janela.findChild<QProgressBar *>("ProgressBar1");
        auto *fechar = janela.findChild<QAbstractButton *>("BitBtn1");
        QList<int> passos;
        QString rotulo;
        // The first step above zero sets off the user's action. The zero timer defers it to the
        // event loop, so it can arrive during the preparation only because the window processes
        // events between steps; otherwise the bar would run to its end and the cancel rows would
        // fail.
        connect(barra, &QProgressBar::valueChanged, &janela, [&](int valor) {
            if (valor <= 0)
                return;
            passos << valor;
            rotulo = fechar->text();
            // The user acts once the report is under way.
            if (passos.size() == 1 && como == "BitBtn1")
                QTimer::singleShot(0, fechar,
                                   [fechar] { QTest::mouseClick(fechar, Qt::LeftButton); });
            else if (passos.size() == 1 && como == "Esc")
                QTimer::singleShot(0, &janela,
                                   [&janela] { QTest::keyClick(&janela, Qt::Key_Escape); });
        });
        // The click returns when the report is finished or cancelled, so everything the lambda
        // collected can be checked right after it.
        janela.findChild<QAbstractButton *>("BitBtn2")->click();
        // The last label seen while the bar moved: the closing button serves as the cancel button
        // during the preparation and gets its own text back afterwards.
        QCOMPARE(rotulo, QStringLiteral("&Cancela"));
        QCOMPARE(previews, como.isEmpty() ? 1 : 0);
        if (como.isEmpty()) {
            QVERIFY(passos.size() > 2);
            // The bar may stay where it is or move on, but never goes back, and it ends at its
            // maximum.
            QVERIFY(std::is_sorted(passos.cbegin(), passos.cend()));
            QCOMPARE(passos.last(), barra->maximum());
        } else {
            QVERIFY(passos.last() < barra->maximum());
        }
        QCOMPARE(janela.result(), int(como.isEmpty() ? QDialog::Accepted : QDialog::Rejected));
        QCOMPARE(fechar->text(), QStringLiteral("&Fechar"));
        QVERIFY(!QApplication::overrideCursor());
        // Nothing is said but that the test installation has no logo.
        QVERIFY2(dialogs.texts().filter("logomarca").size() == dialogs.seen().size(),
                 qPrintable(dialogs.texts().join('|')));
    }

    // The list printed from the window. Its NALADI column reads as the grid's: the "10" of
    // 0101.21.00 completes the position; a one-character code stays as it is.
    void janelaPreviewDaLista()
    {
        const QString pdf = m_dir.filePath("lista.pdf");
        TRelTEC::SetPreviewBanda(
            [&](std::shared_ptr<const report::PageStore> p, QWidget *) { p->writePdf(pdf); });
        DialogScript dialogs;
        TRelTEC janela(*dm);
        janela.findChild<QAbstractButton *>("RadioLista")->click();
        auto *edit3 = janela.findChild<QLineEdit *>("Edit3");
        for (const char *codigo : {"01012100", "01012900"}) {
            // Return moves the code from the box to the list. The second code is typed without
            // clearing anything, so the box has to be empty again by then.
            QTest::keyClicks(edit3, codigo);
            QTest::keyClick(edit3, Qt::Key_Return);
        }
        QCOMPARE(janela.findChild<QListWidget *>("Lista")->count(), 2);
        janela.findChild<QAbstractButton *>("BitBtn2")->click();
        TRelTEC::SetPreviewBanda({});
        QCOMPARE(janela.result(), int(QDialog::Accepted));
        const QString texto = PdfText(pdf, true);
        // The pattern wants the NALADI text right after the position with only blanks between, so
        // a match elsewhere on the page doesn't count. These are the results NaladiImpressa gives
        // for "10" and "1".
        QVERIFY2(texto.contains(QRegularExpression("0101\\.21\\.00 +0101\\.21\\.10 ")),
                 qPrintable(texto));
        QVERIFY2(texto.contains(QRegularExpression("0101\\.29\\.00 +1 ")), qPrintable(texto));
    }

    // A new installation has no logo: the main window writes the built-in one as it opens, and
    // printing then warns about nothing. A logo of the user's own is never replaced.
    void logoDaInstalacao()
    {
        const QString logo = GetTecFolder() + "logo.bmp";
        QFile::remove(logo);
        // The folder is removed along with the logo, so the main window has to create both.
        QDir(GetTecFolder() + "tecbase").removeRecursively();
        {
            // The inner block ends this DialogScript and the main window before the next script is
            // set up to watch the printing.
            DialogScript dialogs;
            TVelmFormTEC01 principal(*dm);
            QVERIFY(dialogs.seen().isEmpty());
        }
        QVERIFY(QFileInfo(GetTecFolder() + "tecbase").isDir());
        const QImage gravado(logo);
        QVERIFY(!gravado.isNull());
        // QImage compares the format as well as the pixels, and a BMP may load in another format
        // than the built-in logo has, so it is converted first.
        QCOMPARE(gravado.convertToFormat(QImage::Format_RGB32), ImgLogo());

        int previews = 0;
        TRelTEC::SetPreviewBanda([&](auto, QWidget *) { ++previews; });
        DialogScript dialogs;
        {
            TRelTEC janela(*dm);
            janela.findChild<QAbstractButton *>("posicao")->click();
            janela.findChild<QLineEdit *>("Edit1")->setText("0101.21.00");
            janela.findChild<QLineEdit *>("Edit2")->setText("0101.21.00");
            janela.findChild<QAbstractButton *>("BitBtn2")->click();
        }
        QCOMPARE(previews, 1);
        QVERIFY2(dialogs.seen().isEmpty(), qPrintable(dialogs.texts().join('|')));

        // The user's own logo stays; without any, the print warns and still goes on.
        QImage proprio(20, 10, QImage::Format_RGB32);
        proprio.fill(Qt::red);
        QVERIFY(proprio.save(logo, "BMP"));
        QVERIFY(CriarLogo());
        QCOMPARE(QImage(logo).pixelColor(5, 5), QColor(Qt::red));
        QVERIFY(QFile::remove(logo));
        {
            TRelTEC janela(*dm);
            janela.findChild<QAbstractButton *>("posicao")->click();
            // The range boxes keep the text they opened with, which must be a whole code for the
            // print to go through.
            janela.findChild<QAbstractButton *>("BitBtn2")->click();
        }
        TRelTEC::SetPreviewBanda({});
        QCOMPARE(previews, 2);
        // The same script watched both windows, so a single dialog means that the first print,
        // with the logo in place, said nothing.
        QCOMPARE(dialogs.seen().size(), 1);
        QVERIFY(dialogs.texts().first().startsWith("Houve um problema no arquivo de logomarca."));
        // With no file there, CriarLogo has to succeed again, and the installation is left with a
        // logo.
        QVERIFY(CriarLogo());
    }

    // The position boxes show a whole position even in the smallest window: the caret after
    // its last digit stands where the text ends, nothing scrolled out of sight.
    void caixasMostramAPosicaoInteira()
    {
        TRelTEC janela(*dm);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        janela.resize(janela.minimumSizeHint());
        // A shown window may take its new size a little later, so the comparison is repeated until
        // it holds or times out.
        QTRY_COMPARE(janela.size(), janela.minimumSizeHint());
        for (const char *nome : {"Edit1", "Edit2", "Edit3"}) {
            auto *edit = janela.findChild<QLineEdit *>(nome);
            // The box scrolls its text as it paints.
            const auto caret = [edit] {
                edit->repaint();
                return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
            };
            edit->clear();
            // In the empty box the caret stands where the text begins. Adding the width of the ten
            // characters gives the place where it must stand after the last one.
            const int inicio = caret();
            edit->setText("0102.29.19");
            edit->end(false);
            const int fim = inicio + edit->fontMetrics().horizontalAdvance("0102.29.19");
            // Had the text scrolled, the caret would be left of the computed end. One pixel is
            // allowed for rounding.
            QVERIFY2(qAbs(caret() - fim) <= 1,
                     qPrintable(QString("%1: %2 != %3").arg(nome).arg(caret()).arg(fim)));
        }
    }

    void janelaAnaliticoSemObservacoes()
    {
        QVERIFY(dm->LocalizaPosicao("0101", true));
        DialogScript dialogs;
        TRelTEC janela(*dm);
        // Shown first, so that the last check can tell a window that stayed open from one that was
        // never visible.
        janela.show();
        janela.findChild<QAbstractButton *>("rbAnalitico")->click();
        janela.findChild<QAbstractButton *>("BitBtn2")->click();
        // The heading 0101 has no notes, so the window says so and stays open for another choice.
        QVERIFY(
            dialogs.texts().contains(QString::fromUtf8("Posição 0101 Não possui Observações.")));
        QVERIFY(janela.isVisible());
    }

    void posicaoSemObservacoes()
    {
        QVERIFY(dm->LocalizaPosicao("0101", true));
        QVERIFY(!AnaliticoTEC::PossuiObservacoes(dm->QTEC()));
    }
};

// Creates the QApplication that the windows in these tests need; the moc output is included
// because the class with Q_OBJECT is defined in a source file.
QTEST_MAIN(tst_RelTEC)
#include "tst_RelTEC.moc"
