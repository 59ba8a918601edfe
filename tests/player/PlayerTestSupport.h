#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "MediaPlayer.h"

// Runs the UI thread's event loop until the condition holds or the time is up.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// Records the events a MediaPlayer raises, with the wall-clock time of each.
class EventLog : public player::MediaPlayerEvents {
 public:
  struct Command {
    std::string type;
    std::string param;
  };

  void PlayStateChange(int32_t newState) override;
  void ScriptCommand(const std::string& type, const std::string& param) override;
  void Error() override { ++errors; }

  bool WaitForState(player::PlayState state, std::chrono::milliseconds timeout);
  bool Saw(player::PlayState state) const;
  // Seconds since the epoch when the state was first entered.
  double TimeOf(player::PlayState state) const;

  std::vector<int32_t> states;
  std::vector<double> stateTimes;
  std::vector<Command> commands;
  int errors = 0;
  std::function<void(int32_t)> onState;  // optional reaction inside the handler
};

// A recording audio output for $TIVEL_AUDIO_SINK: plays at the clock's pace and writes what
// it plays to a 16-bit WAV file.
std::string RecordingSink(const std::filesystem::path& wav);

// A recording audio output that writes raw 44.1 kHz stereo 16-bit PCM as it plays each
// buffer (no queue, no file buffering), so the file's size tells how much has been heard.
std::string PacedRawSink(const std::filesystem::path& raw);

// A private folder for one test's files.
std::filesystem::path TestFolder(const std::string& name);

double WallSeconds();

// Waits until the WAV file holds at least `seconds` of 44.1 kHz stereo 16-bit audio.
bool WaitForRecorded(const std::filesystem::path& wav, double seconds,
                     std::chrono::milliseconds timeout);
