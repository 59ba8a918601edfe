/*
 * Tests the notice sound, which plays a wave given as bytes into a GStreamer sink description and
 * reports its end through a FinishedSink callback with an ok flag and error text. The built-in
 * chime is recorded to a file and its length and loudness are measured. Broken or empty bytes must
 * end with an error instead.
 */
#include "NoticeSound.h"

#include <gtest/gtest.h>

#include <chrono>

#include "PlayerTestSupport.h"
#include "ToneAnalysis.h"

namespace {

using namespace std::chrono_literals;

struct Ending {
  int count = 0;
  bool ok = false;
  std::string error;
};

// The callback holds the Ending by reference, so the Ending must outlive the sound. It counts
// every call, which lets the tests wait for count > 0.
player::NoticeSound::FinishedSink Record(Ending& ending) {
  return [&ending](bool ok, const std::string& error) {
    ++ending.count;
    ending.ok = ok;
    ending.error = error;
  };
}

TEST(NoticeSoundTest, BuiltinChimeDecodesAndIsHeardToItsEnd) {
  const QByteArray wav = player::NoticeSound::BuiltinWave();
  ASSERT_FALSE(wav.isEmpty()) << "the built-in notice sound is missing";
  const auto recorded = TestFolder("notice-sound") / "heard.wav";
  Ending ending;
  player::NoticeSound sound(wav, RecordingSink(recorded), Record(ending));
  sound.Play();
  ASSERT_TRUE(WaitUntil([&] { return ending.count > 0; }, 30s));
  EXPECT_TRUE(ending.ok) << ending.error;
  EXPECT_FALSE(sound.Playing());
  const auto heard = ReadWav(recorded);
  ASSERT_TRUE(heard);
  // The chime is about a third of a second, loud in its first notes.
  EXPECT_NEAR(heard->Seconds(), 0.36, 0.05);
  // An RMS above 1000 on 16-bit samples means the first tenth of a second is clearly audible, not
  // just near-silent.
  EXPECT_GT(heard->Rms(0.0, 0.1), 1000.0);
}

TEST(NoticeSoundTest, TruncatedOrMissingSoundEndsWithAnError) {
  const QByteArray wav = player::NoticeSound::BuiltinWave();
  struct Case {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"header cut short", wav.left(20)},
      {"not a wave at all", QByteArray("plain text, no RIFF header at all, repeated.").repeated(8)},
      {"empty", QByteArray()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ending ending;
    // A plain fakesink is enough here, since these cases must fail without any audio being heard.
    player::NoticeSound sound(c.bytes, "fakesink", Record(ending));
    sound.Play();
    ASSERT_TRUE(WaitUntil([&] { return ending.count > 0; }, 30s));
    EXPECT_FALSE(ending.ok);
    EXPECT_FALSE(ending.error.empty());
  }
}

}  // namespace
