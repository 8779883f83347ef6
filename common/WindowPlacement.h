#pragma once

class QRect;
class QWidget;

// Puts a top-level window in the middle of the screen it is on.
void CentreOnScreen(QWidget *window);

// Opens the window maximized and keeps it so: any change out of that state (restored,
// minimized) maximizes it again.
void KeepMaximized(QWidget *window);

// Repaints a busy window at once and lets pending paint and timer events through, so that it
// stays drawn while its owner keeps the window thread busy. User input waits until the owner
// returns to the event loop, so no command can start in the middle of the work.
void RepaintNow(QWidget *window);
// The same when only `changed` (in the window's coordinates) looks different: the rest of the
// window is not painted again.
void RepaintNow(QWidget *window, const QRect &changed);
