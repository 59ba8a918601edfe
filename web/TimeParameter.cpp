/*
 * Appends the up-time "tm" parameter, choosing "?" or "&" by whether the address already holds a
 * "?".
 */
#include "TimeParameter.h"

#include "Uptime.h"

std::string AddTimeParameter(std::string_view url) {
  return AddTimeParameter(url, platform::UptimeMs());
}

std::string AddTimeParameter(std::string_view url, int64_t uptimeMs) {
  std::string result(url);
  result += url.find('?') == std::string_view::npos ? "?tm=" : "&tm=";
  result += std::to_string(uptimeMs);
  return result;
}
