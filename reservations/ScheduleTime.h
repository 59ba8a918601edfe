#pragma once

#include <chrono>
#include <ctime>

// Programme times are wall-clock readings without a time zone: the broadcaster writes its own
// local date and time, and the player compares them with its local clock plus the server
// clock's lead. Millisecond steps, as the local clock is read that finely.
using LocalTime = std::chrono::local_time<std::chrono::milliseconds>;

// The machine's local date and time now.
LocalTime LocalNow();

// The moment a local wall-clock reading stands for, by the machine's time zone (a reading
// that a clock change skips or repeats is taken as the system's calendar functions take it).
std::time_t ToTimeT(LocalTime time);
