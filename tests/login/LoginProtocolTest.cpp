/*
 * Checks the log-on protocol helpers without a server. ScrambleText and UnscrambleText are tested
 * against fixed vectors and round trips. ComputerKey is checked, and so are the request URLs the
 * client builds. The tests also cover how server answers are classified, the reaction to a failed
 * check, how the log answer is split, and how an error report is cleaned and cut.
 */
#include <gtest/gtest.h>

#include <string>

#include "ComputerKey.h"
#include "LoginProtocol.h"
#include "LoginScramble.h"
#include "NetworkAddress.h"

namespace {

// Computed with an independent implementation (Python's hashlib and base64).
struct ScrambleVector {
  // Plain text; the test compares it byte for byte after unscrambling, so it may hold multibyte
  // UTF-8.
  const char* text;
  // Key mixed into the scramble; the last vector uses an empty key.
  const char* key;
  // Expected Base64 output; the test also feeds it back to UnscrambleText.
  const char* scrambled;
};
constexpr ScrambleVector kVectors[] = {
    {"demo", "USB_TEST123", "ajZoOg=="},
    {"Tivel QuentaPlayer", "00-1A-2B-3C-4D-5E", "UWx3ZmYuWSJuaiEzCzthfT1y"},
    {"listener@example.kr", "00-00-00-00-00-00", "bmklcmY0Y3RMNyhhMSRsMCE5eQ=="},
    {"비밀번호123", "", "ub2Avrrbvr+I7cu/a2U6"},
};

// Each vector is tested in both directions, so a scrambler and unscrambler that are merely inverse
// to each other but differ from the vectors still fail.
TEST(ScrambleText, MatchesKnownVectorsBothWays) {
  for (const auto& v : kVectors) {
    SCOPED_TRACE(v.text);
    EXPECT_EQ(ScrambleText(v.text, v.key), v.scrambled);
    EXPECT_EQ(UnscrambleText(v.scrambled, v.key), v.text);
  }
}

TEST(ScrambleText, RoundTripsEveryByteAndLength) {
  std::string all;
  // Bytes 1 to 255 only, so the longest text is 255 bytes and holds no zero byte.
  for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
  const char* keys[] = {"", "00-00-00-00-00-00", "USB_0123456789ABCDEF", "x"};
  for (const char* key : keys) {
    // Lengths 31, 32 and 33 sit around a 32-byte boundary, and all.size() covers every byte value
    // at once.
    for (size_t length : {size_t(0), size_t(1), size_t(31), size_t(32), size_t(33), all.size()}) {
      SCOPED_TRACE(std::string(key) + " length " + std::to_string(length));
      const std::string text = all.substr(0, length);
      const std::string scrambled = ScrambleText(text, key);
      EXPECT_EQ(UnscrambleText(scrambled, key), text);
      // Only non-empty texts must come out changed; the empty text is exempt.
      if (length > 0) {
        EXPECT_NE(scrambled, text);
      }
    }
  }
}

// A key differing only in its last character must not give back kScrambleCheckText. Input that is
// not Base64, or is empty, must unscramble to an empty string rather than fail.
TEST(ScrambleText, AnotherKeyOrBrokenTextDoesNotGiveTheCheckText) {
  const std::string sn = ScrambleText(kScrambleCheckText, "00-11-22-33-44-55");
  EXPECT_NE(UnscrambleText(sn, "00-11-22-33-44-56"), kScrambleCheckText);
  EXPECT_EQ(UnscrambleText("***not base64***", "00-11-22-33-44-55"), "");
  EXPECT_EQ(UnscrambleText("", "00-11-22-33-44-55"), "");
}

// A non-empty portable id is used as given; an empty one falls back to the first adapter address.
TEST(ComputerKey, PortableIdWinsElseTheFirstAdapter) {
  EXPECT_EQ(ComputerKey("USB_1234"), "USB_1234");
  EXPECT_EQ(ComputerKey(""), platform::FirstAdapterAddress());
}

// The scrambled id and password are percent-escaped ('+' becomes %2B, '/' %2F, '=' %3D), while the
// key goes in unescaped. An empty sID2 still appears as "sID2=".
TEST(LoginRequests, ScrambledValuesAreEscapedInTheQuery) {
  EXPECT_EQ(login::CheckRequestUrl("http://h:1", "00-1A", "a+b/", "c=", "", "d", 1),
            "http://h:1/player/CheckID.asp?sKey=00-1A&sID=a%2Bb%2F&sPW=c%3D&sID2=&sPW2=d&Type=1");
  EXPECT_EQ(login::LogRequestUrl("http://h:1", "USB_9", "x+", "y", 2),
            "http://h:1/player/CheckID_Log.asp?PRG=Kivo_App&sKey=USB_9&sID=x%2B&sPW=y&Type=2");
}

// Only the exact answers "S" and "$" succeed; a trailing CRLF, a doubled letter, lower case or an
// empty answer all count as failure.
TEST(LoginAnswers, CheckAnswerIsASuccessOnlyWhenExact) {
  struct Case {
    const char* answer;
    login::CheckResult result;
  };
  const Case cases[] = {
      {"S", login::CheckResult::Success},     {"$", login::CheckResult::SuccessKeepPrevious},
      {"S\r\n", login::CheckResult::Failure}, {"SS", login::CheckResult::Failure},
      {"s", login::CheckResult::Failure},     {"", login::CheckResult::Failure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(login::ClassifyCheckAnswer(c.answer), c.result);
  }
}

// The reaction depends on the first character. 'C', 'N' and 'W' ask to check the id, 'D' says the
// user cannot log on, and 'P' points at the password field. Anything else, including lower-case
// 'p' and HTML, gives "try later" with an error report and no focus. An empty answer gives no
// message and selects nothing.
TEST(LoginAnswers, FailureReactionByFirstCharacter) {
  struct Case {
    const char* answer;
    const char* message;
    login::LoginField select;
    bool focus;
    bool report;
  };
  using login::LoginField;
  const Case cases[] = {
      {"C", login::kMessageCheckId, LoginField::Id, true, false},
      {"N: no such member", login::kMessageCheckId, LoginField::Id, true, false},
      {"W", login::kMessageCheckId, LoginField::Id, true, false},
      {"D", login::kMessageCannotLogOn, LoginField::Id, true, false},
      {"Password", login::kMessageCheckPassword, LoginField::Password, true, false},
      {"p", login::kMessageTryLater, LoginField::Id, false, true},
      {"<html>error</html>", login::kMessageTryLater, LoginField::Id, false, true},
      {"", nullptr, LoginField::None, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const login::FailureReaction reaction = login::ReactionToFailedCheck(c.answer);
    // Where no message is expected the pointer itself must be null, since there is no string to
    // compare.
    if (c.message) {
      EXPECT_STREQ(reaction.message, c.message);
    } else {
      EXPECT_EQ(reaction.message, nullptr);
    }
    EXPECT_EQ(reaction.select, c.select);
    EXPECT_EQ(reaction.focus, c.focus);
    EXPECT_EQ(reaction.sendErrorReport, c.report);
  }
}

TEST(LoginAnswers, LogAnswerSplitsIntoMemberTextsAndItems) {
  struct Case {
    std::string answer;
    std::string text1;
    std::string text2;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {"plain text", "plain text", "", {}},
      {"", "", "", {}},
      {"one\x0Btwo", "one", "two", {}},
      {"one\x0Btwo\x0B  SWF:a.swf \r\nURL:http://x/\x0Bother\r\n\r\n",
       "one",
       "two",
       {"SWF:a.swf", "URL:http://x/", "other"}},
      {"\x0B\x0B", "", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const login::LogAnswer parsed = login::ParseLogAnswer(c.answer);
    EXPECT_EQ(parsed.memberText1, c.text1);
    EXPECT_EQ(parsed.memberText2, c.text2);
    EXPECT_EQ(parsed.items, c.items);
  }
}

// '&' and '\'' are removed, and tabs and runs of spaces collapse to one space, so "a&b'c\td  \t e"
// becomes "abc d e". The result is capped at 2000 bytes.
TEST(LoginErrorReport, AnswerIsCleanedAndCut) {
  EXPECT_EQ(login::CleanErrorText("a&b'c\td  \t e"), "abc d e");
  EXPECT_EQ(login::CleanErrorText(std::string(5000, 'x')), std::string(2000, 'x'));
  // 1999 bytes and a three-byte character: the character is dropped, not cut.
  const std::string korean = std::string(1999, 'x') + "가나";
  // 1999 bytes plus a three-byte character would reach 2002, so the character is dropped whole and
  // 1999 bytes remain.
  EXPECT_EQ(login::CleanErrorText(korean), std::string(1999, 'x'));
  // The cleaned text is escaped too, so a space becomes %20. ERRNO is fixed and tm carries the
  // number passed in.
  EXPECT_EQ(login::ErrorReportUrl("http://w", "my id", "oops & 'no'", 42),
            "http://w/player/ErrorLog/ErrorLog.asp?ERRNO=FFFF0001&UID=my%20id&ERR=oops%20no&tm=42");
}

}  // namespace
