// Loading whole skins (all 143 picture slots decoded) and shaping a player-sized window.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "RegionRuns.h"
#include "SkinDescription.h"
#include "SkinFiles.h"
#include "WindowShape.h"

namespace {

// Searches the skin files found for an empty argument for one ending in
// Midnight/QuentaPlayerSkin.ini; an empty result makes the Midnight benchmark skip with an error.
std::string MidnightFile() {
  std::vector<std::string> files;
  skin::FindSkinFiles(files, "");
  for (const std::string& file : files)
    if (file.ends_with("/Midnight/QuentaPlayerSkin.ini")) return file;
  return {};
}

// A fresh SkinDescription each iteration, so every iteration times a whole load into an empty
// description; DoNotOptimize keeps LoadSkin's result from being dropped.
void BM_LoadBuiltinSkin(benchmark::State& state) {
  for (auto _ : state) {
    skin::SkinDescription skin;
    benchmark::DoNotOptimize(skin.LoadSkin(""));
  }
}
BENCHMARK(BM_LoadBuiltinSkin)->Unit(benchmark::kMillisecond);

void BM_LoadMidnightSkin(benchmark::State& state) {
  const std::string file = MidnightFile();
  if (file.empty()) {
    state.SkipWithError("SKIN/Midnight is not in the program folder");
    return;
  }
  for (auto _ : state) {
    skin::SkinDescription skin;
    benchmark::DoNotOptimize(skin.LoadSkin(file));
  }
}
BENCHMARK(BM_LoadMidnightSkin)->Unit(benchmark::kMillisecond);

// Function-local statics load the skin only on the first call, so both shaping benchmarks share
// one background picture and time only the shaping.
const skin::Picture& PlayerBackground() {
  static skin::SkinDescription skin;
  static bool loaded = skin.LoadSkin("");
  (void)loaded;
  return *skin.Element(skin::SkinElementId::BKMax).hover.handle;
}

// Both shaping benchmarks get the same picture, Rgb(0, 255, 0) and 0, so their times compare the
// two routines on equal input.
void BM_OpaqueRuns_238x334(benchmark::State& state) {
  const skin::Picture& picture = PlayerBackground();
  for (auto _ : state) benchmark::DoNotOptimize(skin::OpaqueRuns(picture, skin::Rgb(0, 255, 0), 0));
}
BENCHMARK(BM_OpaqueRuns_238x334)->Unit(benchmark::kMicrosecond);

void BM_BitmapToRegion_238x334(benchmark::State& state) {
  const skin::Picture& picture = PlayerBackground();
  for (auto _ : state)
    benchmark::DoNotOptimize(skin::BitmapToRegion(&picture, skin::Rgb(0, 255, 0), 0));
}
BENCHMARK(BM_BitmapToRegion_238x334)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
