/*
 * Checks TMultiGrid's access to cell texts by row and column, the shrinking of rows to their text,
 * and the vertical placement of the text. The last two need an exposed window, since they look at
 * the grid after layout and painting. Placement is measured from the picture itself: darkRows
 * turns the grabbed cell into the pixel rows that hold text.
 */
#include "common/MultiGrid.h"

#include <QHeaderView>
#include <QImage>
#include <QTest>

namespace {

// The rows of an image holding any dark pixel within a column range.
QList<int> darkRows(const QImage &image, int left, int right)
{
    // Rows are added from top to bottom and once each, so first() and last() are the upper and
    // lower limits of the text. The right limit is exclusive, and an image without dark pixels
    // gives an empty list.
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y)
        for (int x = left; x < right; ++x)
            if (qGray(image.pixel(x, y)) < 100) {
                rows << y;
                break;
            }
    return rows;
}

} // namespace

class tst_MultiGrid : public QObject
{
    Q_OBJECT
private slots:
    void textosPorLinha()
    {
        TMultiGrid grade;
        grade.setColumnCount(21);
        grade.setRowCount(2);
        for (int c = 0; c < 21; ++c)
            grade.setCells(1, c, QString::number(1998 + c));
        // Column 5 holds 1998 + 5 = 2003. With just two rows, an exchange of row and column would
        // ask for row 5, which does not exist.
        QCOMPARE(grade.Cells(1, 5), QStringLiteral("2003"));
        QCOMPARE(grade.item(1, 5)->text(), QStringLiteral("2003")); // row first, column second
        QCOMPARE(grade.Cells(0, 5), QString());
    }

    void linhasEncolhem()
    {
        TMultiGrid grade;
        grade.setColumnCount(3);
        grade.setRowCount(2);
        grade.verticalHeader()->setDefaultSectionSize(500);
        // Both rows start far taller than their text, so any shrinking is plain to see.
        for (int r = 0; r < 2; ++r)
            grade.setRowHeight(r, 500);
        grade.setCells(1, 1, QStringLiteral("texto"));
        grade.resize(400, 600);
        grade.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grade));
        const int h = MultiGridTextHeight(grade.font(), grade.columnWidth(1), "texto", false);
        // Low texts get a height from the font instead: h = 14 with a 9 point font expects 19,
        // while h = 20 expects 25. It is computed here because fonts differ between machines.
        const int esperado = h < 15 ? grade.font().pointSize() + 10 : h + 5;
        // The row may be resized after the window is exposed, so the check waits for it.
        QTRY_COMPARE(grade.rowHeight(1), esperado);
        QCOMPARE(grade.rowHeight(0), 500); // the title row stays
    }

    void alinhamentoVertical_data()
    {
        QTest::addColumn<int>("vertical");
        QTest::newRow("bottom") << int(TMultiGrid::vaBottom);
        QTest::newRow("center") << int(TMultiGrid::vaCenter);
    }
    void alinhamentoVertical()
    {
        QFETCH(int, vertical);
        TMultiGrid grade;
        // Without headers the cell starts at the viewport's origin, and without grid lines the
        // dark pixels found can only be text.
        grade.horizontalHeader()->hide();
        grade.verticalHeader()->hide();
        grade.setShowGrid(false);
        grade.setColumnCount(1);
        grade.setRowCount(1);
        grade.setRowHeight(0, 120);
        grade.setColumnWidth(0, 100);
        grade.setCells(0, 0, QStringLiteral("XXXX"));
        grade.setVerticalAlignment(TMultiGrid::TVerticalAlignment(vertical));
        grade.resize(120, 140);
        grade.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grade));
        const QImage imagem = grade.viewport()->grab(QRect(0, 0, 100, 120)).toImage();
        // Skips two columns at either side of the 100 pixel cell.
        const QList<int> linhas = darkRows(imagem, 2, 98);
        QVERIFY(!linhas.isEmpty());
        const int meio = (linhas.first() + linhas.last()) / 2;
        // In a cell 120 high, bottom text must reach below row 100, and centred text must have its
        // middle less than 8 rows from 60.
        if (vertical == TMultiGrid::vaBottom)
            QVERIFY2(linhas.last() > 100, qPrintable(QString::number(linhas.last())));
        else
            QVERIFY2(qAbs(meio - 60) < 8, qPrintable(QString::number(meio)));
    }
};

// The grid is a widget, so the tests run under a QApplication.
QTEST_MAIN(tst_MultiGrid)
#include "tst_MultiGrid.moc"
