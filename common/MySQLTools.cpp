#include "common/MySQLTools.h"

#include "common/ProcessTools.h"
#include "common/VelmTools.h"
#include "common/controls/MySqlManagerImpl.h"
#include "platform/Error.h"
#include "platform/Wait.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>

void StartMySql(bool start, int timeoutMs, const WaitReport &report)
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

    if (!pellaroRuns) {
        if (!QFileInfo(pellaro).isExecutable()) {
            throw TecError(QStringLiteral("O gerenciador do servidor de banco de dados não foi "
                                          "encontrado:\r\n%1")
                               .arg(pellaro));
        }
        ExecAndGo(pellaro, {}, kShow, false);
    }
    // Pellaro starts the server by itself; a first start may take several seconds. Each probe
    // ends by the deadline, so the wait is the one the message gives.
    QElapsedTimer clock;
    clock.start();
    const QDeadlineTimer deadline(timeoutMs);
    int reported = -1;
    const bool up = WaitUntil(
        [&] {
            const int left = int((deadline.remainingTime() + 999) / 1000);
            if (report && left != reported) {
                reported = left;
                report(left);
            }
            const qint64 probe = qBound(qint64(1), deadline.remainingTime(), qint64(1000));
            return manager.IsServerRunning() && manager.AcceptsConnections(int(probe));
        },
        timeoutMs, 100);
    if (!up) {
        throw TecError(
            QStringLiteral("O servidor de banco de dados não respondeu em %1 segundos.\r\n"
                           "Verifique se o %2 está em execução.")
                .arg(qRound(clock.elapsed() / 1000.0))
                .arg(GetPellaroAppName()));
    }
}
