/*
 * Checks the grid's additions to a table view: title clicks reported by modifier key, rows that
 * grow to fit wrapped text, a current row that stays in view, a column that fills the spare width,
 * and callbacks that alter how cells are drawn. Each test builds its own model and grid and shows
 * the window, since layout and painting need it. Row heights settle in the event loop after a
 * change, so checks on them first wait with Grade::Assenta or a QTRY macro.
 */
#include "common/DBGridPlus.h"
#include "tests/support/Grade.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

class tst_DBGridPlus : public QObject
{
    Q_OBJECT

    static std::unique_ptr<QStandardItemModel> modelo()
    {
        auto m = std::make_unique<QStandardItemModel>(3, 4);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                m->setItem(r, c, new QStandardItem(QStringLiteral("r%1c%2").arg(r).arg(c)));
        return m;
    }

    // Gives the middle of a column's title in the coordinates of the header's viewport, which take
    // horizontal scrolling into account. Mouse events have to be sent to that viewport too.
    static QPoint titulo(TDBGridPlus &grade, int coluna)
    {
        QHeaderView *h = grade.horizontalHeader();
        return QPoint(h->sectionViewportPosition(coluna) + h->sectionSize(coluna) / 2,
                      h->height() / 2);
    }

private slots:
    // A click is reported when its modifiers differ from NativeClick. With NativeClick empty, a
    // Ctrl click is reported; with NativeClick set to Ctrl, the plain click is reported and the
    // Ctrl click is left to the grid.
    void cliquesNoTitulo_data()
    {
        QTest::addColumn<Qt::MouseButton>("botao");
        QTest::addColumn<Qt::KeyboardModifiers>("teclas");
        QTest::addColumn<Qt::KeyboardModifiers>("nativo");
        QTest::addColumn<bool>("reporta");
        QTest::newRow("left") << Qt::LeftButton << Qt::KeyboardModifiers()
                              << Qt::KeyboardModifiers()
                              << false; // equal to NativeClick: the grid's own behaviour
        QTest::newRow("left with Ctrl native empty")
            << Qt::LeftButton << Qt::KeyboardModifiers(Qt::ControlModifier)
            << Qt::KeyboardModifiers() << true;
        QTest::newRow("Ctrl native: plain click reported")
            << Qt::RightButton << Qt::KeyboardModifiers()
            << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
        QTest::newRow("Ctrl native: Ctrl click kept")
            << Qt::LeftButton << Qt::KeyboardModifiers(Qt::ControlModifier)
            << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    }
    void cliquesNoTitulo()
    {
        QFETCH(Qt::MouseButton, botao);
        QFETCH(Qt::KeyboardModifiers, teclas);
        QFETCH(Qt::KeyboardModifiers, nativo);
        QFETCH(bool, reporta);
        auto m = modelo();
        TDBGridPlus grade;
        grade.setModel(m.get());
        grade.setNativeClick(nativo);
        grade.resize(600, 300);
        grade.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grade));
        // The spies are set up after the window is shown, so they count only what the press and
        // release below cause.
        QSignalSpy todos(&grade, &TDBGridPlus::ColumnClick);
        QSignalSpy direito(&grade, &TDBGridPlus::ColumnRightClick);
        QWidget *h = grade.horizontalHeader()->viewport();
        QTest::mousePress(h, botao, teclas, titulo(grade, 2));
        QTest::mouseRelease(h, botao, teclas, titulo(grade, 2));
        QCOMPARE(todos.size(), reporta ? 1 : 0);
        if (reporta) {
            QCOMPARE(todos.at(0).at(0).toInt(), 2); // data columns counted from 0
            // The right button's signal comes in addition to ColumnClick, not in its place: a
            // reported right click gives one of each, a left click only ColumnClick.
            QCOMPARE(direito.size(), botao == Qt::RightButton ? 1 : 0);
        }
    }

    // A press on column 1 released over column 3 is a drag, not a click, and must not be reported
    // for either column.
    void cliqueQueSaiDaColuna()
    {
        auto m = modelo();
        TDBGridPlus grade;
        grade.setModel(m.get());
        grade.resize(600, 300);
        grade.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grade));
        QSignalSpy todos(&grade, &TDBGridPlus::ColumnClick);
        QWidget *h = grade.horizontalHeader()->viewport();
        QTest::mousePress(h, Qt::LeftButton, Qt::ShiftModifier, titulo(grade, 1));
        // Built by hand so that the move carries the held left button and Shift, as a real drag
        // would.
        QMouseEvent move(QEvent::MouseMove, titulo(grade, 3), h->mapToGlobal(titulo(grade, 3)),
                         Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
        QCoreApplication::sendEvent(h, &move);
        QTest::mouseRelease(h, Qt::LeftButton, Qt::ShiftModifier, titulo(grade, 3));
        QCOMPARE(todos.size(), 0);
    }

    // A memo column makes its row as tall as the wrapped text, while a row with short text stays
    // near the default height.
    void memoTomaAAlturaDoTexto()
    {
        QStandardItemModel m(2, 2);
        m.setItem(0, 0, new QStandardItem("0101"));
        m.setItem(0, 1,
                  new QStandardItem("uma duas tres quatro cinco seis sete oito nove dez "
                                    "onze doze treze catorze quinze"));
        m.setItem(1, 0, new QStandardItem("0102"));
        m.setItem(1, 1, new QStandardItem("curta"));
        TDBGridPlus grade;
        grade.setModel(&m);
        grade.setDefaultRowHeight(18);
        grade.setMemoColumns({1});
        // At 90 pixels the long text needs at least three lines, while "curta" fits on one. The
        // checks below rely on that difference.
        grade.setColumnWidth(1, 90);
        grade.resize(300, 300);
        grade.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grade));
        const int linha = QFontMetrics(grade.font()).lineSpacing();
        // The height is polled because it is not set at once when the window appears. The 8 pixels
        // allow for space around the text.
        QTRY_VERIFY(grade.rowHeight(0) >= 3 * linha + 8);
        QTRY_VERIFY(grade.rowHeight(1) < 2 * linha + 8);
        // A row may grow but not shrink below the default height of 18.
        QVERIFY(grade.rowHeight(1) > 18 - 1);

        // Without memo drawing the rows stay as they are.
        TDBGridPlus simples;
        simples.setModel(&m);
        simples.setDefaultRowHeight(18);
        simples.setMemoColumns({1});
        simples.setDrawMemo(TDBGridPlus::gedmNo);
        simples.show();
        QVERIFY(QTest::qWaitForWindowExposed(&simples));
        // A change that must not happen cannot be polled for, so the event loop gets a little time
        // in which a wrong resize would show.
        QTest::qWait(20);
        QCOMPARE(simples.rowHeight(0), 18);
    }

    // Rows taking their wrapped height after a move must not push the current row out of view,
    // however it got there.
    void linhaAtualSempreVisivel()
    {
        QStandardItemModel m(400, 2);
        const QString longa = QStringLiteral("parafusos porcas e arruelas de ferro ou aco com "
                                             "cabeca sextavada e rosca inteira");
        // Every third row, starting with row 0, has the long text and wraps. Rows above and below
        // the current one therefore change height once they are measured, which is what could push
        // it out of view.
        for (int r = 0; r < 400; ++r) {
            m.setItem(r, 0, new QStandardItem(QString::number(r)));
            m.setItem(r, 1, new QStandardItem(r % 3 ? QStringLiteral("curta") : longa));
        }
        TDBGridPlus grade;
        grade.setModel(&m);
        // The low default height makes the first estimate of a long row's position wrong by
        // several lines, so the grid has to correct the scrolling afterwards.
        grade.setDefaultRowHeight(18);
        grade.setMemoColumns({1});
        grade.setColumnWidth(1, 200);
        grade.setSelectionBehavior(QAbstractItemView::SelectRows);
        grade.resize(300, 300);
        grade.show();
        grade.setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&grade));
        QVERIFY(Grade::Assenta(grade));

        grade.setCurrentIndex(m.index(300, 0)); // a row found far down
        QVERIFY(Grade::Assenta(grade));
        QVERIFY(Grade::LinhaAtualVisivel(grade));
        QTest::keyClick(&grade, Qt::Key_PageDown);
        QVERIFY(Grade::Assenta(grade));
        // Makes sure that Page Down really moved the current row, or the visibility check after it
        // would prove nothing new.
        QCOMPARE_GT(grade.currentIndex().row(), 300);
        QVERIFY(Grade::LinhaAtualVisivel(grade));
        QTest::keyClick(&grade, Qt::Key_End);
        QVERIFY(Grade::Assenta(grade));
        QVERIFY(Grade::LinhaAtualVisivel(grade));
        // A reload loses the measured heights; the row found after it shows all the same.
        m.setItem(0, 0, new QStandardItem(QStringLiteral("0")));
        grade.setModel(nullptr);
        grade.setModel(&m);
        // Taking the model away removes the header's sections and their widths, so the width is
        // set again to make the text wrap as before.
        grade.setColumnWidth(1, 200);
        grade.setCurrentIndex(m.index(250, 0));
        QVERIFY(Grade::Assenta(grade));
        QVERIFY(Grade::LinhaAtualVisivel(grade));
        // A narrower column makes the rows above grow.
        grade.setColumnWidth(1, 90);
        QVERIFY(Grade::Assenta(grade));
        QVERIFY(Grade::LinhaAtualVisivel(grade));
        // A grid made shorter (a panel opens below it) keeps the row in view.
        const int fundo = grade.rowViewportPosition(grade.currentIndex().row()) +
                          grade.rowHeight(grade.currentIndex().row());
        // The current row must end far enough down for the shrinking below: the viewport is cut to
        // about 100 pixels less than this, which still leaves more than 50.
        QCOMPARE_GT(fundo, 150);
        // Takes away the room below the current row and 100 pixels more. With a viewport of 270
        // and the row ending at 200, for example, the grid becomes 300 - 70 - 100 = 130 high, and
        // the row would be hidden if the grid did not scroll.
        grade.resize(300, 300 - (grade.viewport()->height() - fundo) - 100);
        QVERIFY(Grade::Assenta(grade));
        QVERIFY(Grade::LinhaAtualVisivel(grade));
    }

    // A fill column takes the room the others leave, whatever they measure, and follows the
    // grid's width.
    void colunaQuePreenche()
    {
        auto m = modelo();
        TDBGridPlus grade;
        grade.setModel(m.get());
        // Column 0 follows its contents, so a longer text in it later takes room from the fill
        // column.
        grade.horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        grade.setFillColumn(2);
        grade.resize(600, 300);
        grade.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grade));
        // Adds up the four column widths. When the sum equals the viewport's width there is
        // neither a gap on the right nor a need to scroll.
        const auto ocupa = [&grade] {
            int total = 0;
            for (int c = 0; c < 4; ++c)
                total += grade.columnWidth(c);
            return total;
        };
        QTRY_COMPARE(ocupa(), grade.viewport()->width());
        QVERIFY(!grade.horizontalScrollBar()->isVisible());
        // Column 0 grows with this text, and column 2 must give up the same number of pixels for
        // the sum to stay equal.
        m->setItem(0, 0, new QStandardItem(QStringLiteral("um texto bem mais longo")));
        QTRY_COMPARE(ocupa(), grade.viewport()->width());
        grade.resize(800, 300);
        QTRY_COMPARE(ocupa(), grade.viewport()->width());
        QVERIFY(!grade.horizontalScrollBar()->isVisible());
    }

    // A wrapped row is as tall as the text the grid draws: the words wrap where the style
    // wraps them, inside the cell's margins.
    void linhaCabeOTextoDesenhado()
    {
        // Texts a narrow letter longer each: one of them ends where the cell's margins start.
        QStandardItemModel m(80, 1);
        // All rows start with the same twelve "ab " groups, and row r adds r letters "i", from
        // none up to 79. Stepping by one narrow letter catches a wrap that is off by a few pixels.
        for (int r = 0; r < 80; ++r)
            m.setItem(r, 0,
                      new QStandardItem(QStringLiteral("ab ").repeated(12) + QString(r, 'i')));
        TDBGridPlus grade;
        grade.setModel(&m);
        grade.setMemoColumns({0});
        grade.setColumnWidth(0, 150);
        // The great height brings many more rows into the viewport than a normal window would, so
        // they are laid out without scrolling.
        grade.resize(300, 4000);
        grade.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grade));
        QVERIFY(Grade::Assenta(grade));
        for (int r = 0; r < 80; ++r) {
            QStyleOptionViewItem option;
            option.initFrom(&grade);
            // One pixel is left out for the grid line, which is drawn inside the cell. The huge
            // height keeps the rectangle from limiting the measured text.
            option.rect = QRect(0, 0, grade.columnWidth(0) - 1, 100000);
            option.features |= QStyleOptionViewItem::WrapText;
            const QModelIndex i = m.index(r, 0);
            // The delegate's own size hint for wrapped text is the least height that shows all of
            // it; a taller row is accepted, a lower one would cut the last line.
            QCOMPARE_GE(grade.rowHeight(r), grade.itemDelegate()->sizeHint(option, i).height());
        }
    }

    void destaque()
    {
        auto m = modelo();
        TDBGridPlus grade;
        grade.setModel(m.get());
        // The callback receives the flag by reference and may turn the highlight off for one cell;
        // here it does so for column 1.
        grade.setOnChangeDrawing([](int coluna, int, bool &destacada) {
            if (coluna == 1)
                destacada = false;
        });
        QList<bool> semDestaque;
        // Records the highlight flag of each cell drawn in row 0: true means highlighted, despite
        // the list's name.
        grade.setOnDrawColumnCell([&](QStyleOptionViewItem &, const QModelIndex &i, bool s) {
            if (i.row() == 0)
                semDestaque << s;
        });
        grade.setSelectionBehavior(QAbstractItemView::SelectRows);
        grade.show();
        grade.setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&grade));
        grade.selectionModel()->select(m->index(0, 0), QItemSelectionModel::ClearAndSelect |
                                                           QItemSelectionModel::Rows);
        // Column 1 of the selected row is drawn without highlight, the others with it.
        semDestaque.clear();
        // repaint() draws at once, so the list holds the flags of this painting. It was cleared
        // just before, because cells drawn earlier, without the selection, would already have put
        // false in it.
        grade.viewport()->repaint();
        QVERIFY(semDestaque.contains(true));
        QVERIFY(semDestaque.contains(false));
    }

    // The grid draws its cells as the application's style draws them: texts short, cut,
    // wrapped and in two lines, empty, aligned right, bold and coloured, highlighted, beside a
    // check box and an icon.
    void desenhoDoEstilo()
    {
        QStandardItemModel m(6, 4);
        QPixmap icone(12, 12);
        icone.fill(Qt::red);
        // The texts grow with the row: column 1 repeats its phrase r + 1 times, except for the
        // empty row 4, and column 2 one to three times. Short, cut and wrapped cells thus all
        // appear in one picture.
        for (int r = 0; r < 6; ++r) {
            m.setItem(r, 0, new QStandardItem(QStringLiteral("01%1.2").arg(r)));
            m.setItem(
                r, 1,
                new QStandardItem(r == 4 ? QString()
                                         : QStringLiteral("Parafusos e porcas ").repeated(r + 1)));
            m.setItem(r, 2,
                      new QStandardItem(
                          QStringLiteral("- Outros, de ferro fundido ").repeated(r % 3 + 1)));
            auto *numero = new QStandardItem(QString::number(r * 12.5, 'f', 2));
            numero->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m.setItem(r, 3, numero);
        }
        m.item(0, 3)->setText(QStringLiteral("12,50\n13,00")); // two lines, centred
        m.item(2, 0)->setCheckable(true);
        m.item(2, 0)->setCheckState(Qt::Checked);
        m.item(3, 0)->setIcon(QIcon(icone));
        // Both grids are set up by the same function and share the model, so the style set on one
        // of them is the only difference between them.
        const auto monta = [&m](TDBGridPlus &grade) {
            grade.setModel(&m);
            grade.setMemoColumns({2});
            grade.setColumnWidth(1, 150);
            grade.setColumnWidth(2, 140);
            // Only row 1 is highlighted, whatever the selection says; selectRow(1) below makes the
            // two agree.
            grade.setOnChangeDrawing(
                [](int, int linha, bool &destacada) { destacada = linha == 1; });
            // Changes made to the option here must reach the drawing, so row 5 has to come out
            // bold and blue in both grids.
            grade.setOnDrawColumnCell([](QStyleOptionViewItem &o, const QModelIndex &i, bool) {
                if (i.row() == 5) {
                    o.font.setBold(true);
                    o.palette.setColor(QPalette::Text, Qt::blue);
                }
            });
            grade.setSelectionBehavior(QAbstractItemView::SelectRows);
            grade.resize(520, 320);
            grade.show();
            grade.selectRow(1);
        };
        TDBGridPlus nossa;
        TDBGridPlus doEstilo;
        // Set before the grid is filled and shown, so that its layout and all its painting go
        // through the style given explicitly.
        doEstilo.setStyle(QApplication::style());
        monta(nossa);
        monta(doEstilo);
        QVERIFY(QTest::qWaitForWindowExposed(&nossa));
        QVERIFY(QTest::qWaitForWindowExposed(&doEstilo));
        QVERIFY(Grade::Assenta(nossa));
        QVERIFY(Grade::Assenta(doEstilo));
        // Row 2 has the longest memo text, three repeats. Comparing its height first tells a
        // layout difference from a drawing one.
        QCOMPARE(nossa.rowHeight(2), doEstilo.rowHeight(2));
        // The pictures must match pixel for pixel, so both grids need the same size and must have
        // settled before they are grabbed.
        QCOMPARE(nossa.grab().toImage(), doEstilo.grab().toImage());
    }
};

QTEST_MAIN(tst_DBGridPlus)
#include "tst_DBGridPlus.moc"
