/*
 * Starts the opener program as a child process and returns at once; the outcome arrives later
 * through the process's signals. A failed start and an unsuccessful exit each lead to the
 * callback, and both paths then dispose of the process object.
 */
#include "platform/DesktopOpen.h"

#include <QProcess>

#include <utility>

namespace DesktopOpen {
namespace {

const QString DefaultProgram = QStringLiteral("xdg-open");
// Empty means DefaultProgram.
QString g_program;

} // namespace

QString setProgram(const QString &program)
{
    return std::exchange(g_program, program);
}

void open(const QString &target, QObject *context, std::function<void(const QString &)> failed)
{
    const QString program = g_program.isEmpty() ? DefaultProgram : g_program;
    // Owned by the context: the program it starts may run as long as the user keeps it open.
    auto *process = new QProcess(context);
    process->setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::errorOccurred, context,
                     [process, program, failed](QProcess::ProcessError error) {
                         // Other errors, such as a crash, are also followed by finished, which
                         // reports them; handling them here would call `failed` twice.
                         if (error != QProcess::FailedToStart)
                             return;
                         failed(QStringLiteral("o programa %1 não pôde ser iniciado").arg(program));
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::finished, context,
                     [process, failed](int code, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || code != 0)
                             failed(QStringLiteral("nenhum programa do sistema o abriu"));
                         process->deleteLater();
                     });
    // The target is one argument and passes through no shell, so a path with spaces stays whole.
    process->start(program, {target});
}

} // namespace DesktopOpen
