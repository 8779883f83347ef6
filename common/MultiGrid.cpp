/*
 * Draws a table's cells itself and fits row heights to the text of column 1. Its delegate sends
 * painting back to paintCell, which lets two optional handlers adjust alignment, brush and font
 * before drawing. After a paint, a queued pass runs fitRows; FitRow applies the same height rule
 * on request. Drawing and fitting share MultiGridTextHeight, so both use the same insets and
 * wrapping.
 */
#include "common/MultiGrid.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

constexpr int kInset = 2; // the text keeps this far from the cell's left and right edges

class MultiGridDelegate : public QStyledItemDelegate
{
public:
    explicit MultiGridDelegate(TMultiGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        m_grid->paintCell(painter, option, index);
    }

private:
    TMultiGrid *m_grid;
};

// Vertical bits are dropped and centring is fixed, because paintCell places the text by moving its
// rectangle.
int textFlags(Qt::Alignment horizontal, bool wrap)
{
    return int(horizontal & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter |
           (wrap ? Qt::TextWordWrap : 0);
}

} // namespace

// Takes the full cell width and removes both insets itself: 100 leaves 96 for text. The minimum of
// 1 keeps very narrow columns valid, and the huge height leaves room for wrapped lines.
int MultiGridTextHeight(const QFont &font, int width, const QString &text, bool wrap)
{
    const QFontMetrics fm(font);
    return fm
        .boundingRect(QRect(0, 0, qMax(1, width - 2 * kInset), 100000),
                      textFlags(Qt::AlignLeft, wrap), text)
        .height();
}

TMultiGrid::TMultiGrid(QWidget *parent) : QTableWidget(parent)
{
    setItemDelegate(new MultiGridDelegate(this)); // owned by the grid
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
}

void TMultiGrid::setAlignment(Qt::Alignment horizontal)
{
    if (m_alignment == horizontal)
        return;
    m_alignment = horizontal;
    viewport()->update();
}

void TMultiGrid::setVerticalAlignment(TVerticalAlignment vertical)
{
    if (m_vertical == vertical)
        return;
    m_vertical = vertical;
    viewport()->update();
}

// The repaint also queues a row fit with the new wrapping. Rows too low for newly wrapped text
// need FitRow.
void TMultiGrid::setMultiLinea(bool on)
{
    if (m_multiLinea == on)
        return;
    m_multiLinea = on;
    viewport()->update();
}

QString TMultiGrid::Cells(int row, int column) const
{
    const QTableWidgetItem *cell = item(row, column);
    return cell ? cell->text() : QString();
}

// Creates a missing item but no rows or columns, so the cell must lie within the current counts.
void TMultiGrid::setCells(int row, int column, const QString &text)
{
    if (QTableWidgetItem *cell = item(row, column))
        cell->setText(text);
    else
        setItem(row, column, new QTableWidgetItem(text)); // owned by the grid
}

void TMultiGrid::paintCell(QPainter *painter, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const
{
    Qt::Alignment horizontal = m_alignment;
    TVerticalAlignment vertical = m_vertical;
    if (m_getCellAlignment)
        m_getCellAlignment(index.row(), index.column(), horizontal, vertical);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    QBrush brush = selected ? option.palette.highlight() : option.palette.base();
    QFont font = option.font;
    if (const QVariant own = index.data(Qt::FontRole); own.isValid())
        font = own.value<QFont>(); // a cell's own font, such as a bold title row
    // Runs after the defaults are set, so it can replace them, even the highlight of a selected
    // cell. The text colour is chosen later from the selection alone.
    if (m_getCellColor)
        m_getCellColor(index.row(), index.column(), selected, brush, font);

    painter->save();
    painter->fillRect(option.rect, brush);
    QRect r = option.rect.adjusted(kInset, 0, -kInset, 0);
    const QString text = index.data().toString();
    // Measured after the handler, with the final font, and with the full width, since the function
    // subtracts the insets.
    const int h = MultiGridTextHeight(font, option.rect.width(), text, m_multiLinea);
    if (vertical == vaCenter && h <= r.height()) {
        // For a cell from 0 to 29 and h = 16, the top becomes (0 + 29 - 16) / 2 = 6 and the text
        // fills 6 to 21. At the bottom it would start at 29 - 16 + 1 = 14.
        r.setTop((r.top() + r.bottom() - h) / 2);
        r.setHeight(h);
    } else if (vertical == vaBottom && h <= r.height()) {
        r.setTop(r.bottom() - h + 1);
    } else if (vertical == vaTop) {
        r.setHeight(qMin(h, r.height()));
    }
    painter->setFont(font);
    painter->setPen(selected ? option.palette.highlightedText().color()
                             : option.palette.text().color());
    painter->drawText(r, textFlags(horizontal, m_multiLinea), text);
    painter->restore();
}

void TMultiGrid::paintEvent(QPaintEvent *event)
{
    QTableWidget::paintEvent(event);
    if (!m_fitQueued) {
        m_fitQueued = true;
        // Resizing rows during a paint would disturb the layout being drawn, so it waits for the
        // event loop. The flag merges several paints into one pass and is cleared first, so a
        // repaint caused by the fit can queue another.
        QTimer::singleShot(0, this, [this] {
            m_fitQueued = false;
            fitRows();
        });
    }
}

void TMultiGrid::fitRows()
{
    // Rows shrink to their second column's text, never grow.
    if (columnCount() < 2)
        return;
    // Row 0 keeps its height here; FitRow accepts it.
    for (int row = 1; row < rowCount(); ++row) {
        const int h = textHeight(row);
        // A height below 2 counts as no text to fit.
        if (h < 2 || rowHeight(row) <= h)
            continue;
        setRowHeight(row, fittedHeight(h));
    }
}

int TMultiGrid::textHeight(int row) const
{
    // Uses the grid's font; a cell's own font or one set by the handler doesn't count.
    return MultiGridTextHeight(font(), columnWidth(1), Cells(row, 1), m_multiLinea);
}

int TMultiGrid::fittedHeight(int textHeight) const
{
    // In a 9-point font, a text 14 high gets 9 + 10 = 19; one 32 high gets 37.
    return textHeight < 15 ? font().pointSize() + 10 : textHeight + 5;
}

void TMultiGrid::FitRow(int row)
{
    if (columnCount() < 2)
        return;
    // Sets the height without comparing it to the current one, so the row may grow.
    if (const int h = textHeight(row); h >= 2)
        setRowHeight(row, fittedHeight(h));
}
