#pragma once

#include <QProcess>

#include <filesystem>
#include <memory>
#include <optional>

#include "ToneAnalysis.h"

// A private PulseAudio with one null sink for the test program, the sound server a listener's
// desktop has: the media player's default output finds it through $PULSE_SERVER, which
// Start() sets for the whole process. What the sink plays is recorded from its monitor as raw
// 44.1 kHz stereo 16-bit PCM; silence is recorded too, so the recording grows with the clock.
class SoundServer {
 public:
  static constexpr int kRate = 44100;
  static constexpr int kChannels = 2;

  // The test program's server (started on first use, stopped at exit); check Running().
  static SoundServer& Shared();
  static void StopShared();

  bool Running() const { return m_recorder && m_recorder->state() == QProcess::Running; }
  // Seconds recorded so far.
  double RecordedSeconds() const;
  // The recording from `fromS` seconds to its end.
  std::optional<Recording> RecordedSince(double fromS) const;

 private:
  SoundServer() = default;
  bool Start();
  void Stop();

  std::filesystem::path m_dir;
  std::filesystem::path m_recording;
  std::unique_ptr<QProcess> m_server;
  std::unique_ptr<QProcess> m_recorder;
};

// Counts the GLib and GStreamer warnings and criticals this process has printed since the
// first call (which installs the counting handler; they are still printed).
int GLibComplaints();
