#pragma once

#include <QColor>
#include <QLabel>

// A label whose text takes another colour while the mouse is over it, as links do.
class TBSFOLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QColor FlyOverColor READ FlyOverColor WRITE SetFlyOverColor)

public:
    explicit TBSFOLabel(QWidget *parent = nullptr);

    const QColor &FlyOverColor() const { return m_flyOverColor; }
    void SetFlyOverColor(const QColor &color) { m_flyOverColor = color; }

    QColor FontColor() const { return palette().color(foregroundRole()); }

signals:
    void OnMouseEnter();
    void OnMouseLeave();
    void OnClick();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setFontColor(const QColor &color);

    QColor m_flyOverColor;
    QColor m_savedColor;
};
