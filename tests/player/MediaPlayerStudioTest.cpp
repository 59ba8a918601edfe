// The media player against the studio's live channels on a real Icecast server, heard
// through a recording audio output.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTcpServer>

#include <cmath>
#include <cstdlib>
#include <set>

#include "MediaErrors.h"
#include "MediaPlayer.h"
#include "PlayerTestSupport.h"
#include "SoundServer.h"
#include "StudioChannels.h"
#include "ToneAnalysis.h"

using namespace player;
using namespace std::chrono_literals;

namespace {

// The studio's channels, started once for every test of this program.
class StudioTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_GT(studio().Port(), 0) << "the studio's channels did not start"; }
  static StudioChannels& studio() { return StudioChannels::Shared(); }

  // Plays the address into a recording and returns once `seconds` of audio are recorded.
  void PlayRecorded(MediaPlayer& media, EventLog& log, const std::string& address,
                    const std::filesystem::path& wav, double seconds) {
    setenv("TIVEL_AUDIO_SINK", RecordingSink(wav).c_str(), 1);
    media.setURL(address);
    media.controls().play();
    ASSERT_TRUE(log.WaitForState(PlayState::Playing, 30s))
        << media.status() << ": " << media.failureDetail();
    ASSERT_TRUE(WaitForRecorded(wav, seconds, 15s));
  }

  // Checks that every half second of the recording carries the channel's tone of the moment
  // that was live when it was heard, and that the moments advance.
  void ExpectChannelAndLiveMoment(const Recording& heard, int channel, double playingAt) {
    const StudioChannels::TonePlan& plan = studio().Plan();
    std::set<int> steps;
    for (double t = 0.25; t + 0.25 <= heard.Seconds(); t += 0.5) {
      SCOPED_TRACE("at " + std::to_string(t) + " s of the recording");
      HeardTone tone = DominantTone(heard, plan, t, 0.25);
      EXPECT_EQ(tone.channel, channel) << tone.hz << " Hz";
      // A pure tone scores 1; a window across a step holds two tones and scores 0.25 at worst.
      EXPECT_GT(tone.strength, 0.2);
      int live = int(std::fmod(std::floor((playingAt + t) / plan.stepS), plan.steps));
      // Heard at most a moment ahead (clock skew at a boundary) or two behind live.
      int behind = StepDistance(tone.step, live, plan.steps);
      EXPECT_GE(behind, -1);
      EXPECT_LE(behind, 2);
      steps.insert(tone.step);
    }
    EXPECT_GE(steps.size(), 2u) << "the moment did not advance";
  }
};

struct ChannelCase {
  int channel;
  bool mms;
};

class ChannelPlayback : public StudioTest, public ::testing::WithParamInterface<ChannelCase> {};

TEST_P(ChannelPlayback, HeardToneNamesTheChannelAndTheLiveMoment) {
  const ChannelCase& c = GetParam();
  const std::string stream = studio().Plan().channels.at(size_t(c.channel));
  const auto wav = TestFolder("channel") / "heard.wav";
  EventLog log;
  MediaPlayer media(&log);
  media.settings().setVolume(100);
  PlayRecorded(media, log, c.mms ? studio().MmsAddress(stream) : studio().HttpAddress(stream), wav,
               4.5);
  EXPECT_EQ(media.status(), "Playing");
  EXPECT_THAT(media.controls().currentPositionString(),
              ::testing::MatchesRegex("[0-9][0-9]:[0-9][0-9]"));

  media.controls().stop();
  ASSERT_TRUE(log.WaitForState(PlayState::Stopped, 5s));
  EXPECT_EQ(media.status(), "Stopped");
  EXPECT_EQ(media.controls().currentPositionString(), "");
  EXPECT_EQ(log.errors, 0);
  // Playing, then stopped, in that order, each once.
  auto playing = std::find(log.states.begin(), log.states.end(), int32_t(PlayState::Playing));
  auto stopped = std::find(log.states.begin(), log.states.end(), int32_t(PlayState::Stopped));
  EXPECT_LT(playing, stopped);
  EXPECT_EQ(std::count(log.states.begin(), log.states.end(), int32_t(PlayState::Playing)), 1);

  auto heard = ReadWav(wav);
  ASSERT_TRUE(heard);
  ExpectChannelAndLiveMoment(*heard, c.channel, log.TimeOf(PlayState::Playing));
}

INSTANTIATE_TEST_SUITE_P(Studio, ChannelPlayback,
                         ::testing::Values(ChannelCase{0, false}, ChannelCase{1, false},
                                           ChannelCase{2, false}, ChannelCase{0, true},
                                           ChannelCase{1, true}, ChannelCase{2, true}),
                         [](const auto& param) {
                           return std::string(param.param.mms ? "Mms" : "Http") +
                                  std::to_string(param.param.channel);
                         });

struct QuietCase {
  const char* name;
  int volume;
  bool mute;
};

class Quiet : public StudioTest, public ::testing::WithParamInterface<QuietCase> {};

TEST_P(Quiet, GivesSilenceWhileTheStreamPlays) {
  const auto wav = TestFolder("quiet") / "heard.wav";
  EventLog log;
  MediaPlayer media(&log);
  media.settings().setVolume(GetParam().volume);
  media.settings().setMute(GetParam().mute);
  PlayRecorded(media, log, studio().HttpAddress("quentamfm"), wav, 2.0);
  media.controls().stop();
  auto heard = ReadWav(wav);
  ASSERT_TRUE(heard);
  ASSERT_GE(heard->Seconds(), 2.0);
  EXPECT_LT(heard->Rms(0, heard->Seconds()), 1.0);
}

TEST_F(StudioTest, MutingWhilePlayingSilencesAndUnmutingRestores) {
  const auto wav = TestFolder("mute") / "heard.wav";
  EventLog log;
  MediaPlayer media(&log);
  media.settings().setVolume(100);
  PlayRecorded(media, log, studio().HttpAddress("quentasfm"), wav, 1.5);
  media.settings().setMute(true);
  ASSERT_TRUE(WaitForRecorded(wav, 4.0, 10s));
  media.settings().setMute(false);
  ASSERT_TRUE(WaitForRecorded(wav, 6.0, 10s));
  media.controls().stop();
  auto heard = ReadWav(wav);
  ASSERT_TRUE(heard);
  // The recording runs ahead of what is heard by the output's queue, so allow a margin
  // around the switches.
  EXPECT_GT(heard->Rms(0.2, 1.0), 3000.0);
  EXPECT_LT(heard->Rms(2.8, 3.4), 1.0);
  EXPECT_GT(heard->Rms(5.4, 5.9), 3000.0);
}

INSTANTIATE_TEST_SUITE_P(Studio, Quiet,
                         ::testing::Values(QuietCase{"VolumeZero", 0, false},
                                           QuietCase{"Muted", 100, true}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(StudioTest, ScriptCommandArrivesByteExactAndOtherTitlesAreNowPlaying) {
  const auto wav = TestFolder("script") / "heard.wav";
  EventLog log;
  MediaPlayer media(&log);
  PlayRecorded(media, log, studio().HttpAddress("quentasfm"), wav, 0.5);

  const std::string param =
      "TOLO\x0b"
      "안녕하세요\t청취자 여러분\x0b"
      "'작은따옴표'; 세미콜론;\x0b\x0b"
      "100% +plus \x01\x7f 끝";
  ASSERT_TRUE(studio().Send("quentasfm", "0002", param));
  auto isOurs = [&](const EventLog::Command& c) { return c.type == "0002"; };
  ASSERT_TRUE(WaitUntil(
      [&] { return std::any_of(log.commands.begin(), log.commands.end(), isOurs); }, 15s));
  auto command = std::find_if(log.commands.begin(), log.commands.end(), isOurs);
  EXPECT_EQ(command->param, param);

  // Playing again connects anew, and the server hands out the current title, our command:
  // it is not raised a second time.
  media.controls().stop();
  media.controls().play();
  ASSERT_TRUE(WaitUntil([&] { return media.playState() == PlayState::Playing; }, 10s));
  const std::string title = "Blue Morning - 새벽의 노래";
  ASSERT_TRUE(studio().Title("quentasfm", title));
  ASSERT_TRUE(WaitUntil([&] { return media.nowPlayingTitle() == title; }, 15s));
  // The command came once although the stream repeats its title with every tag update and
  // on every connection, and the plain title was no command.
  EXPECT_EQ(std::count_if(log.commands.begin(), log.commands.end(), isOurs), 1);
  for (const auto& c : log.commands) EXPECT_NE(c.param, title);
  media.controls().stop();
}

// As on a listener's desktop: the default output plays to the sound server, the channel is
// heard there, and a script command the studio sends is raised, all without a GLib warning.
TEST_F(StudioTest, DefaultOutputIsHeardOnTheSoundServerAndRaisesScriptCommands) {
  SoundServer& sound = SoundServer::Shared();
  ASSERT_TRUE(sound.Running()) << "the sound server did not start";
  unsetenv("TIVEL_AUDIO_SINK");
  const int complaintsBefore = GLibComplaints();
  EventLog log;
  MediaPlayer media(&log);
  media.settings().setVolume(100);
  media.setURL(studio().HttpAddress("quentasfm"));
  media.controls().play();
  ASSERT_TRUE(log.WaitForState(PlayState::Playing, 30s))
      << media.status() << ": " << media.failureDetail();
  const double playingAt = sound.RecordedSeconds();
  ASSERT_TRUE(WaitUntil([&] { return sound.RecordedSeconds() > playingAt + 4.0; }, 20s));
  auto heard = sound.RecordedSince(sound.RecordedSeconds() - 2.0);
  ASSERT_TRUE(heard);
  for (double t = 0.25; t + 0.25 <= heard->Seconds(); t += 0.5) {
    SCOPED_TRACE("at " + std::to_string(t) + " s of the last two heard");
    HeardTone tone = DominantTone(*heard, studio().Plan(), t, 0.25);
    EXPECT_EQ(tone.channel, 1) << tone.hz << " Hz";
    EXPECT_GT(tone.strength, 0.2);
  }

  const std::string param =
      "TOLO\x0b"
      "기본 출력으로 듣는 청취자\x0b"
      "끝";
  ASSERT_TRUE(studio().Send("quentasfm", "0003", param));
  auto isOurs = [&](const EventLog::Command& c) { return c.type == "0003" && c.param == param; };
  EXPECT_TRUE(WaitUntil(
      [&] { return std::any_of(log.commands.begin(), log.commands.end(), isOurs); }, 20s));
  media.controls().stop();
  EXPECT_EQ(log.errors, 0);
  EXPECT_EQ(GLibComplaints(), complaintsBefore) << "GLib or GStreamer warned while playing";
}

struct FailureCase {
  const char* name;
  std::string (*address)(const StudioChannels& studio);
  MediaErrorKind expected;
};

int ClosedPort() {
  QTcpServer server;
  server.listen(QHostAddress::LocalHost, 0);
  return server.serverPort();  // closed again when the server goes
}

class Failure : public StudioTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(Failure, IsQueuedWithItsCodeAndRaisedAsError) {
  const auto wav = TestFolder("failure") / "heard.wav";
  setenv("TIVEL_AUDIO_SINK", RecordingSink(wav).c_str(), 1);
  EventLog log;
  MediaPlayer media(&log);
  std::string address = GetParam().address(studio());
  media.setURL(address);
  media.controls().play();
  ASSERT_TRUE(WaitUntil([&] { return log.errors > 0; }, 20s)) << media.status();
  EXPECT_EQ(log.errors, 1);
  EXPECT_FALSE(log.Saw(PlayState::Playing));
  EXPECT_EQ(media.playState(), PlayState::Stopped);
  ASSERT_EQ(media.Error().errorCount(), 1);
  const MediaErrorInfo& info = MediaErrorFor(GetParam().expected);
  EXPECT_EQ(media.Error().item(0).errorCode, info.code) << media.Error().item(0).errorDescription;
  EXPECT_EQ(media.Error().item(0).errorDescription, info.description);
  EXPECT_EQ(media.status(), std::string(info.statusText) + ": '" + address + "'");
}

INSTANTIATE_TEST_SUITE_P(
    Studio, Failure,
    ::testing::Values(
        FailureCase{"NothingListens",
                    [](const StudioChannels&) {
                      return "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/quentamfm";
                    },
                    MediaErrorKind::ConnectionRefused},
        FailureCase{"NoSuchMount",
                    [](const StudioChannels& s) { return s.HttpAddress("quentaNONE"); },
                    MediaErrorKind::NotFoundOnServer},
        FailureCase{"NotAudio", [](const StudioChannels& s) { return s.HttpAddress("style.css"); },
                    MediaErrorKind::UnsupportedFormat},
        FailureCase{"UnknownScheme",
                    [](const StudioChannels&) { return std::string("gopher://127.0.0.1/x"); },
                    MediaErrorKind::InvalidAddress}),
    [](const auto& param) { return std::string(param.param.name); });

// An output that stops taking audio leaves the pipeline silent with nothing to report: the
// player notices that no audio flows and reports it, so its retry follows.
TEST_F(StudioTest, AStreamThatStopsFlowingWithoutAnErrorIsReported) {
  setenv("TIVEL_AUDIO_SINK", "identity sleep-time=1000000 ! fakesink", 1);
  EventLog log;
  MediaPlayer media(&log);
  media.setURL(studio().HttpAddress("quentamfm"));
  media.controls().play();
  ASSERT_TRUE(WaitUntil([&] { return log.errors > 0; }, 60s)) << media.status();
  EXPECT_EQ(media.playState(), PlayState::Stopped);
  ASSERT_EQ(media.Error().errorCount(), 1);
  EXPECT_EQ(media.Error().item(0).errorCode, MediaErrorFor(MediaErrorKind::TimedOut).code);
}

struct LossCase {
  const char* name;
  bool freeze;  // else killed
  MediaErrorKind expected[2];
};

class ServerLoss : public StudioTest, public ::testing::WithParamInterface<LossCase> {};

// Takes the server away while playing and brings it back on the same port before it ends.
TEST_P(ServerLoss, IsAnErrorAndPlayingAgainAfterTheServerIsBackWorks) {
  const LossCase& c = GetParam();
  const auto folder = TestFolder("loss");
  EventLog log;
  MediaPlayer media(&log);
  media.settings().setVolume(100);
  PlayRecorded(media, log, studio().MmsAddress("quentaDUNA"), folder / "before.wav", 1.0);

  ASSERT_TRUE(c.freeze ? studio().FreezeServer(true) : studio().KillServer());
  // A frozen server is noticed by the source's time-out (5 s, twice).
  bool raised = WaitUntil([&] { return log.errors > 0; }, 25s);
  if (c.freeze) studio().FreezeServer(false);
  ASSERT_TRUE(raised) << media.status();
  EXPECT_EQ(media.playState(), PlayState::Stopped);
  ASSERT_GE(media.Error().errorCount(), 1);
  int32_t code = media.Error().item(0).errorCode;
  EXPECT_TRUE(code == MediaErrorFor(c.expected[0]).code ||
              code == MediaErrorFor(c.expected[1]).code)
      << std::hex << code << " " << media.Error().item(0).errorDescription;

  // The server is back (restarted on the same port when it was killed; the source clients
  // reconnect by themselves); the same player plays again.
  ASSERT_TRUE(studio().Start());
  media.Error().clearErrorQueue();
  EventLog again;
  media.SetEvents(&again);
  const auto wav = folder / "after.wav";
  setenv("TIVEL_AUDIO_SINK", RecordingSink(wav).c_str(), 1);
  media.controls().play();
  ASSERT_TRUE(again.WaitForState(PlayState::Playing, 30s))
      << media.status() << ": " << media.failureDetail();
  ASSERT_TRUE(WaitForRecorded(wav, 3.0, 15s));
  media.controls().stop();
  EXPECT_EQ(again.errors, 0);
  auto heard = ReadWav(wav);
  ASSERT_TRUE(heard);
  ExpectChannelAndLiveMoment(*heard, 2, again.TimeOf(PlayState::Playing));
}

INSTANTIATE_TEST_SUITE_P(
    Studio, ServerLoss,
    ::testing::Values(
        LossCase{"Killed", false, {MediaErrorKind::StreamEnded, MediaErrorKind::ConnectionLost}},
        LossCase{"Frozen", true, {MediaErrorKind::ConnectionLost, MediaErrorKind::TimedOut}}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
