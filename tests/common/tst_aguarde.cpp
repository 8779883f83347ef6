/*
 * Checks the wait window: its stored size, flags and labels, a text that is painted before the
 * setter returns, and a progress bar that is busy just while the window is shown. Each slot builds
 * its own window and finds the child widgets by object name, so those names must stay as they are.
 */
#include "common/aguarde.h"

#include <QLabel>
#include <QProgressBar>
#include <QTest>

class tst_aguarde : public QObject
{
    Q_OBJECT

private slots:
    void formAsStored()
    {
        TFormAguarde wait;
        QCOMPARE(wait.size(), QSize(227, 55));
        QVERIFY(wait.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(wait.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(wait.findChild<QLabel *>("Label2")->text(), QString("Aguarde!"));
        QVERIFY(wait.findChild<QLabel *>("Label1"));
    }

    void textIsShownWithoutReturningToTheLoop()
    {
        TFormAguarde wait;
        wait.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wait));
        auto *label = wait.findChild<QLabel *>("Label1");
        int paints = 0;
        struct Counter : QObject
        {
            int *n;
            explicit Counter(int *c) : n(c) {}
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::Paint)
                    ++*n;
                return false;
            }
        } counter(&paints);
        label->installEventFilter(&counter);
        wait.SetTexto("Gerando relatório...");
        QCOMPARE(label->text(), QString("Gerando relatório..."));
        // No event loop runs after SetTexto, so the single paint counted here must have been
        // delivered inside that call.
        QCOMPARE(paints, 1);
        label->removeEventFilter(&counter);
    }

    void animationRunsWhileShown()
    {
        TFormAguarde wait;
        auto *animation = wait.findChild<QProgressBar *>("Animate1");
        QVERIFY(animation);
        // Idle means a maximum above zero; a QProgressBar whose minimum and maximum are both 0
        // shows its busy movement.
        QVERIFY(animation->maximum() > 0);
        wait.show();
        QCOMPARE(animation->maximum(), 0); // busy
        wait.close();
        QVERIFY(animation->maximum() > 0);
    }
};

QTEST_MAIN(tst_aguarde)
#include "tst_aguarde.moc"
