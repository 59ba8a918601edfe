#pragma once

#include <cstdint>
#include <deque>

namespace player {

// Decides when a playing stream has gone silent without anyone saying so: a live stream
// delivers audio at the pace of the clock, so a pipeline that received far less than that is
// stuck somewhere (a source that never times out, an output that stopped taking audio, a
// state that never completes), and is treated as a failure so the player's retry follows.
// The source's own time-outs come first; this only catches what they cannot see.
//
// Fed once in a while with the time since the pipeline started and the audio it has
// received so far, both in milliseconds. Plain values only; the caller owns the clock.
class StallWatch {
 public:
  // No audio at all this long after the start is a stall (the source gives up on a server
  // that does not answer well before this).
  static constexpr int64_t kStartLimitMs = 20000;
  // Once this long has passed, less than kMinAudioMs of audio in the last kWindowMs is a
  // stall. A frozen server is noticed by the source after about 10 s.
  static constexpr int64_t kWindowMs = 15000;
  static constexpr int64_t kMinAudioMs = 5000;

  // Adds a sample; true when the stream counts as stalled.
  bool Stalled(int64_t elapsedMs, int64_t audioMs);

 private:
  struct Sample {
    int64_t elapsedMs;
    int64_t audioMs;
  };
  std::deque<Sample> m_samples;
};

}  // namespace player
