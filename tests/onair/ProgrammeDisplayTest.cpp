/*
 * Checks ProgrammeDisplay and the ProgrammePanes helpers: which scheduled programme counts as
 * current, when a DisplayData call reports a new programme, how the date line and programme follow
 * a server clock offset given in days, how the programme and music lines share their rectangles,
 * and the pane looks, places and addresses. Most tests use a fresh display per case. The change
 * test runs one display through a sequence, because DisplayData compares each call with the state
 * the previous call left.
 */
#include "ProgrammeDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ProgrammePanes.h"

namespace {

// A local wall-clock time ("2024-03-10 08:00:00"), as the schedule gives its start times.
std::time_t Local(const char* text) {
  // Zero-initialised so the fields strptime does not set carry no garbage into mktime.
  std::tm t{};
  if (!strptime(text, "%Y-%m-%d %H:%M:%S", &t)) ADD_FAILURE() << text;
  // -1 lets mktime decide whether daylight saving applies, so the text is read as local wall-clock
  // time on either side of a switch.
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// Server offsets are fractions of a day: 60 * kSecondDays is one minute ahead.
constexpr double kSecondDays = 1.0 / 86400.0;

ProgrammeEntry Programme(std::optional<std::time_t> start, const std::string& name,
                         const std::string& id, const std::string& homeUrl = {}) {
  // The second name is the name plus " 2" and the last field is 0; the change test alters those to
  // show they do not count.
  return {start, name, name + " 2", homeUrl, id, 0};
}

std::vector<ProgrammeEntry> MorningSchedule() {
  return {Programme(Local("2024-03-10 08:00:00"), "Morning", "M1"),
          Programme(Local("2024-03-10 10:00:00"), "Noon", "N1"),
          Programme(Local("2024-03-10 12:00:00"), "Afternoon", "A1")};
}

struct CurrentCase {
  std::time_t now;
  const char* expected;  // programme name, or null for none
};

// Only a start strictly before now counts. With no end times, the last programme that started
// stays current, even at 03:00 the next day.
TEST(ProgrammeDisplay, TheCurrentProgrammeIsTheLastOneThatStartedBeforeNow) {
  const auto schedule = MorningSchedule();
  const CurrentCase cases[] = {
      {Local("2024-03-10 07:00:00"), nullptr},
      {Local("2024-03-10 08:00:00"), nullptr},  // starting now is not started yet
      {Local("2024-03-10 08:00:01"), "Morning"},
      {Local("2024-03-10 10:00:00"), "Morning"},
      {Local("2024-03-10 11:59:00"), "Noon"},
      {Local("2024-03-11 03:00:00"), "Afternoon"},
  };
  for (const CurrentCase& c : cases) {
    SCOPED_TRACE(c.now);
    const ProgrammeEntry* current = CurrentProgramme(schedule, c.now);
    if (!c.expected) {
      EXPECT_EQ(current, nullptr);
    } else {
      ASSERT_NE(current, nullptr);
      EXPECT_EQ(current->name, c.expected);
    }
  }
  EXPECT_EQ(CurrentProgramme({}, Local("2024-03-10 09:00:00")), nullptr);
}

// Each step runs DisplayData on the previous step's state.
struct ChangeStep {
  const char* name;
  std::vector<ProgrammeEntry> schedule;
  ChannelIndex channel;
  bool newProgramme;
};

// Each variant below copies the one before and alters one more field, so each step differs from
// its predecessor only in the field its name states.
TEST(ProgrammeDisplay, ANewProgrammeIsANewNameIdStartOrChannel) {
  const std::time_t now = Local("2024-03-10 09:00:00");
  const std::time_t start = Local("2024-03-10 08:00:00");
  const ProgrammeEntry morning = Programme(start, "Morning", "M1", "http://a/m");
  ProgrammeEntry otherUrl = morning;
  otherUrl.homeUrl = "http://a/elsewhere";
  otherUrl.secondName = "other";
  otherUrl.visibleRadio = 1;
  ProgrammeEntry otherId = morning;
  otherId.programId = "M2";
  ProgrammeEntry otherName = otherId;
  otherName.name = "Morning!";
  ProgrammeEntry otherStart = otherName;
  otherStart.start = start + 60;
  ProgrammeEntry noStart = otherStart;
  noStart.start.reset();

  const ChangeStep steps[] = {
      {"the first run", {morning}, 0, true},
      {"the same again", {morning}, 0, false},
      {"another channel with the same programme", {morning}, 1, true},
      {"home address, second name and flag do not count", {otherUrl}, 1, false},
      {"another id", {otherId}, 1, true},
      {"another name", {otherName}, 1, true},
      {"another start", {otherStart}, 1, true},
      {"a start no longer valid", {noStart}, 1, true},
      {"no programme at all", {}, 1, true},
      {"still none", {}, 1, false},
  };
  ProgrammeDisplay display;
  for (const ChangeStep& step : steps) {
    SCOPED_TRACE(step.name);
    const auto result = display.DisplayData(step.schedule, step.channel, now, std::nullopt, false);
    EXPECT_EQ(result.newProgramme, step.newProgramme);
    // The channel mark follows the channel on every call, whether or not anything changed.
    EXPECT_EQ(display.Programme().channelMark, step.channel);
    if (!step.schedule.empty()) {
      EXPECT_EQ(display.Programme().programme.programId, step.schedule[0].programId);
    }
    if (step.newProgramme) {
      // The log line joins name and id with no separator, e.g. "DisplayData = MorningM1", and ends
      // at the "= " when no programme remains.
      const std::string name =
          step.schedule.empty() ? "" : step.schedule[0].name + step.schedule[0].programId;
      EXPECT_EQ(result.logLines, std::vector<std::string>{"DisplayData = " + name});
    } else {
      EXPECT_TRUE(result.logLines.empty());
    }
  }
}

// Music names are kept per channel in NowPlaying; the switch from Morning to Noon at 11:00 leaves
// channel 1's entry as it was.
TEST(ProgrammeDisplay, MusicNamesOutliveProgrammeChanges) {
  ProgrammeDisplay display;
  display.NowPlaying()[1] = {"Tune", "Tune - 09:00"};
  display.DisplayData(MorningSchedule(), 1, Local("2024-03-10 09:00:00"), std::nullopt, false);
  display.DisplayData(MorningSchedule(), 1, Local("2024-03-10 11:00:00"), std::nullopt, false);
  EXPECT_EQ(display.Programme().programme.name, "Noon");
  EXPECT_EQ(display.NowPlaying()[1], (NowPlayingItem{"Tune", "Tune - 09:00"}));
}

TEST(ProgrammeDisplay, TheScheduleIsLookedAtAgainAfter40To59Seconds) {
  for (int second = 0; second <= 60; ++second) {
    SCOPED_TRACE(second);
    const int delay = ProgrammeRecheckDelayMs(second);
    EXPECT_GE(delay, 40000);
    EXPECT_LE(delay, 59000);
    EXPECT_EQ(delay % 1000, 0);
  }
  // The checked values fit 40 s plus the second modulo 20: 19 gives 59000, 20 wraps back to 40000,
  // and 57 gives 40000 + 17000.
  EXPECT_EQ(ProgrammeRecheckDelayMs(0), 40000);
  EXPECT_EQ(ProgrammeRecheckDelayMs(19), 59000);
  EXPECT_EQ(ProgrammeRecheckDelayMs(20), 40000);
  EXPECT_EQ(ProgrammeRecheckDelayMs(57), 57000);
  // The local clock's second counts, not the server's.
  ProgrammeDisplay display;
  // With the server 5 s ahead the second would be 42 and the delay 42000; the expected 57000
  // follows from the local 37.
  const auto result =
      display.DisplayData({}, 0, Local("2024-03-10 09:00:37"), 5 * kSecondDays, false);
  EXPECT_EQ(result.recheckMs, 57000);
  // These fit 100 ms plus the second's last digit in seconds: 59 gives 100 + 9000.
  EXPECT_EQ(MusicListRefreshDelayMs(0), 100);
  EXPECT_EQ(MusicListRefreshDelayMs(59), 9100);
}

struct NewsCase {
  const char* homeUrl;
  bool news;
};

// The home address must hold "/radio_news/" in any letter case, including its closing slash; a
// longer segment or a missing slash is not news.
TEST(ProgrammeDisplay, ANewsProgrammeIsKnownByItsHomeAddress) {
  const NewsCase cases[] = {
      {"http://radio.example/RADIO_NEWS/today.asp", true},
      {"http://radio.example/radio_news/", true},
      {"http://radio.example/Radio_News/x", true},
      {"http://radio.example/radio_newsletter/", false},
      {"http://radio.example/radio_news", false},
      {"", false},
  };
  for (const NewsCase& c : cases) {
    SCOPED_TRACE(c.homeUrl);
    EXPECT_EQ(IsNewsProgramme(c.homeUrl), c.news);
    ProgrammeDisplay display;
    const std::vector<ProgrammeEntry> schedule{
        Programme(Local("2024-03-10 08:00:00"), "Eight", "N8", c.homeUrl)};
    // The last argument turns on diagnostic mode, so a story text is produced for this first, and
    // so new, programme.
    const auto result = display.DisplayData(schedule, 0, Local("2024-03-10 09:00:00"), {}, true);
    EXPECT_EQ(display.News(), c.news);
    // The story text is the id, name and home address, each line ended by a blank and CR LF; a
    // news programme puts the EDITBOX HIDE marker line in front.
    const std::string fields = std::string("N8 \r\nEight \r\n") + c.homeUrl;
    EXPECT_EQ(result.storyText, c.news ? "EDITBOX HIDE!! \r\n " + fields : fields);
  }
}

TEST(ProgrammeDisplay, TheStoryBoxShowsTheProgrammeOnlyInDiagnosticModeAndOnAChange) {
  ProgrammeDisplay display;
  const auto schedule = MorningSchedule();
  // Not diagnostic: no story, though the programme is new. Then diagnostic but unchanged: none.
  // Then a channel change in diagnostic mode: a story.
  EXPECT_FALSE(display.DisplayData(schedule, 0, Local("2024-03-10 09:00:00"), {}, false).storyText);
  EXPECT_FALSE(display.DisplayData(schedule, 0, Local("2024-03-10 09:01:00"), {}, true).storyText);
  EXPECT_TRUE(display.DisplayData(schedule, 1, Local("2024-03-10 09:02:00"), {}, true).storyText);
}

// An empty offset means the server clock is unknown, and the local clock is used.
struct DateCase {
  const char* name;
  std::time_t now;
  std::optional<double> offsetDays;
  const char* dateLine;
  const char* programme;
};

// Date and programme come from local time plus the offset. 23:59:30 plus 60 s is 00:00:30 on the
// 11th, so Midnight has started; plus 20 s stays on the 10th. A day behind lands on the 9th,
// before any start, so there is no programme. At the year's end, 2 s ahead turns the year.
TEST(ProgrammeDisplay, TheDateAndProgrammeTurnAtTheServersMidnight) {
  const std::vector<ProgrammeEntry> schedule{
      Programme(Local("2024-03-10 22:00:00"), "Late", "L1"),
      Programme(Local("2024-03-11 00:00:00"), "Midnight", "M0")};
  const std::time_t beforeMidnight = Local("2024-03-10 23:59:30");
  const DateCase cases[] = {
      {"server clock unknown", beforeMidnight, std::nullopt, "2024.03.10", "Late"},
      {"server a minute ahead", beforeMidnight, 60 * kSecondDays, "2024.03.11", "Midnight"},
      {"server 20 s ahead", beforeMidnight, 20 * kSecondDays, "2024.03.10", "Late"},
      {"server a day behind", beforeMidnight, -1.0, "2024.03.09", nullptr},
      {"local clock past midnight, server behind", Local("2024-03-11 00:00:30"), -60 * kSecondDays,
       "2024.03.10", "Late"},
      {"the end of a year", Local("2024-12-31 23:59:59"), 2 * kSecondDays, "2025.01.01",
       "Midnight"},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProgrammeDisplay display;
    const auto result = display.DisplayData(schedule, 0, c.now, c.offsetDays, false);
    EXPECT_EQ(result.dateLine, c.dateLine);
    EXPECT_EQ(display.Programme().programme.name, c.programme ? c.programme : "");
  }
}

// NaN, the infinities and offsets of millions of days or more all fall back to the local clock,
// giving the 10th and Morning as with no offset.
TEST(ProgrammeDisplay, ABrokenServerClockIsIgnored) {
  const std::time_t now = Local("2024-03-10 09:00:00");
  const double broken[] = {std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           1e300,
                           -1e12,
                           3e6};
  for (double offset : broken) {
    SCOPED_TRACE(offset);
    ProgrammeDisplay display;
    const auto result = display.DisplayData(MorningSchedule(), 0, now, offset, true);
    EXPECT_EQ(result.dateLine, "2024.03.10");
    EXPECT_EQ(display.Programme().programme.name, "Morning");
  }
}

// programLook is empty in the case with no programme name; refreshMs is empty when no music-list
// refresh is asked for.
struct LinesCase {
  const char* name;
  const char* programme;
  const char* music;
  int showType;
  bool rewind;
  bool musicPane;
  std::optional<TextLineLook> programLook;
  TextLineLook musicLook;
  bool programVisible;
  bool musicVisible;
  std::optional<int> refreshMs;
};

// Without a music name, the programme line takes the span from the top of the programme rect to
// the bottom of the music rect. Show type 0 or the rewind panel hides both lines. A refresh is
// asked for only with a music name and the music list pane shown.
TEST(ProgrammeDisplay, TheProgrammeNameTakesBothLinesWithoutAMusicName) {
  const skin::SkinRect program{10, 40, 200, 54};
  const skin::SkinRect music{10, 56, 200, 70};
  const skin::SkinRect both{10, 40, 200, 70};
  const LinesCase cases[] = {
      {"no music name", "Morning", "", 1, false, true, TextLineLook{"Morning", true, both},
       TextLineLook{}, true, false, std::nullopt},
      {"a music name", "Morning", "Tune", 2, false, true, TextLineLook{"Morning", false, program},
       TextLineLook{"Tune", true, music}, true, true, 7100},
      {"a music name without the music list pane", "Morning", "Tune", 1, false, false,
       TextLineLook{"Morning", false, program}, TextLineLook{"Tune", true, music}, true, true,
       std::nullopt},
      {"the compact layout hides both", "Morning", "Tune", 0, false, true,
       TextLineLook{"Morning", false, program}, TextLineLook{"Tune", true, music}, false, false,
       7100},
      {"the rewind panel hides both", "Morning", "", 1, true, true,
       TextLineLook{"Morning", true, both}, TextLineLook{}, false, false, std::nullopt},
      {"no programme keeps the programme line", "", "Tune", 1, false, true, std::nullopt,
       TextLineLook{"Tune", true, music}, true, true, 7100},
  };
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProgrammeDisplay display;
    const std::vector<ProgrammeEntry> schedule{
        Programme(Local("2024-03-10 08:00:00"), c.programme, "P")};
    display.DisplayData(schedule, 1, Local("2024-03-10 09:00:00"), {}, false);
    display.NowPlaying()[1] = {c.music, std::string(c.music) + " detail"};
    const auto look =
        display.LayoutLines({1, c.showType, c.rewind, c.musicPane, program, music, 27});
    EXPECT_EQ(look.program, c.programLook);
    EXPECT_EQ(look.music, c.musicLook);
    EXPECT_EQ(look.programVisible, c.programVisible);
    EXPECT_EQ(look.musicVisible, c.musicVisible);
    EXPECT_EQ(look.musicListRefreshMs, c.refreshMs);
    EXPECT_EQ(display.DetailLine(), std::string(c.music) + " detail");
    std::vector<std::string> logged;
    // Music is logged before the programme, each only when non-empty, with two blanks after the
    // equals sign.
    if (*c.music) logged.push_back(std::string("m_CtlMusicName.Scroll =  ") + c.music);
    if (*c.programme) logged.push_back(std::string("m_CtlProgramName.Scroll =  ") + c.programme);
    EXPECT_EQ(look.logLines, logged);
  }
}

TEST(ProgrammeDisplay, EachChannelShowsItsOwnMusicName) {
  ProgrammeDisplay display;
  display.NowPlaying()[0] = {"Vexa tune", "v"};
  display.NowPlaying()[2] = {"Duna tune", "d"};
  const skin::SkinRect rect{0, 0, 10, 10};
  EXPECT_EQ(display.LayoutLines({2, 1, false, false, rect, rect, 0}).music.text, "Duna tune");
  EXPECT_EQ(display.DetailLine(), "d");
  EXPECT_EQ(display.LayoutLines({1, 1, false, false, rect, rect, 0}).music.text, "");
  // A channel with no entry and kNoChannel both give an empty music name.
  EXPECT_EQ(display.LayoutLines({kNoChannel, 1, false, false, rect, rect, 0}).music.text, "");
}

struct PaneCase {
  LowerPaneTab tab;
  bool news;
  LowerPaneLook look;
};

// The music list tab looks the same with or without news. The story tab differs for news, which is
// the only look with an empty optional and the last flag set.
TEST(ProgrammePanes, TheLowerPaneHasThreeLooks) {
  using skin::SkinElementId;
  const PaneCase cases[] = {
      {LowerPaneTab::MusicList,
       false,
       {SkinElementId::EditTab, SkinElementId::MusicTab_s, false, true, false}},
      {LowerPaneTab::MusicList,
       true,
       {SkinElementId::EditTab, SkinElementId::MusicTab_s, false, true, false}},
      {LowerPaneTab::Story,
       true,
       {SkinElementId::EditTab_s, SkinElementId::MusicTab, std::nullopt, false, true}},
      {LowerPaneTab::Story,
       false,
       {SkinElementId::EditTab_s, SkinElementId::MusicTab, true, false, false}},
  };
  for (const PaneCase& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.tab)) + (c.news ? " news" : ""));
    EXPECT_EQ(LowerPaneFor(c.tab, c.news), c.look);
  }
}

TEST(ProgrammePanes, TheProgrammeAreaPlacesLogoDateAndStatus) {
  // Places are offsets from the area. The logo starts at left + 8, top + 5 and is 40 by 10 (28,105
  // to 68,115). The date line and status line end at right - 8 (212). The status line ends at
  // bottom - 5 (155).
  const ProgrammeAreaPlaces places = PlaceProgrammeArea({20, 100, 220, 160});
  EXPECT_EQ(places.logo, (skin::SkinRect{28, 105, 68, 115}));
  EXPECT_EQ(places.dateLine, (skin::SkinRect{72, 106, 212, 118}));
  EXPECT_EQ(places.statusLine, (skin::SkinRect{28, 144, 212, 155}));
}

TEST(ProgrammePanes, PaneAddresses) {
  EXPECT_EQ(MusicListAddress("http://127.0.0.1:8080", "TL_CITY"),
            "http://127.0.0.1:8080/SomList.aspx?sPrgID=TL_CITY");
  // The programme id is percent-encoded: & becomes %26 and a blank becomes %20.
  EXPECT_EQ(MusicListAddress("http://h", "a&b c"), "http://h/SomList.aspx?sPrgID=a%26b%20c");
  // The program folder keeps its case: paths are case-sensitive here.
  EXPECT_EQ(LogoPageAddress("/opt/Tivel Player/", 2, "DN_NIGHT", 1, "기본", 1234),
            "file:///opt/Tivel%20Player/Logo/Logo.html?a=2&b=DN_NIGHT&c=1&d=%EA%B8%B0%EB%B3%B8"
            "&tm=1234");
  // A folder without a closing slash gets one before Logo/. d is percent-encoded, non-ASCII as its
  // UTF-8 bytes, and a, c and tm are written as plain numbers.
  EXPECT_EQ(LogoPageAddress("/Home/Me/TIVEL", -1, "", 0, "Blue&Red", 5),
            "file:///Home/Me/TIVEL/Logo/Logo.html?a=-1&b=&c=0&d=Blue%26Red&tm=5");
}

}  // namespace
