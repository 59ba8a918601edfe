/*
 * Pure checks behind the rewind panel: the text of the recorded-length label and the bounds that
 * decide when the thumb moves, when rewinding is possible and when a seek is sent.
 */
#include "RewindRules.h"

#include <cstdio>

namespace rewinding {

std::optional<std::string> RecordedLengthLabel(int32_t lower, int32_t upper) {
  if (lower == upper) return std::nullopt;
  // Widened, so reports at the ends of the 32-bit range cannot overflow the difference.
  const long span = static_cast<long>(upper) - static_cast<long>(lower);
  char text[48];
  // For example a span of 245 gives "4:05", a span of 8 gives "08s", 60 gives "60s" and 301 gives
  // "5:00".
  if (span > kMaxRecordedSeconds)
    std::snprintf(text, sizeof text, "%ld:%02ld", 5L, 0L);
  else if (span <= 60)
    std::snprintf(text, sizeof text, "%02lds", span);
  else
    std::snprintf(text, sizeof text, "%ld:%02ld", span / 60, span % 60);
  return std::string(text);
}

bool ThumbFollows(int32_t lower, int32_t upper, int32_t position) {
  return lower < position && position < upper;
}

bool EnoughRecorded(int32_t first, int32_t total) {
  // Widened to 64 bits, like the label's span, so extreme reports cannot overflow the difference.
  return static_cast<int64_t>(total) - static_cast<int64_t>(first) > kMinRecordedSeconds;
}

bool PositionSent(int32_t position) {
  return position > 0 && position < kPositionLimit;
}

}  // namespace rewinding
