/*
 * Declares a panel whose look lives in private fields with defaults, open to C++ callers through
 * accessors and to Qt's property system by name. Painting is divided into const steps for
 * background, caption and bevels, which borrow a painter and read those fields without changing
 * them. Mouse handling has its own state, a zone with a start point and a start rectangle, which
 * outlives a single event so that a drag can span press, move and release. Two signals report back
 * to the owner; no property has a change signal, so a binding or observer isn't told when one is
 * set.
 */
#pragma once

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QWidget>

// A panel painted with a gradient, a flat colour or a picture, with a caption that may be shadowed,
// raised, lowered or embossed and turned by 90 or 270 degrees. A moveable panel can be dragged by
// its body and resized by its edges.
class TGradPan : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(Qt::Alignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(TBevel BevelOuter READ BevelOuter WRITE SetBevelOuter)
    Q_PROPERTY(TBevel BevelInner READ BevelInner WRITE SetBevelInner)
    Q_PROPERTY(int BevelWidth READ BevelWidth WRITE SetBevelWidth)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
    Q_PROPERTY(TBackGroundEffect BackGroundEffect READ BackGroundEffect WRITE SetBackGroundEffect)
    Q_PROPERTY(QColor ColorStart READ ColorStart WRITE SetColorStart)
    Q_PROPERTY(QColor ColorEnd READ ColorEnd WRITE SetColorEnd)
    Q_PROPERTY(QColor ColorShadow READ ColorShadow WRITE SetColorShadow)
    Q_PROPERTY(TTextEffect TextEffect READ TextEffect WRITE SetTextEffect)
    Q_PROPERTY(TTextRotation TextRotation READ TextRotation WRITE SetTextRotation)
    Q_PROPERTY(TVertAlign VertAlign READ VertAlign WRITE SetVertAlign)
    Q_PROPERTY(QPixmap Bitmap READ Bitmap WRITE SetBitmap)
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_PROPERTY(int Marge READ Marge WRITE SetMarge)
    Q_PROPERTY(bool Moveable READ Moveable WRITE SetMoveable)

public:
    // The values follow the order of the list, from bdFlat = 0 to bdVertOut = 10. Inserting an
    // entry in the middle renumbers those after it, which matters to code that keeps the effect as
    // a number.
    enum TBackGroundEffect
    {
        bdFlat,
        bdStretchImage,
        bdTileImage,
        bdUp,
        bdDown,
        bdLeft,
        bdRight,
        bdHorzIn,
        bdHorzOut,
        bdVertIn,
        bdVertOut
    };
    // Registers the names with the meta-object system, so the property of this type can be read
    // and set as text, for instance from a form or a style sheet.
    Q_ENUM(TBackGroundEffect)
    enum TTextEffect
    {
        tenone,
        teShadow,
        teRaised,
        teLowered,
        teEmbossed
    };
    Q_ENUM(TTextEffect)
    enum TTextRotation
    {
        trNone,
        TrUp,
        TrDown
    };
    Q_ENUM(TTextRotation)
    enum TVertAlign
    {
        vlTop,
        vlCenter,
        VlBottom
    };
    Q_ENUM(TVertAlign)
    enum TBevel
    {
        bvNone,
        bvLowered,
        bvRaised
    };
    Q_ENUM(TBevel)

    // Where a point of a moveable panel lies: its body (drag), an edge or a corner (resize).
    // A panel that is not moveable answers Client everywhere.
    enum class Zone
    {
        Client,
        // The scope of the enum class keeps this name apart from the Caption() accessor; in an
        // unscoped enum the two would clash.
        Caption,
        Left,
        Right,
        Top,
        Bottom,
        // Corners are values of their own, not a mix of two edges: the enum is no set of bit
        // flags, so Top and Left can't be combined into this one.
        TopLeft,
        TopRight,
        BottomLeft,
        BottomRight
    };

    explicit TGradPan(QWidget *parent = nullptr);

    // The reference is to the panel's own field: it shows later changes and ends with the panel.
    // Copy the text to keep an old caption. The colour and bitmap getters work the same way.
    const QString &Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    Qt::Alignment Alignment() const { return m_alignment; }
    void SetAlignment(Qt::Alignment alignment);
    TBevel BevelOuter() const { return m_bevelOuter; }
    void SetBevelOuter(TBevel bevel);
    TBevel BevelInner() const { return m_bevelInner; }
    void SetBevelInner(TBevel bevel);
    int BevelWidth() const { return m_bevelWidth; }
    void SetBevelWidth(int width);
    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int width);
    const QColor &Color() const { return m_color; }
    void SetColor(const QColor &color);

    TBackGroundEffect BackGroundEffect() const { return m_effect; }
    void SetBackGroundEffect(TBackGroundEffect effect);
    const QColor &ColorStart() const { return m_colorStart; }
    void SetColorStart(const QColor &color);
    const QColor &ColorEnd() const { return m_colorEnd; }
    void SetColorEnd(const QColor &color);
    const QColor &ColorShadow() const { return m_colorShadow; }
    void SetColorShadow(const QColor &color);
    TTextEffect TextEffect() const { return m_textEffect; }
    void SetTextEffect(TTextEffect effect);
    TTextRotation TextRotation() const { return m_rotation; }
    void SetTextRotation(TTextRotation rotation);
    TVertAlign VertAlign() const { return m_vertAlign; }
    void SetVertAlign(TVertAlign align);
    const QPixmap &Bitmap() const { return m_bitmap; }
    void SetBitmap(const QPixmap &bitmap);
    bool Ctl3D() const { return m_ctl3D; }
    void SetCtl3D(bool on);
    int Marge() const { return m_marge; }
    // Stores the number and requests no repaint.
    void SetMarge(int marge) { m_marge = marge; }
    bool Moveable() const { return m_moveable; }
    void SetMoveable(bool on);

    // Being const, it can't start a drag by itself; it answers a question and leaves the grip
    // fields alone.
    Zone HitTest(QPoint point) const;

    // Entry i of the 100-colour run from a to b: each channel Trunc((b - a) / 100 * i + a).
    static QColor GradientColor(const QColor &a, const QColor &b, int i);

signals:
    void OnPanelMove(TGradPan *sender);
    void OnClick();

protected:
    void paintEvent(QPaintEvent *event) override;
    // Qt calls this for a change of position made by code or a layout too, not just for one made
    // with the mouse.
    void moveEvent(QMoveEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    // Without mouse tracking, Qt delivers moves only while a button is held; reacting to a
    // hovering pointer depends on tracking being on.
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void paintBackground(QPainter &painter) const;
    void paintCaption(QPainter &painter) const;
    void paintBevels(QPainter &painter) const;
    int imageMargin() const;

    QString m_caption;
    // Horizontal by default; the vertical place is held separately in m_vertAlign.
    Qt::Alignment m_alignment = Qt::AlignHCenter;
    TBevel m_bevelOuter = bvRaised;
    TBevel m_bevelInner = bvNone;
    int m_bevelWidth = 1;
    int m_borderWidth = 0;
    // A default QColor is invalid, unlike the three colours below, which start with real values.
    QColor m_color;
    TBackGroundEffect m_effect = bdVertIn;
    // With this and m_colorEnd as a and b, GradientColor at i = 50 gives red 255 / 100 * 50 =
    // 127.5, cut to 127, and green and blue 127 / 100 * 50 + 128 = 191.5, cut to 191. At i = 99
    // the result is (252, 253, 253), just short of the end colour.
    QColor m_colorStart{0, 128, 128};
    QColor m_colorEnd{255, 255, 255};
    QColor m_colorShadow{128, 128, 128};
    TTextEffect m_textEffect = teShadow;
    TTextRotation m_rotation = trNone;
    TVertAlign m_vertAlign = vlCenter;
    // Null until a picture is set, so an image effect can be selected while there is nothing to
    // draw.
    QPixmap m_bitmap;
    bool m_ctl3D = false;
    int m_marge = 6;
    bool m_moveable = false;

    // A drag or resize in progress.
    Zone m_grip = Zone::Client;
    QPoint m_gripStart;
    // A null rectangle at first, so it says nothing about the panel until a drag fills it.
    QRect m_geometryStart;
};
