/*
 * Checks how note lists become formatted text, along with the lookup helpers around that job,
 * without opening a database. List strings go through MontarTrechos with a fake note source, and
 * the resulting pieces are flattened to one line so that each expected result is a short string.
 * InserirTrechos is then run on a real QTextDocument, since formatting and alignment show only
 * there. The remaining slots feed literal values to name checks, search patterns, link rules and
 * table preparation. No slot depends on another having run before it.
 */
#include "browser/FAladi.h"
#include "browser/MontarRTF.h"
#include "browser/NotasAliquota.h"
#include "browser/OBS.h"
#include "browser/TratamentoSiscomex.h"
#include "common/Tools.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

using namespace NotasTEC;

class tst_MontarRTF : public QObject
{
    Q_OBJECT

    // Notes as "N" + code; codes listed in `faltam` have no row.
    static BuscaNota notas(const QStringList &faltam = {})
    {
        // The list is captured by value because the returned function outlives this call and its
        // argument. A missing row is nullopt, which is distinct from a note with empty text.
        return [faltam](const QString &codigo) -> std::optional<QString> {
            if (faltam.contains(codigo))
                return std::nullopt;
            return QStringLiteral("N") + codigo;
        };
    }

    // The pieces written as one line: notes by text, separators as "|".
    static QString plano(const std::vector<Trecho> &trechos)
    {
        // The separator flag belongs to the piece before it, so "|" is written after that piece's
        // note.
        QString s;
        for (const Trecho &t : trechos)
            s += t.nota + (t.separador ? QStringLiteral("|") : QString());
        return s;
    }

private slots:
    // Qt Test runs assembly() once per row added here. Column names and types must match the
    // QFETCH calls there, or the fetch fails at run time.
    void assembly_data()
    {
        QTest::addColumn<QString>("lista");
        QTest::addColumn<QString>("excluir");
        QTest::addColumn<QString>("incluir");
        QTest::addColumn<QStringList>("faltam");
        QTest::addColumn<QString>("esperado");

        // A02 has no row, so it gives neither text nor separator: A01 keeps its own "|" and A03,
        // last in the list, has none.
        QTest::newRow("missing middle note") << "A01 A02 A03 "
                                             << ""
                                             << "" << QStringList{"A02"} << "NA01|NA03";
        // The filter "2" drops A02, yet A01 keeps its separator because that depends on its place
        // in the original list, not on what survives the filter.
        QTest::newRow("trailing separator kept when the rest is filtered")
            << "A01 A02 "
            << "2"
            << "" << QStringList{} << "NA01|";
        QTest::newRow("empty list") << ""
                                    << ""
                                    << "" << QStringList{} << "";
        QTest::newRow("chapter of two characters") << "01"
                                                   << ""
                                                   << "" << QStringList{} << "N01";
        QTest::newRow("list without its last separator") << "001 002"
                                                         << ""
                                                         << "" << QStringList{} << "N001|N002";
        QTest::newRow("list shorter than a code") << "X"
                                                  << ""
                                                  << "" << QStringList{} << "NX";
        // The third argument keeps only codes with the given mark: "@" leaves @01, still followed
        // by "|" since other entries came after it in the list.
        QTest::newRow("siscomex only") << "@01 #02 A03 "
                                       << ""
                                       << "@" << QStringList{} << "N@01|";
        QTest::newRow("consenting agencies only") << "@01 #02 A03 "
                                                  << "@"
                                                  << "#" << QStringList{} << "N#02|";
        QTest::newRow("no note at all") << "001 002 "
                                        << ""
                                        << "" << QStringList{"001", "002"} << "";
        QTest::newRow("duplicate codes show twice") << "001 001 "
                                                    << ""
                                                    << "" << QStringList{} << "N001|N001";
    }
    void assembly()
    {
        QFETCH(QString, lista);
        QFETCH(QString, excluir);
        QFETCH(QString, incluir);
        QFETCH(QStringList, faltam);
        QFETCH(QString, esperado);
        QCOMPARE(plano(MontarTrechos(lista, notas(faltam), excluir, incluir)), esperado);
    }

    void historyListsUseFourCharacterCodes()
    {
        QCOMPARE(Entradas(QStringLiteral("H001 H002 "), {}, {}, ListaHistorico),
                 QStringList({"H001", "H002"}));
        // The separator rule is the same for the longer codes: H002 has no note, but H001 was not
        // the last entry and so keeps its "|".
        QCOMPARE(plano(MontarTrechos(QStringLiteral("H001 H002 "), notas({"H002"}), {}, {},
                                     ListaHistorico)),
                 QStringLiteral("NH001|"));
        QCOMPARE(Separador(true), QString(20, ' ') + QString(140, '-'));
    }

    void piecesKeepTheirFormattingAndSeparatorsAreCentred()
    {
        QTextDocument doc;
        QTextCursor cursor(&doc);
        InserirTrechos(cursor, {{QStringLiteral("{\\rtf1\\ansi {\\b Negrito}\\par}"), true},
                                {QStringLiteral("Texto simples"), false}});
        const QString texto = doc.toPlainText();
        QVERIFY2(texto.contains("Negrito"), qPrintable(texto));
        QVERIFY(texto.contains(QString(140, '-')));
        // The second piece has its flag off, so nothing may follow its text.
        QVERIFY(texto.endsWith("Texto simples"));
        // The cursor returned by find() leads to the paragraph holding the dashes, whose block
        // format carries the alignment.
        const QTextBlock separador = doc.find(QString(140, '-')).block();
        QCOMPARE(separador.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        // find() leaves the cursor at the end of the match, and charFormat() reads the character
        // just before it, here the last letter of the bold word.
        QVERIFY(doc.find("Negrito").charFormat().fontWeight() >= QFont::Bold);
    }

    void onlyKnownNoteTablesAndFields()
    {
        QVERIFY(TabelaDeNotasValida("ii"));
        QVERIFY(TabelaDeNotasValida("retrocofins"));
        // A valid table name inside a longer string is not enough; the whole string has to be a
        // known name.
        QVERIFY(!TabelaDeNotasValida("tec; DROP TABLE ii"));
        QVERIFY(!TabelaDeNotasValida("usuariomail"));
        QVERIFY(CampoDeNotaValido("OBS"));
        QVERIFY(!CampoDeNotaValido("obs`"));
    }

    void neshPatterns()
    {
        // With true, the phrase is wrapped in 32 delimiter variants. Its first space becomes "%"
        // and later ones stay, so "CAVALOS VIVOS DE RACA" turns into "CAVALOS%VIVOS DE RACA".
        const QStringList inteira = PadroesNesh(QStringLiteral("CAVALOS VIVOS DE RACA"), true);
        QCOMPARE(inteira.size(), 32);
        for (const QString &p : inteira)
            QVERIFY2(p.contains("CAVALOS%VIVOS DE RACA"), qPrintable(p));
        // The indexes pin the order of the variants. Those at 27 and 31 lack the leading "%", so
        // they match a phrase that begins the text.
        QCOMPARE(inteira.at(0), "% CAVALOS%VIVOS DE RACA %");
        QCOMPARE(inteira.at(1), "% CAVALOS%VIVOS DE RACA");
        QCOMPARE(inteira.at(8), "%(CAVALOS%VIVOS DE RACA %");
        QCOMPARE(inteira.at(16), "%[CAVALOS%VIVOS DE RACA]%");
        QCOMPARE(inteira.at(20), "%\"CAVALOS%VIVOS DE RACA\"%");
        QCOMPARE(inteira.at(26), "% CAVALOS%VIVOS DE RACA\"%");
        QCOMPARE(inteira.at(27), "CAVALOS%VIVOS DE RACA %");
        QCOMPARE(inteira.at(31), "CAVALOS%VIVOS DE RACA;%");
        // With false there is a single pattern, which matches the word anywhere, even inside a
        // longer one.
        QCOMPARE(PadroesNesh("CAVALOS", false), QStringList{"%CAVALOS%"});
        QCOMPARE(RotuloNesh("0101"), QString::fromUtf8("Posição 0101"));
        QCOMPARE(RotuloNesh("01 "), QString::fromUtf8("Capítulo 01 "));
    }

    void links_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("abre");
        QTest::newRow("http") << "http://www.exemplo.gov.br/a" << true;
        // QUrl lowercases the scheme while parsing, so capitals neither block a web link nor let a
        // file link through.
        QTest::newRow("https") << "HTTPS://exemplo.gov.br" << true;
        QTest::newRow("mailto") << "mailto:suporte@exemplo.com.br" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("file in capitals") << "FILE:/home/usuario/.bashrc" << false;
        QTest::newRow("program") << "/usr/bin/xterm" << false;
        QTest::newRow("relative path") << "notas.rtf" << false;
        // The drive letter parses as a scheme named "c", so this counts as an unknown scheme and
        // not as a path.
        QTest::newRow("windows path") << "C:\\Windows\\system32\\calc.exe" << false;
        // The scheme alone would pass; the single slash leaves the host empty, and that is why it
        // is refused.
        QTest::newRow("web without host") << "http:/etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
    }
    void links()
    {
        QFETCH(QString, link);
        QFETCH(bool, abre);
        QCOMPARE(LinkPermitido(QUrl(link)), abre);
    }

    void convergenceGridTakesTheYearsWithARate()
    {
        // Index i stands for year 1998 + i. Null and blank entries at 1 and 2 are skipped, so 2001
        // (index 3) comes second. The list has 25 values, but only the first 19 count, and 19 - 2
        // gives the 17 years expected below.
        QVariantList valores{"20", QVariant(), " ", "17"};
        for (int i = 4; i < 25; ++i)
            valores << "1";
        QStringList anos, taxas;
        NotasAliquota::AnosConvergencia(valores, anos, taxas);
        QCOMPARE(anos.first(), "1998");
        QCOMPARE(anos.at(1), "2001");
        QCOMPARE(anos.last(), "2016"); // nineteen year columns, no more
        QCOMPARE(taxas.at(1), "17");
        QCOMPARE(anos.size(), 17);
    }

    void treatmentTableDropsEmptyColumnsAndFontMarks()
    {
        using namespace TratamentoSiscomex;
        // "dsupdate" is null in one row and empty in the other, so its column goes. Values are
        // read by field name, so removing a column does not shift the rest.
        const auto t = PrepararDados(
            {{"dsanuente", "Anuente"}, {"dsupdate", "Alteração"}, {"descricao", "Descrição"}},
            {{"MAPA", QVariant(), "<font color=\"red\">Impedir</font> x"}, {"DECEX", "", "Livre"}});
        QCOMPARE(t.titulos, QStringList({"Anuente", "Descrição"}));
        QCOMPARE(t.valor(0, "descricao"), "Impedir x");
        QCOMPARE(t.valor(1, "dsanuente"), "DECEX");
        // Opening and closing marks are removed independently, so unpaired ones vanish too.
        QCOMPARE(RemoveMarcasFonte("a</font>b<font color=\"red\">c"), "abc");
    }

    void buttonsNameTheirLists()
    {
        const auto *ii = NotasAliquota::ListaDoBotao("ButtonII");
        // An unknown button yields null, so the pointer is checked before it is read; QVERIFY
        // leaves the slot on failure.
        QVERIFY(ii);
        QCOMPARE(QLatin1String(ii->tabela), QLatin1String("ii"));
        QCOMPARE(QLatin1String(NotasAliquota::ListaDoBotao("ButtonUM")->coluna),
                 QLatin1String("obstau"));
        QVERIFY(!NotasAliquota::ListaDoBotao("ButtonALADI"));
        // The column name is "x" plus the last three digits of the year, keeping the zero: 2011
        // gives x011.
        QCOMPARE(TFormAladi::ColunaDoAno(2011), "x011");
        QCOMPARE(TFormAladi::ColunaDoAno(2026), "x026");
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after it for the program to link.
QTEST_MAIN(tst_MontarRTF)
#include "tst_MontarRTF.moc"
