// The cost of the time-shift transform per second of 44.1 kHz 16-bit stereo audio, in
// record mode (copy and write to the ring file) and in play mode (read from it), as the
// media player drives it: buffers of 4608 bytes (26 ms), the size MP3 streams arrive in.
//
// One iteration is one second of audio, so the time per iteration is the share of one
// core the plug-in takes: 10 ms per iteration would be 1 %, as would an
// "audio_s_per_cpu_s" of 100.
#include <benchmark/benchmark.h>

#include <vector>

#include "SpoolaxRing.h"

namespace {

constexpr uint32_t kBytesPerSecond = 176400;
constexpr uint32_t kChunk = 4608;

void RunOneSecond(SpoolaxRing& ring, const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
  for (uint32_t done = 0; done < kBytesPerSecond; done += kChunk) {
    const uint32_t length = std::min(kChunk, kBytesPerSecond - done);
    auto report = ring.Transform(in.data(), out.data(), length, 16, true);
    benchmark::DoNotOptimize(report);
  }
  benchmark::ClobberMemory();
}

void Prepare(SpoolaxRing& ring, int32_t mode) {
  const RingFormat format{4, 44100};
  ring.Init(true, format);
  std::vector<uint8_t> in(kChunk, 1), out(kChunk);
  // Twenty seconds on record, so play mode has something to read.
  for (int i = 0; i < 20; ++i) RunOneSecond(ring, in, out);
  ring.PutMode(mode, format);
}

void BM_RecordOneSecond(benchmark::State& state) {
  RingReportMemory reports;
  SpoolaxRing ring(reports);
  Prepare(ring, 0);
  std::vector<uint8_t> in(kChunk, 7), out(kChunk);
  for (auto _ : state) RunOneSecond(ring, in, out);
  state.counters["audio_s_per_cpu_s"] =
      benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
  state.SetBytesProcessed(int64_t{state.iterations()} * kBytesPerSecond);
}
BENCHMARK(BM_RecordOneSecond)->Unit(benchmark::kMicrosecond);

void BM_PlayOneSecond(benchmark::State& state) {
  RingReportMemory reports;
  SpoolaxRing ring(reports);
  Prepare(ring, 1);
  std::vector<uint8_t> in(kChunk, 7), out(kChunk);
  for (auto _ : state) RunOneSecond(ring, in, out);
  state.counters["audio_s_per_cpu_s"] =
      benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
  state.SetBytesProcessed(int64_t{state.iterations()} * kBytesPerSecond);
}
BENCHMARK(BM_PlayOneSecond)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
