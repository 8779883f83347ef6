#include "manager/ServerControl.h"

#include "common/DataModulePrincipal.h"
#include "common/controls/MySqlManagerImpl.h"
#include "platform/dataset/Connection.h"

#include <QSqlQuery>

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
