/*
 * Covers player window logic that needs no window: the stream token, status text, placement on the
 * work area, the channel table, control rectangles from the built-in skin, play/stop visibility
 * and the tray icon ticker. Most tests are tables of inputs and expected results. The token tests
 * undo the token with glib's base64 and the shared key table to show the text it carries.
 * BuiltinSkinLayout loads the skin once for the suite and keeps it in a static.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include "ChannelTable.h"
#include "Placement.h"
#include "PlayerLayout.h"
#include "SkinDescription.h"
#include "StatusText.h"
#include "StreamToken.h"
#include "TrayIconTicker.h"

namespace {

// Reverses the token the way the media server does, to show what it carries.
std::string DecodeToken(const std::string& token) {
  // The token's frame is '?', base64, 'E'. Each layer returns its own marker on failure, so a
  // mismatch shows which layer broke.
  if (token.size() < 2 || token.front() != '?' || token.back() != 'E') return "<bad frame>";
  std::string base64 = token.substr(1, token.size() - 2);
  gsize length = 0;
  guchar* raw = g_base64_decode(base64.c_str(), &length);
  std::string record(reinterpret_cast<char*>(raw), length);
  g_free(raw);
  // Byte 0 must equal the payload length and byte 1 must be 1. As a single byte, the length can be
  // at most 255.
  if (record.size() < 2 || static_cast<uint8_t>(record[0]) != record.size() - 2 || record[1] != 1)
    return "<bad record>";
  std::string plain;
  // Payload byte i is XORed with key byte i, counting from the first payload byte.
  for (size_t i = 2; i < record.size(); ++i)
    plain += static_cast<char>(static_cast<uint8_t>(record[i]) ^ StreamTokenKeyTable()[i - 2]);
  return plain;
}

TEST(StreamToken, KnownRecordAndItsText) {
  // The last input is the minute count. The decoded text is "KIVO" followed by each field,
  // separated by 0x0B.
  StreamTokenInput input{"demo", "member1", "member2", 11000000};
  const std::string token = BuildStreamToken(input);
  EXPECT_EQ(DecodeToken(token),
            "KIVO\x0B"
            "demo\x0B"
            "member1\x0B"
            "member2\x0B"
            "11000000");
  // The same record as the media server's side computes it.
  EXPECT_EQ(token, "?IgE4YbcRHKjgH0TrNHOi5hhY0lN8q+oeUJBpG/i3TwTdaiP4E");
}

TEST(StreamToken, UnknownServerClockLeavesTheMinutesEmpty) {
  // With no server clock, the minute field is empty but its separator is still written.
  StreamTokenInput input{"demo", "a", "b", std::nullopt};
  EXPECT_EQ(DecodeToken(BuildStreamToken(input)),
            "KIVO\x0B"
            "demo\x0B"
            "a\x0B"
            "b\x0B");
}

TEST(StreamToken, LongTextIsCutTo255Bytes) {
  StreamTokenInput input{std::string(400, 'u'), "", "", 1};
  std::string plain = DecodeToken(BuildStreamToken(input));
  // A 400-byte user name is cut so the whole text fits the one-byte length: 255 bytes.
  EXPECT_EQ(plain.size(), 255u);
  EXPECT_EQ(plain.substr(0, 5), "KIVO\x0B");
}

TEST(StreamToken, MinutesCountFrom2006InLocalTime) {
  std::tm start{};
  // tm_year counts from 1900 and the month defaults to 0, so this is 1 January 2006. tm_isdst = -1
  // lets mktime work out daylight saving.
  start.tm_year = 106;
  start.tm_mday = 1;
  start.tm_isdst = -1;
  const std::time_t epoch = std::mktime(&start);
  EXPECT_EQ(StreamTokenMinutes(epoch, 0.0), 0);
  EXPECT_EQ(StreamTokenMinutes(epoch + 59, 0.0), 0);
  EXPECT_EQ(StreamTokenMinutes(epoch + 60, 0.0), 1);
  EXPECT_EQ(StreamTokenMinutes(epoch + 86400, 0.0), 1440);
  // The offset is added in days: 1.5 days is 2160 minutes.
  EXPECT_EQ(StreamTokenMinutes(epoch, 1.5), 2160) << "the offset is in days";
}

struct StatusCase {
  const char* status;
  const char* shortened;
};

TEST(StatusText, Shortening) {
  // Text after "Connecting:" or "Buffering:" becomes "...". With two quotes, everything through
  // the first closing quote and the blanks after it is dropped. A lone quote leaves the text as it
  // is.
  const StatusCase cases[] = {
      {"Playing", "Playing"},
      {"Connecting: 'http://127.0.0.1:8000/quentamfm'", "Connecting..."},
      {"Buffering: 45%", "Buffering..."},
      {"Opened 'a' and 'b' then", "and 'b' then"},
      {"Opened 'a'   rest", "rest"},
      {"Only 'one quote", "Only 'one quote"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(ShortenStatus(c.status), c.shortened);
  }
  // A non-empty time joins the status with one blank, and 30 blanks always follow.
  EXPECT_EQ(StatusLine("Playing", ""), "Playing" + std::string(30, ' '));
  EXPECT_EQ(StatusLine("Playing", "01:02"), "Playing 01:02" + std::string(30, ' '));
}

struct ClampCase {
  const char* name;
  ScreenRect proposed;
  ScreenRect expected;
  unsigned edges;
};

TEST(Placement, ClampToWorkArea) {
  const ScreenRect work{0, 0, 1024, 738};
  // Rectangles are left, top, right, bottom. Clamping moves the rectangle without resizing it and
  // returns the edges it touches. Top 0 counts as docked even when nothing moved; 900..1138 (width
  // 238) moves to 786..1024.
  const ClampCase cases[] = {
      {"inside", {100, 100, 338, 434}, {100, 100, 338, 434}, 0},
      {"beyond left", {-50, 100, 188, 434}, {0, 100, 238, 434}, kDockedLeft},
      {"at top", {100, 0, 338, 334}, {100, 0, 338, 334}, kDockedTop},
      {"beyond right", {900, 100, 1138, 434}, {786, 100, 1024, 434}, kDockedRight},
      {"beyond bottom right",
       {900, 600, 1138, 934},
       {786, 404, 1024, 738},
       kDockedRight | kDockedBottom},
      {"beyond top left", {-5, -5, 233, 329}, {0, 0, 238, 334}, kDockedLeft | kDockedTop},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenRect rect = c.proposed;
    EXPECT_EQ(ClampToWorkArea(rect, work), c.edges);
    EXPECT_EQ(rect, c.expected);
  }
}

TEST(Placement, DockedWindowStaysDockedWhenItsSizeChanges) {
  const ScreenRect work{0, 30, 1024, 768};
  // Docked right and bottom in the normal layout, then switched to the smaller compact one.
  ScreenRect compact{786, 434, 786 + 200, 434 + 60};
  // The 200x60 rectangle is pushed to the docked edges: right 1024 gives left 824, and bottom 768
  // gives top 708. With no edges, it stays put.
  ScreenRect moved = ApplyDockedEdges(compact, kDockedRight | kDockedBottom, work);
  EXPECT_EQ(moved, (ScreenRect{824, 708, 1024, 768}));
  EXPECT_EQ(ApplyDockedEdges(compact, kDockedLeft | kDockedTop, work),
            (ScreenRect{0, 30, 200, 90}));
  EXPECT_EQ(ApplyDockedEdges(compact, 0, work), compact);
}

TEST(Placement, SavedCoordinatesAreClampedToTheScreen) {
  // Saved coordinates are clamped into [0, extent].
  EXPECT_EQ(ClampSavedCoordinate(-20, 1024), 0);
  EXPECT_EQ(ClampSavedCoordinate(500, 1024), 500);
  EXPECT_EQ(ClampSavedCoordinate(5000, 1024), 1024);
}

TEST(ChannelTable, StoredChannelsAndCommands) {
  // Stored values 0 to 2 play as they are; any other value, including negatives and -32768, plays
  // channel 2.
  const std::pair<int, ChannelIndex> stored[] = {{0, 0},  {1, 1}, {2, 2},
                                                 {-1, 2}, {7, 2}, {-32768, 2}};
  for (auto [value, expected] : stored) EXPECT_EQ(StoredChannelToPlay(value), expected) << value;
  EXPECT_EQ(ChannelForCommand(1003), 1);
  EXPECT_EQ(ChannelForCommand(1004), 0);
  EXPECT_EQ(ChannelForCommand(1005), 2);
  EXPECT_EQ(ChannelForCommand(1006), kNoChannel);
}

TEST(ChannelTable, StreamAddressOfEachChannel) {
  const struct {
    const char* server;
    int index;
    const char* url;
  } cases[] = {
      {"mms://127.0.0.1:8000", 0, "mms://127.0.0.1:8000/quentamfm"},
      {"mms://127.0.0.1:8000", 1, "mms://127.0.0.1:8000/quentasfm"},
      {"mms://127.0.0.1:8000/", 2, "mms://127.0.0.1:8000/quentaDUNA"},
      {"media.example:8000", 2, "mms://media.example:8000/quentaDUNA"},
      {"mms://127.0.0.1:8000", 3, ""},
      {"mms://127.0.0.1:8000", -1, ""},
      {"", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.server) + " #" + std::to_string(c.index));
    EXPECT_EQ(ChannelStreamUrl(c.server, c.index), c.url);
  }
}

using skin::SkinElementId;
using skin::SkinRect;

class BuiltinSkinLayout : public ::testing::Test {
 protected:
  // A failed load stops the suite here, before any test reads the skin.
  static void SetUpTestSuite() { ASSERT_TRUE(s_skin.LoadSkin("")); }
  static skin::SkinDescription s_skin;

  // An unknown id records a failure and gives nullopt. ControlRect gives nullopt when the control
  // has no place in that layout.
  std::optional<SkinRect> RectOf(uint32_t id, bool compact) {
    const ControlPlacement* placement = FindControlPlacement(id);
    EXPECT_NE(placement, nullptr) << id;
    if (!placement) return std::nullopt;
    return ControlRect(*placement, s_skin, compact);
  }
};
skin::SkinDescription BuiltinSkinLayout::s_skin;

TEST_F(BuiltinSkinLayout, ControlsTakeTheirElementRectanglePerLayout) {
  namespace ids = player_ids;
  const std::optional<SkinRect> none;
  const struct {
    uint32_t id;
    std::optional<SkinRect> normal;
    std::optional<SkinRect> compact;
  } cases[] = {
      {ids::kPlay, SkinRect{30, 22, 44, 36}, SkinRect{27, 35, 45, 53}},
      {ids::kStop, SkinRect{47, 22, 61, 36}, SkinRect{27, 35, 45, 53}},
      {ids::kLayoutSwitch, SkinRect{211, -2, 224, 11}, SkinRect{62, 21, 74, 33}},
      {ids::kClose, SkinRect{223, -2, 236, 11}, SkinRect{78, 35, 90, 47}},
      {ids::kMute, SkinRect{119, 23, 133, 34}, SkinRect{59, 64, 72, 77}},
      {ids::kVolume, SkinRect{138, 24, 225, 31}, none},
      {ids::kVolumeCompact, none, SkinRect{75, 66, 110, 75}},
      {ids::kTolo, SkinRect{13, 126, 64, 143}, none},  // shared, no compact place in this skin
      {ids::kProgramName, SkinRect{26, 70, 146, 84}, none},
      {ids::kFold, SkinRect{210, 160, 222, 172}, none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(RectOf(c.id, false), c.normal);
    EXPECT_EQ(RectOf(c.id, true), c.compact);
  }
}

TEST_F(BuiltinSkinLayout, SharedElementsUseTheirSecondRectangleWhenCompact) {
  // A copy, so the edits never reach the shared static skin.
  skin::SkinDescription skin = s_skin;
  skin.Element(SkinElementId::TOLO).normal.rect = {5, 6, 25, 16};
  skin.Element(SkinElementId::Play_Min).normal.rect = {90, 90, 99, 99};  // never read
  const ControlPlacement& tolo = *FindControlPlacement(player_ids::kTolo);
  const ControlPlacement& play = *FindControlPlacement(player_ids::kPlay);
  // In compact layout, TOLO takes the rectangle just written to its element, while play keeps its
  // usual compact place despite the Play_Min edit.
  EXPECT_EQ(ControlRect(tolo, skin, true), (SkinRect{5, 6, 25, 16}));
  EXPECT_EQ(ControlRect(play, skin, true), (SkinRect{27, 35, 45, 53}));
}

TEST(PlayerLayout, PlayAndStopSharingOnePlaceShowOnlyTheOneThatActs) {
  const SkinRect a{27, 35, 45, 53};
  const SkinRect b{47, 22, 61, 36};
  // When both buttons share one place, state 1 shows only stop and state 0 only play. In separate
  // places, both always show.
  EXPECT_EQ(PlayStopButtons(a, a, 1), (PlayStopVisibility{false, true}));
  EXPECT_EQ(PlayStopButtons(a, a, 0), (PlayStopVisibility{true, false}));
  EXPECT_EQ(PlayStopButtons(a, b, 1), (PlayStopVisibility{true, true}));
  EXPECT_EQ(PlayStopButtons(a, b, 0), (PlayStopVisibility{true, true}));
}

TEST(TrayIconTicker, PlayingAlternatesStoppedStaysAndAlertTakesOver) {
  using Image = TrayIconTicker::Image;
  // The ticker keeps state from step to step, so the rows must run in order.
  TrayIconTicker ticker;
  const struct {
    int kind;
    int playState;
    std::optional<Image> shown;
    bool alertOn;
  } steps[] = {
      {0, 1, Image{1, 0}, false},                                // stopped: the steady image
      {1, 3, Image{0, 0}, false},                                // playing: first image
      {2, 3, Image{0, 1}, false},                                // ... then the second
      {1, 3, Image{0, 0}, false},   {11, 3, Image{2, 1}, true},  // memo alert on
      {1, 3, std::nullopt, true},    // play ticks do nothing while it is on
      {11, 3, Image{2, 0}, true},    // each alert tick shows the other image
      {10, 3, std::nullopt, false},  // off: nothing drawn until the next play tick
      {2, 3, Image{0, 1}, false},   {12, 3, std::nullopt, false},  // unknown kinds are ignored
  };
  int n = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(n++);
    EXPECT_EQ(ticker.Tick(step.kind, step.playState), step.shown);
    EXPECT_EQ(ticker.MessageAlertOn(), step.alertOn);
  }
  // KindOf maps the first argument 1 to alert on or off by the second argument; otherwise the
  // second argument is passed through as the kind.
  EXPECT_EQ(TrayIconTicker::KindOf(1, 1), TrayIconTicker::kAlertOn);
  EXPECT_EQ(TrayIconTicker::KindOf(1, 0), TrayIconTicker::kAlertOff);
  EXPECT_EQ(TrayIconTicker::KindOf(0, 2), 2);
}

}  // namespace
