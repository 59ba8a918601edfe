#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "StudioChannels.h"

// Reading what a recording audio sink wrote, and telling which channel and moment a piece
// of it carries, from the studio's tone plan.
struct Recording {
  int sampleRate = 0;
  int channels = 0;
  std::vector<int16_t> left;  // the first channel's samples

  double Seconds() const { return sampleRate ? double(left.size()) / sampleRate : 0.0; }
  // Root mean square of the samples in [fromS, toS).
  double Rms(double fromS, double toS) const;
};

// 16-bit PCM WAV; a header whose sizes were never completed is read up to the file's end.
std::optional<Recording> ReadWav(const std::filesystem::path& file);

// Raw interleaved 16-bit little-endian PCM, as a recording sink without a container writes it.
std::optional<Recording> ReadRawPcm(const std::filesystem::path& file, int sampleRate,
                                    int channels);

struct HeardTone {
  int channel = -1;  // ChannelIndex whose band holds the tone
  int step = -1;     // position in the channel's sequence (moment modulo the cycle)
  int hz = 0;
  double strength = 0;  // share of the window's energy at that frequency
};

// The strongest tone of the plan in the window [fromS, fromS + lengthS).
HeardTone DominantTone(const Recording& recording, const StudioChannels::TonePlan& plan,
                       double fromS, double lengthS);

// The signed distance from step a to step b in a cycle of `steps`, in (-steps/2, steps/2].
int StepDistance(int a, int b, int steps);
