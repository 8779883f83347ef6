/*
 * Checks the calendar window: its title, its window buttons, the ISO week numbers, and that a key
 * press closes it.
 */
#include "common/About.h"
#include "common/Calendario.h"

#include <QCalendarWidget>
#include <QTest>

class tst_Calendario : public QObject
{
    Q_OBJECT

private slots:
    void formAsStored()
    {
        TFormCalendario calendar;
        QCOMPARE(calendar.windowTitle(), QString::fromUtf8(kNomeEditora));
        QVERIFY(calendar.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!calendar.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        auto *month = calendar.findChild<QCalendarWidget *>("MonthCalendar1");
        QVERIFY(month);
        QCOMPARE(month->verticalHeaderFormat(), QCalendarWidget::ISOWeekNumbers);
    }

    void anyKeyCloses_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("letter") << int(Qt::Key_A);
        // The month view itself uses the arrows to move between days, so the window has to get the
        // key first.
        QTest::newRow("arrow") << int(Qt::Key_Right);
        QTest::newRow("enter") << int(Qt::Key_Return);
    }
    void anyKeyCloses()
    {
        QFETCH(int, key);
        TFormCalendario calendar;
        calendar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&calendar));
        calendar.activateWindow();
        // Keys arrive at the focused child, so the key is sent there and not to the window.
        // Without activateWindow() there might be no focus widget at all.
        QWidget *target = QApplication::focusWidget();
        QVERIFY(target);
        QTest::keyClick(target, Qt::Key(key));
        QVERIFY(!calendar.isVisible());
    }
};

QTEST_MAIN(tst_Calendario)
#include "tst_Calendario.moc"
