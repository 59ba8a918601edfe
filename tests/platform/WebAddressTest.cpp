/*
 * Tests that only http and https addresses, in any letter case and with a host, count as absolute
 * web addresses; every other scheme, and any text without a scheme, does not.
 */
#include "WebAddress.h"

#include <gtest/gtest.h>

namespace {

// Percent escapes, ports, queries and even a bare percent sign pass; a missing host, a leading
// space, or any space or control byte inside the address fails.
TEST(WebAddress, OnlyAbsoluteHttpAndHttpsAddressesWithAHost) {
  struct Case {
    const char* address;
    bool web;
  } const cases[] = {
      {"http://127.0.0.1/player/swf/star.gif", true},
      {"http://web/p?a=1&b=%EA%B0%80#top", true},
      {"HTTPS://h/x.webp", true},
      {"https://help.example:8080", true},
      {"http://h/a|b?q=100%", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://h/x.gif", false},
      {"tivel://exit", false},
      {"www.example.com", false},  // a bare host name: the answer must say what it opens
      {"star.gif", false},
      {"http://", false},
      {"http:///path", false},
      {"http://h/a b", false},
      {" http://h/", false},
      {"http://h/\n", false},
      {"http://h/\x7f", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(platform::IsAbsoluteWebAddress(c.address), c.web);
  }
}

}  // namespace
