#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class QWidget;
class TDMPrincipal;

// Stopping and starting the installation's server around work on its table files.

// Stops the server and answers whether it is really gone; table files may be touched only then.
bool StopServerConfirmed();
// Starts the server; throws TecError when it does not come up.
void StartServer();

// Table files left half replaced by an update or a restore that did not finish (Pellaro ended in
// the middle): the server is stopped and the old files go back. Returns the tables put back;
// throws TecError when the server does not stop or a file cannot be moved.
QStringList RecoverInterruptedTableSwaps();

// After table files were replaced and the server started again: CHECK TABLE on each table,
// through the program's module (in a new session, the old one ended with the server) or one of
// its own. The tables that fail, each with the reason, in order.
std::vector<std::pair<QString, QString>> FailedTableChecks(const QStringList &tables);

// Sessions of other programs on the server, under the installation's login (which sees its own
// sessions); the module's own session is not counted. Throws TecError when it cannot ask.
int OtherClientConnections(TDMPrincipal &db);

// Whether Velmora or Dravik hold a session on the server, asked through the program's module;
// false without one or when the server does not answer (what follows reports that).
bool OtherProgramsConnected();

// Stopping the server under Velmora or Dravik could cut a worksheet save in half: the user is
// told that they lose their connection `during` the work ("durante o backup") and asked
// `question`. True to go on.
bool ConfirmStopUnderOtherPrograms(QWidget *parent, const QString &title, const QString &during,
                                   const QString &question);
