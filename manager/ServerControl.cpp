#include "manager/ServerControl.h"

#include "common/DataModulePrincipal.h"
#include "common/controls/MySqlManagerImpl.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"

#include <QSqlQuery>
#include <memory>

bool StopServerConfirmed()
{
    TMySqlManager &manager = TMySqlManager::GetInstancia();
    return manager.Stop(true) && !manager.IsServerRunning();
}

void StartServer()
{
    TMySqlManager::GetInstancia().Start();
}

int OtherClientConnections(TDMPrincipal &db)
{
    Connection &connection = db.velmdb();
    if (!connection.isConnected())
        connection.connect();
    QSqlQuery query = connection.prepare(QStringLiteral(
        "SELECT COUNT(*) FROM information_schema.PROCESSLIST "
        "WHERE ID <> CONNECTION_ID() AND USER = SUBSTRING_INDEX(CURRENT_USER(), '@', 1)"));
    connection.exec(query);
    return query.next() ? query.value(0).toInt() : 0;
}

std::vector<std::pair<QString, QString>> FailedTableChecks(const QStringList &tables)
{
    std::unique_ptr<TDMPrincipal> own;
    TDMPrincipal *db = DMPrincipal;
    if (!db) {
        own = std::make_unique<TDMPrincipal>(nullptr, [](bool) {});
        db = own.get();
    }
    db->velmdb().disconnect();
    std::vector<std::pair<QString, QString>> failed;
    for (const QString &table : tables) {
        try {
            db->RunSQL(QStringLiteral("CHECK TABLE `%1`").arg(table), true);
        } catch (const TecError &error) {
            failed.emplace_back(table, error.message());
        }
    }
    return failed;
}
