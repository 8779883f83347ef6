/*
 * Swaps the text colour when the mouse enters and leaves, and turns a left-button release into a
 * click signal.
 */
#include "common/Bsfolbl.h"

#include <QMouseEvent>

TBSFOLabel::TBSFOLabel(QWidget *parent) : QLabel(parent), m_flyOverColor(FontColor()) {}

void TBSFOLabel::setFontColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(foregroundRole(), color);
    setPalette(p);
}

void TBSFOLabel::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    emit OnMouseEnter();
    // Saved at each entry, so leaving restores the colour in use just before.
    m_savedColor = FontColor();
    setFontColor(m_flyOverColor);
}

void TBSFOLabel::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    emit OnMouseLeave();
    if (m_savedColor.isValid())
        setFontColor(m_savedColor);
}

void TBSFOLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // Releasing outside the label cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit OnClick();
}
