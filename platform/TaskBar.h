#pragma once

class QGuiApplication;

// Keeps every window the program opens from then on off the task bar, so that the program has
// no task-bar button of its own (it is started and waited for by another program). On X11 the
// windows carry the window state _NET_WM_STATE_SKIP_TASKBAR from before they are mapped, when
// the window manager reads it; elsewhere nothing changes.
void HideFromTaskBar(QGuiApplication &app);
