/*
 * Tests the Excel export of the estimate at two levels: the sheet model that ExcelTools builds in
 * memory, and the files that ExportaExcel writes, read back through Workbook. The layout tests
 * load a template, add blocks and compare cells and merges without using a worksheet. The export
 * tests copy a fixture worksheet into the station's work tables with abre, queue an answer for the
 * save dialog and run GeraXls. Figures are then compared with fixed texts or with the same
 * calculation made through dm. Qt Test calls init and cleanup around each test, so every one
 * starts from a reset database and a new dm.
 */
#include "DravikDb.h"

#include "calculator/CalculoTrabalho.h"
#include "calculator/calculo/Formatos.h"
#include "calculator/reports/DadosEstimativa.h"
#include "calculator/reports/ExcelTools.h"
#include "calculator/reports/ExportaExcel.h"
#include "calculator/reports/QuadrosEstimativa.h"
#include "common/VelmTools.h"
#include "platform/Error.h"
#include "platform/dataset/SqlDataset.h"
#include "platform/sheet/SheetModel.h"
#include "tests/support/DialogScript.h"
#include "tests/support/Workbook.h"

#include <QDir>
#include <QJsonArray>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using sheet::Range;

namespace {

// Turns a name such as "B15" into a one-cell range to get its row and column. Tests rely on an
// empty result to show that a cell has no text.
QString celula(const sheet::SheetModel &m, const char *nome)
{
    const Range r = Range::fromNames(QLatin1String(nome), QLatin1String(nome));
    return m.text(r.firstRow, r.firstColumn);
}

// Looks for a merge with exactly these two corners. A larger merge that covers the same cells does
// not count.
bool mesclado(const sheet::SheetModel &m, const char *primeira, const char *ultima)
{
    return m.merges().contains(Range::fromNames(QLatin1String(primeira), QLatin1String(ultima)));
}

} // namespace

// The spreadsheet export: the template, the blocks below it, and the workbooks of the fixture's
// worksheets read back by openpyxl.
class tst_ExportaExcel : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Created by init and released by cleanup, so it is valid only while a test is running.
    std::unique_ptr<TdmCalculo> dm;

    // Makes the given fixture worksheet the one being worked on. Changes made by SQL to the
    // planilha table must come before this call, because the export works on the copy taken here.
    void abre(const char *codigo)
    {
        // Clears the station's work data first, so that the copy below does not land on top of an
        // earlier worksheet.
        dm->ApagaTrabalhoEstacao();
        const auto planilha = dm->LocalizaPlanilha(QLatin1String(codigo));
        QVERIFY(planilha);
        dm->CopiaParaTrabalho(*planilha);
    }
    // Exports the open worksheet to `nome` in the test folder and reads it back.
    Workbook exporta(TipoPlanilha tipo, const QString &nome, DialogScript &dialogs)
    {
        // The path has to be queued before GeraXls runs, since the save dialog is answered from
        // the script during that call.
        const QString arquivo = m_dir.filePath(nome);
        dialogs.answerPath(arquivo);
        const ExportaExcel::Resultado r = ExportaExcel::GeraXls(*dm, tipo, nullptr);
        if (r != ExportaExcel::Resultado::Gerado)
            qWarning() << dialogs.texts();
        // Any result other than Gerado gives a default Workbook, so callers check ok() before they
        // look at cells.
        return r == ExportaExcel::Resultado::Gerado ? Workbook::read(arquivo) : Workbook{};
    }

private slots:
    void initTestCase()
    {
        // The expected texts are Brazilian, as in 5.000,00, and exportaMultipla also reads cell
        // texts back into numbers through the default QLocale.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // Declared before the first use of the server so that a script is in place for any dialog
        // raised while the server starts.
        DialogScript settingsCreated;
        TestServer::instance();
    }
    void init()
    {
        // Undoes the UPDATE statements of the previous test. It comes before startCalculo so that
        // the new dm opens on the restored data.
        TestServer::instance().resetDatabase();
        // The second argument, "st", is the station key under which the work row is stored; falhas
        // uses the same value in its WHERE clause.
        dm = startCalculo({QStringLiteral("0"), QStringLiteral("st")});
    }
    // Drops dm at the end of each test, before the next init resets the database under it.
    void cleanup() { dm.reset(); }

    // The templates: the header area's labels and merges (template 2's a row lower, below it
    // an addition and the value table), Arial 8 text cells with thin borders, column A hidden,
    // A4 with the margins, no grid printed; as the files the list window writes, read back.
    void modelo_data()
    {
        // In the cell=text entries, nothing after the equals sign means that the cell must be
        // empty.
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QStringList>("celulas"); // cell=text
        QTest::addColumn<QStringList>("mesclas");
        QTest::addColumn<QString>("moldura"); // a cell of a labelled area
        // The header of this template ends at row 14. B15 must be empty because the blocks that
        // ExcelQuadroGeral adds start below it.
        QTest::newRow("dvk1")
            << "dvk1"
            << QStringList{"B1=CLIENTE : ", "J2=DATA : ",           "B6=MOEDA 220",
                           "K5=MOEDA 220",  "H14=TOTAL DE DÉBITOS", "B14=IMPOSTOS CALCULADOS SOBRE",
                           "B15="}
            << QStringList{"C1:L1", "C2:I2", "K2:L2",   "B3:L3",  "G4:G14",
                           "H4:L4", "E5:F5", "H13:I13", "B13:D13"}
            << "E10";
        // Header cells sit one row lower than in dvk1, for example the total at H15 instead of
        // H14. Row 57 closes the value table, so B58 must be empty.
        QTest::newRow("dvk2") << "dvk2"
                              << QStringList{"B1=CLIENTE : ",
                                             "B5=COTAÇÕES",
                                             "B7=DOLAR DOS ESTADOS UNIDOS (220)",
                                             "H15=TOTAL DE DÉBITOS",
                                             "B19=ADIÇÃO 001",
                                             "B20=NCM / SH",
                                             "B24=TEC",
                                             "B26=BASE PARA CALCULO",
                                             "K28=ICMS (%)",
                                             "B33=QUADRO  GERAL DE VALORES",
                                             "I34=(%) DO TOTAL",
                                             "B35=FOB",
                                             "B57=TOTAL DA PLANILHA",
                                             "B58="}
                              << QStringList{"C1:L1",   "B3:L4",   "G5:G15",  "H5:L5",
                                             "B7:D7",   "H14:I14", "B19:L19", "C21:L23",
                                             "B26:B29", "B33:L33", "B57:D57", "K57:L57"}
                              << "E27";
    }
    void modelo()
    {
        QFETCH(QString, nome);
        QFETCH(QStringList, celulas);
        QFETCH(QStringList, mesclas);
        QFETCH(QString, moldura);
        const sheet::SheetModel m = ExcelTools::Modelo(nome);
        QCOMPARE(m.name(), QStringLiteral("ESTIMATIVA"));
        // The split is made at the first equals sign only: the part before it is the cell name and
        // everything after it is the expected text.
        for (const QString &c : celulas)
            QCOMPARE(celula(m, qPrintable(c.section('=', 0, 0))), c.section('=', 1));
        for (const QString &mescla : mesclas)
            QVERIFY2(mesclado(m, qPrintable(mescla.section(':', 0, 0)),
                              qPrintable(mescla.section(':', 1))),
                     qPrintable(mescla));
        // A template name that does not exist must raise TecError instead of giving back an empty
        // sheet.
        QVERIFY_THROWS_EXCEPTION(TecError, ExcelTools::Modelo(QStringLiteral("dvk9")));

        // Writes the templates as .dvt files into the test folder. The one for this row is read
        // back to show that the file matches the model in memory.
        ExcelTools::GravaModelos(m_dir.path());
        const Workbook w = Workbook::read(m_dir.filePath(nome + QStringLiteral(".dvt")));
        QVERIFY2(w.ok(), qPrintable(w.error));
        QCOMPARE(w.sheets(), QStringList{QStringLiteral("ESTIMATIVA")});
        // Only the number of merges is compared with the file; their exact corners were checked on
        // the model above.
        QCOMPARE(w.merges().size(), m.merges().size());
        // Entries that expect an empty cell are skipped here, having been checked on the model
        // already.
        for (const QString &c : celulas) {
            if (!c.endsWith('='))
                QCOMPARE(w.cell(c.section('=', 0, 0)), c.section('=', 1));
        }
        const QJsonObject estilo = w.style(moldura);
        QCOMPARE(estilo.value("font").toString(), QStringLiteral("Arial"));
        QCOMPARE(estilo.value("size").toDouble(), 8.0);
        // "@" is Excel's text format, which keeps the cell contents as written instead of reading
        // them as numbers or dates.
        QCOMPARE(estilo.value("numfmt").toString(), QStringLiteral("@"));
        QVERIFY(estilo.value("wrap").toBool());
        QCOMPARE(estilo.value("borders").toArray().first().toString(), QStringLiteral("thin"));
        QVERIFY(w.columns().value("A").toObject().value("hidden").toBool());
        QCOMPARE(w.page().value("right").toDouble(), 0.24);
        QCOMPARE(w.page().value("top").toDouble(), 0.52);
        QVERIFY(!w.page().value("gridlines").toBool());
    }

    // Where the blocks go for 0, 1 and 2 additions, with and without another currency.
    void blocos_data()
    {
        QTest::addColumn<int>("itens");
        QTest::addColumn<QString>("moeda");
        QTest::addColumn<QStringList>("esperado"); // cell=text
        // With no additions nothing is placed below the header, so row 16 stays empty and only the
        // currency title in L5 is filled in.
        QTest::newRow("nenhuma") << 0 << "978" << QStringList{"L5=MOEDA 978", "B16=", "B15="};
        QTest::newRow("uma") << 1 << ""
                             << QStringList{"B16=ADIÇÃO 001",
                                            "B17=NCM / SH",
                                            "C17=DESCRIÇÃO",
                                            "B22=TEC",
                                            "H22=UNIDADE DE MEDIDA",
                                            "K22=TRAT. ADMINISTRAT",
                                            "B24=BASE PARA CALCULO",
                                            "G24=ARMAZENAGEM (%)",
                                            "K26=ICMS (%)",
                                            "B28=QUADRO  GERAL DE VALORES",
                                            "I29=(%) DO TOTAL",
                                            "K29=",
                                            "B30=FOB",
                                            "B51=OUTROS DEBITOS",
                                            "B52=TOTAL DO ITEM",
                                            "L5="};
        QTest::newRow("duas") << 2 << "978"
                              << QStringList{"B16=QUADRO  GERAL DE VALORES",
                                             "I17=MOEDA 978",
                                             "K17=(%) DO TOTAL",
                                             "B18=FOB",
                                             "B40=TOTAL DO ITEM",
                                             "B42=ADIÇÃO 001",
                                             "B80=ADIÇÃO 002",
                                             "B56=FOB",
                                             "B116=TOTAL DO ITEM",
                                             "L5=MOEDA 978"};
    }
    void blocos()
    {
        QFETCH(int, itens);
        QFETCH(QString, moeda);
        QFETCH(QStringList, esperado);
        ExcelTools excel;
        // The template must be loaded first, as the blocks are added below its header.
        excel.AbreExcel(QStringLiteral("dvk1"));
        // The row passed is the one above the first title: 15 puts the first title in row 16.
        excel.ExcelQuadroGeral(15, itens, moeda);
        for (const QString &e : esperado) {
            const QString nome = e.section('=', 0, 0);
            QCOMPARE(celula(excel.Planilha(), qPrintable(nome)), e.section('=', 1));
        }
        // These merges belong to the single-addition layout, where the block starts right below
        // the header; with more additions the same rows hold the totals table.
        if (itens == 1) {
            QVERIFY(mesclado(excel.Planilha(), "B18", "B21"));
            QVERIFY(mesclado(excel.Planilha(), "C18", "L21"));
            QVERIFY(mesclado(excel.Planilha(), "B24", "B27"));
            QVERIFY(mesclado(excel.Planilha(), "K52", "L52"));
        }
    }

    // Checks the addition number beyond three digits and the layout of the debit table, which
    // grows with the number of debits.
    void numeracaoEDebitos()
    {
        ExcelTools excel;
        excel.AbreExcel(QStringLiteral("dvk1"));
        excel.ExcelQuadroGeral(15, 1000, {}); // totals, then blocks from row 41
        // The title of addition 1000 is in row 42 + 38 * 999 = 38004. Only the last three digits
        // of the number are shown, hence 000.
        QCOMPARE(celula(excel.Planilha(), "B38004"), QStringLiteral("ADIÇÃO 000"));
        // Title in row 60, column headings in 61, the three debits in 62 to 64 and the total in
        // 65. With no other currency the heading in G61 stays empty.
        excel.ExcelDebitos(60, 3, {});
        const sheet::SheetModel &m = excel.Planilha();
        QCOMPARE(celula(m, "B60"), QStringLiteral("OUTROS DÉBITOS"));
        QCOMPARE(celula(m, "G61"), QString());
        QCOMPARE(celula(m, "B65"), QStringLiteral("TOTAL DE DÉBITOS"));
        QVERIFY(mesclado(m, "B60", "G60"));
        // Counting instead of just searching also catches the same merge being added twice.
        QCOMPARE(m.merges().count(Range::fromNames("B61", "D61")), 1);
        QVERIFY(mesclado(m, "B64", "D64"));
        QVERIFY(mesclado(m, "B65", "D65"));
    }

    // The single-addition worksheet's workbook: header, its addition, its debits; the small
    // debit table of the header cleared; every value a text.
    void exportaUnica()
    {
        abre("0000010000");
        DialogScript dialogs;
        const Workbook w =
            exporta(TipoPlanilha::AdicaoUnica, QStringLiteral("cavalos.xlsx"), dialogs);
        QVERIFY2(w.ok(), qPrintable(w.error));
        // The save dialog must be the only one shown. It proposes the worksheet's own file name in
        // the GetTecFolder folder, whatever path the script then answers.
        QCOMPARE(dialogs.seen().size(), 1);
        QCOMPARE(dialogs.seen().first().kind, Dialogs::Kind::SaveFile);
        QCOMPARE(dialogs.seen().first().text, GetTecFolder() + QStringLiteral("cavalos.xlsx"));
        QCOMPARE(dialogs.seen().first().filter, QStringLiteral("Arquivos do Excel (*.xlsx)"));

        const QString hoje = QDate::currentDate().toString("dd/MM/yyyy");
        // The figures tie up with each other. E30 is 5.000,00 reais, which at the rate of
        // 5,0000000 gives 1.000,00 dollars in G30. E41 is 2,10% of the 5.550,00 in E36, that is
        // 116,55. The item total in E52 is 5.550,00 + 2.047,43 + 125,00 + 154,23 + 800,00 =
        // 8.676,66, and I30 is the share of E30 in it, 57,63%.
        const QStringList esperado{"C1=IMPORTADORA TESTE",
                                   "C2=ANA",
                                   "K2=" + hoje,
                                   "B6=DOLAR DOS EUA (220)",
                                   "E6=5,0000000",
                                   "B7=",
                                   "E7=",
                                   "E10=450,0000000",
                                   "E11=0001",
                                   "E12=REAL (790)",
                                   "E13=% FOB",
                                   "E14=CIF + CAPATAZIA",
                                   "B18=0101.21.00",
                                   "C18=-- Reprodutores de raça pura",
                                   "C23=0",
                                   "D23=NT",
                                   "H23=UN",
                                   "J23=NÃO",
                                   "C25=450,0000000",
                                   "E25=1",
                                   "G25=0,0000000",
                                   "I25=MARÍTIMO",
                                   "K25=NENHUM",
                                   "G27=2,10",
                                   "I27=9,65",
                                   "K27=18,00",
                                   "E30=5.000,00",
                                   "G30=1.000,00",
                                   "I30=57,63",
                                   "K30=",
                                   "E36=5.550,00",
                                   "I36=",
                                   "E41=116,55",
                                   "E45=2.047,43",
                                   "E48=125,00",
                                   "E49=154,23",
                                   "E51=800,00",
                                   "G51=160,00",
                                   "E52=8.676,66",
                                   "B56=OUTROS DÉBITOS",
                                   "B58=Despachante",
                                   "E58=800,00",
                                   "F58=160,00",
                                   "G58=",
                                   "B59=TOTAL DE DÉBITOS",
                                   "E59=800,00",
                                   "F59=160,00",
                                   "G57="};
        // The cell name is put in front of both sides so that a failure message tells which cell
        // differs.
        for (const QString &e : esperado)
            QCOMPARE(e.section('=', 0, 0) + "=" + w.cell(e.section('=', 0, 0)), e);
        // This date is only required to be valid in the dd/MM/yyyy form; its value is not fixed by
        // the test.
        const QString data = w.cell("E5");
        QVERIFY(QDate::fromString(data, "dd/MM/yyyy").isValid());

        // The cleared rectangle holds nothing, merges nothing and has black borders.
        for (const QString &nome : w.cells().keys()) {
            const Range r = Range::fromNames(nome, nome);
            QVERIFY2(!Range::fromNames("G4", "L14").contains(r.firstRow, r.firstColumn),
                     qPrintable(nome));
            // openpyxl reports "s" for a text cell. A figure written as a number would show
            // another type and fail here.
            QCOMPARE(w.type(nome), QStringLiteral("s"));
        }
        // Testing for intersection also catches a merge that only partly reaches into the
        // rectangle. Taking the last section lets a range written as a single cell name work too.
        for (const QString &m : w.merges())
            QVERIFY2(!Range::fromNames(m.section(':', 0, 0), m.section(':', -1))
                          .intersects(Range::fromNames("G4", "L14")),
                     qPrintable(m));
        QCOMPARE(w.style("J9").value("borders").toArray().toVariantList(),
                 QVariantList({"thin", "thin", "thin", "thin"}));
        QCOMPARE(w.merges().count("B57:D57"), 1);
        // removeDuplicates returns how many entries it removed, so zero means that no merge is
        // repeated.
        QCOMPARE(w.merges().removeDuplicates(), 0);

        // Another reader opens it.
        const QString xlsx2csv = QStandardPaths::findExecutable(QStringLiteral("xlsx2csv"));
        // This check runs only where xlsx2csv is installed; otherwise it is passed over without
        // failing the test.
        if (!xlsx2csv.isEmpty())
            QCOMPARE(QProcess::execute(
                         xlsx2csv, {m_dir.filePath("cavalos.xlsx"), m_dir.filePath("cavalos.csv")}),
                     0);
    }

    // Every figure of the value rows is the one the form shows, also where converting a base
    // in reais at once would differ by a centavo from the sum of its converted parts (the
    // dollar at 5,0123456 and a capatazia of 77,77 reais give a BASE II of 1.125,52 dollars,
    // not 1.125,51).
    void exportaOQueAFormaMostra()
    {
        // Has to run before abre, which copies the worksheet to the work tables. The next init
        // restores the row.
        TestServer::instance().exec(
            "UPDATE planilha SET MOEDA = NULL, COTACAOUSD = 5.0123456, COTACAOFOB = 5.0123456, "
            "COTACAOFRE = 5.0123456, COTACAOSEG = 5.0123456, VALORCAPAT = 77.77, MOEDACAPAT = "
            "'790', COTACAOCAP = 1 WHERE ID = 10000");
        abre("0000010000");
        // Calculated from the same dm that the export uses, so both sides start from the same work
        // data.
        const calculo::Quadro q = CalculoTrabalho::CalculaAdicaoUnica(*dm).quadro;
        QCOMPARE(calculo::textoValor(q.baseII.usd), QStringLiteral("1.125,52"));
        DialogScript dialogs;
        const Workbook w =
            exporta(TipoPlanilha::AdicaoUnica, QStringLiteral("centavo.xlsx"), dialogs);
        QVERIFY2(w.ok(), qPrintable(w.error));
        // The sheet rows follow the order of Quadro::linhas, starting at row 30. The entry at
        // index 6, for instance, is row 36. Changing that order or the block layout moves every
        // row checked here.
        for (size_t i = 0; i < calculo::Quadro::linhas.size(); ++i) {
            const calculo::Quadro::Linha &l = calculo::Quadro::linhas[i];
            const calculo::Valor &v = q.*l.valor;
            const int r = 30 + int(i);
            const QString linha = QString::fromUtf8(l.titulo);
            QCOMPARE(linha + w.cell(QString("E%1").arg(r)), linha + calculo::textoValor(v.br));
            QCOMPARE(linha + w.cell(QString("G%1").arg(r)), linha + calculo::textoValor(v.usd));
            // Rows without a percentage must leave the cell empty, not show zero.
            QCOMPARE(linha + w.cell(QString("I%1").arg(r)),
                     linha + (l.temPercentual ? calculo::textoValor(v.perc) : QString()));
        }
    }

    // The multi-addition worksheet: the worksheet's totals, one block per addition with its
    // shares of the debits and the Siscomex fee, the debits after the last block.
    void exportaMultipla()
    {
        abre("0000010001");
        DialogScript dialogs;
        const Workbook w =
            exporta(TipoPlanilha::AdicoesMultiplas, QStringLiteral("maquinas.xlsx"), dialogs);
        QVERIFY2(w.ok(), qPrintable(w.error));
        // Calculates the estimate again after the export, to have the unrounded values that the
        // cells are compared with.
        const DadosEstimativa d = CalculaEstimativa(*dm, TipoPlanilha::AdicoesMultiplas);
        const calculo::Quadro &q = d.resumo.quadro;

        QCOMPARE(w.cell("B7"), QStringLiteral("EURO (978)"));
        QCOMPARE(w.cell("E7"), QStringLiteral("5,5000000"));
        QCOMPARE(w.cell("E5"), QString()); // rates typed by hand
        QCOMPARE(w.cell("E11"), QStringLiteral("0003"));
        QCOMPARE(w.cell("E13"), QStringLiteral("VALOR"));
        QCOMPARE(w.cell("E14"), QStringLiteral("CIF"));
        // The totals rows copy the summary page: reais, dollars, euros and the percentage.
        QCOMPARE(w.cell("E18"), calculo::textoValor(q.fob.br));
        QCOMPARE(w.cell("I18"), calculo::textoValor(q.fob.me));
        QCOMPARE(w.cell("K18"), calculo::textoValor(q.fob.perc));
        QCOMPARE(w.cell("E40"), calculo::textoValor(q.total.br));
        // The total row and row 24 carry no percentage. Row 24 is the seventh of the table that
        // starts at 18, the same place as the empty I36 of exportaUnica, whose table starts at 30.
        QCOMPARE(w.cell("K40"), QString());
        QCOMPARE(w.cell("K24"), QString());
        // Blocks at 41, 79 and 117; the debits three rows after the last.
        QCOMPARE(w.cell("B44"), QStringLiteral("8471.30.12"));
        QCOMPARE(w.cell("B82"), QStringLiteral("8418.10.00"));
        QCOMPARE(w.cell("B120"), QStringLiteral("1701.14.00"));
        // The last block starts at 117 and its item total is in row 154, so the debit title comes
        // four rows below it, the same distance as from 52 to 56 with a single addition.
        QCOMPARE(w.cell("B158"), QStringLiteral("OUTROS DÉBITOS"));
        QCOMPARE(w.cell("G159"), QStringLiteral("MOEDA 978"));
        QCOMPARE(w.cell("B161"), QStringLiteral("Frete interno"));
        // Total row of the debit table: title in 158, headings in 159 and two debits in 160 and
        // 161. This is the 1650.5 that is shared out below.
        QCOMPARE(w.cell("E162"), QStringLiteral("1.650,50"));

        // Each block's share of the debits by FOB and of the fee by CIF.
        double debitos = 0;
        double siscomex = 0;
        // For each block r is the row above its title: 41, 79 and 117. The fee is in r + 34, the
        // share of the debits in r + 36 and the item total in r + 37. The order of d.itens must
        // match the order of the blocks.
        for (int b = 0; b < 3; ++b) {
            const Linha &item = d.itens[b];
            const int r = 41 + 38 * b;
            // The share stays unrounded here and is rounded only as text, so the sum of the shares
            // comes back to the full amount.
            const double share = item.num("FOBBR") * 1650.5 / d.soma("FOBBR");
            QCOMPARE(w.cell(QString("E%1").arg(r + 36)), calculo::textoValor(share));
            QCOMPARE(w.cell(QString("E%1").arg(r + 34)),
                     calculo::textoValor(item.num("CIFBR") * 214.5 / d.soma("CIFBR")));
            // TOTALITEMBR does not include the debits, so the share is added to get the total
            // shown in the block.
            QCOMPARE(w.cell(QString("E%1").arg(r + 37)),
                     calculo::textoValor(item.num("TOTALITEMBR") + share));
            debitos += share;
            // Adds up the rounded figures as they appear in the sheet, unlike the debits, which
            // are added unrounded.
            siscomex += QLocale().toDouble(w.cell(QString("E%1").arg(r + 34)));
        }
        QCOMPARE(calculo::textoValor(debitos), QStringLiteral("1.650,50"));
        // Three shares, each rounded by up to half a centavo, can together miss the fee by at most
        // one whole centavo. The limit is slightly above 0.01 to leave room for floating-point
        // error.
        QVERIFY2(qAbs(siscomex - 214.5) < 0.011, qPrintable(QString::number(siscomex)));
        for (const QString &nome : w.cells().keys())
            QCOMPARE(w.type(nome), QStringLiteral("s"));
    }

    // An empty file name stops before anything; a cancelled dialog writes nothing; a place
    // that cannot be written is reported and leaves no file.
    void falhas()
    {
        // A name made only of spaces must count as blank. It is set before abre so that it reaches
        // the work tables.
        TestServer::instance().exec("UPDATE planilha SET ARQUIVO = '   ' WHERE ID = 10000");
        abre("0000010000");
        {
            DialogScript dialogs;
            QCOMPARE(ExportaExcel::GeraXls(*dm, TipoPlanilha::AdicaoUnica, nullptr),
                     ExportaExcel::Resultado::SemArquivo);
            // The warning is the only dialog expected, so the save dialog must not have been
            // opened.
            QCOMPARE(
                dialogs.texts(),
                QStringList{"ATENÇÃO!!!\r\n\r\nO Arquivo será gerado com o nome selecionado no "
                            "CAMPO \r\nARQUIVO. Por tanto este campo nao deve ficar em branco."});
        }
        // Changes the station's work row directly, so the worksheet does not have to be opened
        // again.
        TestServer::instance().exec("UPDATE planilhatual SET ARQUIVO = 'cavalos' WHERE ip = 'st'");
        // The dataset was loaded before this UPDATE and must be read again to see the new name.
        dm->tbPlanilhaAtu().refresh();
        {
            // Each case has its own DialogScript, so the dialogs counted are those of that case
            // alone.
            DialogScript dialogs; // no path: the dialog is cancelled
            QCOMPARE(ExportaExcel::GeraXls(*dm, TipoPlanilha::AdicaoUnica, nullptr),
                     ExportaExcel::Resultado::Cancelado);
            QCOMPARE(dialogs.seen().size(), 1);
        }
        {
            DialogScript dialogs;
            // The folder in this path does not exist, which makes the write fail after the dialog
            // has been answered.
            dialogs.answerPath(m_dir.filePath("nao-existe/cavalos.xlsx"));
            QCOMPARE(ExportaExcel::GeraXls(*dm, TipoPlanilha::AdicaoUnica, nullptr),
                     ExportaExcel::Resultado::Falhou);
            // The save dialog comes first and the error message second, which is why the text is
            // taken from the last entry.
            QCOMPARE(dialogs.seen().size(), 2);
            QVERIFY2(dialogs.texts().last().contains("Não foi possível gravar o arquivo"),
                     qPrintable(dialogs.texts().last()));
        }
        // The export must not create the missing folder either, and without it no partial file can
        // have been left there.
        QVERIFY(!QFileInfo::exists(m_dir.filePath("nao-existe")));
    }
};

QTEST_MAIN(tst_ExportaExcel)
#include "tst_ExportaExcel.moc"
