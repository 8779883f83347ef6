/*
 * Checks an RTF reader and writer by turning bytes into a QTextDocument and comparing what it then
 * holds: the text of its blocks, the formats of its fragments, its tables and its fields. A test
 * with a matching _data function runs once for each row that function adds and fetches the row's
 * columns by name. The later tests write a document out as RTF and read that into a second one, so
 * that reader and writer are held against each other. Each run builds its own documents, so the
 * tests share no state and need no order.
 */
#include "DocumentDump.h"

#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QRandomGenerator>
#include <QTest>
#include <QTextCursor>

namespace {

// The text of every block in document order, table cells included, joined by '|'.
QString blocks(const QTextDocument &d)
{
    QStringList texts;
    // Cell text lies in the same chain of blocks as the text around the table, so a plain walk
    // meets it row by row. An empty block adds an empty entry: "a||b" is three blocks. A document
    // that was never filled still has one block and gives an empty string.
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next())
        texts << b.text();
    return texts.join(QLatin1Char('|'));
}

// Finds the first fragment whose whole text is the one given. Neighbouring text of equal format
// merges into one fragment, so a match also shows that the format begins and ends exactly there.
// Without a match the fragment is invalid and its charFormat() is empty, which then fails a
// comparison with an expected font.
QTextFragment fragmentWithText(const QTextDocument &d, const QString &text)
{
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().text() == text)
                return it.fragment();
        }
    }
    return {};
}

} // namespace

class tst_Rtf : public QObject
{
    Q_OBJECT

private slots:
    void readsText_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("note") << fixture("note.rtf")
                              << QString::fromUtf8("NOTA 001|Importação de animais vivos com "
                                                   "sublinhado, vermelho e destaque.|direita");
        // The last cell holds two paragraphs, so "Cavalos" and "vivos" are separate entries
        // although they share a cell.
        QTest::newRow("table") << fixture("table.rtf")
                               << QString::fromUtf8("Antes|Código|Descrição|0101|Cavalos|vivos|"
                                                    "Depois");
        QTest::newRow("fields") << fixture("fields.rtf")
                                << QString::fromUtf8("Veja o site e o topo.|Página 1 de 1");
        // U+2028 breaks a line inside a paragraph: it stays in the text and adds no bar, unlike
        // the paragraph end after "E".
        QTest::newRow("unicode and 1252")
            << fixture("unicode.rtf")
            << QString::fromUtf8("A€B\u5510CλD😀E|€“© x\u00A0y\tz\u2028w—");
        QTest::newRow("unknown words and destinations")
            << fixture("skipped.rtf") << QStringLiteral("visibletext");
        QTest::newRow("truncated") << fixture("truncated.rtf") << QStringLiteral("negrito aberto");
        QTest::newRow("huge numbers") << fixture("hugenumbers.rtf") << QStringLiteral("grandexz");
        QTest::newRow("page break")
            << fixture("pagebreak.rtf") << QStringLiteral("primeira|segunda");
        // The closing bar stands for an empty last block. The next row, whose input does not end
        // in a newline, has none.
        QTest::newRow("plain 1252")
            << fixture("plain.txt") << QString::fromUtf8("Linha um|Linha dois com acentuação|");
        // Without an RTF header the input is taken as plain text. The pairs c3 a7 and c3 a3 are ç
        // and ã in UTF-8; read as 1252 they would give two characters each.
        QTest::newRow("plain utf-8")
            << QByteArray("a\xc3\xa7\xc3\xa3o\nb") << QString::fromUtf8("ação|b");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("header only") << QByteArray("{\\rtf1") << QString();
        // The first closing brace ends the group that \rtf1 opened, and with it the document. The
        // surplus braces and the text behind them leave no trace.
        QTest::newRow("text after the end")
            << QByteArray("{\\rtf1 a}}} b {c}") << QStringLiteral("a");
        // A hex escape without two hex digits yields no character. The lone 4 goes with its
        // escape, while the zz after the second one stays as text.
        QTest::newRow("escapes") << QByteArray("{\\rtf1 \\{x\\}\\\\ \\'4\\'zz}")
                                 << QStringLiteral("{x}\\ zz");
        QTest::newRow("cut escape") << QByteArray("{\\rtf1 a\\'") << QStringLiteral("a");
        // \bin announces more bytes than are left, so the count has to stop at the end of the
        // input instead of running past it.
        QTest::newRow("cut binary")
            << QByteArray("{\\rtf1 a{\\bin999999 xyz}") << QStringLiteral("a");
        // The byte e0 is the Cyrillic а in code page 1251 and à in 1252, so each switch must take
        // effect at once, also back to a page used before. The last à shows that an unknown page
        // number is read as 1252.
        QTest::newRow("code pages named again and again")
            << QByteArray("{\\rtf1\\ansicpg1251 \\'e0\\ansicpg1252 \\'e0\\ansicpg1251 \\'e0"
                          "\\ansicpg99999 \\'e0}")
            << QString::fromUtf8("аàаà");
        // With no row defined, \cell and \row have no table to act on. The three letters must
        // still come through, y and z in the same block.
        QTest::newRow("cells without table")
            << QByteArray("{\\rtf1 x\\cell y\\row z\\par}") << QStringLiteral("x||yz");
    }
    void readsText()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        QTextDocument d;
        RtfReader::read(input, &d);
        QCOMPARE(blocks(d), expected);
    }

    // A reader that called itself for each opening brace would exhaust the stack at 200000 levels.
    // Far fewer groups are closed than opened, so the document has not ended when " resto" comes
    // and the word still counts as text.
    void deepNestingIsReadWithoutRecursion()
    {
        const QByteArray rtf =
            "{\\rtf1\\ansi " + QByteArray(200000, '{') + "fundo" + QByteArray(100, '}') + " resto";
        QTextDocument d;
        RtfReader::read(rtf, &d);
        QCOMPARE(blocks(d), QStringLiteral("fundo resto"));
    }

    void characterAndParagraphFormats()
    {
        QTextDocument d;
        RtfReader::read(fixture("note.rtf"), &d);
        const QTextBlock title = d.begin();
        // The mask drops any vertical flags, so the comparison sees the horizontal alignment
        // alone.
        QCOMPARE(title.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(title.blockFormat().topMargin(), 8.0); // 120 twips at 96 dpi
        QCOMPARE(title.blockFormat().bottomMargin(), 4.0);
        QCOMPARE(dumpFormat(fragmentWithText(d, "NOTA 001").charFormat()),
                 QStringLiteral("Arial 14 b"));

        const QTextBlockFormat body = title.next().blockFormat();
        QCOMPARE(body.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
        // A pixel at 96 dpi is 15 twips (1440 / 96), so 567 twips are 37.8 pixels. The negative
        // indent below makes a hanging first line: it starts at 567 - 283 = 284 twips, left of the
        // lines under it.
        QCOMPARE(body.leftMargin(), 567 / 15.0);
        QCOMPARE(body.rightMargin(), 283 / 15.0);
        QCOMPARE(body.textIndent(), -283 / 15.0);
        QCOMPARE(dumpFormat(fragmentWithText(d, "animais vivos").charFormat()),
                 QStringLiteral("Times New Roman 10 i"));
        QCOMPARE(dumpFormat(fragmentWithText(d, "sublinhado").charFormat()),
                 QStringLiteral("Times New Roman 10 u"));
        QCOMPARE(dumpFormat(fragmentWithText(d, "vermelho").charFormat()),
                 QStringLiteral("Times New Roman 10 fg#ff0000"));
        QCOMPARE(dumpFormat(fragmentWithText(d, "destaque").charFormat()),
                 QStringLiteral("Times New Roman 10 bg#ffff00"));

        const QTextBlock last = title.next().next();
        QCOMPARE(last.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QCOMPARE(last.blockFormat().leftMargin(), 0.0); // \pard reset the indents
        QCOMPARE(dumpFormat(fragmentWithText(d, "direita").charFormat()),
                 QStringLiteral("Times New Roman 10 fg#0000ff"));
    }

    // Struck-out, raised and lowered text, capitals; hidden text is left out. (\\plain goes
    // back to 12 points.)
    void characterEffects_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        // The group limits \striked1 to d, so e is ordinary again without a control word that ends
        // the effect.
        QTest::newRow("strike") << QByteArray("a\\strike b\\strike0 c{\\striked1 d}e")
                                << "[a|] [b| s] [c|] [d| s] [e|]";
        // One space after a control word only ends the word; a second one is text. That is why the
        // fragment is " H", with the space in front.
        QTest::newRow("super and sub") << QByteArray("m\\super 2\\nosupersub  H\\sub 2\\plain O")
                                       << "[m|] [2| sup] [ H|] [2| sub] [O|Arial 12]";
        // Capitals are kept as a format and the letters stay as they were typed, so "ncm" is not
        // turned into "NCM".
        QTest::newRow("capitals") << QByteArray("\\caps ncm\\caps0  e {\\scaps tec}")
                                  << "[ncm| caps] [ e |] [tec| scaps]";
        // What stands on both sides of the hidden text has the same format, so "vis" and "ivel"
        // must meet in one fragment. The escaped é inside the hidden part has to vanish like the
        // plain letters.
        QTest::newRow("hidden") << QByteArray("vis{\\v oculto }\\v tamb\\'e9m\\v0 ivel")
                                << "[visivel|]";
        // \plain ends hiding as well: c is dropped, d shows again, and it joins b in one fragment
        // of 12 points.
        QTest::newRow("plain ends everything")
            << QByteArray("\\strike\\super\\caps a\\plain b\\v c\\plain d")
            << "[a| s sup caps] [bd|Arial 12]";
    }
    void characterEffects()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QTextDocument d;
        // \fs counts half-points, so \fs20 sets the 10 points from which each body starts.
        RtfReader::read("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 " + body + "}", &d);
        QStringList fragments;
        for (auto it = d.begin().begin(); !it.atEnd(); ++it) {
            QString format = dumpFormat(it.fragment().charFormat());
            // The base font is taken out so that the expected strings name just what differs. The
            // space before an effect stays: "Arial 10 s" becomes " s". A format at 12 points keeps
            // its font name, as the rows with \plain expect.
            format.remove(QStringLiteral("Arial 10"));
            fragments << QStringLiteral("[%1|%2]").arg(it.fragment().text(), format);
        }
        QCOMPARE(fragments.join(' '), expected);
        // The loop above reads the first block alone, so this makes sure that no text went into
        // another.
        QCOMPARE(d.blockCount(), 1);
    }

    void hugeParametersAreClamped()
    {
        QTextDocument d;
        RtfReader::read(fixture("hugenumbers.rtf"), &d);
        const QTextCharFormat f = fragmentWithText(d, "grandexz").charFormat();
        // 1638 points are 3276 half-points. The indent below stops at 31680 twips, which is 22
        // inches, and keeps its minus sign: -2112 pixels.
        QCOMPARE(f.fontPointSize(), 1638.0);
        QCOMPARE(d.begin().blockFormat().leftMargin(), -31680 / 15.0);
    }

    void simpleTable()
    {
        QTextDocument d;
        RtfReader::read(fixture("table.rtf"), &d);
        QTextCursor c(d.begin());
        // The first block stands before the table, so one step forward lands in the cell at row 0,
        // column 0. currentTable() is null anywhere outside a table.
        QVERIFY(c.movePosition(QTextCursor::NextBlock));
        const QTextTable *t = c.currentTable();
        QVERIFY(t);
        QCOMPARE(t->rows(), 2);
        QCOMPARE(t->columns(), 2);
        QCOMPARE(t->format().border(), 1.0);
        const QList<QTextLength> widths = t->format().columnWidthConstraints();
        QCOMPARE(widths.size(), 2);
        // Widths come back in pixels: 2000 twips are about 133.3 and 3000 twips are 200.
        QCOMPARE(widths.at(0).rawValue(), 2000 / 15.0);
        QCOMPARE(widths.at(1).rawValue(), 3000 / 15.0);
        QCOMPARE(t->cellAt(0, 0).firstCursorPosition().block().text(), QString::fromUtf8("Código"));
        QVERIFY(t->cellAt(0, 0)
                    .firstCursorPosition()
                    .block()
                    .begin()
                    .fragment()
                    .charFormat()
                    .fontWeight() >= QFont::Bold);
        // The last position is needed because the cell has two paragraphs; the first one would
        // give "Cavalos".
        QCOMPARE(t->cellAt(1, 1).lastCursorPosition().block().text(), QStringLiteral("vivos"));
    }

    // Rows are added in batches while a table is read; the table keeps exactly the rows the
    // text holds, also when the last one is not ended, and the text after it follows it.
    void tablesKeepExactlyTheirRows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("lastEnded");
        QTest::newRow("3 rows") << 3 << true;
        QTest::newRow("37 rows") << 37 << true;
        QTest::newRow("last row not ended") << 5 << false;
    }
    void tablesKeepExactlyTheirRows()
    {
        QFETCH(int, rows);
        QFETCH(bool, lastEnded);
        QByteArray rtf = "{\\rtf1\\ansi Antes\\par\n";
        // Each row repeats its definition, with cell edges at 1000 and 2000 twips, and then holds
        // two cells, "a1" and "b1" in the first row. Without lastEnded the final row lacks its
        // \row, so the \pard after the loop is what leads out of the table.
        for (int i = 1; i <= rows; ++i) {
            rtf += "\\trowd\\cellx1000\\cellx2000\\pard\\intbl a" + QByteArray::number(i) +
                   "\\cell\\pard\\intbl b" + QByteArray::number(i) + "\\cell";
            rtf += i < rows || lastEnded ? "\\row\n" : "\n";
        }
        rtf += "\\pard Depois\\par}";
        QTextDocument d;
        RtfReader::read(rtf, &d);
        QTextCursor c(d.begin());
        QVERIFY(c.movePosition(QTextCursor::NextBlock));
        const QTextTable *t = c.currentTable();
        QVERIFY(t);
        QCOMPARE(t->rows(), rows);
        QCOMPARE(t->columns(), 2);
        for (int i = 0; i < rows; ++i) {
            QCOMPARE(t->cellAt(i, 0).firstCursorPosition().block().text(),
                     QStringLiteral("a%1").arg(i + 1));
            QCOMPARE(t->cellAt(i, 1).firstCursorPosition().block().text(),
                     QStringLiteral("b%1").arg(i + 1));
        }
        // The \par behind "Depois" ends that paragraph and must not leave an empty block after it,
        // or the last block would be that one.
        QCOMPARE(d.lastBlock().text(), QStringLiteral("Depois"));
        QCOMPARE(QTextCursor(d.lastBlock()).currentTable(), nullptr);
    }

    void fieldsBecomeLinksAndPageFields()
    {
        QTextDocument d;
        RtfReader::read(fixture("fields.rtf"), &d);
        const QTextCharFormat site = fragmentWithText(d, "o site").charFormat();
        QVERIFY(site.isAnchor());
        QCOMPARE(site.anchorHref(), QStringLiteral("https://www.gov.br/receita"));
        QVERIFY(site.fontUnderline());
        QCOMPARE(fragmentWithText(d, "o topo").charFormat().anchorHref(), QStringLiteral("#topo"));
        QVERIFY(!fragmentWithText(d, ".").charFormat().isAnchor());

        // The last block splits into "Página ", the page number, " de " and the page count. The
        // kinds 1 and 2 mark the two fields, and 0 is ordinary text.
        QStringList kinds;
        for (auto it = d.lastBlock().begin(); !it.atEnd(); ++it)
            kinds << QString::number(int(PageFields::kindOf(it.fragment().charFormat())));
        QCOMPARE(kinds.join(QLatin1Char(',')), QStringLiteral("0,1,0,2"));

        // The fields read as 1 until this call puts in the real numbers. "12" is longer than the
        // text it replaces, so the text around a field has to survive a change of length.
        PageFields::substitute(&d, 3, 12);
        QCOMPARE(d.lastBlock().text(), QString::fromUtf8("Página 3 de 12"));
    }

    void emptyLinesKeepTheirSize()
    {
        QTextDocument d;
        RtfReader::read(fixture("emptylines.rtf"), &d);
        QCOMPARE(blocks(d), QStringLiteral("a||b"));
        // An empty line has no fragment to carry a font, so its size must sit in the block's own
        // character format; otherwise the line would shrink or grow to the default height.
        QCOMPARE(d.findBlockByNumber(1).charFormat().fontPointSize(), 20.0);
    }

    void pageBreakStartsTheNextParagraph()
    {
        QTextDocument d;
        RtfReader::read(fixture("pagebreak.rtf"), &d);
        QCOMPARE(d.begin().blockFormat().pageBreakPolicy(), QTextFormat::PageBreak_Auto);
        // A page break is a property of the block that follows it, not a character, so the text of
        // the two blocks shows nothing of it.
        QCOMPARE(d.lastBlock().blockFormat().pageBreakPolicy(),
                 QTextFormat::PageBreak_AlwaysBefore);
    }

    void insertKeepsWhatTheDocumentHolds()
    {
        QTextDocument d;
        QTextCursor c(&d);
        c.insertText(QStringLiteral("antes"));
        c.insertBlock();
        // The final \par opens no further block, and the cursor ends up behind the inserted text.
        // The next insertion therefore continues the line: "notadepois".
        RtfReader::insert("{\\rtf1 {\\b nota}\\par}", c);
        c.insertText(QStringLiteral("depois"));
        QCOMPARE(blocks(d), QStringLiteral("antes|notadepois"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"note.rtf", "table.rtf", "fields.rtf", "unicode.rtf",
                                 "pagebreak.rtf", "truncated.rtf", "emptylines.rtf"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void roundTrip()
    {
        QFETCH(QString, name);
        QTextDocument first;
        RtfReader::read(fixture(name), &first);
        // The first reading may tidy up what the fixture holds, so the written bytes are not
        // compared with the fixture. They are compared with a second writing instead: after one
        // pass, reading and writing again must change nothing, neither in the document nor in the
        // bytes.
        const QByteArray written = RtfWriter::write(&first);
        QTextDocument second;
        RtfReader::read(written, &second);
        QCOMPARE(dump(second), dump(first));
        QCOMPARE(RtfWriter::write(&second), written);
    }

    void writerOutputIsSevenBitRtf()
    {
        QTextDocument d;
        QTextCursor c(&d);
        c.insertText(QString::fromUtf8("{chaves} \\ ação € λ 😀\ttab"));
        QTextImageFormat picture;
        picture.setName(QStringLiteral("logo"));
        c.insertImage(picture); // not written: no stray character takes its place
        const QByteArray rtf = RtfWriter::write(&d);
        QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
        // The cast matters where char is signed: a byte such as e7 would be negative there and
        // pass the comparison unnoticed.
        for (char ch : rtf)
            QVERIFY2(uchar(ch) < 0x80, rtf.constData());
        QVERIFY(rtf.contains("\\{chaves\\} \\\\ a\\'e7\\'e3o \\'80 \\u955?"));
        QTextDocument back;
        RtfReader::read(rtf, &back);
        // The picture stands in the source text as U+FFFC, which has to be taken out before the
        // texts can be equal.
        QCOMPARE(back.toPlainText(), d.toPlainText().remove(QChar::ObjectReplacementCharacter));
    }

    void writerKeepsTablesFromCode()
    {
        QTextDocument d;
        QTextCursor c(&d);
        c.insertText(QStringLiteral("titulo"));
        QTextTableFormat tf;
        tf.setBorder(1);
        tf.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 25),
                                      QTextLength(QTextLength::VariableLength, 0)});
        QTextTable *t = c.insertTable(2, 2, tf);
        t->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("x"));
        QTextDocument back;
        RtfReader::read(RtfWriter::write(&d), &back);
        // Three of the four cells are empty, and each must still come back as a block of its own.
        QCOMPARE(blocks(back), blocks(d));
        QTextCursor bc(back.begin());
        bc.movePosition(QTextCursor::NextBlock);
        QVERIFY(bc.currentTable());
        // A share of the width comes back as a fixed one: 25 % of 9638 twips is 2409.5, rounded to
        // 2410, or about 160.7 pixels.
        QCOMPARE(bc.currentTable()->format().columnWidthConstraints().at(0).rawValue(),
                 qRound(9638 * 0.25) / 15.0);
    }

    // Random streams of RTF tokens: the reader must end, and the writer take what it built.
    void survivesRandomInput()
    {
        const QList<QByteArray> tokens = {"{",
                                          "}",
                                          "\\par ",
                                          "\\cell ",
                                          "\\row ",
                                          "\\trowd",
                                          "\\cellx500",
                                          "\\intbl ",
                                          "\\pard",
                                          "\\b",
                                          "\\u-10179",
                                          "\\uc3",
                                          "\\'e7",
                                          "\\'",
                                          "\\*",
                                          "\\fldinst ",
                                          "\\field",
                                          "\\fldrslt ",
                                          "\\fonttbl",
                                          "\\colortbl;",
                                          "\\red9",
                                          ";",
                                          "\\f99 ",
                                          "\\fs-5 ",
                                          "\\bin5 ",
                                          "\\page ",
                                          "\\line ",
                                          "texto ",
                                          "\\",
                                          "\\li-99999999999 ",
                                          "HYPERLINK \"x\"",
                                          "\\highlight7 ",
                                          "\\qc"};
        // The fixed seed gives the same 1000 streams in every run, so a failure can be repeated.
        QRandomGenerator random(20261217);
        for (int round = 0; round < 1000; ++round) {
            QByteArray rtf = "{\\rtf1";
            const int count = random.bounded(1, 200);
            for (int i = 0; i < count; ++i)
                rtf += tokens.at(random.bounded(int(tokens.size())));
            QTextDocument d;
            RtfReader::read(rtf, &d);
            QTextDocument back;
            RtfReader::read(RtfWriter::write(&d), &back);
            // Even an empty document counts one character, so this holds for whatever was built.
            // The point is to get here at all; the message prints the stream if it does not hold.
            QVERIFY2(back.characterCount() > 0, rtf.constData());
        }
    }
};

// Fonts and text documents need a GUI application object, which this macro creates.
QTEST_MAIN(tst_Rtf)
#include "tst_Rtf.moc"
