/*
 * Drives the correlations window against the test database: stepping between tariff editions,
 * typing codes, printing, mailing and saving the table. initTestCase opens one data module, and
 * the window tests each build their own window on it, so only the connection is shared.
 * DialogScript supplies the answers to file dialogs and records the dialogs shown, which the tests
 * then compare. Printing is checked through a preview hook and PDF text, mailing through a program
 * that records its arguments, and saved tables through leTabela, whose readers do not depend on
 * the exporter.
 */
#include "browser/CorrelacaoNCM.h"
#include "browser/DataForm.h"
#include "browser/RelTEC.h"
#include "browser/UnitCorrelacaoNCM.h"
#include "browser/reports/MolduraTEC.h"
#include "common/DataModuleEmail.h"
#include "common/MapiControl.h"
#include "platform/Error.h"
#include "platform/report/PageStore.h"
#include "platform/report/TableExport.h"
#include "tests/support/DialogScript.h"
#include "tests/support/RecordingProgram.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"
#include "tests/support/Workbook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using CorrelacaoNCM::Relacionado;

namespace {

// Flattens each entry to "year code description", so that one comparison covers all three fields
// and a failure prints readable text. Code and description go in through a single arg call, so a
// percent sign followed by a digit in the code is not taken for a placeholder.
QStringList lista(const QList<Relacionado> &relacionados)
{
    QStringList out;
    for (const Relacionado &r : relacionados)
        out << QStringLiteral("%1 %2 %3").arg(r.ano).arg(r.ncm, r.descricao);
    return out;
}

// A saved table read back by Python's own readers (csv, html.parser, openpyxl) or, for RTF, by
// a small reader of the table's control words; the rows as lists of cell texts.
QList<QStringList> leTabela(const QString &formato, const QString &arquivo)
{
    static const char *script = R"(
import csv, html.parser, json, re, sys
fmt, path = sys.argv[1], sys.argv[2]
if fmt == 'xlsx':
    import openpyxl
    ws = openpyxl.load_workbook(path).active
    rows = [['' if c is None else str(c) for c in r] for r in ws.iter_rows(values_only=True)]
elif fmt == 'csv':
    with open(path, newline='', encoding='utf-8-sig') as f:
        rows = list(csv.reader(f))
elif fmt == 'html':
    class P(html.parser.HTMLParser):
        rows, cell = [], None
        def handle_starttag(self, t, a):
            if t == 'tr': self.rows.append([])
            elif t in ('td', 'th'): self.cell = ''
        def handle_endtag(self, t):
            if t in ('td', 'th'): self.rows[-1].append(self.cell); self.cell = None
        def handle_data(self, d):
            if self.cell is not None: self.cell += d
    p = P(); p.feed(open(path, encoding='utf-8').read()); rows = p.rows
elif fmt == 'txt':
    lines = open(path, encoding='utf-8').read().split('\n')[2:-1]
    starts = [m.start() for m in re.finditer(r'(?<!\S)\S', lines[0])]
    rows = [[l[a:b].strip() for a, b in zip(starts, starts[1:] + [None])] for l in lines]
else:
    data = open(path, 'rb').read()
    assert max(data) < 128, 'not 7-bit'
    text = re.sub(r'\{\\fonttbl.*?\}\}', '', data.decode('ascii'))
    rows, row, cell = [], [], ''
    for m in re.finditer(r'\\u(-?\d+)\??|\\([\\{}])|\\([a-z]+)(-?\d+)? ?|[{}\r\n]|[^\\{}\r\n]+', text):
        if m.group(1): cell += chr(int(m.group(1)) % 65536)
        elif m.group(2): cell += m.group(2)
        elif m.group(3) == 'cell': row.append(cell); cell = ''
        elif m.group(3) == 'row': rows.append(row); row = []
        elif m.group(3) == 'line': cell += '\n'
        elif m.group(3) == 'par': cell = ''
        elif not m.group(3) and m.group(0) not in '{}\r\n': cell += m.group(0)
    rows = [[c.encode('utf-16-le', 'surrogatepass').decode('utf-16-le') for c in r] for r in rows]
print(json.dumps(rows))
)";
    QProcess p;
    // With -c the script's own arguments start at sys.argv[1], so the format must come before the
    // path.
    p.start(Workbook::python(),
            {QStringLiteral("-c"), QString::fromUtf8(script), formato, arquivo});
    // A timeout, a missing module or a failed assert in the script gives an empty list, which then
    // fails the caller's comparison; the Python error text goes to the test log.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning().noquote() << p.readAllStandardError();
        return {};
    }
    QList<QStringList> out;
    for (const auto &linha : QJsonDocument::fromJson(p.readAllStandardOutput()).array())
        out << linha.toVariant().toStringList();
    return out;
}

} // namespace

// The correlations window on the fixture's chain of editions.
class tst_UnitCorrelacaoNCM : public QObject
{
    Q_OBJECT

    std::unique_ptr<Tdm1> dm;
    std::unique_ptr<TDMEmail> mailModule; // keeps the attachments until the end
    QTemporaryDir m_dir;

    static void dblClick(TFormCorrelacaoNCM &janela, const char *grade, int linha)
    {
        // The signal is emitted directly instead of sending mouse events, so the row need not be
        // laid out or scrolled into view. A row the model does not have gives an invalid index.
        auto *g = w<QTableView>(&janela, grade);
        emit g->doubleClicked(g->model()->index(linha, 1));
    }

private slots:
    void initTestCase()
    {
        // Called only for its effect, before Conecta needs a server to talk to.
        TestServer::instance();
        dm = std::make_unique<Tdm1>(nullptr, [](bool) {});
        QVERIFY(dm->Conecta({"Velmora"}));
        mailModule = std::make_unique<TDMEmail>();
    }
    void cleanupTestCase()
    {
        // Released in the reverse order of creation, the mail module while the data module still
        // exists.
        mailModule.reset();
        dm.reset();
    }

    void tabelas()
    {
        // The 2012 edition lives in the table without a suffix and an older one in a table named
        // after its year. For a year without an edition both the table name and the query come
        // back empty.
        QCOMPARE(CorrelacaoNCM::getTableName(2012), QStringLiteral("tec"));
        QCOMPARE(CorrelacaoNCM::getTableName(1996), QStringLiteral("tec_1996"));
        QVERIFY(CorrelacaoNCM::getTableName(2017).isEmpty());
        QVERIFY(CorrelacaoNCM::SqlCodigos(2017).isEmpty());
        // A year without an edition has nowhere to take a description from.
        QVERIFY(CorrelacaoNCM::Descricao(dm->dbt_tec(), 2017, "0101.21.00").isEmpty());
    }

    // From the tariff's line back to 1992 through the predecessors, and forward again through
    // the successors, the edition list following each step.
    void cadeia()
    {
        // Nothing in the chain should raise a message; the last check of this test relies on the
        // script having recorded none.
        DialogScript dialogs;
        TFormCorrelacaoNCM janela(*dm);
        janela.SetNCM("0101.21.00");
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        auto *edicao = w<QComboBox>(&janela, "ComboBox1");
        QCOMPARE(edicao->currentText(), QStringLiteral("NCM SH 2012"));
        QCOMPARE(janela.Codigo(), QStringLiteral("0101.21.00"));
        QCOMPARE(lista(janela.Antecessores()),
                 QStringList{QString::fromUtf8("2007 0101.10.10 Reprodutores de raça pura")});
        QVERIFY(janela.Sucessores().isEmpty());

        // Each pair holds the edition shown after a step and the year of the first predecessor
        // listed there: the first double click lands in 2007, whose own predecessor is from 2002.
        const QList<std::pair<const char *, int>> passos = {
            {"NCM SH 2007", 2002}, {"NCM SH 2002", 1996}, {"NCM SH 1996", 1992}};
        for (const auto &[nome, anterior] : passos) {
            dblClick(janela, "gridAntecessores", 0);
            QCOMPARE(edicao->currentText(), QLatin1String(nome));
            // value(0) yields a default entry when the list is empty, so a broken chain fails the
            // comparison instead of reading past the end.
            QCOMPARE(janela.Antecessores().value(0).ano, anterior);
        }
        // The code itself changes on the way, from 0101.21.00 in 2012 to 0101.20.10 in 1996, so a
        // step has to take over the related row's code and not just switch the edition.
        QCOMPARE(janela.Codigo(), QStringLiteral("0101.20.10"));
        dblClick(janela, "gridAntecessores", 0);
        QCOMPARE(edicao->currentText(), QStringLiteral("NCM SH 1992"));
        QVERIFY(janela.Antecessores().isEmpty());
        // Going forward takes the first successor each time, and four steps from 1992 must end at
        // the code the test started with.
        for (const char *nome : {"NCM SH 1996", "NCM SH 2002", "NCM SH 2007", "NCM SH 2012"}) {
            dblClick(janela, "gridSucessores", 0);
            QCOMPARE(edicao->currentText(), QLatin1String(nome));
        }
        QCOMPARE(janela.Codigo(), QStringLiteral("0101.21.00"));
        QVERIFY2(dialogs.seen().isEmpty(), qPrintable(dialogs.texts().join('|')));
    }

    // Typed digits take their dots and find the first code that starts with them; a code the
    // edition lacks is told and leaves the lists as they were.
    void digitacao()
    {
        DialogScript dialogs;
        TFormCorrelacaoNCM janela(*dm);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        // An older edition is needed here, since the codes of 2012 have no successors to list. The
        // entry chosen has successors in 2012, as the comparison below shows.
        w<QComboBox>(&janela, "ComboBox1")->setCurrentIndex(1);
        auto *codigo = w<QLineEdit>(&janela, "edCodigo");
        // The six digits become 0101.90 with the dot put in after the fourth, and the letter is
        // dropped.
        QTest::keyClicks(codigo, "010190x");
        QCOMPARE(codigo->text(), QStringLiteral("0101.90"));
        // Return completes the prefix: 0101.90 leads to 0101.90.00, which also replaces the text
        // in the field.
        QTest::keyClick(codigo, Qt::Key_Return);
        QCOMPARE(janela.Codigo(), QStringLiteral("0101.90.00"));
        QCOMPARE(lista(janela.Sucessores()),
                 (QStringList{QString::fromUtf8("2012 0101.30.00 - Asininos"),
                              QString::fromUtf8("2012 0101.90.00 - Outros")}));
        // Two deletions take the last two zeros off 0101.90.00. The trailing dot must stay as it
        // is, so deleting does not format the text again.
        QTest::keyClick(codigo, Qt::Key_Backspace);
        QTest::keyClick(codigo, Qt::Key_Backspace);
        QCOMPARE(codigo->text(), QStringLiteral("0101.90."));
        janela.SetNCM("9999.99");
        QCOMPARE(dialogs.texts(), QStringList{QString::fromUtf8(
                                      "A posição não foi encontrada no ano selecionado.")});
        // The two successors found for 0101.90.00 are still listed after the failed search.
        QCOMPARE(janela.Sucessores().size(), 2);
        // Clearing also puts the edition back to 2012, although the test had moved to another
        // entry of the list.
        w<QAbstractButton>(&janela, "btnLimpar")->click();
        QVERIFY(codigo->text().isEmpty());
        QCOMPARE(janela.Ano(), 2012);
    }

    // The printed report: the chosen code under its edition and, only when there are any, the
    // related codes. The mail carries it under a subject naming the window.
    void imprimeEEnvia()
    {
        DialogScript dialogs;
        std::shared_ptr<const report::PageStore> paginas;
        // The hook receives the finished pages in place of the preview window, so the click
        // returns without anyone having to close a modal dialog.
        TRelTEC::SetPreviewBanda(
            [&](std::shared_ptr<const report::PageStore> p, QWidget *) { paginas = p; });
        // The hook is static and captures a local variable by reference. The guard removes it even
        // when a failed check leaves the function early, and before that variable is destroyed.
        const auto semPrevia = qScopeGuard([] { TRelTEC::SetPreviewBanda({}); });
        TFormCorrelacaoNCM janela(*dm);
        janela.SetNCM("0101.21.00");
        w<QAbstractButton>(&janela, "btnImprimir")->click();
        QVERIFY(paginas);
        QString arquivo = m_dir.filePath("correlacao.pdf");
        paginas->writePdf(arquivo);
        // simplified() turns line breaks and runs of spaces into single spaces, so a heading that
        // wraps in the PDF is still found as one phrase.
        QString texto = PdfText(arquivo).simplified();
        for (const char *parte :
             {"CORRELAÇÕES DE NCM", "NCM SH 2012", "0101.21.00", "CORRELAÇÃO DE NCM'S ANTERIORES",
              "0101.10.10", "2007", "TEC - base de testes"})
            QVERIFY2(texto.contains(QString::fromUtf8(parte)), qPrintable(texto));
        // 0101.21.00 has no successors, so the heading of that group must be left out as well.
        QVERIFY2(!texto.contains("POSTERIORES"), qPrintable(texto));

        janela.SetNCM("0101.29.00");
        QVERIFY(janela.Antecessores().isEmpty() && janela.Sucessores().isEmpty());
        // Emptied so that the check after the second click proves new pages arrived and not those
        // of the first report.
        paginas.reset();
        w<QAbstractButton>(&janela, "btnImprimir")->click();
        QVERIFY(paginas);
        arquivo = m_dir.filePath("sem-correlacao.pdf");
        paginas->writePdf(arquivo);
        texto = PdfText(arquivo).simplified();
        // The report's title has the plural CORRELAÇÕES, which does not contain the singular
        // searched for here, so only a group heading could make this fail.
        QVERIFY2(texto.contains("0101.29.00") && !texto.contains(QString::fromUtf8("CORRELAÇÃO")),
                 qPrintable(texto));

        // Takes the place of the desktop's mail command and keeps the arguments it was called
        // with, so no mail program opens.
        const RecordingProgram mail(m_dir.path(), "xdg-email");
        QVERIFY(mail.ok());
        TMapiControl::setProgram(mail.path());
        // The program path is static too, so it is put back however the test ends.
        const auto volta = qScopeGuard([] { TMapiControl::setProgram({}); });
        w<QAbstractButton>(&janela, "btnEmail")->click();
        const QStringList args = mail.arguments();
        QVERIFY2(args.contains(QString::fromUtf8("[TEC] - CORRELAÇÕES")),
                 qPrintable(args.join('|')));
        // The argument after --attach is the path of the attached PDF, which must have exactly one
        // page.
        QCOMPARE(PdfPageSizes(args.value(args.indexOf("--attach") + 1)).size(), 1);
        QVERIFY2(dialogs.seen().isEmpty(), qPrintable(dialogs.texts().join('|')));
    }

    // Each row pairs the filter text as the save dialog shows it with the short format name that
    // leTabela understands.
    void salvaTabela_data()
    {
        QTest::addColumn<QString>("filtro");
        QTest::addColumn<QString>("leitor");
        QTest::newRow("excel") << "Planilha do Excel (*.xlsx)"
                               << "xlsx";
        QTest::newRow("csv") << QString::fromUtf8("Texto separado por vírgulas (*.csv)") << "csv";
        QTest::newRow("html") << QString::fromUtf8("Página HTML (*.html)") << "html";
        QTest::newRow("texto") << "Texto simples (*.txt)"
                               << "txt";
        QTest::newRow("rtf") << "Documento RTF (*.rtf)"
                             << "rtf";
    }

    // The preview saves the report's lines in the format chosen in its save dialog, the name
    // taking that format's suffix; text that each format must escape comes back as it was.
    void salvaTabela()
    {
        QFETCH(QString, filtro);
        QFETCH(QString, leitor);
        const report::TableFilter *formato = report::tableFilterNamed(filtro);
        QVERIFY(formato);
        // Without a usable Python the test fails instead of being skipped, because no format can
        // be read back.
        QVERIFY2(!Workbook::python().isEmpty(), "python3-openpyxl is not installed");

        TFormCorrelacaoNCM janela(*dm);
        janela.SetNCM("0101.21.00");
        // The name is given without a suffix, so the window has to add it: for csv,
        // correlacoes-csv must become correlacoes-csv.csv.
        const QString nome = m_dir.filePath(QStringLiteral("correlacoes-") + leitor);
        DialogScript dialogs;
        dialogs.answerPath(nome, filtro);
        bool salvou = false;
        // The click on btnImprimir does not return while the modal preview is open, so the work
        // inside the preview is queued first and runs in the preview's own event loop. Queued
        // after the click, it would never be reached.
        QTimer::singleShot(0, this, [&] {
            QWidget *previa = QApplication::activeModalWidget();
            // Without a preview the flag stays false and the check after the click reports it.
            if (!previa)
                return;
            auto *salvar = w<QAbstractButton>(previa, "ToolButton1");
            salvou = salvar->text() == QStringLiteral("&Salvar");
            salvar->click();
            // Closing the preview ends its event loop and lets the click on btnImprimir return.
            previa->close();
        });
        w<QAbstractButton>(&janela, "btnImprimir")->click();
        QVERIFY(salvou);
        // Entry 0 is the save dialog and entry 1 the message that follows it.
        QCOMPARE(dialogs.texts().value(1), QStringLiteral("Arquivo salvo com sucesso."));
        // Five separators mean that the dialog offered six filters.
        QCOMPARE(dialogs.seen().value(0).filter.count(QStringLiteral(";;")), 5);

        // Offered under the report's title and the date of its D.O.U., which the files that
        // have a title carry too.
        const QString dou = MolduraTEC::DataDOU(dm->dbt_tec());
        QVERIFY(!dou.isEmpty());
        // A slash would split a file name into folders, so the proposed name has the date with
        // hyphens. The copy matters because replace changes the string in place, and the date with
        // its slashes is searched for in the file below.
        QCOMPARE(QFileInfo(dialogs.seen().value(0).text).fileName(),
                 QString::fromUtf8("CORRELAÇÕES DE NCM - Atualizado até o D.O.U. ") +
                     QString(dou).replace('/', '-'));
        QFile salvo(nome + QLatin1Char('.') + formato->suffix);
        QVERIFY(salvo.open(QIODevice::ReadOnly));
        const QByteArray conteudo = salvo.readAll();
        QVERIFY(!conteudo.contains("Ovudid"));
        if (leitor == "html" || leitor == "txt" || leitor == "rtf")
            QVERIFY2(conteudo.contains("D.O.U. " + dou.toUtf8()), conteudo.left(300).constData());

        const QList<QStringList> linhas =
            leTabela(leitor, nome + QLatin1Char('.') + formato->suffix);
        // One header, the chosen code and its single predecessor.
        QCOMPARE(linhas.size(), 3);
        QCOMPARE(linhas[0], (QStringList{QString::fromUtf8("Seção"), "NCM",
                                         QString::fromUtf8("Descrição"), "ANO"}));
        QCOMPARE(linhas[1].size(), 4);
        // The first column carries the edition for the chosen code and the group heading for a
        // related one, whose year is in the last column.
        QCOMPARE(linhas[1][0], QStringLiteral("NCM SH 2012"));
        QCOMPARE(linhas[1][1], QStringLiteral("0101.21.00"));
        QVERIFY(!linhas[1][2].isEmpty());
        QCOMPARE(linhas[2],
                 (QStringList{QString::fromUtf8("CORRELAÇÃO DE NCM'S ANTERIORES"), "0101.10.10",
                              QString::fromUtf8("Reprodutores de raça pura"), "2007"}));

        // This part calls the exporter directly with text that is special in several formats:
        // comma and quotes for CSV, angle brackets and ampersand for HTML, braces and backslash
        // for RTF, and characters beyond ASCII for a 7-bit file. The headers are single words, as
        // the txt reader needs.
        QStandardItemModel dificil(0, 2);
        dificil.setHorizontalHeaderLabels({"A", "B"});
        const QString texto = QString::fromUtf8("a,b \"c\" <d> & {e}\\f 1° € ç");
        dificil.appendRow({new QStandardItem(texto), new QStandardItem(QStringLiteral("x"))});
        const QString arquivo = m_dir.filePath(QStringLiteral("dificil.") + formato->suffix);
        report::exportTable(dificil, formato->format, arquivo, QStringLiteral("T"));
        QCOMPARE(leTabela(leitor, arquivo), (QList<QStringList>{{"A", "B"}, {texto, "x"}}));
    }

    // A target that cannot be written is told in a message and leaves no file behind.
    void salvaEmLugarInvalido()
    {
        TFormCorrelacaoNCM janela(*dm);
        janela.SetNCM("0101.21.00");
        // The folder is never created, so opening a file in it has to fail.
        const QString pasta = m_dir.filePath(QStringLiteral("nao-existe"));
        DialogScript dialogs;
        dialogs.answerPath(pasta + QStringLiteral("/correlacoes.csv"));
        bool clicou = false;
        // Queued before the click for the same reason as in salvaTabela: the preview is modal and
        // must be worked from inside its own event loop.
        QTimer::singleShot(0, this, [&] {
            if (QWidget *previa = QApplication::activeModalWidget()) {
                w<QAbstractButton>(previa, "ToolButton1")->click();
                clicou = true;
                previa->close();
            }
        });
        w<QAbstractButton>(&janela, "btnImprimir")->click();
        QVERIFY(clicou);
        // Just the save dialog and the error message; a success message would make a third entry.
        QCOMPARE(dialogs.seen().size(), 2);
        QCOMPARE(dialogs.seen()[1].kind, Dialogs::Kind::Critical);
        QVERIFY2(dialogs.seen()[1].text.startsWith(QString::fromUtf8("Não foi possível gravar")),
                 qPrintable(dialogs.seen()[1].text));
        // The smallest table is enough, since each format must throw before its content matters.
        QStandardItemModel linhas(1, 1);
        for (const report::TableFilter &f : report::tableFilters())
            QVERIFY_THROWS_EXCEPTION(TecError,
                                     report::exportTable(linhas, f.format,
                                                         pasta + QStringLiteral("/t.") + f.suffix,
                                                         QStringLiteral("T")));
        // No exporter may create the missing folder to get its file written.
        QVERIFY(!QFileInfo::exists(pasta));
    }
};

// The class with Q_OBJECT is declared in a source file, so the moc output has to be included after
// it.
QTEST_MAIN(tst_UnitCorrelacaoNCM)
#include "tst_UnitCorrelacaoNCM.moc"
