#pragma once

#include <functional>

// What a blocking web request runs while it waits, so that other windows stay responsive:
// the original dispatched one pending window message per block or poll round. Tests pass
// their own to count the rounds.
using MessagePump = std::function<void()>;

// Delivers the UI thread's pending events (posted messages, timers, input) once; does
// nothing when the process has no application object.
void DispatchPendingMessage();
