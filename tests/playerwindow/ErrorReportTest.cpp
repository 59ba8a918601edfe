// The error report's request, the system's values it carries, and the reading of the
// broadcaster's answer for the error window.
#include "ErrorReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptTitle.h"

namespace {

using player::ErrorReportValues;

// Splits the query after the first '?' on '&', then each pair at its first '='. Keys stay raw and
// values are percent-decoded, so "u?a=x%20y&b" gives ("a","x y") and ("b",""). This split is
// correct only because the test checks that no raw '&' or '=' comes from a value.
std::vector<std::pair<std::string, std::string>> QueryOf(const std::string& url) {
  std::vector<std::pair<std::string, std::string>> pairs;
  const size_t question = url.find('?');
  if (question == std::string::npos) return pairs;
  std::string_view rest = std::string_view(url).substr(question + 1);
  while (true) {
    const size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    const size_t eq = pair.find('=');
    pairs.emplace_back(
        std::string(pair.substr(0, eq)),
        eq == std::string_view::npos ? "" : player::PercentDecode(pair.substr(eq + 1)));
    if (amp == std::string_view::npos) break;
    rest = rest.substr(amp + 1);
  }
  return pairs;
}

ErrorReportValues Sample() {
  ErrorReportValues v;
  v.code = 0xC00D1197;
  v.id = "VEXA0412";
  v.uid = "demo";
  v.wmpv = "1.22.0.0";
  v.osv = "6.1.0";
  v.iev = "102.0.5005.177";
  v.prgv = "3.0.0.66";
  // 1042 is 0x0412, the same lang1 that the locale test expects for ko_KR.
  v.lang1 = 1042;
  v.lang2 = 18;
  v.lang3 = 1;
  v.file2 = "mms://127.0.0.1:8000/quentamfm";
  v.err = "The server refused the connection.";
  v.tm = 123456;
  return v;
}

TEST(ErrorReportRequest, CarriesEveryKeyInOrderWithTheValuesAsTheyWere) {
  struct Case {
    const char* name;
    void (*change)(ErrorReportValues&);
  };
  // Each case edits Sample. The values carry '&', '=', '?', '#', '+', '%', control bytes and
  // non-ASCII text, and each must come back unchanged after encoding and decoding.
  const Case cases[] = {
      {"plain values", [](ErrorReportValues&) {}},
      {"address with query",
       [](ErrorReportValues& v) { v.file2 = "mms://h:8000/quentamfm?tok=a+b&UID=forged&x=%41"; }},
      {"status text with keys",
       [](ErrorReportValues& v) { v.err = "Connecting: 'a&ERRNO=0&b=c'"; }},
      {"korean text",
       [](ErrorReportValues& v) { v.err = "연결이 끊어졌습니다. 다시 시도합니다."; }},
      {"user with blanks and hash", [](ErrorReportValues& v) { v.uid = "my id #1/?"; }},
      {"empty values",
       [](ErrorReportValues& v) {
         // `v = {}` restores the member defaults. PRG's default is not empty (the exact request
         // below shows PRG=kivo_App while Sample never sets it), so it is cleared on its own line.
         v = {};
         v.prg = "";
       }},
      {"controls and bytes",
       [](ErrorReportValues& v) { v.id = std::string("a\nb\r\t\x01\xff", 7); }},
  };
  // The fixed key order of the request. FILE1 is always sent with an empty value.
  const char* keys[] = {"ERRNO", "ID",    "UID",   "WMPv",  "OSv",   "IEv", "PRGv", "PRG",
                        "lang1", "lang2", "lang3", "FILE1", "FILE2", "ERR", "tm"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorReportValues v = Sample();
    c.change(v);
    const std::string url = player::ErrorReportUrl("http://player.example:81", v);
    ASSERT_TRUE(url.starts_with("http://player.example:81/player/ErrorLog/ErrorLog.asp?ERRNO="));
    // Nothing a server would read as structure is left raw in the query.
    const std::string query = url.substr(url.find('?') + 1);
    // Only unreserved characters, '%' escapes and the request's own separators may appear raw.
    for (const char ch : query)
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch)) ||
                  std::string_view("-._~%&=").find(ch) != std::string_view::npos)
          << "raw " << int(static_cast<unsigned char>(ch));
    const auto pairs = QueryOf(url);
    // Exactly fifteen pairs means no value broke into an extra key.
    ASSERT_EQ(pairs.size(), std::size(keys));
    for (size_t i = 0; i < pairs.size(); ++i) EXPECT_EQ(pairs[i].first, keys[i]);
    char code[16];
    // The code is written in uppercase hex without padding: 0xC00D1197 becomes "C00D1197" and 0
    // becomes "0".
    std::snprintf(code, sizeof code, "%X", static_cast<unsigned>(v.code));
    const std::string expected[] = {code,
                                    v.id,
                                    v.uid,
                                    v.wmpv,
                                    v.osv,
                                    v.iev,
                                    v.prgv,
                                    v.prg,
                                    std::to_string(v.lang1),
                                    std::to_string(v.lang2),
                                    std::to_string(v.lang3),
                                    "",
                                    v.file2,
                                    v.err,
                                    std::to_string(v.tm)};
    for (size_t i = 0; i < pairs.size(); ++i) EXPECT_EQ(pairs[i].second, expected[i]) << keys[i];
  }
}

TEST(ErrorReportRequest, WritesTheWholeRequestAsAgreed) {
  ErrorReportValues v = Sample();
  v.err = "연결 a&b";
  // The exact request. Spaces are encoded as %20, not '+'. ':' and '/' inside values are escaped
  // as well, and each UTF-8 byte becomes its own %XX.
  EXPECT_EQ(player::ErrorReportUrl("http://p", v),
            "http://p/player/ErrorLog/ErrorLog.asp?ERRNO=C00D1197&ID=VEXA0412&UID=demo"
            "&WMPv=1.22.0.0&OSv=6.1.0&IEv=102.0.5005.177&PRGv=3.0.0.66&PRG=kivo_App&lang1=1042"
            "&lang2=18&lang3=1&FILE1=&FILE2=mms%3A%2F%2F127.0.0.1%3A8000%2Fquentamfm"
            "&ERR=%EC%97%B0%EA%B2%B0%20a%26b&tm=123456");
  v.code = 0;
  EXPECT_NE(player::ErrorReportUrl("http://p", v).find("?ERRNO=0&"), std::string::npos);
}

// Up to three leading numeric parts are kept, and missing ones are padded with 0. Parsing stops at
// the first non-digit, a leading non-digit gives an empty result, and each part keeps at most nine
// digits: "12345678901" becomes "123456789".
TEST(ErrorReportSystemValues, OsVersionFromTheKernelRelease) {
  const struct {
    const char* release;
    const char* expected;
  } cases[] = {
      {"6.1.0-18-amd64", "6.1.0"},
      {"5.10.0", "5.10.0"},
      {"6.1", "6.1.0"},
      {"6", "6.0.0"},
      {"4.19.0+", "4.19.0"},
      {"6.1.0.7", "6.1.0"},
      {"6.1.x", "6.1.0"},
      {"", ""},
      {"abc", ""},
      {"-6.1", ""},
      {"12345678901.2.3", "123456789.2.3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.release);
    EXPECT_EQ(player::OsVersionFromRelease(c.release), c.expected);
  }
}

// The codeset after '.' and the modifier after '@' are ignored, and '-' works like '_'. Unknown
// pairs, or a locale lacking the language or the territory, give all zeros. In every listed case
// lang2 is lang1's low ten bits and lang3 the bits above: 0x0809 gives 0x09 and 2.
TEST(ErrorReportSystemValues, LanguageIdentifiersFromTheLocale) {
  const struct {
    const char* locale;
    int lang1, lang2, lang3;
  } cases[] = {
      {"ko_KR", 0x0412, 0x12, 1},
      {"ko-KR", 0x0412, 0x12, 1},
      {"ko_KR.UTF-8", 0x0412, 0x12, 1},
      {"ko_KR.EUC-KR@x", 0x0412, 0x12, 1},
      {"en_US", 0x0409, 0x09, 1},
      {"en_US.UTF-8", 0x0409, 0x09, 1},
      {"en_GB", 0x0809, 0x09, 2},
      {"zh_CN", 0x0804, 0x04, 2},
      {"C", 0, 0, 0},
      {"POSIX", 0, 0, 0},
      {"", 0, 0, 0},
      {"ko", 0, 0, 0},
      {"pt_BR", 0, 0, 0},
      {"ko_KP", 0, 0, 0},
      {"_KR", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    const player::LanguageIds ids = player::LanguageIdsForLocale(c.locale);
    EXPECT_EQ(ids.lang1, c.lang1);
    EXPECT_EQ(ids.lang2, c.lang2);
    EXPECT_EQ(ids.lang3, c.lang3);
  }
}

// Only a reply starting with an uppercase "OK" at byte 0 counts. Its rest is shown exactly as
// sent, including a leading blank, and a bare "OK" gives empty text. Any other reply, including "
// OK" or "ok", shows the local message.
TEST(ErrorReply, OkShowsTheRestAnythingElseTheLocalMessage) {
  const std::string local = "The server refused the connection.";
  const struct {
    std::string reply;
    std::string expected;
  } cases[] = {
      {"OK", ""},           {"OKmsg|http://h/help", "msg|http://h/help"},
      {"OK 안내", " 안내"}, {"ERR no", local},
      {"", local},          {"ok lower", local},
      {"O", local},         {" OK", local},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    EXPECT_EQ(player::ErrorWindowTextForReply(c.reply, local), c.expected);
  }
}

TEST(ErrorReply, AHugeAnswerIsCutAtAWholeCharacter) {
  std::string reply = "OK";
  while (reply.size() < (1u << 20)) reply += "가나다라 ";
  const std::string shown = player::ErrorWindowTextForReply(reply, "local");
  EXPECT_LE(shown.size(), player::kMaxErrorTextBytes);
  // The cut may fall at most three bytes short of the limit, which is one partial UTF-8 character
  // dropped.
  EXPECT_GT(shown.size(), player::kMaxErrorTextBytes - 4);
  // The shown text must be exactly the reply's bytes after "OK", with nothing added or changed.
  EXPECT_EQ(reply.compare(2, shown.size(), shown), 0);
  // The cut falls before a lead byte or at the end of a character.
  const unsigned char next = static_cast<unsigned char>(reply[2 + shown.size()]);
  EXPECT_NE(next & 0xC0, 0x80);
}

TEST(ErrorWindowText, SplitsTheHelpAddressAndBreaksSentences) {
  const struct {
    std::string text;
    std::string message;
    std::string help;
  } cases[] = {
      {"One. Two. Three.", "One.\r\nTwo.\r\nThree.", ""},
      {"msg|http://127.0.0.1:8080/Help/ErrorHelp.asp?ERRNO=C00D1197", "msg",
       "http://127.0.0.1:8080/Help/ErrorHelp.asp?ERRNO=C00D1197"},
      {"msg|HTTPS://help.example/", "msg", "HTTPS://help.example/"},
      {"msg|", "msg", ""},
      {"msg|file:///etc/passwd", "msg", ""},
      {"msg|javascript:alert(1)", "msg", ""},
      {"msg|http://", "msg", ""},
      {"msg|http:///path", "msg", ""},
      {"msg|//host/path", "msg", ""},
      {"msg|http://h/a b", "msg", ""},
      {"msg|http://h/a|b", "msg", "http://h/a|b"},
      {"|http://h/", "", "http://h/"},
      {"a.b. c.  d..", "a.b.\r\nc.\r\n d..", ""},
      {"끝. ", "끝.\r\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const player::ErrorWindowText read = player::ReadErrorWindowText(c.text);
    EXPECT_EQ(read.message, c.message);
    EXPECT_EQ(read.helpAddress, c.help);
  }
}

}  // namespace
