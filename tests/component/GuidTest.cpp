/*
 * Checks Guid parsing and printing: ParseGuid accepts the 36-character registry form in either
 * case, with or without both braces, and refuses any other shape. GuidToString prints upper case
 * in braces, and its output reads back as the same Guid.
 */
#include "Guid.h"

#include <gtest/gtest.h>

using namespace component;

namespace {

constexpr Guid kSpoolax = GuidLiteral("{1A0BF5BF-D28F-41ED-A040-70A517E52F11}");

TEST(Guid, ReadsTheRegistryTextInEitherCaseWithOrWithoutBraces) {
  const char* texts[] = {
      "{1A0BF5BF-D28F-41ED-A040-70A517E52F11}",
      "{1a0bf5bf-d28f-41ed-a040-70a517e52f11}",
      "1A0BF5BF-D28F-41ED-A040-70A517E52F11",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseGuid(text), kSpoolax);
  }
  // The first three dash-separated groups become data1 to data3, and the last two groups fill the
  // eight data4 bytes in order.
  EXPECT_EQ(kSpoolax.data1, 0x1A0BF5BFu);
  EXPECT_EQ(kSpoolax.data2, 0xD28Fu);
  EXPECT_EQ(kSpoolax.data3, 0x41EDu);
  EXPECT_EQ(kSpoolax.data4[0], 0xA0);
  EXPECT_EQ(kSpoolax.data4[7], 0x11);
}

// Braces must both be present or both absent, with nothing around them. Every group must be hex of
// exactly its own length.
TEST(Guid, RefusesMalformedText) {
  const char* texts[] = {
      "",
      "{}",
      "{1A0BF5BF-D28F-41ED-A040-70A517E52F11",   // no closing brace
      "1A0BF5BF-D28F-41ED-A040-70A517E52F11}",   // no opening brace
      "{1A0BF5BF-D28F-41ED-A040-70A517E52F1G}",  // not hex
      "{1A0BF5BFD-28F-41ED-A040-70A517E52F11}",  // dash misplaced
      "{1A0BF5BF-D28F-41ED-A040-70A517E52F111}",
      " {1A0BF5BF-D28F-41ED-A040-70A517E52F11}",
      "{1A0BF5BF+D28F-41ED-A040-70A517E52F11}",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParseGuid(text).has_value());
  }
}

TEST(Guid, PrintsBracedUpperCaseTextThatReadsBack) {
  EXPECT_EQ(GuidToString(kSpoolax), "{1A0BF5BF-D28F-41ED-A040-70A517E52F11}");
  EXPECT_EQ(GuidToString(kGuidNull), "{00000000-0000-0000-0000-000000000000}");
  const Guid mixed = GuidLiteral("{00c183fd-0001-464c-9dd6-dbb4105aa5b7}");
  // A lower-case literal prints in upper case and still parses back to an equal Guid.
  EXPECT_EQ(ParseGuid(GuidToString(mixed)), mixed);
}

}  // namespace
