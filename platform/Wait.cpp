/*
 * Blocks the caller by testing a condition between short pauses, each one a nested event loop or,
 * with no usable application object, a plain sleep. Slots may therefore run, and re-enter the
 * caller's objects, before a wait returns.
 */
#include "platform/Wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

bool eventsFlow()
{
    // No event loop while the application object is being torn down.
    return QCoreApplication::instance() && !QCoreApplication::closingDown();
}

void pause(int ms, UserInput input)
{
    if (!eventsFlow()) {
        QThread::msleep(ms);
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec(input == UserInput::Held ? QEventLoop::ExcludeUserInputEvents
                                       : QEventLoop::AllEvents);
}

} // namespace

bool WaitUntil(const std::function<bool()> &done, int timeoutMs, int pollMs, UserInput input)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        const qint64 left = deadline.remainingTime();
        // remainingTime() is -1 for an endless deadline and 0 once expired. With timeoutMs 60 and
        // pollMs 25 the pauses are about 25, 25 and 10.
        if (left == 0)
            return done();
        // The last look falls on the deadline itself.
        pause(left < 0 ? pollMs : int(std::min<qint64>(pollMs, left)), input);
    }
    return true;
}

void WaitFor(int ms)
{
    if (eventsFlow())
        QCoreApplication::processEvents();
    // A negative timeout would never expire, hence the clamp to 0.
    WaitUntil([] { return false; }, std::max(ms, 0), std::max(ms, 1));
}
