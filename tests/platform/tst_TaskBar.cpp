// Windows kept off the task bar, on a private X server (Xvfb) of the test's own; skipped where
// Xvfb is not installed.

#include "platform/TaskBar.h"

#include <QApplication>
#include <QDialog>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t g_xvfb = 0;

// Starts Xvfb on a display number it chooses and returns ":N"; empty when it cannot.
QByteArray startXvfb()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    int fds[2];
    if (xvfb.isEmpty() || pipe(fds) != 0)
        return {};
    g_xvfb = fork();
    if (g_xvfb == 0) {
        close(fds[0]);
        const QByteArray program = xvfb.toLocal8Bit();
        const QByteArray fd = QByteArray::number(fds[1]);
        execl(program.constData(), "Xvfb", "-displayfd", fd.constData(), "-nolisten", "tcp",
              "-screen", "0", "640x480x24", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    QByteArray display;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    // The display number, then a line break, once the server accepts connections.
    while (g_xvfb > 0 && poll(&p, 1, 30000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        display += c;
    close(fds[0]);
    return display.isEmpty() ? QByteArray() : ':' + display;
}

void stopXvfb()
{
    if (g_xvfb > 0) {
        kill(g_xvfb, SIGTERM);
        waitpid(g_xvfb, nullptr, 0);
    }
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr),
        &free);
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Whether the window's _NET_WM_STATE holds _NET_WM_STATE_SKIP_TASKBAR, asked of the server.
bool skipsTaskBar(const QWidget &window)
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11->connection();
    const xcb_atom_t skip = atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> r(
        xcb_get_property_reply(c,
                               xcb_get_property(c, 0, xcb_window_t(window.winId()),
                                                atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64),
                               nullptr),
        &free);
    if (!r || r->format != 32)
        return false;
    const auto *states = static_cast<const xcb_atom_t *>(xcb_get_property_value(r.get()));
    for (int i = 0; i < xcb_get_property_value_length(r.get()) / 4; ++i) {
        if (states[i] == skip)
            return true;
    }
    return false;
}

} // namespace

class tst_TaskBar : public QObject
{
    Q_OBJECT

private slots:
    // Windows shown before stay on the task bar; every main window and dialog shown after
    // has no button there, also when shown again.
    void windowsShownAfterwardsSkipTheTaskBar()
    {
        if (!qApp->nativeInterface<QNativeInterface::QX11Application>())
            QSKIP("no X server (Xvfb is not installed)");
        QWidget before;
        before.show();
        QVERIFY(QTest::qWaitForWindowExposed(&before));
        QVERIFY(!skipsTaskBar(before));

        HideFromTaskBar(*qApp);
        QWidget main;
        QDialog dialog(&main);
        for (QWidget *window : {static_cast<QWidget *>(&main), static_cast<QWidget *>(&dialog)}) {
            for (int time = 0; time < 2; ++time) {
                window->show();
                QVERIFY(QTest::qWaitForWindowExposed(window));
                QVERIFY2(skipsTaskBar(*window), window->metaObject()->className());
                window->hide();
            }
        }
    }
};

int main(int argc, char **argv)
{
    const QByteArray display = startXvfb();
    if (!display.isEmpty()) {
        qputenv("DISPLAY", display);
        qputenv("QT_QPA_PLATFORM", "xcb");
        // The private display has no desktop session: without this, Qt's X11 platform looks
        // for a session bus and libdbus keeps what it allocated for the attempt.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        tst_TaskBar test;
        result = QTest::qExec(&test, argc, argv);
    }
    stopXvfb();
    return result;
}

#include "tst_TaskBar.moc"
