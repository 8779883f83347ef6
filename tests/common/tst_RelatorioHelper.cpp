/*
 * Checks the report parts that are inserted into text documents (header, footer and tables) and
 * the chain of classification rows gathered for a report. The tests use a real test database:
 * initTestCase() opens the way to it once, and setSystem() prepares the texts the header and
 * footer read. The body, header and footer documents are shared by all tests through one Editor,
 * so init() empties them first.
 */
#include "common/RelatorioHelper.h"

#include "common/VelmTools.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/MemoryDataset.h"
#include "platform/richtext/PageFields.h"
#include "platform/richtext/PagedDocument.h"
#include "tests/support/TestServer.h"

#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextTable>

using namespace RelatorioHelper;

namespace {

// Gives one string per text block. An empty document still has one block, so it yields a single
// empty string.
QStringList paragraphs(const QTextDocument &d)
{
    QStringList texts;
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next())
        texts << b.text();
    return texts;
}

// Drops the vertical flags so that the result can be compared with a single horizontal value.
Qt::Alignment alignment(const QTextBlock &b)
{
    return b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
}

} // namespace

class tst_RelatorioHelper : public QObject
{
    Q_OBJECT

    QString m_folder;
    std::unique_ptr<Connection> m_db;
    QTextEdit m_body;
    QTextDocument m_header;
    QTextDocument m_footer;
    // Built from the addresses of the members above, so tests read the results straight from those
    // documents.
    Editor m_editor{&m_body, &m_header, &m_footer};

    // Deleting first lets a test set the same cod repeatedly. A null text leaves no row at all,
    // while an empty but non-null one would insert a row.
    void setSystem(int cod, const QString &text)
    {
        m_db->execute(QStringLiteral("DELETE FROM system WHERE cod = ?"), {cod});
        if (!text.isNull())
            m_db->execute(QStringLiteral("INSERT INTO system (cod, conteudo) VALUES (?, ?)"),
                          {cod, text});
    }

private slots:
    void initTestCase()
    {
        // The server's installation folder is the one GetTecFolder (and so logo.bmp) uses.
        m_db = std::make_unique<Connection>();
        TestServer::instance().configure(*m_db);
        m_folder = TestServer::instance().folder();
    }

    void init()
    {
        m_body.clear();
        m_header.clear();
        m_footer.clear();
        // A logo saved by one test would otherwise appear in the header of the next.
        QFile::remove(m_folder + QStringLiteral("logo.bmp"));
    }

    void header_data()
    {
        QTest::addColumn<QString>("dou");
        QTest::addColumn<QString>("expected"); // the gazette line, up to the issue date
        QTest::addColumn<QString>("end");      // what follows the issue time
        const QString blanks(30, QLatin1Char(' '));
        // The prefix has 24 characters and the date 10. At 34 the text ends before position 40, so
        // the blanks simply follow it and nothing comes after the time.
        QTest::newRow("short date")
            << "01/02/2010"
            << QString::fromUtf8("Atualizado até o D.O.U. 01/02/2010") + blanks + "Emitido em  "
            << QString();
        const QString longText = QStringLiteral("edição extra número 123 de 01/02/2010");
        // Here 24 and 37 characters make 61. The first 40 stay in front, 30 blanks reach position
        // 70, and the remaining 21 characters end up behind the issue time.
        const QString full = QString::fromUtf8("Atualizado até o D.O.U. ") + longText;
        // The issue time goes to position 70 too, which is then inside the gazette text.
        QTest::newRow("long text gets the blanks at 40")
            << longText << full.left(40) + blanks + "Emitido em  " << full.mid(40);
        // The null text makes setSystem() store nothing; the line is still written, with only its
        // fixed words.
        QTest::newRow("no row") << QString()
                                << QString::fromUtf8("Atualizado até o D.O.U. ") + blanks +
                                       "Emitido em  "
                                << QString();
    }
    void header()
    {
        QFETCH(QString, dou);
        QFETCH(QString, expected);
        QFETCH(QString, end);
        setSystem(6, dou);
        InserirCabecalho(*m_db, QStringLiteral("Relatório da TEC"), m_editor);

        const QStringList texts = paragraphs(m_header);
        // An empty first paragraph, the page line, the title, the gazette line and an empty last
        // one.
        QCOMPARE(texts.size(), 5);
        QCOMPARE(texts.at(0), QString());
        QCOMPARE(texts.at(1), QString::fromUtf8("Página 1 de 1"));
        QCOMPARE(texts.at(2), QStringLiteral("Relatório da TEC"));
        QVERIFY2(texts.at(3).startsWith(expected), qPrintable(texts.at(3)));
        // The time of issue can't be known beforehand, so only its form is checked, after cutting
        // the expected text from both ends.
        const QRegularExpression issued(
            QStringLiteral("^\\d\\d/\\d\\d/\\d{4}   \\d\\d:\\d\\d:\\d\\d$"));
        QVERIFY(issued.match(texts.at(3).mid(expected.size()).chopped(end.size())).hasMatch());
        QVERIFY(texts.at(3).endsWith(end));
        QCOMPARE(texts.at(4), QString());

        const QTextBlock page = m_header.findBlockByNumber(1);
        QCOMPARE(alignment(page), Qt::AlignRight);
        QCOMPARE(alignment(m_header.findBlockByNumber(2)), Qt::AlignHCenter);
        QCOMPARE(alignment(m_header.findBlockByNumber(3)), Qt::AlignHCenter);
        QStringList kinds;
        // The fragments are "Página ", "1", " de " and "1". Both digits look alike as text, but
        // their kinds 1 and 2 tell them apart from each other and from plain text.
        for (auto it = page.begin(); !it.atEnd(); ++it)
            kinds << QString::number(int(PageFields::kindOf(it.fragment().charFormat())));
        QCOMPARE(kinds.join(QLatin1Char(',')), QStringLiteral("0,1,0,2"));
        const QTextCharFormat title = m_header.findBlockByNumber(2).begin().fragment().charFormat();
        QCOMPARE(title.fontFamilies().toStringList(), QStringList{"Arial"});
        QCOMPARE(title.fontPointSize(), 12.0);
        QCOMPARE(title.fontWeight(), int(QFont::Bold));
    }

    void headerShowsTheLogoWhenPresent()
    {
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::black);
        QVERIFY(logo.save(m_folder + QStringLiteral("logo.bmp")));
        InserirCabecalho(*m_db, QStringLiteral("t"), m_editor);
        const QTextCharFormat first = m_header.begin().begin().fragment().charFormat();
        QVERIFY(first.isImageFormat());
        // Printed pages work on copies of the header; the logo must come along.
        const QImage page = PagedDocument(*m_body.document(), &m_header).pageImage(0);
        // Twenty millimetres at 96 dots per inch are 75.6, rounded to 76 pixels. Ten pixels
        // further in lies within the 40 by 20 logo, so black there means it was drawn; bare white
        // paper would give 255.
        const int margin = qRound(20 / 25.4 * 96);
        QCOMPARE(qGray(page.pixel(margin + 10, margin + 10)), 0);
    }

    void queryFailureIsReported()
    {
        // A connection of its own keeps the wrong password away from m_db, which the other tests
        // share.
        Connection other;
        TestServer::instance().configure(other);
        other.setPassword(QStringLiteral("wrong"));
        QVERIFY_THROWS_EXCEPTION(TecError, InserirRodape(other, m_editor));
    }

    void footer()
    {
        setSystem(2, QString::fromUtf8("Rodapé da instalação"));
        InserirRodape(*m_db, m_editor);
        // Exactly two paragraphs: the rule of 70 underscores takes the document's initial empty
        // block instead of leaving it in front.
        QCOMPARE(paragraphs(m_footer), (QStringList{QString(70, QLatin1Char('_')),
                                                    QString::fromUtf8("Rodapé da instalação")}));
        QCOMPARE(alignment(m_footer.begin()), Qt::AlignHCenter);
        QCOMPARE(alignment(m_footer.lastBlock()), Qt::AlignHCenter);
        QCOMPARE(m_footer.lastBlock().begin().fragment().charFormat().fontPointSize(), 8.0);
    }

    void tableCallsEveryCellInOrder()
    {
        QStringList calls;
        // The callback gets -1 as the row for the heading cells, then rows from 1; columns also
        // count from 1. Row 0 never occurs.
        QTextTable *table =
            InserirTabela(*m_db, m_editor, 2, 3, [&](int row, int column, Cell &cell) {
                calls << QStringLiteral("%1:%2").arg(row).arg(column);
                cell.cursor.insertText(QStringLiteral("r%1c%2").arg(row).arg(column));
                if (column == 1)
                    cell.width = 1400;
            });
        QVERIFY(table);
        QCOMPARE(calls.join(QLatin1Char(' ')),
                 QStringLiteral("-1:1 -1:2 -1:3 1:1 1:2 1:3 2:1 2:2 2:3"));
        // Two records and the heading.
        QCOMPARE(table->rows(), 3);
        // Qt counts cells from 0 and the heading is row 0, so (2, 2) is record 2, column 3.
        QCOMPARE(table->cellAt(2, 2).firstCursorPosition().block().text(), QStringLiteral("r2c3"));
        QVERIFY(table->format().border() > 0);
        QStringList widths;
        for (const QTextLength &w : table->format().columnWidthConstraints())
            widths << QString::number(w.rawValue());
        // The 1400 set for column 1 becomes 14. Column 2 keeps its third, 33.33, and the last
        // column takes what is left of 100: 52.67.
        QCOMPARE(widths.join(QLatin1Char(' ')), QStringLiteral("14 33.33 52.67"));
    }

    // A record count past 16 bits once wrapped around to a short table.
    void tableTakesEveryRecord()
    {
        // The first count that no longer fits in 16 bits; cut to that size it would be 0.
        const int rows = 65536;
        int last = 0;
        QTextTable *table =
            InserirTabela(*m_db, m_editor, rows, 1, [&](int row, int, Cell &) { last = row; });
        QVERIFY(table);
        QCOMPARE(table->rows(), rows + 1);
        QCOMPARE(last, rows);
    }

    void tableWithoutRowsAddsNothing()
    {
        int calls = 0;
        // With no records the result is null and even the heading cells are not asked for.
        QVERIFY(!InserirTabela(*m_db, m_editor, 0, 8, [&](int, int, Cell &) { ++calls; }));
        QCOMPARE(calls, 0);
        QCOMPARE(m_body.document()->blockCount(), 1);
        // A table would show up as a child frame of the root frame.
        QVERIFY(m_body.document()->rootFrame()->childFrames().isEmpty());
    }

    // "positions" and "ii" hold the expected rows in order, and "year" goes into the reference
    // date. "conv" is the code in the caller's current record, empty where it has none.
    void classificationChain_data()
    {
        QTest::addColumn<QString>("posicao");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("conv");
        QTest::addColumn<int>("year");
        QTest::addColumn<QStringList>("positions");
        QTest::addColumn<QStringList>("ii");
        QTest::newRow("item: heading, subheading, item; dotted prefixes not found")
            << "0101.21.00" << 3 << "" << 2026 << QStringList{"0101", "0101.2", "0101.21.00"}
            << QStringList{"", "", "0"};
        // With tipo 5 the caller's own record is added after the item of the same position, so
        // 0101.21.00 appears twice: first with the item's 0, then with the record's 7.
        QTest::newRow("Ex line comes last")
            << "0101.21.00" << 5 << "" << 2026
            << QStringList{"0101", "0101.2", "0101.21.00", "0101.21.00"}
            << QStringList{"", "", "0", "7"};
        QTest::newRow("convergence of the year")
            << "0101.29.00" << 3 << "" << 2010 << QStringList{"0101", "0101.2", "0101.29.00"}
            << QStringList{"", "", "8"};
        QTest::newRow("year without a column")
            << "0101.29.00" << 3 << "" << 2031 << QStringList{"0101", "0101.2", "0101.29.00"}
            << QStringList{"", "", ""};
        // The unknown code empties the value of the Ex line only; the item above it keeps its 0.
        QTest::newRow("code not in the convergence table")
            << "0101.21.00" << 5 << "99" << 2026
            << QStringList{"0101", "0101.2", "0101.21.00", "0101.21.00"}
            << QStringList{"", "", "0", ""};
        // A chapter gives an empty chain, not an error.
        QTest::newRow("chapter") << "01" << 0 << "" << 2026 << QStringList{} << QStringList{};
    }
    void classificationChain()
    {
        QFETCH(QString, posicao);
        QFETCH(int, tipo);
        QFETCH(QString, conv);
        QFETCH(int, year);
        QFETCH(QStringList, positions);
        QFETCH(QStringList, ii);

        MemoryDataset qtec({"posicao", "tipo", "ii", "conv", "descricao"});
        qtec.open();
        qtec.appendRecord({"0101", 1, "", "", "Cavalos"});
        // The 7 differs from the values expected for the items, so it shows which line took its
        // value from this record.
        qtec.appendRecord({posicao, tipo, "7", conv, "Ex 001"});
        // Makes the second record current; the chain is built for the current one.
        qtec.last();

        const auto auxrep = ObterClassificacao(*m_db, qtec, QDate(year, 6, 1));
        QStringList gotPositions, gotIi;
        for (auxrep->first(); !auxrep->eof() && !auxrep->isEmpty(); auxrep->next()) {
            gotPositions << auxrep->field("POSICAO").asString();
            gotIi << auxrep->field("II").asString();
        }
        QCOMPARE(gotPositions, positions);
        QCOMPARE(gotIi, ii);
        QCOMPARE(qtec.recNo(), 2); // the caller's row stays current
        // The chapter case has no first row to read.
        if (!positions.isEmpty()) {
            auxrep->first();
            // The caller's record for 0101 says just "Cavalos", so the longer text can't have been
            // copied from it.
            QCOMPARE(auxrep->field("DESCRICO").asString(), "Cavalos, asininos e muares, vivos.");
        }
    }
};

// The test object contains a QTextEdit, and a widget needs a QApplication to exist before it is
// built; the guiless variant would not provide one.
QTEST_MAIN(tst_RelatorioHelper)
#include "tst_RelatorioHelper.moc"
