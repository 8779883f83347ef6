#pragma once

// Stopping and starting the installation's server around work on its table files.

// Stops the server and answers whether it is really gone; table files may be touched only then.
bool StopServerConfirmed();
// Starts the server; throws TecError when it does not come up.
void StartServer();

class TDMPrincipal;

// Sessions of other programs on the server, under the installation's login (which sees its own
// sessions); the module's own session is not counted. Throws TecError when it cannot ask.
int OtherClientConnections(TDMPrincipal &db);
