#include "common/MySQLTools.h"

#include "common/ProcessTools.h"
#include "common/VelmTools.h"
#include "common/controls/MySqlManagerImpl.h"
#include "platform/Error.h"
#include "platform/Wait.h"

#include <QFileInfo>

void StartMySql(bool start, int timeoutMs)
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
    // Pellaro starts the server by itself; a first start may take several seconds.
    const bool up = WaitUntil(
        [&] { return manager.IsServerRunning() && manager.AcceptsConnections(); }, timeoutMs, 100);
    if (!up) {
        throw TecError(
            QStringLiteral("O servidor de banco de dados não respondeu em %1 segundos.\r\n"
                           "Verifique se o %2 está em execução.")
                .arg(timeoutMs / 1000)
                .arg(GetPellaroAppName()));
    }
}
