#include "StallWatch.h"

namespace player {

bool StallWatch::Stalled(int64_t elapsedMs, int64_t audioMs) {
  m_samples.push_back({elapsedMs, audioMs});
  if (audioMs <= 0) return elapsedMs >= kStartLimitMs;
  if (elapsedMs < kWindowMs) return false;
  // The oldest sample still inside the window, keeping one at or before its start.
  while (m_samples.size() > 1 && m_samples[1].elapsedMs <= elapsedMs - kWindowMs) {
    m_samples.pop_front();
  }
  const Sample& start = m_samples.front();
  // Before the first sample the pipeline had received nothing.
  const int64_t before = start.elapsedMs <= elapsedMs - kWindowMs ? start.audioMs : 0;
  return audioMs - before < kMinAudioMs;
}

}  // namespace player
