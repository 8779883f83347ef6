#pragma once

#include <QString>
#include <functional>

class QObject;

// Opens a file or a link with the program the desktop chooses for it (xdg-open), without waiting
// for that program. xdg-open says through its exit code when it found no program, which the
// desktop services of Qt do not pass on.
namespace DesktopOpen {

// Opens `target` (a file path or a link). When no program could open it, `failed` runs on the
// window thread with the reason; nothing runs when it opened or `context` is gone by then.
void open(const QString &target, QObject *context, std::function<void(const QString &)> failed);

// Replaces "xdg-open" (tests put a stand-in in its place); an empty name restores it. Returns
// the previous program.
QString setProgram(const QString &program);

} // namespace DesktopOpen
