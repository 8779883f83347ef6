#include "common/MySQLTools.h"

#include "common/ProcessTools.h"
#include "common/VelmTools.h"
#include "common/controls/MySqlManagerImpl.h"
#include "platform/Error.h"
#include "platform/Wait.h"

#include <QCursor>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>

namespace {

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

    const bool pellaroRuns = !GetHandlesByPath(pellaro).empty();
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
    // Pellaro starts the server by itself, and starts it again when it went away; a first start
    // may take several seconds. Each probe ends by the deadline, so the wait is the one the
    // message gives. The user's keys and clicks wait meanwhile: the command that needs the
    // server must not run again inside its own wait.
    const bool windows = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (windows)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    const auto cursor = qScopeGuard([windows] {
        if (windows)
            QGuiApplication::restoreOverrideCursor();
    });
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer absent; // how long no server process has been seen
    absent.start();
    bool gone = false;
    const QDeadlineTimer deadline(timeoutMs);
    int reported = -1;
    const bool up = WaitUntil(
        [&] {
            const int left = int((deadline.remainingTime() + 999) / 1000);
            if (report && left != reported) {
                reported = left;
                report(left);
            }
            if (!manager.IsServerRunning()) {
                // A Pellaro that was already running starts a lost server within a second or
                // two; one that has not, after a while, is not going to (the user stopped it).
                gone = pellaroRuns && absent.hasExpired(kServerAbsentMs);
                return gone;
            }
            absent.restart();
            const qint64 probe = qBound(qint64(1), deadline.remainingTime(), qint64(1000));
            return manager.AcceptsConnections(int(probe));
        },
        timeoutMs, 100, UserInput::Held);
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
