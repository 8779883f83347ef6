/*
 * Checks the sheet model in two stages: first in memory, for how ranges are named, merged and
 * cleared, then through xlsx files that are saved and read back with Workbook. The later tests
 * build on m_dir, one temporary folder that lives as long as the test object. Their order matters,
 * because writeFailures ends by listing that folder and expects the lida.xlsx that
 * savedWorkbookReadsBack saved there, so it does not pass when run alone. Failures are expected as
 * TecError, and a failed save must leave no stray file in the folder.
 */
#include "platform/Error.h"
#include "platform/sheet/SheetModel.h"
#include "tests/support/Workbook.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using sheet::CellFormat;
using sheet::Range;
using sheet::SheetModel;

namespace {

// Shortens the ranges below to their two corner names, which must be plain Latin-1 text.
Range r(const char *first, const char *last)
{
    return Range::fromNames(QLatin1String(first), QLatin1String(last));
}

} // namespace

class tst_SheetModel : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void cellNames_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("name");
        QTest::newRow("one row") << "B15"
                                 << "L15"
                                 << "B15:L15";
        // Lower case is accepted, and a range whose corners are the same cell is named by that
        // cell alone, without a colon.
        QTest::newRow("one cell") << "g4"
                                  << "G4"
                                  << "G4";
        // The corners may come in either order; the name starts from the upper left one.
        QTest::newRow("reversed") << "L14"
                                  << "G4"
                                  << "G4:L14";
        // Columns compare by number, Z being 26 and AB 28. Compared as text, AB would come before
        // Z and the corners would be swapped.
        QTest::newRow("wide") << "Z1"
                              << "AB3"
                              << "Z1:AB3";
        QTest::newRow("not a cell") << "4G"
                                    << "L14"
                                    << "";
    }
    void cellNames()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, name);
        const Range range = Range::fromNames(first, last);
        // An invalid range is compared as an empty name, which is how the "not a cell" row expects
        // its refusal.
        QCOMPARE(range.isValid() ? range.name() : QString(), name);
    }

    // A range merged again is one merge; a merge over part of another replaces it, so no two
    // ranges share a cell. Clearing takes texts, formats and the merges reaching into it.
    void mergesAndClears()
    {
        SheetModel m;
        m.merge(r("B1", "D1"));
        m.merge(r("B1", "D1"));
        m.merge(r("B2", "B5"));
        // B4 lies in both B2:B5 and B4:C4, so the older merge goes whole and B2, B3 and B5 are
        // left unmerged.
        m.merge(r("B4", "C4"));
        QCOMPARE(m.merges(), QList<Range>({r("B1", "D1"), r("B4", "C4")}));

        CellFormat f;
        f.borderColor = Qt::black;
        m.setFormat(r("A1", "L14"), f);
        // Cells are addressed row first, counting from 1: row 4, column 8 is H4, inside the range
        // cleared below.
        m.setText(4, 8, QStringLiteral("fica?"));
        m.merge(r("G4", "G14"));
        // K2:L2 shares columns with the cleared G4:L14 but ends above row 4, so it must survive,
        // while G4:G14 goes.
        m.merge(r("K2", "L2"));
        m.clear(r("G4", "L14"));
        QVERIFY(m.text(4, 8).isEmpty());
        QVERIFY(!m.format(4, 8));
        // H3 is one row above the cleared range and keeps its format, which shows that clearing
        // stops at the edge.
        QVERIFY(m.format(3, 8));
        QCOMPARE(m.merges(), QList<Range>({r("B1", "D1"), r("B4", "C4"), r("K2", "L2")}));
        // The cells have no format left after the clearing, so setting borders has to create one.
        // L14, the far corner, shows that the range includes its last row and column.
        m.setBorders(r("G4", "L14"), Qt::black);
        QCOMPARE(m.format(14, 12)->borderColor, QColor(Qt::black));
        // Rows and columns start at 1, so a range of zeros names no cell and is refused with an
        // error.
        QVERIFY_THROWS_EXCEPTION(TecError, m.merge(Range{0, 0, 0, 0}));
    }

    // What was put in the sheet reads back from the file: texts as text, each merge once,
    // formats, hidden and sized columns, the page.
    void savedWorkbookReadsBack()
    {
        SheetModel m(QStringLiteral("ESTIMATIVA"));
        m.setColumnWidth(1, 1, 0.5);
        m.setColumnHidden(1, true);
        // 16384 is the last column an xlsx sheet can have, so this one call sizes every column
        // after A.
        m.setColumnWidth(2, 16384, 9.14);
        m.pageSetup().left = 0.2;
        m.pageSetup().bottom = 0.64;
        CellFormat f;
        f.fontName = QStringLiteral("Arial");
        f.fontSize = 8;
        f.borderColor = Qt::black;
        f.text = true;
        f.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        f.wrap = true;
        // The range reaches row 2, where no text is set, so that B2 can show below that a cell
        // with only a format is saved too.
        m.setFormat(r("B1", "C2"), f);
        m.setText(1, 2, QStringLiteral("CLIENTE : "));
        m.setText(1, 3, QStringLiteral("IMPORTADORA ÇÃO"));
        // D1 falls under the merge C1:L1 made next. Its text must not reach the file, where only
        // the first cell of a merge holds a value.
        m.setText(1, 4, QStringLiteral("escondido pela mescla"));
        m.merge(r("C1", "L1"));
        m.merge(r("C1", "L1"));
        m.setText(20, 5, QStringLiteral("1.234,50"));
        // Saved as a number, this would read back as 1; the leading zeros survive only in a text
        // cell.
        m.setText(21, 5, QStringLiteral("0001"));
        const QString file = m_dir.filePath(QStringLiteral("lida.xlsx"));
        m.save(file);

        const Workbook w = Workbook::read(file);
        QVERIFY2(w.ok(), qPrintable(w.error));
        QCOMPARE(w.sheets(), QStringList{QStringLiteral("ESTIMATIVA")});
        QCOMPARE(w.merges(), QStringList{QStringLiteral("C1:L1")});
        QCOMPARE(w.cell("B1"), QStringLiteral("CLIENTE : "));
        QCOMPARE(w.cell("C1"), QStringLiteral("IMPORTADORA ÇÃO"));
        QVERIFY(w.cell("D1").isEmpty());
        // "s" is the xlsx cell type for shared strings, so texts that look like numbers are still
        // stored as text.
        for (const char *c : {"B1", "C1", "E20", "E21"})
            QCOMPARE(w.type(c), QStringLiteral("s"));
        QCOMPARE(w.cell("E21"), QStringLiteral("0001"));
        const QJsonObject estilo = w.style("B2");
        QCOMPARE(estilo.value("font").toString(), QStringLiteral("Arial"));
        QCOMPARE(estilo.value("size").toDouble(), 8.0);
        QCOMPARE(estilo.value("numfmt").toString(), QStringLiteral("@"));
        QCOMPARE(estilo.value("horizontal").toString(), QStringLiteral("left"));
        QCOMPARE(estilo.value("vertical").toString(), QStringLiteral("center"));
        QVERIFY(estilo.value("wrap").toBool());
        // Setting borderColor alone is enough to give a cell thin lines on all four sides.
        QCOMPARE(estilo.value("borders").toArray().toVariantList(),
                 QVariantList({"thin", "thin", "thin", "thin"}));
        QVERIFY(w.columns().value("A").toObject().value("hidden").toBool());
        // Stored as Excel stores a width of 9.14 characters, with the cell padding.
        const double largura = w.columns().value("B").toObject().value("width").toDouble();
        QVERIFY2(largura > 9.1 && largura < 9.9, qPrintable(QString::number(largura)));
        const QJsonObject page = w.page();
        // Paper, orientation and gridlines were not set above, so these checks hold the model to
        // its defaults.
        QCOMPARE(page.value("paper").toVariant().toInt(), 9);
        QCOMPARE(page.value("orientation").toString(), QStringLiteral("portrait"));
        QCOMPARE(page.value("left").toDouble(), 0.2);
        QCOMPARE(page.value("bottom").toDouble(), 0.64);
        QVERIFY(!page.value("gridlines").toBool());

        // Another reader opens it without complaint.
        const QString xlsx2csv = QStandardPaths::findExecutable(QStringLiteral("xlsx2csv"));
        // The tool is optional: where it is not installed this check is skipped and the test still
        // passes.
        if (!xlsx2csv.isEmpty()) {
            QProcess p;
            p.start(xlsx2csv, {file});
            QVERIFY(p.waitForFinished(60000));
            QCOMPARE(p.exitCode(), 0);
            QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).contains("IMPORTADORA ÇÃO"));
        }
    }

    // A file that cannot be written is reported with its name and leaves nothing behind; a
    // file that is replaced stays whole until the new one is complete.
    void writeFailures()
    {
        SheetModel m;
        m.setText(1, 1, QStringLiteral("novo"));
        const QString missing = m_dir.filePath(QStringLiteral("nao-existe/planilha.xlsx"));
        try {
            m.save(missing);
            QFAIL("saved into a folder that does not exist");
        } catch (const TecError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("Não foi possível gravar o arquivo")) &&
                         e.message().contains(QStringLiteral("planilha.xlsx")),
                     qPrintable(e.message()));
        }

        // A folder already has the name of the file to be saved, so the save must fail even though
        // the parent folder can be written.
        const QString folder = m_dir.filePath(QStringLiteral("pasta.xlsx"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY_THROWS_EXCEPTION(TecError, m.save(folder));

        const QString existing = m_dir.filePath(QStringLiteral("existente.xlsx"));
        m.save(existing);
        // These modes are set outright so the result does not hang on the umask. The mask 0x7077
        // used below leaves out Qt's 0x0700 bits, which describe the current user and not the
        // file's owner.
        QVERIFY(QFile::setPermissions(existing, QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ReadGroup | QFile::ReadOther));
        m.setText(1, 1, QStringLiteral("substituído"));
        m.save(existing);
        QCOMPARE(Workbook::read(existing).cell("A1"), QStringLiteral("substituído"));
        // The replacement keeps the permissions of the file it replaces.
        QCOMPARE(QFile::permissions(existing) & 0x7077,
                 (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther) &
                     0x7077);

        // Root may write into a folder whatever its permissions, so the save would succeed there
        // and the check would fail.
        if (geteuid() != 0) {
            const QString locked = m_dir.filePath(QStringLiteral("trancada"));
            QVERIFY(QDir().mkpath(locked));
            QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
            QVERIFY_THROWS_EXCEPTION(TecError, m.save(locked + QStringLiteral("/p.xlsx")));
            QVERIFY(QFile::setPermissions(locked,
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        // No temporary file is left anywhere.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files),
                 QStringList{QStringLiteral("existente.xlsx")} << QStringLiteral("lida.xlsx"));
    }
};

QTEST_GUILESS_MAIN(tst_SheetModel)
#include "tst_SheetModel.moc"
