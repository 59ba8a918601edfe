#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since the system started (CLOCK_MONOTONIC): the up-time counter that log
// lines, cache-defeating parameters and hourly rules are measured with.
int64_t UptimeMs();

}  // namespace platform
