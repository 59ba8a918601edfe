/*
 * Reads test recordings from WAV or raw 16-bit PCM, keeping only the first channel of each frame,
 * and finds which planned tone is loudest in a stretch of time. DominantTone() runs a Goertzel
 * filter at every channel's base frequency plus each step, keeps the strongest, and rates how pure
 * that tone is. StepDistance() compares two steps on a circle of plan.steps.
 */
#include "ToneAnalysis.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Little-endian reads; p must point to at least 4 and 2 readable bytes respectively.
uint32_t Le32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const unsigned char* p) {
  return uint16_t(p[0] | p[1] << 8);
}

// A second-order recurrence with coefficient 2cos(2πf/rate); the last line gives the squared
// magnitude of the frequency component at hz, without phase. At 1000 Hz and 44100 Hz the
// coefficient is 2cos(0.1425), about 1.980.
double GoertzelPower(const int16_t* samples, size_t count, double hz, int sampleRate) {
  const double coefficient = 2.0 * std::cos(2.0 * M_PI * hz / sampleRate);
  double s1 = 0, s2 = 0;
  for (size_t i = 0; i < count; ++i) {
    double s0 = samples[i] + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

}  // namespace

double Recording::Rms(double fromS, double toS) const {
  // Negative times clamp to 0 and times past the end clamp to the end; an empty or reversed range
  // gives 0.
  size_t from = std::min(left.size(), size_t(std::max(0.0, fromS) * sampleRate));
  size_t to = std::min(left.size(), size_t(std::max(0.0, toS) * sampleRate));
  if (to <= from) return 0;
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double(left[i]) * left[i];
  return std::sqrt(sum / double(to - from));
}

std::optional<Recording> ReadWav(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  // An unreadable file reads as no bytes and fails here, like a file without the RIFF and WAVE
  // markers.
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    return std::nullopt;
  }
  Recording recording;
  int bits = 0;
  size_t pos = 12;
  // Chunks are walked by their 8-byte header (an id and a little-endian size); bodies of odd size
  // are followed by one pad byte.
  while (pos + 8 <= bytes.size()) {
    const unsigned char* chunk = bytes.data() + pos;
    uint32_t size = Le32(chunk + 4);
    // Channels, rate and bits sit at offsets 10, 12 and 22 from the chunk start, which is 8 header
    // bytes plus 2, 4 and 14 into the fmt body.
    if (std::memcmp(chunk, "fmt ", 4) == 0 && pos + 24 <= bytes.size()) {
      recording.channels = Le16(chunk + 10);
      recording.sampleRate = int(Le32(chunk + 12));
      bits = Le16(chunk + 22);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // A data chunk before any fmt chunk, or one with a bit depth other than 16, gives nullopt.
      if (bits != 16 || recording.channels <= 0) return std::nullopt;
      size_t begin = pos + 8;
      // A size of 0, or one running past the file, reads up to the file's end instead.
      size_t end = (size == 0 || begin + size > bytes.size()) ? bytes.size() : begin + size;
      size_t frameBytes = size_t(2 * recording.channels);
      // A partial frame at the end is dropped.
      for (size_t at = begin; at + frameBytes <= end; at += frameBytes) {
        recording.left.push_back(int16_t(Le16(bytes.data() + at)));
      }
      return recording;
    }
    pos += 8 + size + (size & 1);
  }
  // A file with no data chunk gives nullopt.
  return std::nullopt;
}

std::optional<Recording> ReadRawPcm(const std::filesystem::path& file, int sampleRate,
                                    int channels) {
  std::ifstream in(file, std::ios::binary);
  // Only a file that cannot be opened gives nullopt; an empty file gives an empty recording.
  if (!in) return std::nullopt;
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  Recording recording;
  recording.sampleRate = sampleRate;
  recording.channels = channels;
  const size_t frameBytes = size_t(2 * channels);
  // Frames are 2 × channels bytes; the first 16-bit sample of each frame is the one kept.
  for (size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
    recording.left.push_back(int16_t(Le16(bytes.data() + at)));
  }
  return recording;
}

HeardTone DominantTone(const Recording& recording, const StudioChannels::TonePlan& plan,
                       double fromS, double lengthS) {
  HeardTone best;
  size_t from = size_t(fromS * recording.sampleRate);
  size_t count = size_t(lengthS * recording.sampleRate);
  // The window must be non-empty and lie inside the recording; otherwise the default HeardTone is
  // returned.
  if (from + count > recording.left.size() || count == 0) return best;
  const int16_t* samples = recording.left.data() + from;
  double energy = 0;
  for (size_t i = 0; i < count; ++i) energy += double(samples[i]) * samples[i];
  double bestPower = 0;
  for (size_t channel = 0; channel < plan.baseHz.size(); ++channel) {
    for (int step = 0; step < plan.steps; ++step) {
      int hz = plan.baseHz[channel] + plan.hzStep * step;
      double power = GoertzelPower(samples, count, hz, recording.sampleRate);
      // Strictly greater, so the first candidate wins a tie, and silence (power 0) leaves the
      // default.
      if (power > bestPower) {
        bestPower = power;
        best = {int(channel), step, hz, 0};
      }
    }
  }
  // A pure tone of amplitude A over N samples has Goertzel power (A*N/2)^2 and energy
  // A^2*N/2, so power / (energy * N / 2) is 1 for a pure tone.
  if (energy > 0) best.strength = bestPower / (energy * double(count) / 2.0);
  return best;
}

int StepDistance(int a, int b, int steps) {
  // The difference is first brought into [0, steps) and then moved into (-steps/2, steps/2]. With
  // 60 steps, a = 58 and b = 1 give 3, and a = 1 and b = 58 give -3. steps must be positive.
  int d = ((b - a) % steps + steps) % steps;
  return d > steps / 2 ? d - steps : d;
}
