/*
 * Prints the estimates of saved worksheets to PDF, turns them back into text and compares the
 * figures with a fresh calculation, with amounts worked by hand and with what the windows show. A
 * test usually changes the saved rows by SQL, copies the worksheet into the station's working rows
 * with `abre`, builds an `Estimativa` from them and reads its pages through `pdf`, `paginas` and
 * `linha`. The preview and the mail program are replaced once for the class by recorders, which
 * keep the page stores and the arguments they were given. The database, the data module and both
 * records start afresh for each test, so the slots do not depend on one another.
 */
#include "DravikDb.h"

#include "calculator/CalculoTrabalho.h"
#include "calculator/DataForm.h"
#include "calculator/QuadroValores.h"
#include "calculator/calculo/Formatos.h"
#include "calculator/reports/DadosEstimativa.h"
#include "calculator/reports/ImpressaoPlanilha.h"
#include "calculator/reports/QuadrosEstimativa.h"
#include "calculator/uAddOnlyOne.h"
#include "calculator/uMoedaFixa.h"
#include "common/DataModuleEmail.h"
#include "common/MapiControl.h"
#include "platform/dataset/SqlDataset.h"
#include "platform/report/PageStore.h"
#include "tests/support/DialogScript.h"
#include "tests/support/RecordingProgram.h"
#include "tests/support/Workbook.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using calculo::textoValor;

namespace {

// The pages as a PDF with its text, as printing to a file makes it.
QString imprimePdf(const report::PageStore &paginas, const QString &arquivo)
{
    // The path is handed back so that the call can stand directly inside one that reads the PDF.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(arquivo);
    paginas.print(&printer);
    return arquivo;
}

// The cells of the table row that starts with `rotulo` in pdftotext's layout, split where two
// or more blanks part them; empty when no line starts so.
QStringList linha(const QString &texto, const QString &rotulo)
{
    // The label has to be followed by a column gap or the end of the line, so "CIF" does not match
    // a row reading "CIF + CAPATAZIA". Anchoring at the start keeps "ICMS" from finding "BASE
    // ICMS". Since \s also covers the form feed, a label at the top of a page is found in joined
    // pages too.
    const QRegularExpression inicio(QStringLiteral("^\\s*") + QRegularExpression::escape(rotulo) +
                                    QStringLiteral("(\\s{2,}|$)"));
    for (const QString &l : texto.split(QLatin1Char('\n'))) {
        // The first matching line wins. Cell 0 is the label itself and the amounts start at 1:
        // "FOB   5.000,00   1.000,00" gives FOB, 5.000,00 and 1.000,00.
        if (inicio.match(l).hasMatch())
            return l.trimmed().split(QRegularExpression(QStringLiteral("\\s{2,}")));
    }
    // Callers read the result with value() or mid(), which give an empty string or list when there
    // are no cells, so a missing row fails a comparison instead of crashing.
    return {};
}

} // namespace

// The printed estimates of the fixture's worksheets: the single-addition one, the
// multi-addition one with its summary and complement, printing and mailing.
class tst_Estimativa : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Stands in for the mail program and records its arguments. It is declared after `m_dir`,
    // where it is created, and so is destroyed before that folder is removed.
    std::unique_ptr<RecordingProgram> mail;
    std::unique_ptr<TdmCalculo> dm;
    // Filled by the callback that replaces the preview. The shared pointers keep the pages alive
    // after the call that made them has returned, so a test can still print them.
    QList<std::shared_ptr<const report::PageStore>> previews;

    void abre(const char *codigo)
    {
        // The station's former working rows go first, so that the estimate sees one worksheet.
        // What is copied is a snapshot: SQL on the saved tables has to run before this call to
        // have an effect on the estimate.
        dm->ApagaTrabalhoEstacao();
        const auto planilha = dm->LocalizaPlanilha(QLatin1String(codigo));
        QVERIFY(planilha);
        dm->CopiaParaTrabalho(*planilha);
    }
    QString pdf(const ImpressaoPlanilha::Estimativa &e, const QString &nome)
    {
        return imprimePdf(*e.Paginas(), m_dir.filePath(nome));
    }
    QStringList paginas(const QString &arquivo)
    {
        // Each page's text ends in a form feed, and the empty piece after the last one must not
        // count as a page. A page with no text at all would be dropped as well.
        return PdfText(arquivo, true).split(QChar(u'\f'), Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase()
    {
        // Amounts are compared as text with a decimal comma, and `estimativaMultipla` reads them
        // back through the default locale, so both depend on this setting.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        DialogScript settingsCreated;
        TestServer::instance();
        mail = std::make_unique<RecordingProgram>(m_dir.path(), QStringLiteral("xdg-email"));
        QVERIFY(mail->ok());
        TMapiControl::setProgram(mail->path());
        // The callback only stores the pages, so printing from a window opens no preview that
        // would wait for the user.
        ImpressaoPlanilha::SetPreview(
            [this](std::shared_ptr<const report::PageStore> p, QWidget *) { previews << p; });
    }
    void cleanupTestCase()
    {
        // The callback holds a pointer to this object and the program path points into its
        // temporary folder, so both are taken back before the object goes.
        ImpressaoPlanilha::SetPreview({});
        TMapiControl::setProgram({});
    }
    void init()
    {
        // Several tests update or delete fixture rows, so the database is rebuilt before the data
        // module connects to it; `cleanup` has released the previous module by then.
        TestServer::instance().resetDatabase();
        dm = startCalculo({QStringLiteral("0"), QStringLiteral("st")});
        previews.clear();
        mail->clear();
    }
    void cleanup() { dm.reset(); }

    // The single-addition estimate holds the addition, every figure the window's "Totais" shows
    // and the debits; the working rows hold the calculation it printed.
    void estimativaUnica()
    {
        abre("0000010000");
        const ImpressaoPlanilha::Estimativa e(*dm, TipoPlanilha::AdicaoUnica);
        const QString arquivo = pdf(e, QStringLiteral("unica.pdf"));
        QVERIFY(PdfChecksOut(arquivo));
        // 595 x 842 points is A4; the list having one element also proves that there is one page.
        QCOMPARE(PdfPageSizes(arquivo), QList<QSize>{QSize(595, 842)});
        const QStringList p = paginas(arquivo);
        QCOMPARE(p.size(), 1);
        const QString t = p.first();
        // The literals are UTF-8 and are converted as such for the comparison; the same pointer
        // serves as the failure message, which then names the missing text.
        for (const char *esperado : {"ESTIMATIVA DO CÁLCULO DA IMPORTAÇÃO",
                                     "Emitido em",
                                     "IMPORTADORA TESTE",
                                     "ANA",
                                     "cavalos",
                                     "0001",
                                     "0101.21.00",
                                     "Reprodutores de raça pura",
                                     "INFORMAÇÕES DA TEC",
                                     "DOLAR DOS ESTADOS UNIDOS (220)",
                                     "5,0000000",
                                     "REAL (790)",
                                     "1 % FOB",
                                     "CIF + CAPATAZIA",
                                     "MARÍTMO",
                                     "ACORDOS",
                                     "QUADRO GERAL DE VALORES",
                                     "OUTROS DÉBITOS",
                                     "Despachante",
                                     "TOTAL DE DÉBITOS:",
                                     "COMENTÁRIOS SOBRE A PLANILHA",
                                     "Planilha de teste",
                                     "TEC - base de testes"})
            QVERIFY2(t.contains(QString::fromUtf8(esperado)), esperado);
        // No other currency: FOB, freight and insurance are in dollars.
        QVERIFY(!t.contains(QStringLiteral("EURO")));

        // The figures of the window's "Totais", row by row.
        const calculo::ResultadoCalculo r = CalculoTrabalho::CalculaAdicaoUnica(*dm);
        // The calculation is run again on the same working rows. Its status is checked first,
        // because the figures compared below mean nothing after a refused calculation.
        QVERIFY(r.status.calculado());
        // The entries hold references into `r.quadro`, so `r` has to outlive the table.
        const struct
        {
            const char *rotulo;
            const calculo::Valor &valor;
        } linhas[] = {{"FOB", r.quadro.fob},
                      {"FRETE", r.quadro.frete},
                      {"SEGURO", r.quadro.seguro},
                      {"CIF", r.quadro.cif},
                      {"II", r.quadro.ii},
                      {"IPI", r.quadro.ipi},
                      {"PIS", r.quadro.pis},
                      {"COFINS", r.quadro.cofins},
                      {"ICMS", r.quadro.icms},
                      {"BASE ICMS", r.quadro.baseIcms},
                      {"AFRMM", r.quadro.afrmm},
                      {"SISCOMEX", r.quadro.siscomex},
                      {"TOTAL DA PLANILHA", r.quadro.total}};
        for (const auto &l : linhas) {
            const QStringList celulas = linha(t, QString::fromUtf8(l.rotulo));
            // The label and three amounts are the least a full row can have; the amounts stand in
            // the order reais, dollars, other currency.
            QVERIFY2(celulas.size() >= 4, qPrintable(QString::fromUtf8(l.rotulo) + "|" + t));
            QCOMPARE(celulas.mid(1, 3),
                     QStringList({textoValor(l.valor.br), textoValor(l.valor.usd),
                                  textoValor(l.valor.me)}));
        }
        // Worked by hand: FOB 1000 x 5, insurance 1 % of FOB, PIS 2,1 % of CIF 5550, AFRMM a
        // quarter of the maritime freight of 500.
        QCOMPARE(linha(t, "FOB").value(1), QStringLiteral("5.000,00"));
        QCOMPARE(linha(t, "SEGURO").value(1), QStringLiteral("50,00"));
        // The CIF is 5000 + 500 + 50 = 5550, and 2,1 % of it is 116,55.
        QCOMPARE(linha(t, "PIS").value(1), QStringLiteral("116,55"));
        QCOMPARE(linha(t, "AFRMM").value(1), QStringLiteral("125,00"));
        QCOMPARE(linha(t, "OUTROS DÉBITOS").value(1), QStringLiteral("800,00"));
        QCOMPARE(linha(t, "Despachante").mid(1),
                 QStringList({"800,00", "160,00", "0,00"})); // converted at 5, no other currency
        // Building the estimate also writes its results to the working rows, FOB in reais among
        // them.
        QCOMPARE(scalar("SELECT FOBBR FROM itematual WHERE ip = 'st'").toDouble(), 5000.0);
        // A NULL and an empty column both pass here, since Qt compares a null string and an empty
        // one as equal.
        QCOMPARE(scalar("SELECT SWIFT FROM planilhatual WHERE ip = 'st'").toString(), QString());
    }

    // Typed rates, a freight in euros, no debits and a comment of blanks still print a whole
    // estimate: the other currency's line and column, no debit block, no comments.
    void estimativaUnicaSemDebitosNemComentarios()
    {
        TestServer &s = TestServer::instance();
        // Changed in the saved row, before `abre` copies it. A null MOEDA is what prints as
        // "99/99/9999". The doubled backslashes reach the server as \r\n, which turns them into
        // real line ends, so the comment holds nothing but white space.
        s.exec("UPDATE planilha SET MOEDA = NULL, MOEDAFRETE = '978', COTACAOFRE = 5.4321, "
               "OBS = '  \\r\\n ' WHERE ID = 10000");
        s.exec("DELETE FROM debito WHERE Planilha = 10000");
        abre("0000010000");
        const ImpressaoPlanilha::Estimativa e(*dm, TipoPlanilha::AdicaoUnica);
        const QString t = paginas(pdf(e, QStringLiteral("sem-debitos.pdf"))).join('\f');
        QVERIFY(t.contains(QStringLiteral("99/99/9999")));
        QVERIFY2(t.contains(QStringLiteral("EURO (978)")), qPrintable(t));
        QVERIFY(t.contains(QStringLiteral("5,4321000")));
        QVERIFY(t.contains(QStringLiteral("MOEDA 978")));
        QVERIFY(!t.contains(QStringLiteral("TOTAL DE DÉBITOS")));
        QVERIFY(!t.contains(QStringLiteral("COMENTÁRIOS")));
        // The row of the general table stays when the debit block is left out, with zeros in its
        // four columns.
        QCOMPARE(linha(t, QStringLiteral("OUTROS DÉBITOS")).mid(1),
                 QStringList({"0,00", "0,00", "0,00", "0,00"}));
        // The freight in euros: 100 at 5,4321 is 543,21 reais, 100,00 euros.
        QCOMPARE(linha(t, "FRETE").mid(1, 3),
                 QStringList({"543,21", textoValor(543.21 / 5), "100,00"}));
        // A rate or total of zero used as a divisor would show up as one of these words. The
        // search is case-sensitive, so the "INF" of "INFORMAÇÕES" does not set it off.
        QVERIFY(!t.contains(QStringLiteral("inf")) && !t.contains(QStringLiteral("nan")));
    }

    // A comment longer than a page goes on over the next pages: every line once, under the page
    // header and above the footer of each page.
    void comentarioLongo()
    {
        QStringList linhas;
        // 150 lines are enough to need at least three pages, so that one page both takes over the
        // comment and passes it on.
        for (int i = 1; i <= 150; ++i)
            linhas << QStringLiteral("Linha %1 do comentário").arg(i);
        TestServer::instance().exec(
            QStringLiteral("UPDATE planilha SET OBS = '%1' WHERE ID = 10000")
                .arg(linhas.join(QStringLiteral("\\n"))));
        abre("0000010000");
        const ImpressaoPlanilha::Estimativa e(*dm, TipoPlanilha::AdicaoUnica);
        const QStringList p = paginas(pdf(e, QStringLiteral("comentario.pdf")));
        QVERIFY2(p.size() >= 3, qPrintable(QString::number(p.size())));
        const QString todas = p.join('\f');
        // The " do" after the number keeps "Linha 1" from also counting "Linha 10" or "Linha 100".
        // A count of exactly one catches a line lost at a page break as well as one printed on
        // both sides of it.
        for (int i = 1; i <= 150; ++i)
            QCOMPARE(todas.count(QRegularExpression(QStringLiteral("Linha %1 do").arg(i) +
                                                    QStringLiteral("\\b"))),
                     1);
        for (const QString &pagina : p) {
            QVERIFY(pagina.contains(QStringLiteral("ESTIMATIVA DO CÁLCULO DA IMPORTAÇÃO")));
            QVERIFY(pagina.contains(QStringLiteral("TEC - base de testes")));
        }
    }

    // A worksheet that cannot be calculated prints and mails nothing, with a message, and its
    // rows keep what they held.
    void semCalculoNadaSeImprime()
    {
        // A weight of zero is what makes the calculation refuse this worksheet; the message has to
        // name the field.
        TestServer::instance().exec("UPDATE item SET PESO = 0 WHERE ID = 10000");
        abre("0000010000");
        DialogScript dialogs;
        QVERIFY(!ImpressaoPlanilha::Imprimir(*dm, TipoPlanilha::AdicaoUnica, nullptr));
        QVERIFY(!ImpressaoPlanilha::EnviarEmail(*dm, TipoPlanilha::AdicaoUnica, nullptr));
        // One message for each of the two attempts, neither silent nor repeated.
        QCOMPARE(dialogs.seen().size(), 2);
        QVERIFY2(dialogs.texts().first().contains(QStringLiteral("PESO")),
                 qPrintable(dialogs.texts().first()));
        QVERIFY(previews.isEmpty());
        QVERIFY(mail->arguments().isEmpty());
        // The mail mode must also end when mailing is refused, or the next print would be taken
        // for a mail.
        QVERIFY(!dm->ModoEmail);
        // The column was null after the copy, so it still being null shows that the refused
        // calculation wrote nothing.
        QVERIFY(scalar("SELECT FOBBR FROM itematual WHERE ip = 'st'").isNull());
    }

    // One block per addition, the summary on a page of its own, then the complement, in one
    // document; the summary's totals are the sums of the blocks.
    void estimativaMultipla()
    {
        abre("0000010001");
        const ImpressaoPlanilha::Estimativa e(*dm, TipoPlanilha::AdicoesMultiplas);
        const QStringList p = paginas(pdf(e, QStringLiteral("multipla.pdf")));
        const QString todas = p.join('\f');
        for (const char *numero : {"00001", "00002", "00003"})
            QVERIFY2(todas.contains(QString::fromLatin1(numero)), numero);
        // The label stands once in each block, so three of them mean that no addition was left out
        // or printed twice.
        QCOMPARE(todas.count(QStringLiteral("ADIÇÃO :")), 3);

        // -1 means not found. Requiring more than 0 below rules that out before the value is used
        // as an index, and also proves that blocks come before the summary.
        int resumo = -1;
        for (int i = 0; i < p.size(); ++i) {
            if (p[i].contains(QStringLiteral("RESUMO DAS INFORMAÇÕES")))
                resumo = i;
        }
        QVERIFY(resumo > 0);
        QVERIFY(!p[resumo].contains(QStringLiteral("ADIÇÃO :")));
        QVERIFY(p[resumo].contains(QStringLiteral("0003"))); // additions
        QVERIFY(p[resumo].contains(QStringLiteral("EURO (978)")));
        // The complement follows on a page of its own: debits, totals, no comment.
        QCOMPARE(p.size(), resumo + 2);
        const QString complemento = p.last();
        QVERIFY(!complemento.contains(QStringLiteral("RESUMO")));
        QCOMPARE(linha(complemento, "Despachante").value(1), QStringLiteral("1.200,00"));
        QCOMPARE(linha(complemento, "Frete interno").value(1), QStringLiteral("450,50"));
        QCOMPARE(linha(complemento, "TOTAL DE DÉBITOS:").value(1), QStringLiteral("1.650,50"));

        // Each tax of the summary is the sum of the blocks'; the blocks share out the debits.
        const DadosEstimativa &d = e.Dados();
        QCOMPARE(d.itens.size(), 3);
        const QuadrosEstimativa::Tabela total = QuadrosEstimativa::Resumo(d);
        // Indices of rows in the table of values. The table in `botoesDaJanelaUnica` ties 0 to
        // FOB, 7 to II, 11 to PIS, 12 to COFINS, 14 to ICMS and 21 to the debits.
        for (const int linhaQuadro : {0, 7, 9, 11, 12, 14, 21}) {
            double soma = 0;
            for (const Linha &item : d.itens) {
                const QString br = QuadrosEstimativa::Item(d, item)[size_t(linhaQuadro)].br;
                // The printed texts are added, not the unrounded values behind them, so the blocks
                // have to agree with the summary to the cent after rounding. Reading "1.200,00" as
                // 1200 relies on the Brazilian default locale.
                soma += QLocale().toDouble(br);
            }
            QCOMPARE(textoValor(soma), total[size_t(linhaQuadro)].br);
        }
        const QString resumoPagina = p[resumo];
        // Row 22 is the total of the worksheet; it is compared with the text on the page, not just
        // inside the table.
        QCOMPARE(linha(resumoPagina, "TOTAL DA PLANILHA").value(1), total[22].br);
        QCOMPARE(linha(resumoPagina, "OUTROS DÉBITOS").value(1), QStringLiteral("1.650,50"));
    }

    // The single-addition window's "&Imprimir", "&E-mail" and "&Gerar xls": the preview, the
    // mail and the workbook hold the figures the window shows.
    void botoesDaJanelaUnica()
    {
        abre("0000010000");
        dravik::Tdm1 tarifa(nullptr, [](bool) {});
        // The tariff module is opened before the window that is given a reference to it.
        tarifa.DataModuleCreate();
        TfrmAddOnlyOne janela(*dm, tarifa);
        janela.SetTag(1);
        janela.Preenche(PreencheForma(dm->tbPlanilhaAtu(), &dm->tbItensAtu()));
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        // A missing button stops the run, so that a renamed one is not mistaken for a click
        // without effect.
        const auto botao = [&janela](const char *nome) {
            auto *b = janela.findChild<QAbstractButton *>(QLatin1String(nome));
            if (!b)
                qFatal("no %s", nome);
            return b;
        };
        DialogScript dialogs;
        // The window goes on loading after it is shown. Waiting for this box to be filled keeps
        // the clicks below from acting on a half-filled form.
        QTRY_VERIFY(!janela.findChild<QLineEdit *>("edtAcesso")->text().isEmpty());

        botao("RxSpeedButton5")->click();
        QCOMPARE(previews.size(), 1);
        const QString t =
            PdfText(imprimePdf(*previews.first(), m_dir.filePath("janela.pdf")), true);
        auto *quadro = janela.findChild<QuadroValores *>(QStringLiteral("quadro"));
        QVERIFY(quadro);
        const struct
        {
            // The row's index in the window's table, paired with the label the same row has on
            // paper.
            const char *rotulo;
            int linha;
        } linhas[] = {{"FOB", 0},   {"II", 7},     {"PIS", 11},           {"COFINS", 12},
                      {"ICMS", 14}, {"AFRMM", 18}, {"OUTROS DÉBITOS", 21}};
        for (const auto &l : linhas) {
            const QStringList celulas = linha(t, QString::fromUtf8(l.rotulo));
            // The two texts are compared as they stand, so the paper and the window have to agree
            // in rounding and format as well as in value.
            QCOMPARE(celulas.value(1), quadro->celula(l.linha, QuadroValores::BR)->text());
            QCOMPARE(celulas.value(2), quadro->celula(l.linha, QuadroValores::USD)->text());
        }
        QCOMPARE(linha(t, "TOTAL DA PLANILHA").value(1),
                 quadro->celula(22, QuadroValores::BR)->text());

        botao("RxSpeedButton4")->click();
        // Still one: mailing must not open a preview as well.
        QCOMPARE(previews.size(), 1);
        QVERIFY(mail->arguments().contains(QStringLiteral("TEC - Planilha de Cálculo ")));
        QVERIFY(!dm->ModoEmail);

        const QString arquivo = m_dir.filePath(QStringLiteral("janela.xlsx"));
        // The answer is set before the click because the file dialog opens and closes inside it.
        dialogs.answerPath(arquivo);
        botao("BtnNesh")->click();
        const Workbook w = Workbook::read(arquivo);
        QVERIFY2(w.ok(), qPrintable(w.error + dialogs.texts().join('|')));
        QCOMPARE(w.cell("E30"), quadro->celula(0, QuadroValores::BR)->text());
        // The script has been listening since before the first click, so a single message over the
        // three buttons means that printing and mailing raised none.
        QVERIFY2(dialogs.texts().size() == 1, qPrintable(dialogs.texts().join('|')));
    }

    // The multi-addition form's "&Imprimir", "&E-mail" and "&Gerar xls": the comment typed
    // reaches the estimate, the summary printed is the one shown, and the form's list of
    // additions is read again, on the same addition.
    void botoesDaJanelaMultipla()
    {
        abre("0000010001");
        dravik::Tdm1 tarifa(nullptr, [](bool) {});
        tarifa.DataModuleCreate();
        TfrmMoedaFixa janela(*dm, tarifa);
        janela.SetTag(1);
        // No additions dataset is passed for this type of worksheet; the form reads them through
        // its own `qItens`.
        janela.Preenche(PreencheForma(dm->tbPlanilhaAtu(), nullptr));
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        const auto filho = [&janela](const char *nome) {
            auto *w = janela.findChild<QWidget *>(QLatin1String(nome));
            if (!w)
                qFatal("no %s", nome);
            return w;
        };
        const auto clica = [&](const char *nome) {
            qobject_cast<QAbstractButton *>(filho(nome))->click();
        };
        DialogScript dialogs;
        // Here the access box is not enough: the form also has to report that it has stopped
        // loading before its list of additions can be counted.
        QTRY_VERIFY(!janela.findChild<QLineEdit *>("edtAcesso")->text().isEmpty() &&
                    !janela.Carregando());
        QCOMPARE(janela.qItens().recordCount(), 3);
        // An addition other than the first is chosen, because a list read again would stand on the
        // first by itself. Its ID is kept to recognise it afterwards.
        janela.qItens().setRecNo(2);
        const qint64 segunda = janela.qItens().field(QStringLiteral("ID")).asInteger();
        qobject_cast<QPlainTextEdit *>(filho("mComentario"))
            ->setPlainText(QStringLiteral("ENTREGA EM DUAS ETAPAS"));

        clica("RxSpeedButton5");
        QVERIFY2(previews.size() == 1, qPrintable(dialogs.texts().join('|')));
        // The comment was only in the editor until the click. Printing has to store it in the
        // working row first, since the estimate is built from there.
        QCOMPARE(dm->tbPlanilhaAtu().field(QStringLiteral("OBS")).asString(),
                 QStringLiteral("ENTREGA EM DUAS ETAPAS"));
        const QString t =
            PdfText(imprimePdf(*previews.first(), m_dir.filePath("multipla.pdf")), true);
        QVERIFY(t.contains(QStringLiteral("ENTREGA EM DUAS ETAPAS")));
        auto *quadro = janela.findChild<QuadroValores *>(QStringLiteral("quadro"));
        QVERIFY(quadro);
        QCOMPARE(linha(t, "TOTAL DA PLANILHA").value(1),
                 janela.findChild<QLabel *>(QStringLiteral("lbtotplanilhabr"))->text());
        // The datasets may be closed while the estimate is made, so they have to be open again,
        // with the same rows and on the same addition.
        QVERIFY(janela.qItens().isActive() && janela.qsoma().isActive());
        QCOMPARE(janela.qItens().recordCount(), 3);
        QCOMPARE(janela.qItens().field(QStringLiteral("ID")).asInteger(), segunda);

        clica("RxSpeedButton7");
        QCOMPARE(previews.size(), 1);
        QVERIFY(mail->arguments().contains(QStringLiteral("TEC - Planilha de Cálculo ")));
        QVERIFY(!dm->ModoEmail);

        // No file name: the user is sent to the box.
        auto *nomeArquivo = qobject_cast<QLineEdit *>(filho("edtArquivo"));
        nomeArquivo->clear();
        // The focus is put elsewhere first; otherwise finding it in the file name box would prove
        // nothing.
        filho("valor1")->setFocus();
        dialogs.clear();
        clica("BtnNesh");
        QCOMPARE(dialogs.texts().size(), 1);
        // focusWidget() gives the child chosen for the focus even when the window is not the
        // active one, so the check does not depend on the desktop.
        QCOMPARE(janela.focusWidget(), nomeArquivo);
        nomeArquivo->setText(QStringLiteral("MAQUINAS"));
        const QString arquivo = m_dir.filePath(QStringLiteral("multipla.xlsx"));
        dialogs.clear();
        dialogs.answerPath(arquivo);
        clica("BtnNesh");
        const Workbook w = Workbook::read(arquivo);
        QVERIFY2(w.ok(), qPrintable(w.error + dialogs.texts().join('|')));
        // In this workbook the FOB in reais stands in E18; the single-addition one has it in E30.
        QCOMPARE(w.cell("E18"), quadro->celula(0, QuadroValores::BR)->text());
        QCOMPARE(janela.qItens().recordCount(), 3);
    }

    // A worksheet without additions, debits or comments prints its header, summary and footer;
    // the complement follows on a page of its own with only its page header and footer.
    void estimativaMultiplaSemItens()
    {
        // The rows are deleted from the saved worksheet before `abre`, so the working copy is made
        // without them.
        TestServer &s = TestServer::instance();
        s.exec("DELETE FROM item WHERE PLANILHA = 10001");
        s.exec("DELETE FROM debito WHERE Planilha = 10001");
        s.exec("UPDATE planilha SET OBS = ' \\r\\n ' WHERE ID = 10001");
        abre("0000010001");
        const ImpressaoPlanilha::Estimativa e(*dm, TipoPlanilha::AdicoesMultiplas);
        const QStringList p = paginas(pdf(e, QStringLiteral("vazia.pdf")));
        // The summary moves up to the first page, as there are no blocks before it, and the
        // complement is still printed although it has nothing to show.
        QCOMPARE(p.size(), 2);
        QVERIFY(p.first().contains(QStringLiteral("RESUMO DAS INFORMAÇÕES")));
        QVERIFY(!p.first().contains(QStringLiteral("ADIÇÃO :")));
        for (const QString &pagina : p) {
            QVERIFY(pagina.contains(QStringLiteral("ESTIMATIVA DO CÁLCULO DA IMPORTAÇÃO")));
            QVERIFY(pagina.contains(QStringLiteral("TEC - base de testes")));
        }
        for (const char *ausente : {"RESUMO", "OUTROS DÉBITOS", "TOTAL DE DÉBITOS", "COMENTÁRIOS"})
            QVERIFY2(!p.last().contains(QString::fromUtf8(ausente)), ausente);
    }

    // Mailing hands one PDF of every page to the mail program with the subject; the mail mode
    // ends with it, so the next print previews again.
    void emailEDepoisImpressao()
    {
        abre("0000010001");
        DialogScript dialogs;
        QVERIFY(ImpressaoPlanilha::EnviarEmail(*dm, TipoPlanilha::AdicoesMultiplas, nullptr));
        QVERIFY2(dialogs.seen().isEmpty(), qPrintable(dialogs.texts().join('|')));
        const QStringList args = mail->arguments();
        const int assunto = int(args.indexOf(QStringLiteral("--subject")));
        // indexOf gives -1 for a missing option, and -1 + 1 would then read the first argument as
        // if it were the subject.
        QVERIFY(assunto >= 0);
        // The subject ends in a blank, and the comparison includes it.
        QCOMPARE(args.value(assunto + 1), QStringLiteral("TEC - Planilha de Cálculo "));
        const int anexo = int(args.indexOf(QStringLiteral("--attach")));
        QVERIFY(anexo >= 0);
        const QString arquivo = args.value(anexo + 1);
        QVERIFY(PdfChecksOut(arquivo));
        const ImpressaoPlanilha::Estimativa e(*dm, TipoPlanilha::AdicoesMultiplas);
        // Every page, each A4.
        QCOMPARE(PdfPageSizes(arquivo), QList<QSize>(e.Paginas()->pageCount(), QSize(595, 842)));
        QVERIFY(!dm->ModoEmail);
        QVERIFY(previews.isEmpty());

        // The record of the mailing is wiped, so that the empty list at the end proves that
        // printing did not call the mail program.
        mail->clear();
        QVERIFY(ImpressaoPlanilha::Imprimir(*dm, TipoPlanilha::AdicoesMultiplas, nullptr));
        QCOMPARE(previews.size(), 1);
        QCOMPARE(previews.first()->pageCount(), e.Paginas()->pageCount());
        QVERIFY(mail->arguments().isEmpty());
    }
};

// The windows and the fonts used for printing need a QApplication, which QTEST_MAIN creates.
QTEST_MAIN(tst_Estimativa)
#include "tst_Estimativa.moc"
