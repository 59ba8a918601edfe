/*
 * Checks FormEncode and FormDecode against tables of text. Unreserved ASCII passes through, every
 * other byte becomes an upper-case percent escape, and each CR, LF or CRLF becomes a single %20.
 * Decoding turns '+' into a blank and leaves broken escapes as they are.
 */
#include "FormEncoding.h"

#include <gtest/gtest.h>

namespace {

struct EncodeCase {
  const char* plain;
  const char* encoded;
};

TEST(FormEncodingTest, EveryReservedByteIsPercentEncodedAndLineBreaksBecomeOneBlank) {
  const EncodeCase cases[] = {
      {"100%", "100%25"},
      {"a\r\nb", "a%20b"},
      {"a\nb", "a%20b"},
      {"a\rb", "a%20b"},
      {"a\r\n\r\nb", "a%20%20b"},
      {"a\tb", "a%09b"},
      {"a b", "a%20b"},
      // A story must not add or change fields: "&", "=", "+" and "#" travel encoded.
      {"a&sID=x+y=z#%한", "a%26sID%3Dx%2By%3Dz%23%25%ED%95%9C"},
      {"Az09-._~", "Az09-._~"},
      {"?/:;'\"<>", "%3F%2F%3A%3B%27%22%3C%3E"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plain);
    EXPECT_EQ(FormEncode(c.plain), c.encoded);
  }
}

TEST(FormEncodingTest, DecodingGivesBackWhatWasEncoded) {
  // The texts include a lone NUL byte and bytes that are not valid UTF-8, so the round trip is
  // checked on raw bytes; the line-break case loses information and is checked separately.
  const std::string texts[] = {"a&sID=x+y=z#%한", "100% 사연\t신청곡", "%25%", std::string(1, '\0'),
                               "\xFF\xFE raw bytes"};
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(FormDecode(FormEncode(text)), text);
  }
  EXPECT_EQ(FormDecode(FormEncode("line\r\nbreak")), "line break");
}

TEST(FormEncodingTest, DecodingReadsFormsAndLeavesBrokenEscapesAlone) {
  const EncodeCase cases[] = {
      {"a+b", "a b"},   {"%2b%2B", "++"}, {"%", "%"},          {"%4", "%4"},
      {"%G1x", "%G1x"}, {"100%", "100%"}, {"%ED%95%9C", "한"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plain);
    EXPECT_EQ(FormDecode(c.plain), c.encoded);
  }
}

}  // namespace
