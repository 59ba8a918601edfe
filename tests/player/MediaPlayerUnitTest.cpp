// The media player's pure parts: the address rollover, the script-command text form, the
// error table, and the members that need no stream.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "MediaErrors.h"
#include "MediaPlayer.h"
#include "PlayerTestSupport.h"
#include "ScriptTitle.h"
#include "StallWatch.h"
#include "StreamAddress.h"

using namespace player;

// Only the schemes mms, mmsh and mmst, in any letter case, become http with host, port, path and
// query unchanged. Any other scheme, a malformed "mms:/" with one slash, and the empty string come
// back as given.
TEST(StreamAddress, MmsRollsOverToHttpOnTheSameHostPortPathAndQuery) {
  struct Case {
    const char* given;
    const char* opened;
  } cases[] = {
      {"mms://media.example/quentamfm", "http://media.example/quentamfm"},
      {"mms://127.0.0.1:8000/quentaDUNA?AbC+/=E", "http://127.0.0.1:8000/quentaDUNA?AbC+/=E"},
      {"MMS://Host:1/Path?q=1", "http://Host:1/Path?q=1"},
      {"mmsh://host/a", "http://host/a"},
      {"mmst://host/a", "http://host/a"},
      {"http://host:1/a?b", "http://host:1/a?b"},
      {"https://host/a", "https://host/a"},
      {"mmsx://host/a", "mmsx://host/a"},
      {"mms:/host", "mms:/host"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(PlayableAddress(c.given), c.opened);
  }
}

TEST(ScriptTitle, EveryByteOfTheParameterSurvivesTheTitle) {
  // The last parameter is built with an explicit length of 10 so the embedded NUL is kept; the
  // const char* constructor would stop at it.
  const std::string params[] = {
      "VEXA\x0b한글 텍스트\tTAB\x0b'따옴표';세미콜론",
      "%41%%2 +plus+ \x01\x7f\xff",
      "",
      std::string("nul\0inside", 10),
  };
  for (const std::string& param : params) {
    SCOPED_TRACE(param);
    // Offset 12 skips the fixed head "SCRIPT 0002 " (6 + 1 + 4 + 1 characters). The check passes
    // only when the first quote, semicolon, tab, vertical tab or '%' found after the head is a
    // '%', or when none appears and both finds give npos.
    std::string title = FormatScriptTitle("0002", param);
    // Nothing that could end or split an ICY title appears in it.
    EXPECT_EQ(title.find_first_of("'\";\t\x0b%", 12), title.find('%', 12));
    auto parsed = ParseScriptTitle(title);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->type, "0002");
    EXPECT_EQ(parsed->param, param);
  }
}

// A command needs "SCRIPT" in capitals, exactly one space, then the type. The parameter may be
// empty. Percent escapes are decoded, hex digits in either case. Broken escapes stay as they are.
TEST(ScriptTitle, OnlyTheAgreedFormIsACommand) {
  struct Case {
    const char* title;
    bool command;
    const char* type;
    const char* param;
  } cases[] = {
      {"SCRIPT 0001 VEXA%0Bx%0BSong", true, "0001", "VEXA\x0bx\x0bSong"},
      {"SCRIPT 9999", true, "9999", ""},
      {"SCRIPT 1001 a%zz%4", true, "1001", "a%zz%4"},  // broken escapes stay as they are
      {"SCRIPT 0003 %ed%95%9c", true, "0003", "\xed\x95\x9c"},
      {"Blue Morning - Artist", false, "", ""},
      {"SCRIPT", false, "", ""},
      {"SCRIPT  0001 x", false, "", ""},
      {"script 0001 x", false, "", ""},
      {"SCRIPTED 0001 x", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    auto parsed = ParseScriptTitle(c.title);
    ASSERT_EQ(parsed.has_value(), c.command);
    // A title that is not a command has no type or parameter to check.
    if (!parsed) continue;
    EXPECT_EQ(parsed->type, c.type);
    EXPECT_EQ(parsed->param, c.param);
  }
}

TEST(MediaErrors, EveryKindHasItsOwnCodeAndWords) {
  std::set<int32_t> codes;
  // The loop assumes the kinds run contiguously from 0 to Count - 1. insert(...).second is false
  // on a repeated code, so a duplicate fails that kind.
  for (int k = 0; k < int(MediaErrorKind::Count); ++k) {
    const MediaErrorInfo& info = MediaErrorFor(MediaErrorKind(k));
    SCOPED_TRACE(info.statusText);
    EXPECT_EQ(int(info.kind), k);
    EXPECT_TRUE(codes.insert(info.code).second);
    EXPECT_LT(info.code, 0);  // severity "error"
    EXPECT_STRNE(info.description, "");
    // status() joins the status text and the address with ": '", so no colon may appear before
    // that join.
    EXPECT_EQ(std::string(info.statusText).find(':'), std::string::npos);
  }
}

// Each case feeds one sample a second: the audio received by then, in seconds.
TEST(StallWatch, AStreamThatStopsDeliveringAudioIsAStall) {
  struct Case {
    const char* name;
    std::vector<int> audioS;  // audio received by the end of each second
    int stalledAt;            // the second it counts as stalled, or -1
  };
  // Gives cumulative totals starting after from, e.g. steady(6, 3, 1) gives {7, 8, 9}.
  auto steady = [](int from, int seconds, int perSecond) {
    std::vector<int> v;
    for (int i = 1; i <= seconds; ++i) v.push_back(from + i * perSecond);
    return v;
  };
  // a is taken by value so it can be appended to and returned without touching the caller's
  // vector.
  auto join = [](std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<Case> cases = {
      {"PlaysAtThePaceOfTheClock", steady(0, 60, 1), -1},
      {"ABurstThenThePaceOfTheClock", join({4, 5, 6}, steady(6, 40, 1)), -1},
      {"NothingEverArrives", std::vector<int>(30, 0), 20},
      {"StopsAfterTenSeconds", join(steady(0, 10, 1), std::vector<int>(30, 10)), 21},
      {"ATrickleIsNoStream", std::vector<int>(30, 1), 15},
      {"AShortGapIsNoStall",
       join(join(steady(0, 20, 1), std::vector<int>(8, 20)), steady(20, 20, 2)), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StallWatch watch;
    int stalledAt = -1;
    // Feeding stops at the first stall, so stalledAt holds the 1-based second when the watch first
    // said yes.
    for (size_t i = 0; i < c.audioS.size() && stalledAt < 0; ++i) {
      const int second = int(i) + 1;
      // Both the clock and the audio received are given to the watch in milliseconds.
      if (watch.Stalled(int64_t(second) * 1000, int64_t(c.audioS[i]) * 1000)) stalledAt = second;
    }
    EXPECT_EQ(stalledAt, c.stalledAt);
  }
}

TEST(MediaPlayerMembers, StartsAsTheEmbeddedControlIsSetUp) {
  EventLog log;
  MediaPlayer media(&log);
  EXPECT_EQ(media.uiMode(), "invisible");
  EXPECT_FALSE(media.autoStart());
  EXPECT_EQ(media.playCount(), 1);
  EXPECT_EQ(media.settings().volume(), 50);
  EXPECT_FALSE(media.settings().mute());
  EXPECT_FALSE(media.invokeURLs());
  EXPECT_FALSE(media.enableContextMenu());
  EXPECT_FALSE(media.enableErrorDialogs());
  EXPECT_EQ(media.controls().currentPositionString(), "");
  EXPECT_EQ(media.Error().errorCount(), 0);
  // item(0) on an empty queue answers with error code 0 rather than failing.
  EXPECT_EQ(media.Error().item(0).errorCode, 0);
  EXPECT_THAT(media.versionInfo(), ::testing::MatchesRegex("1\\.[0-9]+\\.[0-9]+\\.[0-9]+"));

  // The volume is clamped to 0..100: 140 reads back as 100 and -3 as 0.
  media.settings().setVolume(140);
  EXPECT_EQ(media.settings().volume(), 100);
  media.settings().setVolume(-3);
  EXPECT_EQ(media.settings().volume(), 0);
}

TEST(MediaPlayerMembers, SettingTheUrlDoesNotPlayUntilPlay) {
  EventLog log;
  MediaPlayer media(&log);
  // An address with an unknown scheme is accepted by setURL and reaches Ready without an error.
  // The failure comes only with play.
  media.setURL("foo://nowhere/x");
  EXPECT_EQ(media.URL(), "foo://nowhere/x");
  ASSERT_TRUE(log.WaitForState(PlayState::Ready, std::chrono::seconds(2)));
  EXPECT_EQ(log.errors, 0);
  EXPECT_EQ(media.playState(), PlayState::Ready);

  // Playing an address nothing can open queues an error, stops and raises Error; the
  // handlers may call back into the player.
  int queuedAtStop = -1;
  // Reading the queue inside the Stopped handler proves the error was queued before Stopped was
  // raised. It also shows the handler may call back into the player.
  log.onState = [&](int32_t state) {
    if (state == int32_t(PlayState::Stopped)) queuedAtStop = media.Error().errorCount();
  };
  media.controls().play();
  ASSERT_TRUE(WaitUntil([&] { return log.errors == 1; }, std::chrono::seconds(2)));
  EXPECT_EQ(queuedAtStop, 1);
  EXPECT_EQ(media.Error().item(0).errorCode, MediaErrorFor(MediaErrorKind::InvalidAddress).code);
  // rfind(prefix, 0) == 0 tests that the status starts with the prefix.
  EXPECT_EQ(media.status().rfind("Invalid address: '", 0), 0u);
  media.Error().clearErrorQueue();
  EXPECT_EQ(media.Error().errorCount(), 0);
}
