/*
 * Wraps the installation's database server for work that touches table files directly: stopping
 * and starting it, finding out who else is connected, undoing interrupted file swaps and checking
 * tables afterwards. The functions share the program's data module, DMPrincipal, which may be
 * null. Its session is closed before the recovery stops the server and before the table checks
 * begin.
 */
#include "manager/ServerControl.h"

#include "common/DataModulePrincipal.h"
#include "common/VelmTools.h"
#include "common/controls/MySqlManagerImpl.h"
#include "manager/TableFiles.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"

#include <QDir>
#include <QSqlQuery>
#include <memory>

bool StopServerConfirmed()
{
    TMySqlManager &manager = TMySqlManager::GetInstancia();
    // A successful Stop is not enough by itself; the server is asked again whether it still runs.
    return manager.Stop(true) && !manager.IsServerRunning();
}

void StartServer()
{
    TMySqlManager::GetInstancia().Start();
}

QStringList RecoverInterruptedTableSwaps()
{
    // Where updates (one folder per archive) and restores keep the files they replace.
    QStringList pending;
    // The two sources differ in layout: an "old-*" folder is itself the keep folder, while a
    // "restore-*" folder has it one level down, in "old".
    const QDir staging(GetDownloadsDir() + QStringLiteral("staging"));
    for (const QString &folder :
         staging.entryList({QStringLiteral("old-*")}, QDir::Dirs | QDir::NoDotAndDotDot))
        pending << staging.filePath(folder);
    const QDir mysql(GetTecFolder() + QStringLiteral("mysql"));
    for (const QString &folder :
         mysql.entryList({QStringLiteral("restore-*")}, QDir::Dirs | QDir::NoDotAndDotDot))
        pending << mysql.filePath(folder) + QStringLiteral("/old");
    // Filtered before the server is touched, so a start with no journal left behind does not
    // interrupt it.
    pending.removeIf([](const QString &keep) { return !TableFileSwap::Interrupted(keep); });
    if (pending.isEmpty())
        return {};
    if (DMPrincipal)
        DMPrincipal->velmdb().disconnect();
    if (!StopServerConfirmed())
        throw TecError(QStringLiteral("O servidor de banco de dados não parou."));
    QStringList tables;
    for (const QString &keep : std::as_const(pending)) {
        // If this throws, folders not yet handled keep their journals and are found again by the
        // next call. On return the server is still stopped; starting it is left to the caller.
        tables << TableFileSwap::RecoverInterrupted(keep);
        // Chopping the four characters of "/old" turns "restore-x/old" into "restore-x", which
        // goes with whatever else it holds.
        if (keep.endsWith(QLatin1String("/old"))) // a restore's own folder, no longer needed
            QDir(keep.chopped(4)).removeRecursively();
    }
    return tables;
}

bool OtherProgramsConnected()
{
    if (!DMPrincipal)
        return false;
    try {
        return OtherClientConnections(*DMPrincipal) > 0;
    } catch (const TecError &) {
        return false;
    }
}

bool ConfirmStopUnderOtherPrograms(QWidget *parent, const QString &title, const QString &during,
                                   const QString &question)
{
    return Dialogs::question(parent, title,
                             QStringLiteral("O Velmora ou o Dravik está usando o banco de dados e "
                                            "perderá a conexão durante ") +
                                 during + QStringLiteral(".\n") + question) == QMessageBox::Yes;
}

int OtherClientConnections(TDMPrincipal &db)
{
    Connection &connection = db.velmdb();
    if (!connection.isConnected())
        connection.connect();
    // CURRENT_USER() has the form login@host, and the part before "@" is compared. With three
    // sessions under this login, one of them our own, the count is 2.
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
        // The temporary module gets a server control that does nothing, so creating it neither
        // starts nor stops the server.
        own = std::make_unique<TDMPrincipal>(nullptr, [](bool) {});
        db = own.get();
    }
    db->velmdb().disconnect();
    std::vector<std::pair<QString, QString>> failed;
    for (const QString &table : tables) {
        try {
            // A failing table is recorded and the loop goes on, so one damaged table does not hide
            // the next.
            db->RunSQL(QStringLiteral("CHECK TABLE `%1`").arg(table), true);
        } catch (const TecError &error) {
            failed.emplace_back(table, error.message());
        }
    }
    return failed;
}
