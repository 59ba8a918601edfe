// The rewind panel's rules: the recorded-length label, when a report moves the thumb, how
// much must be on record, and which slider positions reach the plug-in.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "RewindRules.h"

namespace {

using namespace rewinding;

// Spans of up to 60 s show as two-digit seconds and longer spans as minutes and seconds, capped at
// 5:00 past 300 s. An empty span gives no label.
TEST(RewindRules, RecordedLengthLabel) {
  struct Case {
    int32_t lower, upper;
    std::optional<std::string> label;
  };
  // INT_MIN..INT_MAX is a span that does not fit in int32, and it must still cap at 5:00 rather
  // than wrap.
  const Case cases[] = {
      {0, 0, std::nullopt},  // empty range: the label keeps its text
      {40, 40, std::nullopt},
      {0, 7, "07s"},
      {0, 8, "08s"},
      {0, 45, "45s"},
      {0, 60, "60s"},
      {0, 61, "1:01"},
      {0, 75, "1:15"},
      {0, 245, "4:05"},
      {0, 300, "5:00"},
      {0, 301, "5:00"},
      {0, 100000, "5:00"},
      {20, 95, "1:15"},  // the span counts, not the upper end
      {INT_MIN, INT_MAX, "5:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lower) + ".." + std::to_string(c.upper));
    EXPECT_EQ(RecordedLengthLabel(c.lower, c.upper), c.label);
  }
}

// The ends themselves never move the thumb, and neither does any position in an empty range such
// as 5..5.
TEST(RewindRules, ThumbMovesOnlyStrictlyInsideTheRange) {
  struct Case {
    int32_t lower, upper, position;
    bool moves;
  };
  const Case cases[] = {
      {0, 70, 0, false},  {0, 70, 1, true},    {0, 70, 69, true},
      {0, 70, 70, false}, {0, 70, -1, false},  {0, 70, 71, false},
      {5, 5, 5, false},   {-10, 10, -9, true}, {-10, 10, -10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lower) + ".." + std::to_string(c.upper) + " at " +
                 std::to_string(c.position));
    EXPECT_EQ(ThumbFollows(c.lower, c.upper, c.position), c.moves);
  }
}

// total minus first must be more than 10: 5..15 is exactly 10 and fails. The INT extremes check
// that the difference is taken without int32 wraparound, in both directions.
TEST(RewindRules, RewindingNeedsMoreThanTenSecondsOnRecord) {
  struct Case {
    int32_t first, total;
    bool enough;
  };
  const Case cases[] = {
      {0, 0, false},
      {0, 10, false},
      {0, 11, true},
      {5, 15, false},
      {5, 16, true},
      {0, 300, true},
      {20, 5, false},
      {INT_MIN, INT_MAX, true},
      {INT_MAX, INT_MIN, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.total));
    EXPECT_EQ(EnoughRecorded(c.first, c.total), c.enough);
  }
}

// Both ends, 0 and 600, are excluded, and so is everything beyond them.
TEST(RewindRules, OnlyPositionsBetweenZeroAndSixHundredAreSent) {
  struct Case {
    int32_t position;
    bool sent;
  };
  const Case cases[] = {{INT_MIN, false}, {-1, false},     {0, false},  {1, true},
                        {20, true},       {300, true},     {599, true}, {600, false},
                        {601, false},     {INT_MAX, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(PositionSent(c.position), c.sent);
  }
}

}  // namespace
