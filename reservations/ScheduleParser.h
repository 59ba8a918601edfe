#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ScheduleEntry.h"
#include "ScheduleTime.h"

// The broadcaster's schedule text (one answer of "/player/schedule.asp"):
//
//   line 1    the server's clock, "YYYY-MM-DD HH:MM:SS" (its first 10 and last 8 characters)
//   line 2…   one programme each, fields separated by tabs:
//             0 ignored, 1 start date, 2 start time, 3 name, 4 second name, 5 home address,
//             6 visible-radio flag ("ON…" keeps it on), 7 programme key, 8 and 9 ignored
//
// Lines end at carriage returns and line feeds; empty lines do not count. Empty fields do not
// count either, so a missing field shifts the later ones left; fields after the tenth are not
// read. The first programme line that does not parse ends the answer.

inline constexpr size_t kScheduleMaxFields = 10;

// A date and a time as the schedule writes them: ":", "-", blanks and "," are dropped, then
// the date must be exactly 8 digits YYYYMMDD of a real day (years 1 to 9999) and the time
// exactly 6 digits HHMMSS. An hour of 24 to 47 is that hour less 24 on the following day.
std::optional<LocalTime> ParseScheduleDateTime(std::string_view date, std::string_view time);

// One programme line; none when its start date and time (fields 1 and 2) do not parse.
std::optional<ScheduleEntry> ParseScheduleLine(std::string_view line);

struct ScheduleResponse {
  // The first line, trimmed of blanks; empty when a programme line failed to parse.
  std::string header;
  // The first line read as the server's clock, when it is a date and time.
  std::optional<LocalTime> serverTime;
  // The programmes up to the first line that failed to parse.
  std::vector<ScheduleEntry> entries;
};

ScheduleResponse ParseScheduleResponse(std::string_view text);
