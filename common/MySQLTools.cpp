#include "common/MySQLTools.h"

#include "common/ProcessTools.h"
#include "common/VelmTools.h"
#include "common/controls/MySqlManagerImpl.h"
#include "platform/Error.h"
#include "platform/SingleInstance.h"
#include "platform/Wait.h"

#include <QCursor>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>

namespace {

// How long the first look waits for the server's greeting before the wait is shown: a server
// that is up greets within a few milliseconds.
constexpr qint64 kFirstLookMs = 100;

// Pellaro runs: the process its single-instance lock names is Pellaro (one look), or, while a
// Pellaro just started has not taken its lock yet, some process of the user started as Pellaro.
bool pellaroRunning(const QString &pellaro)
{
    if (const qint64 holder = SingleInstance(NomeInstanciaPellaro()).holder();
        holder && RunsProgram(holder, pellaro))
        return true;
    return !GetHandlesByPath(pellaro).empty();
}

TecError serverNotRunning()
{
    return TecError(QStringLiteral("O servidor de banco de dados não está em execução.\r\n"
                                   "Inicie-o no %1 (\"Iniciar MySql\") e tente novamente.")
                        .arg(GetPellaroAppName()));
}

} // namespace

void StartMySql(bool start, int timeoutMs, const WaitReport &report, ServerAbsent absentServer)
{
    const QString pellaro = GetPellaroApp();
    TMySqlManager &manager = TMySqlManager::GetInstancia();
    manager.SetMySqlFile(GetTecFolder() + QStringLiteral("mysql/bin/mysqld-opt"));

    const bool pellaroRuns = pellaroRunning(pellaro);
    if (!start) {
        if (pellaroRuns)
            KillTask(pellaro);
        manager.Stop(true);
        return;
    }

    if (pellaroRuns && absentServer == ServerAbsent::Fail && !manager.IsServerRunning())
        throw serverNotRunning();
    if (!pellaroRuns) {
        if (!QFileInfo(pellaro).isExecutable()) {
            throw TecError(QStringLiteral("O gerenciador do servidor de banco de dados não foi "
                                          "encontrado:\r\n%1")
                               .arg(pellaro));
        }
        ExecAndGo(pellaro, {}, kShow, false);
    }
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer absent; // how long no server process has been seen
    absent.start();
    bool gone = false;
    const QDeadlineTimer deadline(timeoutMs);
    // Whether the server accepts connections, asked for at most `probeMs`; when no server process
    // is seen, whether it has been missing for too long.
    const auto look = [&](qint64 probeMs) {
        if (!manager.IsServerRunning()) {
            // A Pellaro that was already running starts a lost server within a second or two;
            // one that has not, after a while, is not going to (the user stopped it).
            gone = pellaroRuns && absent.hasExpired(kServerAbsentMs);
            return gone;
        }
        absent.restart();
        return manager.AcceptsConnections(
            int(qBound(qint64(1), deadline.remainingTime(), probeMs)));
    };
    // A server that is up answers at once: then there is no wait to show.
    bool up = look(kFirstLookMs);
    if (!up) {
        // Pellaro starts the server by itself, and starts it again when it went away; a first
        // start may take several seconds. Each probe ends by the deadline, so the wait is the
        // one the message gives. The user's keys and clicks wait meanwhile: the command that
        // needs the server must not run again inside its own wait.
        const bool windows = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
        if (windows)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        const auto cursor = qScopeGuard([windows] {
            if (windows)
                QGuiApplication::restoreOverrideCursor();
        });
        int reported = -1;
        up = WaitUntil(
            [&] {
                const int left = int((deadline.remainingTime() + 999) / 1000);
                if (report && left != reported) {
                    reported = left;
                    report(left);
                }
                return look(1000);
            },
            int(deadline.remainingTime()), 100, UserInput::Held);
    }
    if (gone || (!up && !manager.IsServerRunning() && pellaroRuns))
        throw serverNotRunning();
    if (!up) {
        throw TecError(
            QStringLiteral("O servidor de banco de dados não respondeu em %1 segundos.\r\n"
                           "Verifique se o %2 está em execução.")
                .arg(qRound(clock.elapsed() / 1000.0))
                .arg(GetPellaroAppName()));
    }
}
