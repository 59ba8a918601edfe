// Time-shift end to end: the real spoolax plug-in in the media player's audio path,
// driven through the real hub, on a studio channel.
#include <gtest/gtest.h>

#include <QProcess>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "ClassRegistry.h"
#include "IGateway.h"
#include "MediaPlayer.h"
#include "PlayerTestSupport.h"
#include "StudioChannels.h"
#include "ToneAnalysis.h"

using namespace player;
using namespace std::chrono_literals;

namespace {

std::filesystem::path ProgramFile(const char* name) {
  const char* folder = std::getenv("TIVEL_PROGRAM_DIR");
  return std::filesystem::path(folder ? folder : ".") / name;
}

bool Regsvr(bool unregister, const std::filesystem::path& library) {
  QStringList arguments{"/s"};
  if (unregister) arguments << "/u";
  arguments << QString::fromStdString(library.string());
  return QProcess::execute(QString::fromStdString(ProgramFile("regsvr").string()), arguments) == 0;
}

constexpr double kSampleRate = 44100;

double Power(const Recording& r, double fromS, double lengthS, double hz) {
  size_t from = size_t(fromS * kSampleRate), count = size_t(lengthS * kSampleRate);
  if (from + count > r.left.size()) return 0;
  const double k = 2.0 * std::cos(2.0 * M_PI * hz / kSampleRate);
  double s1 = 0, s2 = 0;
  for (size_t i = from; i < from + count; ++i) {
    double s0 = r.left[i] + k * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - k * s1 * s2;
}

class TimeShift : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(StudioChannels::Shared().Port(), 0) << "the studio's channels did not start";
    ASSERT_TRUE(std::filesystem::exists(ProgramFile("libspoolax.so")));
    ASSERT_TRUE(Regsvr(false, ProgramFile("libgateway.so")));
    ASSERT_TRUE(Regsvr(false, ProgramFile("libspoolax.so")));
  }
  void TearDown() override {
    Regsvr(true, ProgramFile("libspoolax.so"));
    Regsvr(true, ProgramFile("libgateway.so"));
  }
};

TEST_F(TimeShift, RewoundAudioIsTheMomentLiveSecondsAfterTheOldestAndLiveReturnsAtOnce) {
  const auto raw = TestFolder("timeshift") / "heard.raw";
  const double bytesPerSecond = kSampleRate * 4;
  setenv("TIVEL_AUDIO_SINK", PacedRawSink(raw).c_str(), 1);
  EventLog log;
  MediaPlayer media(&log);
  media.settings().setVolume(100);
  media.setURL(StudioChannels::Shared().MmsAddress("quentamfm"));
  media.controls().play();
  ASSERT_TRUE(log.WaitForState(PlayState::Playing, 30s))
      << media.status() << ": " << media.failureDetail();
  ASSERT_TRUE(WaitForRecorded(raw, 0.5, 10s));

  component::ComPtr<gateway::IGateway> hub;
  ASSERT_TRUE(component::Succeeded(component::CreateInstance(gateway::kClsidGateway, hub)));

  // The paced output writes each buffer as it is played, so its size is what has been
  // heard; the plug-in runs at most a buffer ahead of that.
  ASSERT_TRUE(component::Succeeded(hub->Init(1)));
  const double oldestS = double(std::filesystem::file_size(raw)) / bytesPerSecond;
  ASSERT_TRUE(WaitForRecorded(raw, oldestS + 40.0, 60s));

  constexpr int kSeekS = 10;
  ASSERT_TRUE(component::Succeeded(hub->SetMode(1)));
  ASSERT_TRUE(component::Succeeded(hub->SetPosition(kSeekS)));
  const double rewoundS = double(std::filesystem::file_size(raw)) / bytesPerSecond;
  ASSERT_TRUE(WaitForRecorded(raw, rewoundS + 3.0, 10s));

  ASSERT_TRUE(component::Succeeded(hub->SetMode(0)));
  const double liveS = double(std::filesystem::file_size(raw)) / bytesPerSecond;
  ASSERT_TRUE(WaitForRecorded(raw, liveS + 1.0, 10s));
  media.controls().stop();
  EXPECT_EQ(log.errors, 0);

  auto heard = ReadRawPcm(raw, int(kSampleRate), 2);
  ASSERT_TRUE(heard);
  const auto& plan = StudioChannels::Shared().Plan();
  // One second of the ring is 176 000 bytes, 0.998 s of audio.
  const double seekS = kSeekS * 176000.0 / bytesPerSecond;
  // After the seek, what is heard at t is what was heard live at oldest + seek + t: the same
  // tone, a step apart at most where a step boundary falls between.
  for (double t = 0.5; t < 2.75; t += 0.5) {
    SCOPED_TRACE("at " + std::to_string(t) + " s after the seek");
    HeardTone rewound = DominantTone(*heard, plan, rewoundS + t, 0.2);
    HeardTone original = DominantTone(*heard, plan, oldestS + seekS + t, 0.2);
    EXPECT_EQ(rewound.channel, 0);
    EXPECT_EQ(original.channel, 0);
    EXPECT_LE(std::abs(StepDistance(original.step, rewound.step, plan.steps)), 1)
        << rewound.hz << " Hz heard, " << original.hz << " Hz was live then";
    // And not the live moment: that is about half a minute later.
    HeardTone liveThen = DominantTone(*heard, plan, rewoundS - 0.5, 0.2);
    EXPECT_GE(std::abs(StepDistance(liveThen.step, rewound.step, plan.steps)), 10);
  }

  // Back to live: the first 20 ms window after SetMode(0) where the live tone outweighs the
  // rewound one.
  const double ringHz = DominantTone(*heard, plan, liveS - 0.25, 0.2).hz;
  const double liveHz = DominantTone(*heard, plan, liveS + 0.5, 0.2).hz;
  ASSERT_GT(std::abs(ringHz - liveHz), 100.0);
  double returnedS = -1;
  for (double t = liveS; t + 0.02 < heard->Seconds(); t += 0.005) {
    if (Power(*heard, t, 0.02, liveHz) > Power(*heard, t, 0.02, ringHz)) {
      returnedS = t;
      break;
    }
  }
  ASSERT_GE(returnedS, 0) << "live never returned";
  const double returnMs = (returnedS - liveS) * 1000;
  EXPECT_LT(returnMs, 100.0);
  std::printf("live returned %.1f ms after SetMode(0)\n", returnMs);
}

}  // namespace
