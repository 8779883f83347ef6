#pragma once

#include <functional>

// The one way the programs wait: events keep flowing meanwhile (a window stays painted, timers
// still fire), time is measured on a monotonic clock, and without an application object the
// thread simply sleeps.

// Whether the user's keys and clicks reach the windows while a wait goes on. Held input is
// delivered once the wait is over, so a command cannot start again inside a wait of its own.
enum class UserInput
{
    Delivered,
    Held
};

// Until `done` holds or `timeoutMs` has passed (-1 waits for ever), looking every `pollMs`;
// returns the last answer of `done`.
bool WaitUntil(const std::function<bool()> &done, int timeoutMs, int pollMs = 25,
               UserInput input = UserInput::Delivered);

// For `ms` milliseconds; events are processed at least once.
void WaitFor(int ms);
