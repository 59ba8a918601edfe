#pragma once

#include <functional>

// What a blocking web request runs while it waits, so that other windows stay responsive.
// Requests keep their synchronous order but run it on every wait round and after every block
// read, so windows, timers and input are served while a server is silent or slow. Tests pass
// their own to count the rounds.
using MessagePump = std::function<void()>;

// The longest a request waits on the network before it runs the pump again: short enough that
// a stalled server never shows as a frozen window.
inline constexpr int kPumpIntervalMs = 50;

// Delivers the UI thread's pending events (posted messages, timers, input) once; does
// nothing when the process has no application object.
void DispatchPendingMessage();
