/*
 * Watches the application's events and, when a window is about to be shown, adds one atom to its
 * X11 state property through Qt's own connection. The two atoms it needs are looked up once, when
 * the filter is made. A window that already carries the state is left as it is, so showing it
 * again adds nothing.
 */
#include "platform/TaskBar.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The 0 asks the server to create the atom if no one has yet. XCB_ATOM_NONE stands for a failed
// request, and mark() then does nothing.
xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Adds the skip-taskbar state to every ordinary window and dialog as it is about to be shown:
// a window is sent its show event before it is mapped, and Qt keeps the states it finds on an
// unmapped window when it adds its own.
class SkipTaskBar : public QObject
{
public:
    SkipTaskBar(xcb_connection_t *connection, QObject *parent)
        : QObject(parent), m_connection(connection), m_state(atom(connection, "_NET_WM_STATE")),
          m_skip(atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"))
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWindowType()) {
            auto *window = static_cast<QWindow *>(watched);
            // Popups, tooltips and other window types are passed over. winId() creates the native
            // window if there is none yet.
            if (window->type() == Qt::Window || window->type() == Qt::Dialog)
                mark(xcb_window_t(window->winId()));
        }
        // False lets the event go on to the window, which still has to show itself.
        return false;
    }

private:
    void mark(xcb_window_t window)
    {
        if (m_state == XCB_ATOM_NONE || m_skip == XCB_ATOM_NONE)
            return;
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(m_connection, 0, window, m_state, XCB_ATOM_ATOM, 0, 1024);
        const std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
            xcb_get_property_reply(m_connection, cookie, nullptr), &free);
        // A window without the property answers with format 0; the append below then creates it.
        if (reply && reply->format == 32) {
            const auto *states =
                static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
            // The length is in bytes and an atom takes 4, so 8 bytes hold two states.
            for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i) {
                if (states[i] == m_skip)
                    return;
            }
        }
        // Appending keeps the states already set; replacing would wipe them.
        xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, window, m_state, XCB_ATOM_ATOM, 32,
                            1, &m_skip);
        // Without the flush the request could sit in the client's buffer.
        xcb_flush(m_connection);
    }

    xcb_connection_t *m_connection;
    xcb_atom_t m_state;
    xcb_atom_t m_skip;
};

} // namespace

void HideFromTaskBar(QGuiApplication &app)
{
    const auto *x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    // On platforms other than X11 the interface is null.
    if (!x11 || !x11->connection())
        return;
    // Installed on the application, the filter sees the events of all its windows; the application
    // owns it as parent.
    app.installEventFilter(new SkipTaskBar(x11->connection(), &app));
}
