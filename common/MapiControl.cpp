/*
 * Builds an xdg-email command line from the message's public fields, runs it and waits in a nested
 * event loop, then reports the outcome as a return value and as one signal. The program name is a
 * single override shared by all instances, read afresh at each start.
 */
#include "common/MapiControl.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>

namespace {

const QString DefaultProgram = QStringLiteral("xdg-email");
QString g_program;

// xdg-email's own exit code for "a required tool could not be found".
constexpr int ToolMissingExitCode = 3;

} // namespace

TMapiControl::TMapiControl(QObject *owner) : QObject(owner) {}

QString TMapiControl::setProgram(const QString &program)
{
    // Returns the raw override, empty while the default applies, so passing the result back later
    // restores the earlier state exactly.
    return std::exchange(g_program, program);
}

QString TMapiControl::program() const
{
    return g_program.isEmpty() ? DefaultProgram : g_program;
}

// Options come first and recipients last, as bare operands. CopyTo {a, b}, subject S and recipient
// r give: --utf8 --cc a --cc b --subject S r.
QStringList TMapiControl::arguments() const
{
    QStringList args{QStringLiteral("--utf8")};
    for (const QString &address : CopyTo)
        args << QStringLiteral("--cc") << address;
    for (const QString &address : BlindCopyTo)
        args << QStringLiteral("--bcc") << address;
    // xdg-email refuses an empty subject: a message without one leaves the option out.
    if (!Subject.isEmpty())
        args << QStringLiteral("--subject") << Subject;
    if (!Body.isEmpty())
        args << QStringLiteral("--body") << Body;
    for (const QString &file : AttachedFiles)
        args << QStringLiteral("--attach") << file;
    args << Recipients;
    return args;
}

TMapiControl::Result TMapiControl::Sendmail()
{
    // Cleared first, so a second call doesn't pile up names.
    DisplayFileName.clear();
    for (const QString &file : AttachedFiles)
        DisplayFileName << QFileInfo(file).fileName();

    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    QEventLoop loop;
    // A quit() before exec() has no effect, so an early start failure must also be remembered
    // here, or the loop would wait forever.
    bool started = true;
    connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        // Other errors don't end the wait here; a crash is followed by finished, which does.
        if (error == QProcess::FailedToStart) {
            started = false;
            loop.quit();
        }
    });
    process.start(program(), arguments());
    // The mail program may keep its window open for a while; windows keep painting meanwhile.
    if (started && process.state() != QProcess::NotRunning)
        loop.exec();

    Result result = Success;
    int code = 0;
    if (!started || process.error() == QProcess::FailedToStart) {
        result = MailProgramMissing;
        code = -1;
    } else if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // A crashed process has no meaningful exit code, hence -1. Exit code 3 yields
        // MailProgramMissing and OnMapiError(3); 2 yields Failed and OnMapiError(2).
        code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result = code == ToolMissingExitCode ? MailProgramMissing : Failed;
    }
    if (result == Success)
        emit OnSuccess();
    else
        emit OnMapiError(code);
    return result;
}
