/*
 * Paints TGradPan panels off screen and compares single pixels with colours worked out by hand,
 * then drives the panel with simulated mouse events. The painting tests start from panel(), which
 * takes the outer bevel away, and render through image(), so no window has to be shown. The mouse
 * tests need a visible parent form instead, because they check how the panel moves and grows
 * within it. Setting moveable decides whether a point on the panel is a drag or resize zone or
 * plain client area that passes its clicks on.
 */
#include "common/Gradpan.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

namespace {

// A bare panel: no bevel, no caption, so every pixel is background.
std::unique_ptr<TGradPan> panel(int w, int h)
{
    // Returned by pointer because a QWidget cannot be copied. The outer bevel has to be switched
    // off explicitly; otherwise its lines would cover the edge pixels that the gradient tests
    // read.
    auto p = std::make_unique<TGradPan>();
    p->resize(w, h);
    p->SetBevelOuter(TGradPan::bvNone);
    return p;
}

QImage image(TGradPan &p)
{
    // grab() paints the widget even though it was never shown. Image pixels equal widget
    // coordinates as long as the device pixel ratio is 1.
    return p.grab().toImage();
}

// The bounding box of the pixels that differ from the flat background colour.
QRect inked(const QImage &img, const QColor &background)
{
    // Starts as a null rectangle, which a union ignores, so the first differing pixel sets the
    // box. If nothing differs the box stays null, and isEmpty() tells the caller so.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

class tst_Gradpan : public QObject
{
    Q_OBJECT

private slots:
    void gradients_data()
    {
        QTest::addColumn<TGradPan::TBackGroundEffect>("effect");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QColor>("colour");
        using T = TGradPan;
        // Black to white over 100 pixels: band i is pixel i.
        QTest::newRow("left, band 0") << T::bdLeft << QPoint(0, 50) << QColor(0, 0, 0);
        // Each channel is start + (end - start) * i / 100 with the fraction cut: 255 * 50 / 100 =
        // 127.5 gives 127. Band 99 gives 252.45, cut to 252, so the end colour itself is not
        // reached.
        QTest::newRow("left, band 50") << T::bdLeft << QPoint(50, 5) << QColor(127, 127, 127);
        QTest::newRow("left, band 99") << T::bdLeft << QPoint(99, 5) << QColor(252, 252, 252);
        // The run starts from the end colour here, so band 0 is pure white rather than 252.
        QTest::newRow("right, band 0") << T::bdRight << QPoint(0, 5) << QColor(255, 255, 255);
        QTest::newRow("up, top") << T::bdUp << QPoint(50, 0) << QColor(0, 0, 0);
        QTest::newRow("up, bottom") << T::bdUp << QPoint(50, 99) << QColor(252, 252, 252);
        QTest::newRow("down, top") << T::bdDown << QPoint(50, 0) << QColor(255, 255, 255);
        // Inward effects climb to the middle in double steps. The first half takes the odd entries
        // 1, 3 up to 99: pixel 0 is entry 1, or 2.55 cut to 2, and pixel 49 is entry 99, or 252.
        QTest::newRow("vert in, edge") << T::bdVertIn << QPoint(0, 5) << QColor(2, 2, 2);
        QTest::newRow("vert in, band 49") << T::bdVertIn << QPoint(49, 5) << QColor(252, 252, 252);
        // The second half comes back over the even entries 98 down to 0: pixel 50 is entry 98,
        // 249.9 cut to 249, and pixel 99 is entry 0. The two halves are therefore not exact mirror
        // images, and the two edges differ.
        QTest::newRow("vert in, band 50") << T::bdVertIn << QPoint(50, 5) << QColor(249, 249, 249);
        QTest::newRow("vert in, far edge") << T::bdVertIn << QPoint(99, 5) << QColor(0, 0, 0);
        // Outward effects behave as the inward ones with the two colours exchanged: entry 1
        // counted from white is 255 - 2.55 = 252.45, cut to 252.
        QTest::newRow("vert out, edge") << T::bdVertOut << QPoint(0, 5) << QColor(252, 252, 252);
        QTest::newRow("horz in, top") << T::bdHorzIn << QPoint(5, 0) << QColor(2, 2, 2);
        QTest::newRow("horz in, middle") << T::bdHorzIn << QPoint(5, 49) << QColor(252, 252, 252);
        // The far edge is entry 0 of the exchanged run, so it is the pure end colour.
        QTest::newRow("horz out, bottom") << T::bdHorzOut << QPoint(5, 99) << QColor(255, 255, 255);
        QTest::newRow("flat") << T::bdFlat << QPoint(70, 70) << QColor(0, 0, 0);
    }
    void gradients()
    {
        QFETCH(TGradPan::TBackGroundEffect, effect);
        QFETCH(QPoint, at);
        QFETCH(QColor, colour);
        auto p = panel(100, 100);
        p->SetColorStart(Qt::black);
        p->SetColorEnd(Qt::white);
        p->SetBackGroundEffect(effect);
        QCOMPARE(image(*p).pixelColor(at), colour);
    }

    void defaultsPaintTealToWhite()
    {
        // No colour or effect is set, so the defaults are what is painted. At 200 pixels wide each
        // of the 100 bands covers two columns, and column 99 still belongs to band 49.
        auto p = panel(200, 20);
        QCOMPARE(p->BackGroundEffect(), TGradPan::bdVertIn);
        const QImage img = image(*p);
        // Edges take entry 1 of the run from teal, the middle entry 99.
        QCOMPARE(img.pixelColor(0, 10), TGradPan::GradientColor(QColor(0, 128, 128), Qt::white, 1));
        // Worked out from teal: red 255 * 1 / 100 = 2.55 gives 2, green and blue 128 + 127 * 1 /
        // 100 = 129.27 give 129. This pins the formula, which the comparison with GradientColor
        // alone would not.
        QCOMPARE(img.pixelColor(0, 10), QColor(2, 129, 129));
        QCOMPARE(img.pixelColor(99, 10), QColor(252, 253, 253));
    }

    void pictures()
    {
        // 120 pixels hold two whole tiles of 50 and the first 20 pixels of a third, in both
        // directions.
        auto p = panel(120, 120);
        p->SetColorStart(Qt::green);
        p->SetBackGroundEffect(TGradPan::bdTileImage);
        QImage img = image(*p);
        // The default picture is white with a black frame; the second tile starts at 50.
        QCOMPARE(img.pixelColor(25, 25), QColor(Qt::white));
        QCOMPARE(img.pixelColor(50, 60), QColor(Qt::black));
        QCOMPARE(img.pixelColor(100, 110), QColor(Qt::black)); // the third tile, cut at the edge
        QCOMPARE(img.pixelColor(101, 101), QColor(Qt::white));

        QPixmap red(10, 10);
        red.fill(Qt::red);
        // A small picture of one colour: after stretching, the centre of the panel must be red,
        // although the picture is just 10 pixels wide.
        p->SetBitmap(red);
        p->SetBackGroundEffect(TGradPan::bdStretchImage);
        img = image(*p);
        QCOMPARE(img.pixelColor(60, 60), QColor(Qt::red));
        QCOMPARE(img.pixelColor(119, 119), p->Color()); // right and bottom line stay uncovered

        // A null pixmap set on purpose does not bring the default picture back. The panel falls
        // back to a flat fill with the start colour.
        p->SetBitmap(QPixmap());
        QCOMPARE(image(*p).pixelColor(60, 60), QColor(Qt::green));
    }

    void bevels()
    {
        // From the left edge inwards: outer bevel at 0 and 1, border at 2, inner bevel at 3 and 4,
        // face from 5 on. On the right the same widths count back from 59, so the inner bevel lies
        // at 55 and 56.
        auto p = panel(60, 30);
        p->SetBackGroundEffect(TGradPan::bdFlat);
        p->SetColorStart(Qt::blue);
        p->SetBevelOuter(TGradPan::bvRaised);
        p->SetBevelInner(TGradPan::bvLowered);
        p->SetBevelWidth(2);
        p->SetBorderWidth(1);
        const QImage img = image(*p);
        const QColor light(255, 255, 255), dark(128, 128, 128);
        // Raised means light at the top and left, dark at the bottom and right. The lowered inner
        // bevel has it the other way round, so column 3 is dark and column 56 light.
        QCOMPARE(img.pixelColor(0, 0), light);
        QCOMPARE(img.pixelColor(1, 10), light);
        QCOMPARE(img.pixelColor(59, 29), dark);
        QCOMPARE(img.pixelColor(2, 10), QColor(Qt::blue)); // the border band
        QCOMPARE(img.pixelColor(3, 10), dark);             // lowered inner bevel
        QCOMPARE(img.pixelColor(56, 10), light);
        QCOMPARE(img.pixelColor(30, 15), QColor(Qt::blue));
    }

    void captionPlacement_data()
    {
        QTest::addColumn<TGradPan::TTextRotation>("rotation");
        QTest::addColumn<bool>("upright");
        // Whether the text runs along the x axis. Both rotations must leave the drawn area taller
        // than it is wide.
        QTest::newRow("none") << TGradPan::trNone << true;
        QTest::newRow("up") << TGradPan::TrUp << false;
        QTest::newRow("down") << TGradPan::TrDown << false;
    }
    void captionPlacement()
    {
        QFETCH(TGradPan::TTextRotation, rotation);
        QFETCH(bool, upright);
        auto p = panel(300, 300);
        p->SetBackGroundEffect(TGradPan::bdFlat);
        p->SetColorStart(Qt::white);
        // With a white face, everything inked finds is caption or shadow, and the red tells the
        // shadow from the text.
        p->SetTextEffect(TGradPan::teShadow);
        p->SetColorShadow(Qt::red);
        p->SetAlignment(Qt::AlignLeft);
        p->SetVertAlign(TGradPan::vlTop);
        p->SetTextRotation(rotation);
        p->SetCaption("Lista de Consulta Rapida");
        const QImage img = image(*p);
        const QRect box = inked(img, Qt::white);
        QVERIFY(!box.isEmpty());
        QCOMPARE(box.width() > box.height(), upright);
        // Left and top: the caption sits in the top-left corner, inside the border.
        QVERIFY(box.left() >= 1 && box.left() < 40);
        QVERIFY(box.top() >= 1 && box.top() < 40);
        // Only a pixel of exactly the shadow colour counts, so blended glyph edges are passed over
        // and one pure red pixel is enough. right() and bottom() are inclusive, hence the <= in
        // the loops.
        bool shadow = false;
        for (int y = box.top(); y <= box.bottom() && !shadow; ++y)
            for (int x = box.left(); x <= box.right() && !shadow; ++x)
                shadow = img.pixelColor(x, y) == QColor(Qt::red);
        QVERIFY(shadow);
    }

    void hitTest_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("zone");
        using Z = TGradPan::Zone;
        // The points are in a panel of 100 x 40. They show the edge zones reaching at least from 0
        // to 5 on the left and from 95 to 99 on the right, and corners winning over the edges that
        // meet there.
        QTest::newRow("top-left corner") << QPoint(3, 3) << int(Z::TopLeft);
        QTest::newRow("caption") << QPoint(50, 20) << int(Z::Caption);
        QTest::newRow("right edge") << QPoint(97, 20) << int(Z::Right);
        QTest::newRow("bottom-right corner") << QPoint(97, 37) << int(Z::BottomRight);
        QTest::newRow("bottom-left corner") << QPoint(2, 38) << int(Z::BottomLeft);
        QTest::newRow("left edge") << QPoint(5, 20) << int(Z::Left);
        QTest::newRow("top edge") << QPoint(50, 0) << int(Z::Top);
        QTest::newRow("bottom edge") << QPoint(50, 35) << int(Z::Bottom);
        QTest::newRow("top-right corner") << QPoint(95, 5) << int(Z::TopRight);
    }
    void hitTest()
    {
        QFETCH(QPoint, at);
        QFETCH(int, zone);
        auto p = panel(100, 40);
        p->SetMoveable(true);
        QCOMPARE(int(p->HitTest(at)), zone);
        // The same point becomes client area once the panel is fixed, whatever zone it was before.
        p->SetMoveable(false);
        QCOMPARE(p->HitTest(at), TGradPan::Zone::Client);
    }

    void fixedPanelGetsItsClicks()
    {
        QWidget form;
        form.resize(300, 200);
        TGradPan p(&form);
        p.setGeometry(10, 10, 100, 40);
        form.show();
        QSignalSpy clicks(&p, &TGradPan::OnClick);
        // On a moveable panel this point would be the top-left resize corner. Here it must arrive
        // as an ordinary click and leave the panel where it is.
        QTest::mouseClick(&p, Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(p.pos(), QPoint(10, 10));
    }

    void moveablePanelIsDraggedAndResized()
    {
        QWidget form;
        form.resize(300, 200);
        TGradPan p(&form);
        p.setGeometry(10, 10, 100, 40);
        p.SetMoveable(true);
        form.show();
        QSignalSpy moves(&p, &TGradPan::OnPanelMove);
        QSignalSpy clicks(&p, &TGradPan::OnClick);

        // A press in the caption zone, moved by 30, 20, takes the panel from 10, 10 to 40, 30. The
        // release is given at 50, 20 again because positions are relative to the panel, which has
        // followed the mouse.
        QTest::mousePress(&p, Qt::LeftButton, {}, QPoint(50, 20));
        QTest::mouseMove(&p, QPoint(80, 40));
        QTest::mouseRelease(&p, Qt::LeftButton, {}, QPoint(50, 20));
        QCOMPARE(p.pos(), QPoint(40, 30));
        QVERIFY(moves.count() >= 1);
        QCOMPARE(moves.constLast().at(0).value<TGradPan *>(), &p);
        // A press that begins a drag is not also reported as a click.
        QCOMPARE(clicks.count(), 0);

        // Continues from the moved position. Dragging the right edge by 20 widens the panel from
        // 100 to 120 and keeps its origin, so here the release stays at 117.
        QTest::mousePress(&p, Qt::LeftButton, {}, QPoint(97, 20));
        QTest::mouseMove(&p, QPoint(117, 20));
        QTest::mouseRelease(&p, Qt::LeftButton, {}, QPoint(117, 20));
        QCOMPARE(p.geometry(), QRect(40, 30, 120, 40));
    }
};

// A QApplication is needed even for the tests that show nothing, since the panel is a widget.
QTEST_MAIN(tst_Gradpan)
#include "tst_Gradpan.moc"
