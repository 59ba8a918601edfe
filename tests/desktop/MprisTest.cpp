/*
 * Verifies the desktop media-control mapping. MprisMetadata and MprisPlaybackStatus turn an
 * MprisState into MPRIS properties. PercentFromMprisVolume and MprisVolume convert between a
 * 0-to-1 volume and whole percents. MprisService must stay unregistered and log once when it finds
 * no session bus.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusObjectPath>
#include <QStringList>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "MprisMetadata.h"
#include "MprisService.h"

namespace {

using desktop::MprisState;

// Builds a playing state on channel 1 with a fixed name and art path, so only the programme and
// music texts vary.
MprisState OnChannel(std::string programme, std::string music) {
  MprisState state;
  state.playing = true;
  state.channel = 1;
  state.channelName = "Tolo";
  state.programme = std::move(programme);
  state.music = std::move(music);
  state.artPath = "/cache/mpris/channel-1.png";
  return state;
}

TEST(MprisMetadata, TitleIsTheMusicNameElseTheProgramme) {
  struct Case {
    const char* what;
    MprisState state;
    std::optional<QString> title, album;
  };
  // The title prefers music over programme, and the album is the programme. With neither text,
  // both keys are left out rather than sent empty.
  const Case cases[] = {
      {"music and programme", OnChannel("아침 방송", "시험곡"), "시험곡", "아침 방송"},
      {"programme only", OnChannel("아침 방송", ""), "아침 방송", "아침 방송"},
      {"neither yet", OnChannel("", ""), std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QVariantMap map = desktop::MprisMetadata(c.state);
    // The track id path carries the channel number, and the art path is given as a file URL.
    EXPECT_EQ(map.value("mpris:trackid").value<QDBusObjectPath>().path(), "/tivel/channel/1");
    EXPECT_EQ(map.value("xesam:artist").toStringList(), QStringList{"Tolo"});
    EXPECT_EQ(map.value("mpris:artUrl").toString(), "file:///cache/mpris/channel-1.png");
    if (c.title)
      EXPECT_EQ(map.value("xesam:title").toString(), *c.title);
    else
      EXPECT_FALSE(map.contains("xesam:title"));
    if (c.album)
      EXPECT_EQ(map.value("xesam:album").toString(), *c.album);
    else
      EXPECT_FALSE(map.contains("xesam:album"));
  }
}

TEST(MprisMetadata, NoChannelIsNoTrack) {
  // A default state has no channel, so only the standard NoTrack id is sent and the status is
  // Stopped.
  const QVariantMap map = desktop::MprisMetadata(MprisState{});
  EXPECT_EQ(map.keys(), QStringList{"mpris:trackid"});
  EXPECT_EQ(map.value("mpris:trackid").value<QDBusObjectPath>().path(),
            "/org/mpris/MediaPlayer2/TrackList/NoTrack");
  EXPECT_EQ(desktop::MprisPlaybackStatus(MprisState{}), "Stopped");
  EXPECT_EQ(desktop::MprisPlaybackStatus(OnChannel("", "")), "Playing");
}

TEST(MprisVolume, WholePercentsWithinTheSlidersRange) {
  struct Case {
    double volume;
    std::optional<int> percent;
  };
  // Volumes round to the nearest percent (0.205 gives 21) and are clamped to 0 through 100, and
  // NaN gives no percent. The reverse direction caps 130 at 1.0.
  const Case cases[] = {{0.0, 0},
                        {0.204, 20},
                        {0.205, 21},
                        {1.0, 100},
                        {1.5, 100},
                        {-0.3, 0},
                        {std::numeric_limits<double>::infinity(), 100},
                        {std::nan(""), std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    EXPECT_EQ(desktop::PercentFromMprisVolume(c.volume), c.percent);
  }
  EXPECT_DOUBLE_EQ(desktop::MprisVolume(35), 0.35);
  EXPECT_DOUBLE_EQ(desktop::MprisVolume(130), 1.0);
}

// Counts State calls so the test can show the service never asked for the player's state.
class CountingControl : public desktop::MprisControl {
 public:
  MprisState State() override {
    ++stateReads;
    return {};
  }
  void Play() override {}
  void Stop() override {}
  void Next() override {}
  void Previous() override {}
  void SetVolumePercent(int) override {}
  void Raise() override {}
  void Quit() override {}
  int stateReads = 0;
};

TEST(MprisService, WithoutASessionBusStaysOffAndSaysSoOnce) {
  int argc = 1;
  char name[] = "desktop_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  CountingControl control;
  std::vector<std::string> lines;
  desktop::MprisService service(control, "tivel",
                                [&lines](const std::string& line) { lines.push_back(line); });
  // Two refreshes still produce a single line, so the missing bus is reported once and State is
  // never read.
  service.Refresh();
  service.Refresh();
  EXPECT_FALSE(service.Registered());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("MPRIS off: no session bus", 0), 0u) << lines[0];
  EXPECT_EQ(control.stateReads, 0);
}

}  // namespace
