/*
 * Places and repaints top-level windows. Centring and repainting act at once, while keeping a
 * window maximized lasts for the window's lifetime through an event filter object parented to it.
 * That filter watches for state changes and answers the loss of the maximized state with a queued
 * call.
 */
#include "common/WindowPlacement.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

namespace {

class MaximizedKeeper : public QObject
{
public:
    explicit MaximizedKeeper(QWidget *window) : QObject(window), m_window(window)
    {
        window->setWindowFlag(Qt::WindowMaximizeButtonHint);
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Maximizing again raises this event too, but with the Maximized bit set, so the filter
        // does not answer itself.
        if (watched == m_window && event->type() == QEvent::WindowStateChange &&
            !(m_window->windowState() & Qt::WindowMaximized)) {
            // Queued: the window system finishes the change it is making first.
            QMetaObject::invokeMethod(
                m_window,
                [w = m_window] {
                    if (!(w->windowState() & Qt::WindowMaximized))
                        w->setWindowState((w->windowState() & ~Qt::WindowMinimized) |
                                          Qt::WindowMaximized);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_window;
};

} // namespace

void CentreOnScreen(QWidget *window)
{
    if (const QScreen *screen = window->screen()) {
        QRect frame = window->frameGeometry();
        // move() places the frame's corner, not the content's, so the frame, title bar included,
        // is what gets centred.
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

void KeepMaximized(QWidget *window)
{
    new MaximizedKeeper(window); // the window owns it
}

void RepaintNow(QWidget *window)
{
    RepaintNow(window, window->rect());
}

void RepaintNow(QWidget *window, const QRect &changed)
{
    window->repaint(changed);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
