/*
 * Helpers for schedule tests. At builds a LocalTime from calendar literals by adding hours,
 * minutes and seconds to the start of a local day. Text turns an optional LocalTime back into
 * fixed-width text, so two times can be compared by eye in gtest output.
 */
#pragma once

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "ScheduleTime.h"

// A local date and time written as literals: At(2006, 7, 28, 14) is 28 July 2006, 14:00:00.
inline LocalTime At(int year, unsigned month, unsigned day, int hour = 0, int minute = 0,
                    int second = 0) {
  using namespace std::chrono;
  return local_days{year_month_day{std::chrono::year{year}, std::chrono::month{month},
                                   std::chrono::day{day}}} +
         hours{hour} + minutes{minute} + seconds{second};
}

// "2006-07-28 14:00:00.000", or "none": readable in a failed expectation.
inline std::string Text(const std::optional<LocalTime>& time) {
  if (!time) return "none";
  using namespace std::chrono;
  // floor, not a truncating cast, keeps a time before the epoch on its own day. The remainder is
  // the time of day that hh_mm_ss splits into fields.
  const auto day = floor<days>(*time);
  const year_month_day ymd{day};
  const hh_mm_ss hms{*time - day};
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02ld:%02ld:%02ld.%03ld",
                static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<long>(hms.hours().count()),
                static_cast<long>(hms.minutes().count()), static_cast<long>(hms.seconds().count()),
                static_cast<long>(hms.subseconds().count()));
  return text;
}
