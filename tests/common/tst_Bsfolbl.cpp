/*
 * Checks a label that changes its font colour while the pointer is over it and reports entering,
 * leaving and clicks through signals. Hover is simulated by sending the events straight to the
 * label, so those tests need neither a visible window nor a real pointer, while QSignalSpy counts
 * the notices.
 */
#include "common/Bsfolbl.h"

#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>

class tst_Bsfolbl : public QObject
{
    Q_OBJECT

    static void enter(QWidget &w)
    {
        // sendEvent delivers at once, so the colour and the signal count can be checked on the
        // next line.
        QEnterEvent e(QPointF(1, 1), QPointF(1, 1), w.mapToGlobal(QPointF(1, 1)));
        QApplication::sendEvent(&w, &e);
    }
    static void leave(QWidget &w)
    {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(&w, &e);
    }

private slots:
    void hoverTakesTheFlyOverColour()
    {
        TBSFOLabel label;
        label.setText("www.varod.example");
        const QColor font = label.FontColor();
        QCOMPARE(label.FlyOverColor(), font); // by default no change at all
        label.SetFlyOverColor(Qt::red);
        QSignalSpy entered(&label, &TBSFOLabel::OnMouseEnter);
        QSignalSpy left(&label, &TBSFOLabel::OnMouseLeave);

        enter(label);
        QCOMPARE(label.FontColor(), QColor(Qt::red));
        QCOMPARE(entered.count(), 1);
        leave(label);
        QCOMPARE(label.FontColor(), font);
        QCOMPARE(left.count(), 1);
    }

    void sameColourShowsNoChange()
    {
        TBSFOLabel label;
        // The label's own palette is set to the hover colour, so FontColor() is blue before,
        // during and after the hover.
        QPalette p = label.palette();
        p.setColor(label.foregroundRole(), Qt::blue);
        label.setPalette(p);
        label.SetFlyOverColor(Qt::blue);
        QSignalSpy entered(&label, &TBSFOLabel::OnMouseEnter);
        enter(label);
        QCOMPARE(label.FontColor(), QColor(Qt::blue));
        QCOMPARE(entered.count(), 1); // the event still follows the notice
        leave(label);
        QCOMPARE(label.FontColor(), QColor(Qt::blue));
    }

    void clickIsReported()
    {
        TBSFOLabel label;
        // A fixed size makes sure that the point (5, 5) clicked below lies inside the label.
        label.resize(100, 20);
        label.show();
        QSignalSpy clicks(&label, &TBSFOLabel::OnClick);
        QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(clicks.count(), 1);
    }
};

QTEST_MAIN(tst_Bsfolbl)
#include "tst_Bsfolbl.moc"
