/*
 * Checks the splash form in three states: as built, while it repaints on a busy thread, and as the
 * current instance. The painting test finds child widgets by object name and puts an event filter
 * on each that counts paints. It then calls the form's setters and reads the counts without
 * running the event loop, so a repaint that was only queued would not show up. The counters go in
 * after the window is exposed, which keeps the first showing out of the numbers.
 */
#include "common/Gradpan.h"
#include "common/UnitSplashForm.h"

#include <QLabel>
#include <QPaintEvent>
#include <QProgressBar>
#include <QTest>

namespace {

// Counts the paints a widget receives, and what they covered.
class PaintCounter : public QObject
{
public:
    // Nothing owns the counter. As a local declared after the form it is destroyed first, and Qt
    // then drops the filter.
    explicit PaintCounter(QWidget *w) { w->installEventFilter(this); }
    int count = 0;
    QRegion painted;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++count;
            // Regions are in the widget's own coordinates and add up over the paints, so a caller
            // must translate them before comparing them with a sibling.
            painted += static_cast<QPaintEvent *>(event)->region();
        }
        // False passes the event on, so the widget still paints itself.
        return false;
    }
};

} // namespace

class tst_UnitSplashForm : public QObject
{
    Q_OBJECT

private slots:
    void formAsStored()
    {
        TSplashForm splash;
        QCOMPARE(splash.size(), QSize(501, 312));
        QCOMPARE(splash.windowTitle(), QString("ZEV - Ovudid Aruruze Varod"));
        QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(splash.findChild<QLabel *>("lbabertura")->text(), QString("Aguarde ..."));
        QVERIFY(!splash.findChild<QProgressBar *>("GBarra")->isTextVisible());
        auto *picture = splash.findChild<TGradPan *>("Image1");
        QVERIFY(picture);
        QCOMPARE(picture->BackGroundEffect(), TGradPan::bdUp);
        QCOMPARE(picture->Caption(), QString("ZEV - Ovudid Aruruze Varod"));
    }

    void textsAndGaugeArePaintedAtOnce()
    {
        TSplashForm splash;
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        auto *label = splash.findChild<QLabel *>("lbabertura");
        auto *gauge = splash.findChild<QProgressBar *>("GBarra");
        PaintCounter labelPaints(label);
        PaintCounter gaugePaints(gauge);

        // No return to the event loop in between: the start-up keeps the thread busy.
        splash.SetTexto("Conectando ao Servidor 127.0.0.1 ...");
        QCOMPARE(label->text(), QString("Conectando ao Servidor 127.0.0.1 ..."));
        QCOMPARE(labelPaints.count, 1);
        splash.SetTexto("Conectando ao Servidor 127.0.0.1 ...");
        // The same text again must cost no paint, so the count stays at 1.
        QCOMPARE(labelPaints.count, 1);

        // The text changes above may have painted the gauge already, so only the growth from here
        // counts.
        const int before = gaugePaints.count;
        splash.Progress(9, 2);
        QCOMPARE(gauge->maximum(), 9);
        QCOMPARE(gauge->value(), 2);
        QVERIFY(gaugePaints.count > before);

        // A step's text and gauge are painted together, once, and the picture only beneath
        // them.
        auto *picture = splash.findChild<TGradPan *>("Image1");
        // Installed just before the step, so the region holds only what this one call repaints.
        PaintCounter picturePaints(picture);
        const int labelBefore = labelPaints.count;
        const int gaugeBefore = gaugePaints.count;
        splash.Progress(9, 7, "Abrindo Tabelas do Sistema, aguarde...");
        QCOMPARE(label->text(), QString("Abrindo Tabelas do Sistema, aguarde..."));
        QCOMPARE(gauge->value(), 7);
        QCOMPARE(labelPaints.count, labelBefore + 1);
        QCOMPARE(gaugePaints.count, gaugeBefore + 1);
        // Both geometries are relative to the parent, which is why the picture's region is moved
        // by its position first.
        const QRect step = label->geometry().united(gauge->geometry());
        QVERIFY(step.contains(picturePaints.painted.boundingRect().translated(picture->pos())));
        // An empty text keeps the label as it was and moves only the gauge.
        splash.Progress(9, 8, "");
        QCOMPARE(label->text(), QString("Abrindo Tabelas do Sistema, aguarde..."));
        QCOMPARE(gauge->value(), 8);
    }

    void currentFollowsTheLiveSplash()
    {
        QCOMPARE(TSplashForm::Current(), nullptr);
        {
            // The inner block ends the form's life before the last check.
            TSplashForm splash;
            QCOMPARE(TSplashForm::Current(), &splash);
        }
        QCOMPARE(TSplashForm::Current(), nullptr);
    }
};

QTEST_MAIN(tst_UnitSplashForm)
#include "tst_UnitSplashForm.moc"
