#include "manager/ServerControl.h"

#include "common/controls/MySqlManagerImpl.h"

bool StopServerConfirmed()
{
    TMySqlManager &manager = TMySqlManager::GetInstancia();
    return manager.Stop(true) && !manager.IsServerRunning();
}

void StartServer()
{
    TMySqlManager::GetInstancia().Start();
}
