#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The cache-defeating "tm" parameter that every request to the broadcaster carries: the
// milliseconds of up-time. "&tm=%ld" is appended to an address that has a query already,
// "?tm=%ld" to one that has none.
std::string AddTimeParameter(std::string_view url);
std::string AddTimeParameter(std::string_view url, int64_t uptimeMs);
