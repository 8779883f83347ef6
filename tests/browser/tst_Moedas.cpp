/*
 * Runs the currency rate browser against the test server's weekly rates: the search and its
 * dialog, the saved code list, and the report, mail and document made from its rows. Expected
 * dates are computed from this week's Monday, so the tests follow the clock. Modal windows are
 * worked from zero timers queued before the click that opens them, and a DialogScript answers
 * message and file dialogs. Output is checked by reading back the PDF, the table or the
 * OpenDocument file. The settings' code list is emptied before each test, while the connection and
 * the mail recorder last for the whole run.
 */
#include "browser/DataForm.h"
#include "browser/FrmMoedas.h"
#include "browser/FrmMoedasBusca.h"
#include "browser/FrmMoedasExp.h"
#include "browser/FrmMoedasRel.h"
#include "browser/OpcoesMoedas.h"
#include "browser/UnitDMMoedas.h"
#include "browser/reports/RepMoedas.h"
#include "browser/unitFrameMoeda.h"
#include "common/ConfigSettings.h"
#include "common/MapiControl.h"
#include "common/VelmTools.h"
#include "platform/dataset/SqlDataset.h"
#include "platform/report/PageStore.h"
#include "platform/report/Report.h"
#include "tests/support/Datas.h"
#include "tests/support/DialogScript.h"
#include "tests/support/RecordingProgram.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

using Datas::dma;
using Datas::segunda;

// The values come in the dataset's own order, so comparing them with a list checks the sorting
// along with the content.
QStringList coluna(const Dataset &q, const char *campo)
{
    QStringList out;
    const int c = q.fieldIndex(QLatin1String(campo));
    for (int row = 0; row < q.recordCount(); ++row)
        out << q.valueAt(row, c).toString();
    return out;
}

// The currencies with a rate this week, in the order the browser lists them. The tests choose rows
// by position here: 2 is DOLAR DOS EUA, 6 is IUAN RENMINBI and 9 is REAL, so a change of order
// changes what they select.
const QStringList NomesDaSemana{
    "DOLAR AUSTRALIANO", "DOLAR CANADENSE", "DOLAR DOS EUA",  "EURO", "FRANCO SUICO", "IENE",
    "IUAN RENMINBI",     "LIBRA ESTERLINA", "PESO ARGENTINO", "REAL"};

// The tables of an OpenDocument text, read by Python's own zip and XML modules: per table its
// rows, each row its cells' texts joined by "|".
QList<QStringList> tabelasOdt(const QString &arquivo)
{
    // Prints a TABLE line before each table and then one line a row. Several paragraphs in one
    // cell are joined by "/". findall takes direct children only, so just the rows placed straight
    // under the table are read.
    static const char *const script = R"(
import sys, zipfile, xml.etree.ElementTree as ET
ns = {'table': 'urn:oasis:names:tc:opendocument:xmlns:table:1.0'}
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('content.xml'))
for t in root.iter('{urn:oasis:names:tc:opendocument:xmlns:table:1.0}table'):
    print('TABLE')
    for r in t.findall('table:table-row', ns):
        print('|'.join('/'.join(''.join(p.itertext()) for p in c.iter(
            '{urn:oasis:names:tc:opendocument:xmlns:text:1.0}p'))
            for c in r.findall('table:table-cell', ns)))
)";
    QProcess p;
    p.start("python3", {"-c", script, arquivo});
    // Waits without a time limit. If Python cannot start or the script fails, the result has no
    // tables, and the caller's comparison fails.
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return {};
    QList<QStringList> tabelas;
    // Each TABLE line opens a new list and the following lines go to the last one: "TABLE", "A|B",
    // "C|D" give one table of two rows. Empty lines are passed over, such as the one split()
    // leaves after the final line break.
    for (const QString &linha : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        if (linha == "TABLE")
            tabelas << QStringList();
        else if (!linha.isEmpty() && !tabelas.isEmpty())
            tabelas.last() << linha;
    }
    return tabelas;
}

// The paragraphs of an OpenDocument text outside its tables, one a line.
QString textoOdt(const QString &arquivo)
{
    // findall on the body looks at its direct children only, which is what keeps the paragraphs
    // inside table cells out.
    static const char *const script = R"(
import sys, zipfile, xml.etree.ElementTree as ET
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('content.xml'))
texto = root.find('.//{urn:oasis:names:tc:opendocument:xmlns:office:1.0}text')
for p in texto.findall('{urn:oasis:names:tc:opendocument:xmlns:text:1.0}p'):
    print(''.join(p.itertext()))
)";
    QProcess p;
    p.start("python3", {"-c", script, arquivo});
    // The exit code is not looked at: a script that prints nothing gives an empty string, in which
    // the caller's search finds nothing.
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// The rate browser on the fixture's weekly rates: its period and search, the code list of the
// user, and the report and the document of its rows.
class tst_Moedas : public QObject
{
    Q_OBJECT

    std::unique_ptr<Tdm1> dm;
    // Declared before the recorder, which works in this directory, so the directory is removed
    // after the recorder is gone.
    QTemporaryDir m_dir;
    // One recorder serves the whole class, so a test that reads its arguments clears it first.
    std::unique_ptr<RecordingProgram> mail;

    // A browser opened as the user opens it, on the period in force.
    std::unique_ptr<TMoedas> abre()
    {
        // The window loads its rows only after it is shown, so the wait for an active query has to
        // follow the wait for exposure. QVERIFY cannot be used here, as it leaves with a plain
        // return and this function has a result; qFatal ends the run instead.
        auto moedas = std::make_unique<TMoedas>(*dm);
        moedas->show();
        if (!QTest::qWaitForWindowExposed(moedas.get()))
            qFatal("browser not shown");
        if (!QTest::qWaitFor([&] { return moedas->qMoeda().isActive(); }))
            qFatal("browser never loaded");
        return moedas;
    }
    // Replaces the selection, where an empty list leaves nothing selected. The Rows flag widens
    // the cell in column 0 to its whole row, and selecting through the model leaves the current
    // cell where it was.
    void seleciona(TMoedas &moedas, const QList<int> &linhas)
    {
        QTableView *grade = moedas.DBGrid1();
        grade->clearSelection();
        for (int linha : linhas)
            grade->selectionModel()->select(grade->model()->index(linha, 0),
                                            QItemSelectionModel::Select |
                                                QItemSelectionModel::Rows);
    }

private slots:
    void initTestCase()
    {
        TestServer::instance();
        dm = std::make_unique<Tdm1>(nullptr, [](bool) {});
        QVERIFY(dm->DataModuleCreate({"Velmora"}));
        mail = std::make_unique<RecordingProgram>(m_dir.path(), QStringLiteral("xdg-email"));
        QVERIFY(mail->ok());
        // Set once for all the tests and cleared in cleanupTestCase, while the recorder still
        // exists.
        TMapiControl::setProgram(mail->path());
    }
    // Qt Test calls this before every test function and every data row, so codes saved by one test
    // do not reach the next.
    void init() { QVERIFY(ConfigSettings::GravaListaMoedas(QString())); }
    void cleanupTestCase()
    {
        TMapiControl::setProgram({});
        dm.reset();
    }

    // The list as the settings keep it: blanks end an entry unless quoted, quotes double.
    void listaDelimitada_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("lista");
        // Empty text has no entries, but "220," has two, the second one empty. The other rows
        // cover blanks as separators, a doubled quote read as one, and an unclosed quote that runs
        // to the end of the text.
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("codes") << "220,978" << QStringList{"220", "978"};
        QTest::newRow("blanks around") << "  220 , 978  " << QStringList{"220", "978"};
        QTest::newRow("blank inside") << "220 978" << QStringList{"220", "978"};
        QTest::newRow("quoted") << "\"a b\",\"x\"\"y\"" << QStringList{"a b", "x\"y"};
        QTest::newRow("comma at the end") << "220," << QStringList{"220", ""};
        QTest::newRow("unclosed quote") << "\"22 0" << QStringList{"22 0"};
    }
    void listaDelimitada()
    {
        QFETCH(QString, texto);
        QFETCH(QStringList, lista);
        QCOMPARE(Moedas::ListaDelimitada(texto), lista);
    }
    void listaGravadaVolta()
    {
        // One entry for each case of the format: plain, with a blank, with a quote, with a comma,
        // and empty. The empty one is written as nothing after the last comma and comes back
        // because a final comma opens another entry.
        const QStringList lista{"220", "a b", "x\"y", "1,2", ""};
        QVERIFY(TDMMoedas::SalvarLista(lista));
        QCOMPARE(ConfigSettings::ListaMoedas(), QStringLiteral("220,\"a b\",\"x\"\"y\",\"1,2\","));
        QCOMPARE(TDMMoedas::CarregarLista(), lista);
        // A null list is accepted and leaves the saved list empty.
        QVERIFY(TDMMoedas::SalvarLista(nullptr));
        QCOMPARE(TDMMoedas::CarregarLista(), QStringList{});
        // A code is in the list only as a whole entry.
        QVERIFY(Moedas::NaLista({" 220 ", "978"}, "220"));
        // Parts do not count in either direction: "2" is not found in "220", and "2" followed by
        // "20" does not add up to "220".
        QVERIFY(!Moedas::NaLista({"220"}, "2"));
        QVERIFY(!Moedas::NaLista({"2", "20"}, "220"));
    }

    // Setting one date beyond the other takes the other along, so the start does not pass the end:
    // an end three days ago pulls the start back to it, and a start two days ahead pushes the end
    // forward.
    void datasDoPeriodo()
    {
        TMoedas moedas(*dm);
        const QDate hoje = QDate::currentDate();
        moedas.SetFim(hoje.addDays(-3));
        QCOMPARE(moedas.Inicio(), hoje.addDays(-3));
        moedas.Setinicio(hoje.addDays(2));
        QCOMPARE(moedas.Fim(), hoje.addDays(2));
        TDMMoedas modulo(dm->dbt_tec());
        // This is also the date on which abreNoPeriodoVigente expects the browser to start.
        QCOMPARE(modulo.MaxDtIni(), segunda());
    }

    // The browser opens on the period in force: every currency with a rate this week, by name.
    void abreNoPeriodoVigente()
    {
        auto moedas = abre();
        QCOMPARE(moedas->Inicio(), segunda());
        QCOMPARE(moedas->Fim(), QDate::currentDate());
        QCOMPARE(coluna(moedas->qMoeda(), "descricao"), NomesDaSemana);
        // When there are rows, the heading shows the span of their weeks and not the dates
        // searched: the end of the period is today, yet the text runs to Sunday.
        QCOMPARE(moedas->Periodo(), QString::fromUtf8("Período de %1 até %2\nTodas as Moedas")
                                        .arg(dma(segunda()), dma(segunda().addDays(6))));
        QTableView *grade = moedas->DBGrid1();
        QCOMPARE(grade->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Real"));
        // Row 2 is the US dollar; columns 3 to 5 hold its rate, with four decimals and a comma,
        // its country and its first day.
        QCOMPARE(grade->model()->index(2, 3).data().toString(), QStringLiteral("5,0000"));
        QCOMPARE(grade->model()->index(2, 4).data().toString(), QStringLiteral("ESTADOS UNIDOS"));
        QCOMPARE(grade->model()->index(2, 5).data().toString(), dma(segunda()));

        // A letter goes to the first currency of that initial.
        QTest::keyClick(grade, Qt::Key_E, Qt::NoModifier);
        // This check reads the dataset's record and the next one the grid's row, so both have to
        // follow the key. The lower case "l" lands on LIBRA ESTERLINA, row 7.
        QCOMPARE(moedas->qMoeda().field("descricao").asString(), QStringLiteral("EURO"));
        QTest::keyClick(grade, 'l');
        QCOMPARE(grade->currentIndex().row(), 7);
    }

    // A weekly rate is listed when its first or last day falls within the dates asked, both ends
    // included. With rows found, the heading widens to their full weeks; with none, it repeats the
    // dates asked and says that nothing was found.
    void periodos_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QDate>("inicio");
        QTest::addColumn<QDate>("fim");
        QTest::addColumn<int>("linhas");
        QTest::addColumn<QString>("cabecalho");
        const QString periodo = QString::fromUtf8("Período de %1 até %2\n");
        const QDate domingo = segunda(2).addDays(6);
        QTest::newRow("one day, a Sunday: one week")
            << "000" << domingo << domingo << 10
            << periodo.arg(dma(segunda(2)), dma(domingo)) + "Todas as Moedas";
        // No period starts or ends on a Wednesday: the week around it is not listed.
        QTest::newRow("a Wednesday alone: none")
            << "000" << segunda(2).addDays(2) << segunda(2).addDays(2) << 0
            << periodo.arg(dma(segunda(2).addDays(2)), dma(segunda(2).addDays(2))) +
                   QString::fromUtf8(
                       "Nenhuma cotação começa ou termina neste período - Todas as Moedas");
        // The Sunday ends one week and the Monday starts the next, so two days bring both weeks:
        // twice ten currencies.
        QTest::newRow("a Sunday and a Monday: two weeks")
            << "000" << domingo << segunda(1) << 20
            << periodo.arg(dma(segunda(2)), dma(segunda(1).addDays(6))) + "Todas as Moedas";
        // From a Thursday to the Tuesday of this week: the first week counts by its Sunday, the
        // middle one by both ends and this one by its Monday, which makes three rows.
        QTest::newRow("one currency, three weeks")
            << "978" << segunda(2).addDays(3) << segunda().addDays(1) << 3
            << periodo.arg(dma(segunda(2)), dma(segunda().addDays(6))) +
                   QString::fromUtf8("Moedas de Código \"978\"");
        // The dates cover a whole week, so its Monday and Sunday are both inside; no rows can only
        // mean that this currency has no rate there.
        QTest::newRow("the yuan lacks a week")
            << "795" << segunda(5) << segunda(5).addDays(6) << 0
            << periodo.arg(dma(segunda(5)), dma(segunda(5).addDays(6))) +
                   QString::fromUtf8("Nenhuma cotação começa ou termina neste período - Moedas de "
                                     "Código \"795\"");
        QTest::newRow("long ago")
            << "000" << QDate(2001, 1, 1) << QDate(2001, 1, 31) << 0
            << periodo.arg("01/01/2001", "31/01/2001") +
                   QString::fromUtf8(
                       "Nenhuma cotação começa ou termina neste período - Todas as Moedas");
    }
    void periodos()
    {
        QFETCH(QString, codigo);
        QFETCH(QDate, inicio);
        QFETCH(QDate, fim);
        QFETCH(int, linhas);
        QFETCH(QString, cabecalho);
        TMoedas moedas(*dm);
        // The search is complete when the call returns, so the rows are read at once and the
        // window need not be shown.
        moedas.SQLBusca(codigo, inicio, fim);
        QCOMPARE(moedas.qMoeda().recordCount(), linhas);
        QCOMPARE(moedas.Periodo(), cabecalho);
    }

    // The search dialog: three aligned lists, a period checked before the search, and its last
    // dates kept by the browser.
    void pesquisa()
    {
        DialogScript dialogs;
        TMoedas moedas(*dm);
        TMoedasBusca busca(dm->dbt_tec(), segunda(1), segunda(1).addDays(6), &moedas);
        QStringList buscas;
        // Notes each search before passing it on to the browser, so the test can check both what
        // the dialog asked for and what came back.
        busca.SetOnSqlBusca([&](const QString &codigo, const QDate &inicio, const QDate &fim) {
            buscas << codigo + " " + dma(inicio) + " " + dma(fim);
            moedas.SQLBusca(codigo, inicio, fim);
        });
        TFrameMoedas *lista = busca.FrameMoedas1();
        // Position 0 stands for all currencies in each of the three lists. That makes twelve
        // entries for eleven currencies, and puts the third currency at position 3.
        QCOMPARE(lista->ComboCodigo()->itemText(0), QStringLiteral("000"));
        QCOMPARE(lista->ComboMoeda()->itemText(0), QStringLiteral("Todas as moedas"));
        QCOMPARE(lista->ComboSwift()->itemText(0), QStringLiteral("---"));
        QCOMPARE(lista->ComboMoeda()->count(), 12); // all eleven, the one without rates too
        // The third symbol chooses the third code and name.
        QComboBox *swift = lista->ComboSwift();
        swift->setCurrentIndex(3);
        // Emitted by hand because setCurrentIndex does not send activated; the other two lists
        // move on this signal.
        emit swift->activated(3);
        QCOMPARE(lista->ComboCodigo()->currentText(), QStringLiteral("220"));
        QCOMPARE(lista->ComboMoeda()->currentText(), QStringLiteral("DOLAR DOS EUA"));

        w<QAbstractButton>(&busca, "BtnExecuta")->click();
        QCOMPARE(buscas, QStringList{"220 " + dma(segunda(1)) + " " + dma(segunda(1).addDays(6))});
        QCOMPARE(moedas.qMoeda().recordCount(), 1);

        // A start after the end runs nothing.
        w<QDateEdit>(&busca, "DataInicial")->setDate(segunda().addDays(1));
        w<QDateEdit>(&busca, "DataFinal")->setDate(segunda());
        w<QAbstractButton>(&busca, "BtnExecuta")->click();
        QCOMPARE(dialogs.texts(), QStringList{QString::fromUtf8(
                                      "A Data Inicial deve ser MENOR ou IGUAL à Data Final!")});
        // Still the single search from before: the message came instead of a second one.
        QCOMPARE(buscas.size(), 1);
        // The button stays usable, so the dates can be corrected and the search tried again.
        QVERIFY(w<QAbstractButton>(&busca, "BtnExecuta")->isEnabled());

        // "Atual" searches today: the week's rate when it starts or ends today.
        w<QAbstractButton>(&busca, "BitBtn1")->click();
        QCOMPARE(buscas.last(),
                 "220 " + dma(QDate::currentDate()) + " " + dma(QDate::currentDate()));
        // Qt counts Monday as 1 and Sunday as 7, the days on which a week starts or ends. On a
        // Wednesday, for example, the search for today finds no row.
        const int diaDaSemana = QDate::currentDate().dayOfWeek();
        QCOMPARE(moedas.qMoeda().recordCount(), diaDaSemana == 1 || diaDaSemana == 7 ? 1 : 0);

        // Closed with other dates, not searched: the browser takes them for the next search.
        w<QDateEdit>(&busca, "DataInicial")->setDate(segunda(4));
        // Closing without a search keeps the dates in the fields: the start just typed, and the
        // end that the "Atual" button had set to today.
        busca.reject();
        QCOMPARE(busca.DtInicial(), segunda(4));
        QCOMPARE(busca.DtFinal(), QDate::currentDate());
    }

    void pesquisaPelaJanela()
    {
        TMoedas moedas(*dm);
        // The click further down opens a modal dialog and returns only when that closes. A timer
        // queued beforehand fires inside the dialog's event loop, where it can fill in the fields,
        // search and close it.
        QTimer::singleShot(0, this, [] {
            auto *busca = qobject_cast<TMoedasBusca *>(QApplication::activeModalWidget());
            QVERIFY(busca);
            w<QDateEdit>(busca, "DataInicial")->setDate(segunda(3));
            w<QDateEdit>(busca, "DataFinal")->setDate(segunda(3));
            w<QAbstractButton>(busca, "BtnExecuta")->click();
            busca->reject();
        });
        w<QAbstractButton>(&moedas, "btnPesquisa")->click();
        // One Monday brings the ten rates that start on it, and the browser keeps the dates
        // searched rather than the full week.
        QCOMPARE(moedas.qMoeda().recordCount(), 10);
        QCOMPARE(moedas.Inicio(), segunda(3));
        QCOMPARE(moedas.Fim(), segunda(3));
    }

    // The report of the rows selected in the grid holds exactly those rows; its preview saves
    // them as a table too.
    void relatorioDasSelecionadas()
    {
        auto moedas = abre();
        seleciona(*moedas, {2, 6});
        const QString pdf = m_dir.filePath("selecionadas.pdf");
        const QString csv = m_dir.filePath("selecionadas.csv");
        DialogScript dialogs;
        // The answers are used in the order queued: the path of the first save, the OK to its
        // message, then the path of the second save.
        dialogs.answerPath(csv);
        dialogs.answer(QMessageBox::Ok); // "Arquivo salvo com sucesso."
        dialogs.answerPath(pdf);
        bool previa = false;
        QTimer::singleShot(0, this, [&] {
            auto *rel = qobject_cast<TMoedasRel *>(QApplication::activeModalWidget());
            QVERIFY(rel);
            QVERIFY(w<QAbstractButton>(rel, "imprime")->isVisible());
            QVERIFY(!w<QAbstractButton>(rel, "BitBtn4")->isVisible());
            w<QRadioButton>(rel, "rbSelecionadas")->click();
            // Queued before the print click for the same reason as the outer timer: the preview is
            // modal too, and this callback runs inside it.
            QTimer::singleShot(0, this, [&] {
                QWidget *janela = QApplication::activeModalWidget();
                previa =
                    janela && janela->windowTitle() == QString::fromUtf8("Relatório de Moedas");
                if (janela) {
                    auto *salvar = w<QAbstractButton>(janela, "ToolButton1");
                    // The first click saves the table and the second the PDF, following the two
                    // paths queued above.
                    salvar->click();
                    salvar->click();
                    janela->close();
                }
            });
            w<QAbstractButton>(rel, "imprime")->click();
        });
        w<QAbstractButton>(moedas.get(), "btnImprimir")->click();
        // Shows that the inner callback did run and met the preview under its title, and not some
        // other window or none.
        QVERIFY(previa);
        // The save dialog offers the table's formats beside the PDF.
        QCOMPARE(dialogs.seen().value(0).filter.count(QStringLiteral(";;")), 5);
        QFile tabela(csv);
        QVERIFY(tabela.open(QIODevice::ReadOnly));
        // The byte order mark at the start is removed, as it would spoil the comparison of the
        // first heading. trim() drops the final line break, leaving the headings and two rows.
        const QStringList linhas =
            QString::fromUtf8(tabela.readAll()).remove(QChar(0xFEFF)).trimmed().split('\n');
        QCOMPARE(linhas.size(), 3);
        QCOMPARE(linhas[0].trimmed(), QString::fromUtf8("Moeda,COD,Swift,País,Real,Início,Final"));
        QVERIFY2(linhas[1].startsWith("DOLAR DOS EUA,220,"), qPrintable(linhas[1]));
        QVERIFY2(linhas[2].startsWith("IUAN RENMINBI,"), qPrintable(linhas[2]));
        QVERIFY(PdfChecksOut(pdf));
        const QString texto = PdfText(pdf, true);
        QVERIFY2(texto.contains(QString::fromUtf8("Relatório de Moedas")), qPrintable(texto));
        QVERIFY(texto.contains(QString::fromUtf8("Período de ") + dma(segunda())));
        QVERIFY(texto.contains("TEC - base de testes"));
        // Looks for all ten names, so a currency that was not selected but printed fails the test
        // just as a missing one does.
        QStringList listadas;
        for (const QString &nome : NomesDaSemana)
            if (texto.contains(nome))
                listadas << nome;
        QCOMPARE(listadas, (QStringList{"DOLAR DOS EUA", "IUAN RENMINBI"}));
        QVERIFY(texto.contains("0,7000"));
        // No busy cursor may be left on the application after the report.
        QVERIFY(!QApplication::overrideCursor());
    }

    // What stops a report: no selected row, an empty list.
    void relatorioRecusado_data()
    {
        QTest::addColumn<QString>("opcao");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("nothing selected")
            << "rbSelecionadas" << QString::fromUtf8("Não existe moeda selecionada");
        QTest::newRow("empty list")
            << "rbLista" << QString::fromUtf8("Adicione ítens na lista primeiro.");
    }
    void relatorioRecusado()
    {
        QFETCH(QString, opcao);
        QFETCH(QString, mensagem);
        auto moedas = abre();
        // Cleared for both data rows. The second one relies on init() having emptied the saved
        // list.
        seleciona(*moedas, {});
        DialogScript dialogs;
        TMoedasRel rel(*dm, moedas.get());
        // The window is built directly and not by the browser's button, so the test hands it the
        // browser and the dataset before printing.
        rel.SetFormMoedas(moedas.get());
        rel.SetmyDataset(&moedas->qMoeda());
        w<QRadioButton>(&rel, opcao.toLatin1())->click();
        rel.imprimeClick();
        // The whole list is compared: one message, and no other dialog before or after it.
        QCOMPARE(dialogs.texts(), QStringList{mensagem});
    }

    // The list of the report window: three digits, kept once, saved at once; its currencies are
    // the report's rows. Mailed, the report goes as a PDF under its subject.
    void listaEnviadaPorEmail()
    {
        auto moedas = abre();
        DialogScript dialogs;
        mail->clear();
        // Set before the window is built, because it decides which button the window offers:
        // mailing here, printing in relatorioDasSelecionadas.
        dm->ModoEmail = true;
        {
            TMoedasRel rel(*dm, moedas.get());
            rel.SetFormMoedas(moedas.get());
            rel.SetmyDataset(&moedas->qMoeda());
            // This window is never shown, so isVisible() would be false for both buttons.
            // isVisibleTo tells whether a button would appear if the window did.
            QVERIFY(!w<QAbstractButton>(&rel, "imprime")->isVisibleTo(&rel));
            QVERIFY(w<QAbstractButton>(&rel, "BitBtn4")->isVisibleTo(&rel));
            w<QRadioButton>(&rel, "rbLista")->click();
            auto *codigo = w<QLineEdit>(&rel, "Edit1");
            auto *adiciona = w<QAbstractButton>(&rel, "Adiciona");
            QTest::keyClicks(codigo, "97a8");
            QCOMPARE(codigo->text(), QStringLiteral("978")); // digits only
            QVERIFY(adiciona->isEnabled());
            adiciona->click();
            QTest::keyClicks(codigo, "978");
            adiciona->click();
            // Read while the window is still open: the code was stored by the button and not on
            // closing, and adding it twice left one entry.
            QCOMPARE(ConfigSettings::ListaMoedas(), QStringLiteral("978"));
            QTest::keyClicks(codigo, "22");
            // Two digits are too few; the button waits for a code of three.
            QVERIFY(!adiciona->isEnabled());
            w<QAbstractButton>(&rel, "BitBtn4")->click();
        }
        // Read after the block has destroyed the window: the mail mode does not outlast the
        // sending.
        QVERIFY(!dm->ModoEmail);
        QVERIFY(dialogs.seen().isEmpty());
        const QStringList args = mail->arguments();
        QVERIFY(args.contains(QString::fromUtf8("[TEC] - Relatório de Moedas")));
        const int anexo = int(args.indexOf("--attach"));
        QVERIFY(anexo >= 0);
        QVERIFY(PdfChecksOut(args.value(anexo + 1)));
        // One page of A4 upright, whose size in points is 595 by 842.
        QCOMPARE(PdfPageSizes(args.value(anexo + 1)), QList<QSize>{QSize(595, 842)});

        // A new window shows the list; the report of the list has the euro only.
        TMoedasRel outra(*dm, moedas.get());
        QCOMPARE(outra.Opcoes()->Lista(), QStringList{"978"});
        // Of the ten rows in the browser only those whose code is in the list remain, here the one
        // for 978. The empty argument is the selection, which plays no part in this choice.
        const auto linhas =
            Moedas::Linhas(moedas->qMoeda(), Moedas::Opcao::DaLista, {}, outra.Opcoes()->Lista());
        QCOMPARE(linhas.size(), 1);
        QCOMPARE(linhas[0].value("descricao").toString(), QStringLiteral("EURO"));
        QCOMPARE(linhas[0].value("pini").toString(), dma(segunda()));
    }

    // The document of three selected rows: a table of four rows and seven columns, headings
    // first, in an OpenDocument text under the name chosen.
    void documentoDasSelecionadas()
    {
        auto moedas = abre();
        // By their place in the week's list these are DOLAR AUSTRALIANO, EURO and REAL, and the
        // document must keep that order.
        seleciona(*moedas, {0, 3, 9});
        DialogScript dialogs;
        // Given without an extension; the export adds ".odt", which is why the file is read under
        // the longer name.
        const QString arquivo = m_dir.filePath("moedas");
        dialogs.answerPath(arquivo);
        QTimer::singleShot(0, this, [&] {
            auto *exp = qobject_cast<TMoedasExp *>(QApplication::activeModalWidget());
            QVERIFY(exp);
            // Several selected rows choose "Somente selecionadas".
            QVERIFY(w<QRadioButton>(exp, "rbSelecionadas")->isChecked());
            w<QAbstractButton>(exp, "imprime")->click();
        });
        w<QAbstractButton>(moedas.get(), "btnExportar")->click();
        // Entry 0 is the file dialog and entry 1 the message. value() gives an empty text if the
        // message never came, so the comparison fails in an orderly way.
        QCOMPARE(dialogs.texts().value(1), QStringLiteral("Arquivo exportado com sucesso!"));
        const QList<QStringList> tabelas = tabelasOdt(arquivo + ".odt");
        QCOMPARE(tabelas.size(), 1);
        QVERIFY(textoOdt(arquivo + ".odt").contains("Cadastro de moedas - Moedas Selecionadas"));
        const QStringList &linhas = tabelas[0];
        QCOMPARE(linhas.size(), 4);
        QCOMPARE(linhas[0], QString::fromUtf8("MOEDA|COD|SWIFT|PAÍS|COTAÇÃO/REAL|INÍCIO|FINAL"));
        QCOMPARE(linhas[1], QStringLiteral("DOLAR AUSTRALIANO|150|AUD|AUSTRALIA|3,3000|%1|%2")
                                .arg(dma(segunda()), dma(segunda().addDays(6))));
        // Only the first fields of the row are compared, the name and the code; the row above has
        // been checked in full.
        QCOMPARE(linhas[2].section('|', 0, 1), QStringLiteral("EURO|978"));
        QCOMPARE(linhas[3].section('|', 0, 0), QStringLiteral("REAL"));
        QVERIFY(!QApplication::overrideCursor());
    }

    // A target that cannot be written: the reason, and no file half written.
    void documentoSemDestino()
    {
        auto moedas = abre();
        DialogScript dialogs;
        // The directory "nao" does not exist below the temporary one, so the file cannot be
        // created.
        const QString arquivo = m_dir.filePath("nao/existe.odt");
        dialogs.answerPath(arquivo);
        TMoedasExp exp(moedas.get());
        exp.SetMoedas(moedas.get());
        exp.imprimeClick();
        // The file dialog and then the error, which names the path; no success message follows.
        QCOMPARE(dialogs.seen().size(), 2);
        QCOMPARE(dialogs.seen()[1].kind, Dialogs::Kind::Critical);
        QVERIFY(dialogs.texts()[1].contains(arquivo));
        QVERIFY(!QFile::exists(arquivo));

        // A cancelled dialog writes nothing and says nothing.
        dialogs.clear();
        // After clear() no path is queued, so the file dialog ends as cancelled and is the only
        // one recorded.
        exp.imprimeClick();
        QCOMPARE(dialogs.seen().size(), 1);
    }

    // A rate whose text is no number is listed, printed and exported as it stands.
    void taxaQueNaoEhNumero()
    {
        TestServer &server = TestServer::instance();
        // The currency goes in before the rate that refers to it. The rate's week in 2002 lies far
        // from those the other tests search.
        server.exec("INSERT INTO codpais (cod, codigo, descricao, simbolo, pais) VALUES "
                    "(98, '003', 'MOEDA SEM TAXA', 'XXX', 'LUGAR NENHUM')");
        server.exec("INSERT INTO codfator (codpais, fator, dtini, dtfim) VALUES "
                    "(98, 'n/d', '2002-01-07', '2002-01-13')");
        // Deletes the rate first and then its currency, on every way out. A currency left behind
        // would upset the count of twelve in pesquisa.
        const auto limpa = qScopeGuard([&] {
            server.exec("DELETE FROM codfator WHERE codpais = 98");
            server.exec("DELETE FROM codpais WHERE cod = 98");
        });
        TMoedas moedas(*dm);
        moedas.SQLBusca("003", QDate(2002, 1, 7), QDate(2002, 1, 7));
        QCOMPARE(moedas.DBGrid1()->model()->index(0, 3).data().toString(), QStringLiteral("n/d"));
        const auto linhas = Moedas::Linhas(moedas.qMoeda(), Moedas::Opcao::Todas, {}, {});
        QCOMPARE(linhas.size(), 1);
        QCOMPARE(linhas[0].value("Fator").toString(), QStringLiteral("n/d"));
        RepMoedas::Relatorio relatorio(dm->dbt_tec(), moedas.Periodo(), linhas);
        QCOMPARE(relatorio.Prepara(), 1);
        const QString arquivo = m_dir.filePath("sem-taxa.odt");
        MoedasExp::Grava(*MoedasExp::Documento(moedas.Periodo(), linhas), arquivo);
        // Row 0 holds the headings, so the currency is in row 1. The rate is still "n/d", while
        // the dates have become day/month/year.
        QCOMPARE(tabelasOdt(arquivo).value(0).value(1),
                 QStringLiteral("MOEDA SEM TAXA|003|XXX|LUGAR NENHUM|n/d|07/01/2002|13/01/2002"));
    }

    // A period without rates still prints its page, with the heading that says so.
    void relatorioVazio()
    {
        TMoedas moedas(*dm);
        moedas.SQLBusca("000", QDate(2001, 1, 1), QDate(2001, 1, 31));
        RepMoedas::Relatorio relatorio(
            dm->dbt_tec(), moedas.Periodo(),
            Moedas::Linhas(moedas.qMoeda(), Moedas::Opcao::Todas, {}, {}));
        // One page even with no rows. The pages written below are the ones made here, so this call
        // has to come first.
        QCOMPARE(relatorio.Prepara(), 1);
        const QString pdf = m_dir.filePath("vazio.pdf");
        relatorio.report().sharedPages()->writePdf(pdf);
        QVERIFY(PdfChecksOut(pdf));
        QVERIFY(
            PdfText(pdf, true).contains(QString::fromUtf8("Nenhuma cotação começa ou termina")));
    }

    void ajudaAusente()
    {
        TestServer::instance().exec("DELETE FROM system WHERE cod = 96");
        DialogScript dialogs;
        TMoedas moedas(*dm);
        w<QAbstractButton>(&moedas, "btnAjuda")->click();
        // The help row goes back right after the click and before the checks, since a failed check
        // returns at once and would leave the row missing for whatever runs next.
        TestServer::instance().exec("INSERT INTO system (C, COD, Descricao, Conteudo) VALUES "
                                    "(96, 96, 'Moedas', '{\\\\rtf1 Ajuda: moedas.\\\\par}')");
        QCOMPARE(dialogs.seen().size(), 1);
        QVERIFY(
            dialogs.texts()[0].startsWith(QString::fromUtf8("Arquivo de ajuda não encontrado")));
    }
};

// Qt Test runs the private slots in the order of their declaration, so the help row is removed and
// restored only after the other tests.
QTEST_MAIN(tst_Moedas)
#include "tst_Moedas.moc"
