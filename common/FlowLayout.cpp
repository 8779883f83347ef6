/*
 * Places items at their preferred size from left to right and wraps to a new row when the width
 * runs out. One routine does both the measuring for heightForWidth and the placing for
 * setGeometry, so the height promised to the parent matches the rows really laid out. Items that
 * report themselves empty, such as hidden widgets, take no space or spacing.
 */
#include "common/FlowLayout.h"

#include <QStyle>
#include <QWidget>

FlowLayout::FlowLayout(QWidget *parent) : QLayout(parent) {}

FlowLayout::~FlowLayout()
{
    // takeAt returns null once the list is empty, which ends the loop. The layout owns its items,
    // not the widgets inside them.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_itens.append(item);
}

int FlowLayout::count() const
{
    return int(m_itens.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // value gives null for an index out of range, which is how Qt's layout code finds the end of
    // the items.
    return m_itens.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_itens.size() ? m_itens.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    // The zero height does no harm, since arruma never breaks or clips by height.
    return arruma(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // As narrow as the widest item: the others go to further rows.
    QSize tamanho;
    for (const QLayoutItem *item : m_itens)
        tamanho = tamanho.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return tamanho + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // Everything in one row.
    int largura = 0;
    int altura = 0;
    for (const QLayoutItem *item : m_itens) {
        if (item->isEmpty())
            continue;
        largura += (largura ? espacamento() : 0) + item->sizeHint().width();
        altura = qMax(altura, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(largura + m.left() + m.right(), altura + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arruma(rect, true);
}

int FlowLayout::espacamento() const
{
    if (spacing() >= 0)
        return spacing();
    const QWidget *dono = parentWidget();
    return dono ? dono->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, dono) : 6;
}

int FlowLayout::arruma(const QRect &rect, bool aplica) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int espaco = espacamento();
    int x = area.x();
    int y = area.y();
    int alturaLinha = 0;
    for (QLayoutItem *item : m_itens) {
        if (item->isEmpty())
            continue;
        const QSize tamanho = item->sizeHint();
        // The first test keeps an item wider than the area on its own row instead of leaving an
        // empty row above it. QRect's right is inclusive, hence the + 1. With a width of 100,
        // spacing 6 and items 40 wide, the second ends at 86 and the third, which would end at
        // 132, wraps.
        if (x > area.x() && x + tamanho.width() > area.right() + 1) {
            x = area.x();
            y += alturaLinha + espaco;
            alturaLinha = 0;
        }
        if (aplica)
            item->setGeometry(QRect(QPoint(x, y), tamanho));
        x += tamanho.width() + espaco;
        alturaLinha = qMax(alturaLinha, tamanho.height());
    }
    const QMargins m = contentsMargins();
    // y already includes the top margin, so only the bottom one is added.
    return y + alturaLinha - rect.y() + m.bottom();
}
