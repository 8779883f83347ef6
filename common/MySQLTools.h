#pragma once

// How long StartMySql waits for the server to accept connections.
inline constexpr int kServerStartTimeoutMs = 60000;

// Run by every connection before it connects. With `start` (the connection uses the
// installation's own server) Pellaro is started when it does not run, and the call returns once
// the server accepts connections; otherwise Pellaro is ended and the server stopped, and the
// call returns once it has really stopped. Throws TecError with a Portuguese message when
// Pellaro is missing or the server does not come up within `timeoutMs`.
void StartMySql(bool start, int timeoutMs = kServerStartTimeoutMs);
