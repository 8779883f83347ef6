/*
 * Table view in which chosen columns wrap, a fill column takes the spare width and header clicks
 * with certain keys become signals. Cells pass through the delegate to prepareCell, which settles
 * wrapping and highlight, and then to a shared style that lays plain text out once. Painting
 * queues a fit of the rows in view, and scrollTo fits the rows round its target first. A fitted
 * row is stamped with the current generation, so a change that alters text heights has to go
 * through forgetFits.
 */
#include "common/DBGridPlus.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTimer>
#include <QtMath>

namespace {

constexpr int kWrapMargin = 8; // a wrapped row is its text's height plus this

class GridDelegate : public QStyledItemDelegate
{
public:
    explicit GridDelegate(TDBGridPlus *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        m_grid->prepareCell(*option, index);
    }

private:
    TDBGridPlus *m_grid;
};

// The application's style, but the places of a cell's check box, icon and text are found
// without laying its text out: where the text sits beside the icon and the selection covers the
// whole cell, the text takes whatever the others leave, whatever it says. The style would lay
// out each cell's text once for that and again to draw it.
class GridStyle : public QProxyStyle
{
public:
    // Named rather than passed as an object, because QProxyStyle takes ownership of a style it is
    // given and the application must keep its own.
    GridStyle() : QProxyStyle(QApplication::style()->name()) {}

    QRect subElementRect(SubElement element, const QStyleOption *option,
                         const QWidget *widget) const override
    {
        const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option);
        // With the icon above or below the text, or a selection no wider than the text, the places
        // depend on the text's size, so such cells keep their text.
        if (item && !item->text.isEmpty() && item->showDecorationSelected &&
            (item->decorationPosition == QStyleOptionViewItem::Left ||
             item->decorationPosition == QStyleOptionViewItem::Right) &&
            (element == SE_ItemViewItemCheckIndicator || element == SE_ItemViewItemDecoration ||
             element == SE_ItemViewItemText)) {
            QStyleOptionViewItem semTexto = *item;
            semTexto.text.clear();
            return QProxyStyle::subElementRect(element, &semTexto, widget);
        }
        return QProxyStyle::subElementRect(element, option, widget);
    }

    // A plain cell whose text fits is drawn with its text laid out once; the style lays it out
    // once to see whether it must be cut and again to draw it.
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option);
        if (element != CE_ItemViewItem || !item || item->text.isEmpty() ||
            (item->features &
             (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration)) ||
            (item->state & (State_HasFocus | State_Editing))) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // The same inset as in wrappedHeight, so a wrapped row is drawn at the text width it was
        // measured with.
        const int margem = pixelMetric(PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect area =
            subElementRect(SE_ItemViewItemText, item, widget).adjusted(margem, 0, -margem, 0);
        QTextOption modo;
        modo.setWrapMode(item->features & QStyleOptionViewItem::WrapText ? QTextOption::WordWrap
                                                                         : QTextOption::ManualWrap);
        modo.setTextDirection(item->direction);
        modo.setAlignment(QStyle::visualAlignment(item->direction, item->displayAlignment));
        QTextLayout texto(item->text, item->font);
        texto.setTextOption(modo);
        qreal altura = 0;
        bool cabe = true;
        texto.beginLayout();
        for (QTextLine linha = texto.createLine(); linha.isValid(); linha = texto.createLine()) {
            linha.setLineWidth(area.width());
            linha.setPosition(QPointF(0, altura));
            altura += linha.height();
            // Without word wrap a line ends just at a separator, and with it one long word can
            // still be wider than the cell; the natural width shows both cases.
            cabe = cabe && linha.naturalTextWidth() <= area.width();
        }
        texto.endLayout();
        const QRectF contorno = texto.boundingRect();
        // Lines centred as a block are cut by the style near the cell's edge: left to it.
        if (!cabe || contorno.height() > area.height() ||
            (texto.lineCount() > 1 && (item->displayAlignment & Qt::AlignVCenter))) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionViewItem semTexto = *item;
        semTexto.text.clear();
        QProxyStyle::drawControl(element, &semTexto, painter, widget);
        QPalette::ColorGroup grupo =
            item->state & State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (grupo == QPalette::Normal && !(item->state & State_Active))
            grupo = QPalette::Inactive;
        painter->save();
        painter->setClipRect(item->rect);
        painter->setPen(item->palette.color(
            grupo, item->state & State_Selected ? QPalette::HighlightedText : QPalette::Text));
        // Just the top of this rectangle is used: the layout has already aligned its lines across
        // the area's width, and taking the left edge too would shift them twice. A text 14 pixels
        // high, centred in an area of 20, starts 3 pixels down.
        const QRect lugar = QStyle::alignedRect(Qt::LayoutDirectionAuto, item->displayAlignment,
                                                contorno.size().toSize(), area);
        texto.draw(painter, QPointF(area.x(), lugar.top()));
        painter->restore();
    }
};

// One for every grid: a style made by name builds a whole base style of its own.
QStyle *sharedGridStyle()
{
    // Widgets do not own the style set on them, so the application object does. When it goes the
    // QPointer turns null, and a later application object gets a new style instead of a dangling
    // pointer.
    static QPointer<GridStyle> style;
    if (!style) {
        style = new GridStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

// The height of a text laid out as the style lays out a wrapped cell.
int textHeight(const QFont &font, QString text, int width)
{
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(wrap);
    const QFontMetrics fm(font);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(qMax(1, width));
        height += fm.leading();
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    // Rounded up so that the last line keeps its full height: two lines of 15.4 without leading
    // make 30.8, hence 31, and a row of 39 with kWrapMargin.
    return qCeil(height);
}

Qt::KeyboardModifiers relevantKeys(Qt::KeyboardModifiers keys)
{
    return keys & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

} // namespace

TDBGridPlus::TDBGridPlus(QWidget *parent) : QTableView(parent)
{
    setItemDelegate(new GridDelegate(this)); // owned by the grid
    setStyle(sharedGridStyle());
    horizontalHeader()->viewport()->installEventFilter(this);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setWordWrap(false);
    // The fill column gives way when another column changes width.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        // Wrapped heights depend on the fill column's width too, so this comes before the test.
        // fillWidth raises this signal again when it resizes that column; the test keeps it from
        // answering its own change.
        forgetFits();
        if (column != m_fillColumn)
            fillWidth();
    });
}

void TDBGridPlus::setModel(QAbstractItemModel *model)
{
    for (const QMetaObject::Connection &c : std::as_const(m_modelConnections))
        disconnect(c);
    m_modelConnections.clear();
    QTableView::setModel(model);
    forgetFits();
    if (!model)
        return;
    const auto forget = [this] { forgetFits(); };
    // Stamps go by row number, so inserting, removing, moving or sorting rows leaves them on the
    // wrong rows even when no text changed.
    m_modelConnections = {connect(model, &QAbstractItemModel::modelReset, this, forget),
                          connect(model, &QAbstractItemModel::layoutChanged, this, forget),
                          connect(model, &QAbstractItemModel::rowsInserted, this, forget),
                          connect(model, &QAbstractItemModel::rowsRemoved, this, forget),
                          connect(model, &QAbstractItemModel::rowsMoved, this, forget),
                          connect(model, &QAbstractItemModel::dataChanged, this, forget)};
}

// Puts the stamps of all rows out of date in one step, however many there are. Heights stay as
// they are until a row is next fitted.
void TDBGridPlus::forgetFits()
{
    ++m_fitGeneration;
}

void TDBGridPlus::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        forgetFits();
    QTableView::changeEvent(event);
}

void TDBGridPlus::setDrawMemo(TDrawMemo mode)
{
    forgetFits();
    m_drawMemo = mode;
    viewport()->update();
}

void TDBGridPlus::setMemoColumns(const QSet<int> &columns)
{
    forgetFits();
    m_memoColumns = columns;
    viewport()->update();
}

void TDBGridPlus::setResizebleCol(int column)
{
    forgetFits();
    m_resizebleCol = column;
    viewport()->update();
}

bool TDBGridPlus::isWrapped(int column) const
{
    return m_drawMemo == gedmYes && model() &&
           (m_memoColumns.contains(column) || (m_resizebleCol >= 0 && column == m_resizebleCol));
}

void TDBGridPlus::setFillColumn(int column, int minimum)
{
    m_fillColumn = column;
    m_fillMinimum = minimum;
    fillWidth();
}

void TDBGridPlus::updateGeometries()
{
    // Here the viewport has its final width, also when a scroll bar came or went.
    fillWidth();
    QTableView::updateGeometries();
}

void TDBGridPlus::fillWidth()
{
    // Filling is simply skipped until the model has the column, so setFillColumn may be called
    // before setModel; a negative column turns it off.
    if (m_fillColumn < 0 || !model() || m_fillColumn >= model()->columnCount())
        return;
    int others = 0;
    for (int column = 0; column < model()->columnCount(); ++column) {
        if (column != m_fillColumn && !isColumnHidden(column))
            others += columnWidth(column);
    }
    // With a viewport of 800 and 620 taken by the others the column gets 180; with 700 taken and a
    // minimum of 150 it gets 150, and the columns run past the viewport.
    const int width = qMax(m_fillMinimum, viewport()->width() - others);
    // An unchanged width is not set again, since updateGeometries also comes here and a new width
    // can set off another round of it.
    if (width != columnWidth(m_fillColumn))
        setColumnWidth(m_fillColumn, width);
}

void TDBGridPlus::setDefaultRowHeight(int height)
{
    if (height > 0)
        verticalHeader()->setDefaultSectionSize(height);
    if (horizontalHeader()->isVisible()) {
        const QFontMetrics fm(horizontalHeader()->font());
        horizontalHeader()->setFixedHeight(fm.boundingRect(QStringLiteral("Wg")).height() + 4);
    }
}

void TDBGridPlus::setRowSizingAllowed(bool allowed)
{
    verticalHeader()->setSectionResizeMode(allowed ? QHeaderView::Interactive : QHeaderView::Fixed);
}

// Serves drawing, through the delegate, and measuring, through wrappedHeight, so a font set by
// m_drawColumnCell counts towards the row's height as well. That callback runs last and finds
// wrapping and highlight already settled.
void TDBGridPlus::prepareCell(QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (isWrapped(index.column())) {
        option.features |= QStyleOptionViewItem::WrapText;
        option.displayAlignment = Qt::AlignLeft | Qt::AlignTop;
    }
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    bool highlighted = selected && hasFocus();
    if (m_changeDrawing)
        m_changeDrawing(index.column(), index.row(), highlighted);
    // Handed on because State_Selected is cleared below: m_drawColumnCell could not otherwise tell
    // a selected cell without highlight from an unselected one.
    const bool selectedNotHighlighted = selected && !highlighted;
    if (!highlighted)
        option.state &= ~QStyle::State_Selected;
    if (m_drawColumnCell)
        m_drawColumnCell(option, index, selectedNotHighlighted);
}

// A press whose keys equal m_nativeClick goes to the header as usual. With other keys, a press on
// a column is held in m_pending, and while it is pending its moves and release are kept from the
// header, which never saw the press.
bool TDBGridPlus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != horizontalHeader()->viewport())
        return QTableView::eventFilter(watched, event);
    QHeaderView *header = horizontalHeader();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const int column = header->logicalIndexAt(mouse->position().toPoint());
        if (column >= 0 && relevantKeys(mouse->modifiers()) != m_nativeClick) {
            m_pending = {column, mouse->button(), relevantKeys(mouse->modifiers())};
            return true; // the grid's own title handling is skipped
        }
        m_pending = {};
        break;
    }
    case QEvent::MouseMove:
        // Leaving the column cancels the click for good: coming back before the release does not
        // revive it, and later moves go on to the header.
        if (m_pending.column >= 0) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            const QPoint pos = mouse->position().toPoint();
            if (!header->viewport()->rect().contains(pos) ||
                header->logicalIndexAt(pos) != m_pending.column)
                m_pending = {};
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_pending.column >= 0) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            const QPoint pos = mouse->position().toPoint();
            // Copied and cleared before the signals, since a slot may open a dialog whose event
            // loop brings new mouse events here.
            const PendingClick click = m_pending;
            m_pending = {};
            if (header->viewport()->rect().contains(pos) &&
                header->logicalIndexAt(pos) == click.column) {
                emit ColumnClick(click.column, click.button, click.keys, pos);
                if (click.button == Qt::LeftButton)
                    emit ColumnLeftClick(click.column, click.keys, pos);
                else if (click.button == Qt::RightButton)
                    emit ColumnRightClick(click.column, click.keys, pos);
                else if (click.button == Qt::MiddleButton)
                    emit ColumnMiddleClick(click.column, click.keys, pos);
            }
            return true;
        }
        break;
    default:
        break;
    }
    return QTableView::eventFilter(watched, event);
}

bool TDBGridPlus::hasWrappedColumns() const
{
    return m_drawMemo == gedmYes && model() && (!m_memoColumns.isEmpty() || m_resizebleCol >= 0);
}

void TDBGridPlus::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    // Rows take their wrapped text's height as they come into view; fitting the whole
    // tariff up front would measure every row.
    if (!m_fitQueued && hasWrappedColumns()) {
        // Setting heights during a paint would change the geometry being drawn, so the fit waits
        // for the event loop, one at a time. The flag is cleared before the fit runs, so that the
        // repaint after new heights can queue another; this settles once the rows in view carry
        // the current stamp.
        m_fitQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_fitQueued = false;
            fitVisibleRows();
        });
    }
}

void TDBGridPlus::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // A grid that grows shorter (a panel opened below it, a smaller window) keeps the current
    // row in view when it was.
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !event->oldSize().isValid())
        return;
    const int shrunk = event->oldSize().height() - event->size().height();
    const int top = rowViewportPosition(current.row());
    const int bottom = top + rowHeight(current.row());
    // From 300 to 200 high, shrunk is 100: a row from 250 to 270 was in view, as 270 is within 200
    // + 100, and now lies below 200, so the grid scrolls to it. A row already cut off before is
    // left alone.
    if (shrunk > 0 && top >= 0 && bottom <= viewport()->height() + shrunk &&
        bottom > viewport()->height())
        scrollTo(current);
}

void TDBGridPlus::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // Scrolling by old heights would let the target move once the rows beside it were fitted.
    if (index.isValid() && hasWrappedColumns()) {
        // Any row within a viewport's height of the target may end up beside it.
        const int smallest = qMax(1, qMin(verticalHeader()->defaultSectionSize(),
                                          QFontMetrics(font()).height() + kWrapMargin));
        // A viewport of 400 and a smallest height of 20 make a reach of 21 rows to either side;
        // fitRows cuts the range to the rows that exist.
        const int reach = viewport()->height() / smallest + 1;
        fitRows(index.row() - reach, index.row() + reach);
        updateGeometries(); // the scroll range must know the new heights now
    }
    QTableView::scrollTo(index, hint);
}

// Prepares the option through prepareCell, as drawing does, and takes the tallest wrapped cell.
// The result is 0 when no wrapped column is visible, and fitRows then leaves the row's height
// alone.
int TDBGridPlus::wrappedHeight(int row) const
{
    int height = 0;
    const QStyle *look = style();
    // The style draws a cell's text inside this margin on either side.
    const int margin = look->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    for (int column = 0; column < model()->columnCount(); ++column) {
        if (!isWrapped(column) || isColumnHidden(column))
            continue;
        const QModelIndex index = model()->index(row, column);
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = QRect(0, 0, columnWidth(column) - (showGrid() ? 1 : 0), rowHeight(row));
        option.text = index.data().toString();
        option.features |= QStyleOptionViewItem::HasDisplay;
        prepareCell(option, index);
        const QRect area = look->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
        height = qMax(height, textHeight(option.font, option.text, area.width() - 2 * margin) +
                                  kWrapMargin);
    }
    return height;
}

void TDBGridPlus::fitRows(int first, int last)
{
    first = qMax(0, first);
    last = qMin(model()->rowCount() - 1, last);
    // The stamps start over when the row count differs, so the row numbers below stay within the
    // list.
    if (m_fittedAt.size() != size_t(model()->rowCount()))
        m_fittedAt.assign(size_t(model()->rowCount()), 0);
    for (int row = first; row <= last; ++row) {
        if (m_fittedAt[size_t(row)] == m_fitGeneration)
            continue;
        m_fittedAt[size_t(row)] = m_fitGeneration;
        const int height = wrappedHeight(row);
        // Setting an equal height would only cause needless geometry work and repaints.
        if (height > 0 && height != rowHeight(row))
            setRowHeight(row, height);
    }
}

// Row -1, which stands for no current cell, counts as not visible, so fitVisibleRows then has
// nothing to keep in view.
bool TDBGridPlus::rowFullyVisible(int row) const
{
    const int top = rowViewportPosition(row);
    return row >= 0 && top >= 0 && top + rowHeight(row) <= viewport()->height();
}

void TDBGridPlus::fitVisibleRows()
{
    if (!model() || model()->rowCount() == 0)
        return;
    const int first = rowAt(0);
    int last = rowAt(viewport()->height() - 1);
    if (first < 0)
        return;
    // Below the last row rowAt finds nothing: the rows end inside the viewport, so the fit runs to
    // the last one.
    if (last < 0)
        last = model()->rowCount() - 1;
    // Rows growing above the current one (a column grown narrower, say) must not push it out.
    const int current = currentIndex().row();
    // Noted before the fit, because afterwards the row may already have been pushed out. A current
    // row the user had scrolled away from does not pull the view back.
    const bool keepCurrent = rowFullyVisible(current);
    fitRows(first, last);
    if (keepCurrent && !rowFullyVisible(current))
        scrollTo(currentIndex());
}
