/*
 * Paints a panel with a flat, gradient or bitmap background, a caption that can be rotated and
 * given an effect, and bevels on top, and lets the user drag or resize it when it is moveable.
 * Setters store a value and ask for a repaint; paintEvent then draws background, caption and
 * bevels from those members. The mouse handlers share the grip, the global start point and the
 * start geometry recorded at the press, and the release clears the grip. A press that takes no
 * grip can end as a click.
 */
#include "common/Gradpan.h"

#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace {

const QColor kBevelLight{255, 255, 255};
const QColor kBevelDark{128, 128, 128};

QPixmap defaultBitmap()
{
    QImage image(50, 50, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, 49, 49);
    return QPixmap::fromImage(image);
}

using Bands = std::array<QColor, 100>;

// The one-way runs and the two-way runs (edges in colour a, the middle in colour b).
Bands oneWay(const QColor &a, const QColor &b)
{
    // The last band is at 99 percent, so colour b itself is not quite reached: from black to white
    // it is 252, not 255.
    Bands bands;
    for (int i = 0; i < 100; ++i)
        bands[i] = TGradPan::GradientColor(a, b, i);
    return bands;
}

Bands twoWay(const QColor &a, const QColor &b)
{
    Bands bands;
    // The percentage climbs 1, 3, 5 up to 99 at band 49, then falls 98, 96 down to 0 at band 99,
    // so the middle comes close to colour b and the last band is exactly a.
    for (int i = 0; i < 100; ++i)
        bands[i] = TGradPan::GradientColor(a, b, i < 50 ? 2 * i + 1 : 198 - 2 * i);
    return bands;
}

// Band i covers i * size / 100 up to (i + 1) * size / 100, across columns or rows.
void paintBands(QPainter &painter, const QSize &size, const Bands &bands, bool columns)
{
    const int extent = columns ? size.width() : size.height();
    for (int i = 0; i < 100; ++i) {
        // Both edges come from the same formula, so one band ends where the next begins and
        // rounding leaves no gap. With an extent of 250 the bands are 2 and 3 pixels wide in turn;
        // below 100 some are empty.
        const int from = i * extent / 100;
        const int to = (i + 1) * extent / 100;
        if (columns)
            painter.fillRect(from, 0, to - from, size.height(), bands[i]);
        else
            painter.fillRect(0, from, size.width(), to - from, bands[i]);
    }
}

// VCL's Frame3D: width lines along each edge, the rectangle shrinking by one per line.
void frame3D(QPainter &painter, QRect &rect, const QColor &topLeft, const QColor &bottomRight,
             int width)
{
    // The caller's rectangle is left shrunk, so that the next frame goes inside this one. The
    // validity test stops the lines when the panel is smaller than its frames. The bottom and
    // right lines come last and therefore own the two corners they share with the others.
    for (int k = 0; k < width && rect.isValid(); ++k) {
        painter.setPen(topLeft);
        painter.drawLine(rect.topLeft(), rect.topRight());
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        painter.drawLine(rect.topRight(), rect.bottomRight());
        rect.adjust(1, 1, -1, -1);
    }
}

// Where the caption starts along its own direction, relative to the anchor point.
enum class Anchor
{
    Start,
    Centre,
    End
};

struct Placement
{
    QPoint at;
    Anchor anchor;
};

// Returns the anchor point and which part of the caption sits on it. th is the text height and e
// the width of the frame to keep clear of. The column index is 0 for left, 1 for right and 2 for
// centred; the row index is the numeric value of vertical, so its enumerators must run top,
// middle, bottom from 0.
Placement placeCaption(TGradPan::TTextRotation rotation, Qt::Alignment alignment,
                       TGradPan::TVertAlign vertical, QSize size, int th, int e)
{
    const int w = size.width();
    const int h = size.height();
    const int column = alignment & Qt::AlignLeft ? 0 : alignment & Qt::AlignRight ? 1 : 2;
    const int row = int(vertical);
    switch (rotation) {
    case TGradPan::TrUp: {
        // Text turned upwards has its height across x and runs towards smaller y. The row
        // therefore chooses the anchor: at the top the caption ends at the point, at the bottom it
        // starts there.
        const int x[] = {e + 2, w - e - th - 1, w / 2 - th / 2};
        const int y[] = {e + 2, h / 2 - th / 2, h - e - 1};
        const Anchor a[] = {Anchor::End, Anchor::Centre, Anchor::Start};
        return {{x[column], y[row]}, a[row]};
    }
    case TGradPan::TrDown: {
        // Text turned downwards extends to the left of its point by its height, so th is added to
        // x at the left edge and not subtracted at the right one. It starts at the top and ends at
        // the bottom, the reverse of TrUp.
        const int x[] = {th + e + 1, w - e - 2, th / 2 + w / 2};
        const int y[] = {e + 1, h / 2 - th / 2, h - e - 2};
        const Anchor a[] = {Anchor::Start, Anchor::Centre, Anchor::End};
        return {{x[column], y[row]}, a[row]};
    }
    case TGradPan::trNone:
        break;
    }
    // Level text takes its anchor from the column instead. With w 200 and e 2, left-aligned text
    // starts at x 4 and right-aligned text ends at x 196.
    const int x[] = {e + 2, w - e - 2, w / 2};
    const int y[] = {e + 2, h / 2 - th / 2, h - e - th - 1};
    const Anchor a[] = {Anchor::Start, Anchor::End, Anchor::Centre};
    return {{x[column], y[row]}, a[column]};
}

// The drawings of a text effect, in order: offset from the caption's point and colour.
std::vector<std::pair<QPoint, QColor>> effectDrawings(TGradPan::TTextEffect effect, bool rotated,
                                                      const QColor &shadow, const QColor &font)
{
    const QColor black(0, 0, 0);
    switch (effect) {
    case TGradPan::tenone:
        // Without an effect the caption is drawn once, in the shadow colour; the font colour is
        // used by the other effects.
        return {{{0, 0}, shadow}};
    case TGradPan::teShadow:
        // Later drawings cover earlier ones, so the font colour has to stay last in these lists.
        return {{{1, 1}, shadow}, {{0, 0}, font}};
    case TGradPan::teRaised:
        return {
            {{-1, 0}, shadow}, {{0, -1}, shadow}, {{1, 0}, black}, {{0, 1}, black}, {{0, 0}, font}};
    case TGradPan::teLowered:
        return {
            {{1, 0}, shadow}, {{0, 1}, shadow}, {{-1, 0}, black}, {{0, -1}, black}, {{0, 0}, font}};
    case TGradPan::teEmbossed:
        if (rotated)
            return {{{0, -1}, shadow},
                    {{0, 1}, shadow},
                    {{-1, 0}, shadow},
                    {{1, 0}, shadow},
                    {{0, 0}, font}};
        return {{{-1, 0}, shadow},
                {{1, 0}, shadow},
                {{0, -1}, shadow},
                {{0, 1}, shadow},
                {{0, 0}, font}};
    }
    return {};
}

} // namespace

TGradPan::TGradPan(QWidget *parent)
    : QWidget(parent), m_color(palette().color(QPalette::Window)), m_bitmap(defaultBitmap())
{}

QColor TGradPan::GradientColor(const QColor &a, const QColor &b, int i)
{
    // Truncates rather than rounds: from 200 to 100 at i = 25 gives 175. The result is opaque, as
    // the alpha of a and b is not carried over.
    const auto channel = [i](int from, int to) {
        return int(std::trunc((to - from) / 100.0 * i + from));
    };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()),
                  channel(a.blue(), b.blue()));
}

void TGradPan::SetCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void TGradPan::SetAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void TGradPan::SetBevelOuter(TBevel bevel)
{
    m_bevelOuter = bevel;
    update();
}

void TGradPan::SetBevelInner(TBevel bevel)
{
    m_bevelInner = bevel;
    update();
}

void TGradPan::SetBevelWidth(int width)
{
    m_bevelWidth = qMax(1, width);
    update();
}

void TGradPan::SetBorderWidth(int width)
{
    m_borderWidth = qMax(0, width);
    update();
}

void TGradPan::SetColor(const QColor &color)
{
    m_color = color;
    update();
}

void TGradPan::SetBackGroundEffect(TBackGroundEffect effect)
{
    m_effect = effect;
    update();
}

void TGradPan::SetColorStart(const QColor &color)
{
    m_colorStart = color;
    update();
}

void TGradPan::SetColorEnd(const QColor &color)
{
    m_colorEnd = color;
    update();
}

void TGradPan::SetColorShadow(const QColor &color)
{
    m_colorShadow = color;
    update();
}

void TGradPan::SetTextEffect(TTextEffect effect)
{
    m_textEffect = effect;
    update();
}

void TGradPan::SetTextRotation(TTextRotation rotation)
{
    m_rotation = rotation;
    update();
}

void TGradPan::SetVertAlign(TVertAlign align)
{
    m_vertAlign = align;
    update();
}

void TGradPan::SetBitmap(const QPixmap &bitmap)
{
    m_bitmap = bitmap;
    // The other effects do not show the bitmap, so no repaint is needed for them.
    if (m_effect == bdStretchImage || m_effect == bdTileImage)
        update();
}

void TGradPan::SetCtl3D(bool on)
{
    m_ctl3D = on;
    update();
}

void TGradPan::SetMoveable(bool on)
{
    m_moveable = on;
    setMouseTracking(on); // the edge cursors follow the mouse
    // Otherwise a resize cursor set while hovering over an edge would stay on a panel that no
    // longer resizes.
    if (!on)
        unsetCursor();
}

int TGradPan::imageMargin() const
{
    // Room for the outer bevel, the border and the inner bevel: a bevel width of 1 and a border of
    // 3 give 5. Without Ctl3D the image starts at the panel's corner and the bevels are painted
    // over it.
    return m_ctl3D ? 2 * m_bevelWidth + m_borderWidth : 0;
}

void TGradPan::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    // The base colour comes first because an image may leave the margin uncovered or have
    // transparent parts.
    painter.fillRect(rect(), m_color);
    paintBackground(painter);
    paintCaption(painter);
    paintBevels(painter);
}

void TGradPan::paintBackground(QPainter &painter) const
{
    const QSize s = size();
    const int m = imageMargin();
    switch (m_effect) {
    case bdFlat:
        painter.fillRect(rect(), m_colorStart);
        break;
    case bdUp:
    case bdDown:
    case bdLeft:
    case bdRight: {
        // Band 0 is the top or left one, so bdUp and bdLeft begin there with the start colour;
        // bdDown and bdRight swap the two colours.
        const bool forward = m_effect == bdUp || m_effect == bdLeft;
        paintBands(painter, s,
                   forward ? oneWay(m_colorStart, m_colorEnd) : oneWay(m_colorEnd, m_colorStart),
                   m_effect == bdLeft || m_effect == bdRight);
        break;
    }
    case bdHorzIn:
    case bdHorzOut:
    case bdVertIn:
    case bdVertOut: {
        // The In effects have the start colour at the edges and the end colour in the middle; the
        // Out effects are the reverse. The Horz pair stacks its bands as rows, the Vert pair as
        // columns.
        const bool in = m_effect == bdHorzIn || m_effect == bdVertIn;
        paintBands(painter, s,
                   in ? twoWay(m_colorStart, m_colorEnd) : twoWay(m_colorEnd, m_colorStart),
                   m_effect == bdVertIn || m_effect == bdVertOut);
        break;
    }
    case bdStretchImage:
        if (m_bitmap.isNull())
            painter.fillRect(rect(), m_colorStart);
        else
            painter.drawPixmap(QRect(m, m, s.width() - 2 * m - 1, s.height() - 2 * m - 1),
                               m_bitmap);
        break;
    case bdTileImage:
        // Also keeps the divisions below from dividing by the zero size of a null pixmap.
        if (m_bitmap.isNull()) {
            painter.fillRect(rect(), m_colorStart);
            break;
        }
        // The <= adds one tile beyond the whole ones, to cover the remainder: 110 pixels with a
        // 50-pixel bitmap take three rows. Tiles that pass the panel's edge are clipped by the
        // painter.
        for (int row = 0; row <= (s.height() - 2 * m) / m_bitmap.height(); ++row)
            for (int column = 0; column <= (s.width() - 2 * m) / m_bitmap.width(); ++column)
                painter.drawPixmap(m + column * m_bitmap.width(), m + row * m_bitmap.height(),
                                   m_bitmap);
        break;
    }
}

void TGradPan::paintCaption(QPainter &painter) const
{
    if (m_caption.isEmpty())
        return;
    const QFontMetrics metrics(font());
    const int th = metrics.height();
    const Placement place = placeCaption(m_rotation, m_alignment, m_vertAlign, size(), th,
                                         m_borderWidth + m_bevelWidth);
    const int advance = metrics.horizontalAdvance(m_caption);
    // Offset along the text's own direction, applied after the rotation, so the same three cases
    // serve level and turned captions. A centred caption 80 wide starts at -40.
    const int start = place.anchor == Anchor::Start ? 0
                      : place.anchor == Anchor::End ? -advance
                                                    : -advance / 2;
    const qreal angle = m_rotation == TrUp ? -90 : m_rotation == TrDown ? 90 : 0;

    for (const auto &[offset, colour] :
         effectDrawings(m_textEffect, m_rotation != trNone, m_colorShadow,
                        palette().color(QPalette::WindowText))) {
        painter.save();
        // Moving before rotating makes the text turn about its anchor point and keeps the effect
        // offsets in panel coordinates, so a shadow falls to the lower right at any rotation.
        painter.translate(place.at + offset);
        painter.rotate(angle);
        painter.setPen(colour);
        // drawText takes the baseline; adding the ascent puts the top of the text on the anchor
        // point. The restore that follows undoes the transform, which would otherwise add up from
        // one drawing to the next.
        painter.drawText(start, metrics.ascent(), m_caption);
        painter.restore();
    }
}

void TGradPan::paintBevels(QPainter &painter) const
{
    QRect r = rect();
    // Works on the shared r, so the inner bevel starts where the outer one and the border ended.
    // Swapping the light and dark colours turns a raised edge into a lowered one.
    const auto bevel = [&](TBevel kind) {
        if (kind == bvRaised)
            frame3D(painter, r, kBevelLight, kBevelDark, m_bevelWidth);
        else if (kind == bvLowered)
            frame3D(painter, r, kBevelDark, kBevelLight, m_bevelWidth);
    };
    bevel(m_bevelOuter);
    // With Ctl3D and an inner bevel the border is painted in the panel colour, over the
    // background. Otherwise the rectangle just moves in by the border width and the background
    // stays visible there.
    if (m_ctl3D && m_bevelInner != bvNone)
        frame3D(painter, r, m_color, m_color, m_borderWidth);
    else
        r.adjust(m_borderWidth, m_borderWidth, -m_borderWidth, -m_borderWidth);
    bevel(m_bevelInner);
}

TGradPan::Zone TGradPan::HitTest(QPoint point) const
{
    // Client means no grip: the handlers then neither move nor resize the panel, and a left press
    // may become a click.
    if (!m_moveable)
        return Zone::Client;
    const int x = point.x();
    const int y = point.y();
    const bool top = y < m_marge;
    const bool bottom = height() - y < m_marge;
    // The side is tested before top and bottom alone, so the corners win over the edges. With
    // m_marge 5 and a width of 100, x from 0 to 4 is the left side and 96 to 99 the right; a point
    // away from all edges is Caption, which drags the whole panel.
    if (x < m_marge)
        return top ? Zone::TopLeft : bottom ? Zone::BottomLeft : Zone::Left;
    if (width() - x < m_marge)
        return top ? Zone::TopRight : bottom ? Zone::BottomRight : Zone::Right;
    return top ? Zone::Top : bottom ? Zone::Bottom : Zone::Caption;
}

void TGradPan::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    emit OnPanelMove(this);
}

void TGradPan::mousePressEvent(QMouseEvent *event)
{
    m_grip =
        event->button() == Qt::LeftButton ? HitTest(event->position().toPoint()) : Zone::Client;
    // Kept in global coordinates because the panel moves under the mouse during a drag, which
    // would shift positions relative to it.
    m_gripStart = event->globalPosition().toPoint();
    m_geometryStart = geometry();
    QWidget::mousePressEvent(event);
}

void TGradPan::mouseMoveEvent(QMouseEvent *event)
{
    if (m_grip == Zone::Client) {
        // Without a grip the move is plain hovering, and the cursor shows what a press here would
        // do. It is left alone while the left button is down.
        if (m_moveable && !(event->buttons() & Qt::LeftButton)) {
            switch (HitTest(event->position().toPoint())) {
            case Zone::Left:
            case Zone::Right:
                setCursor(Qt::SizeHorCursor);
                break;
            case Zone::Top:
            case Zone::Bottom:
                setCursor(Qt::SizeVerCursor);
                break;
            case Zone::TopLeft:
            case Zone::BottomRight:
                setCursor(Qt::SizeFDiagCursor);
                break;
            case Zone::TopRight:
            case Zone::BottomLeft:
                setCursor(Qt::SizeBDiagCursor);
                break;
            default:
                unsetCursor();
            }
        }
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Measured from the press, not from the previous event, so rounding and the size limit do not
    // build up: bringing the mouse back restores the starting geometry.
    const QPoint delta = event->globalPosition().toPoint() - m_gripStart;
    QRect g = m_geometryStart;
    if (m_grip == Zone::Caption) {
        move(g.topLeft() + delta);
        return;
    }
    // Smallest distance left between opposite edges, enough for both grip margins. The dragged
    // edge is stopped against the fixed one: with right at 109 and m_marge 5, left goes no further
    // than 99. A corner passes two of the tests below and so moves both of its edges.
    const int least = 2 * m_marge;
    if (m_grip == Zone::Left || m_grip == Zone::TopLeft || m_grip == Zone::BottomLeft)
        g.setLeft(qMin(g.left() + delta.x(), g.right() - least));
    if (m_grip == Zone::Right || m_grip == Zone::TopRight || m_grip == Zone::BottomRight)
        g.setRight(qMax(g.right() + delta.x(), g.left() + least));
    if (m_grip == Zone::Top || m_grip == Zone::TopLeft || m_grip == Zone::TopRight)
        g.setTop(qMin(g.top() + delta.y(), g.bottom() - least));
    if (m_grip == Zone::Bottom || m_grip == Zone::BottomLeft || m_grip == Zone::BottomRight)
        g.setBottom(qMax(g.bottom() + delta.y(), g.top() + least));
    setGeometry(g);
}

void TGradPan::mouseReleaseEvent(QMouseEvent *event)
{
    // A left press on a moveable panel takes a grip and is a drag, so it raises no OnClick.
    // Letting go outside the panel cancels the click.
    const bool click = m_grip == Zone::Client && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    // Cleared before the signal goes out, so a handler finds the panel with no drag in progress.
    m_grip = Zone::Client;
    QWidget::mouseReleaseEvent(event);
    if (click)
        emit OnClick();
}
