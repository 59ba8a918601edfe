#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The rewind panel's rules, kept apart from its widgets so they can be checked alone. All
// times are seconds as the time-shift plug-in reports them: `first` the oldest recorded
// point (the slider's lower end), `total` the newest (its upper end).
namespace rewinding {

// The plug-in keeps at most this much; the label never shows more.
inline constexpr int32_t kMaxRecordedSeconds = 300;
// Rewinding needs more than this many seconds on record.
inline constexpr int32_t kMinRecordedSeconds = 10;
// Slider positions at or beyond this are never sent to the plug-in.
inline constexpr int32_t kPositionLimit = 600;

// The label for a recorded span from `lower` to `upper`: "5:00" beyond five minutes,
// "45s"/"08s" up to a minute, "4:05" in between. None when the span is empty (the label then
// keeps its text).
std::optional<std::string> RecordedLengthLabel(int32_t lower, int32_t upper);

// Whether a report's position moves the thumb: only strictly inside the slider's range.
bool ThumbFollows(int32_t lower, int32_t upper, int32_t position);

// Whether enough is on record to rewind: more than 10 seconds between first and total.
bool EnoughRecorded(int32_t first, int32_t total);

// Whether a slider position is sent to the plug-in: 0 < position < 600.
bool PositionSent(int32_t position);

}  // namespace rewinding
