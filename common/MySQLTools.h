#pragma once

#include <functional>

// How long StartMySql waits for the server to accept connections.
inline constexpr int kServerStartTimeoutMs = 60000;
// How long StartMySql waits for a running Pellaro to start a server that is not there.
inline constexpr int kServerAbsentMs = 15000;
// How long a connection waits for the server to answer before it fails.
inline constexpr int kConnectTimeoutS = 10;

// Told the whole seconds left while StartMySql waits for the server, once a second.
using WaitReport = std::function<void(int secondsLeft)>;

// What StartMySql does when Pellaro runs and the installation's server does not. At a
// program's start Pellaro may be about to start it, so it is waited for (kServerAbsentMs). A
// connection that was open and is opened again finds a server that was stopped (in Pellaro, by
// an update): that is said at once, and the next try finds it again once it is back.
enum class ServerAbsent
{
    Wait,
    Fail
};

// Run by every connection before it connects. With `start` (the connection uses the
// installation's own server) Pellaro is started when it does not run, and the call returns once
// the server accepts connections; otherwise Pellaro is ended and the server stopped, and the
// call returns once it has really stopped. Throws TecError with a Portuguese message when
// Pellaro is missing or the server does not come up within `timeoutMs` (the message gives the
// seconds waited). Window events go on while it waits.
void StartMySql(bool start, int timeoutMs = kServerStartTimeoutMs, const WaitReport &report = {},
                ServerAbsent absent = ServerAbsent::Wait);
