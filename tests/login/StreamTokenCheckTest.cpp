/*
 * Checks the studio's stream authentication against hand-built tokens. Token reproduces the token
 * layout, and the test sends each case as part of a mount path to StreamAuth.asp. The studio
 * started by the StudioSuite fixture must answer exactly "accepted" or "refused".
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <string>

#include "FetchWebText.h"
#include "LoginProtocol.h"
#include "StudioSuite.h"

namespace {

// The media server asks the studio about every listener (Icecast's URL authentication); a
// stream address must carry "?" + Base64 of (length, 0x01, masked text) + "E".
std::string Token(const std::string& text, int length, int version) {
  // The record is the declared length byte, then the version byte, then the masked text; the casts
  // wrap any length over 255.
  std::string record;
  record.push_back(static_cast<char>(length));
  record.push_back(static_cast<char>(version));
  for (size_t i = 0; i < text.size(); ++i)
    record.push_back(static_cast<char>(text[i] ^ (((i * 73 + 41) % 256) ^ 0x5A)));
  return "?" + QByteArray(record.data(), qsizetype(record.size())).toBase64().toStdString() + "E";
}
// The well-formed default: true length and version 1.
std::string Token(const std::string& text) {
  return Token(text, int(text.size()), 1);
}

using StreamTokenCheck = StudioSuite<>;

TEST_F(StreamTokenCheck, WellFormedTokensPassMalformedOnesAreRefused) {
  struct Case {
    const char* name;
    std::string token;
    bool accepted;
  };
  // Five fields joined by \x0B, 39 bytes in all; the "wrong length" case below declares 40.
  const std::string good =
      "KIVO\x0B"
      "demo\x0B"
      "demo-member\x0B"
      "standard\x0B"
      "10592640";
  const Case cases[] = {
      {"full", Token(good), true},
      {"minutes unknown",
       Token("KIVO\x0B"
             "demo\x0B"
             "k1\x0B"
             "k2\x0B"),
       true},
      {"no token", "", false},
      {"wrong length", Token(good, int(good.size()) + 1, 1), false},
      {"wrong version", Token(good, int(good.size()), 2), false},
      {"no closing E", Token(good).substr(0, Token(good).size() - 1), false},
      {"not Base64", "?!!!!E", false},
      {"too few fields",
       Token("KIVO\x0B"
             "demo\x0B"
             "k1"),
       false},
      {"no user",
       Token("KIVO\x0B\x0B"
             "k1\x0B"
             "k2\x0B"),
       false},
      {"not ours",
       Token("XIVO\x0B"
             "demo\x0B"
             "k1\x0B"
             "k2\x0B"),
       false},
      {"minutes not a number",
       Token("KIVO\x0B"
             "demo\x0B"
             "k1\x0B"
             "k2\x0B"
             "soon"),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string answer;
    // The whole mount path, token included, is escaped into one query value, so its '?' and Base64
    // characters reach the server intact.
    FetchWebText(s_studio->BaseUrl() +
                     "/player/StreamAuth.asp?mount=" + login::QueryEscape("/channel1" + c.token),
                 answer);
    EXPECT_EQ(answer, c.accepted ? "accepted" : "refused");
  }
}

}  // namespace
