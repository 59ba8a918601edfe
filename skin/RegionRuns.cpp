/*
 * Scans each row for maximal spans of pixels that are not transparent, and emits each span as a
 * one-row rectangle from its start to one past its end.
 */
#include "RegionRuns.h"

#include <algorithm>

namespace skin {

std::vector<SkinRect> OpaqueRuns(const Picture& picture, SkinColor key, SkinColor tolerance) {
  const int lowR = RedOf(key), lowG = GreenOf(key), lowB = BlueOf(key);
  // Each upper bound is capped, so a key red of 250 with tolerance 10 gives the range 250..255.
  const int highR = std::min(255, lowR + RedOf(tolerance));
  const int highG = std::min(255, lowG + GreenOf(tolerance));
  const int highB = std::min(255, lowB + BlueOf(tolerance));
  auto transparent = [&](uint32_t p) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return (p >> 24) == 0 ||
           (r >= lowR && r <= highR && g >= lowG && g <= highG && b >= lowB && b <= highB);
  };
  std::vector<SkinRect> runs;
  for (int y = 0; y < picture.height; ++y) {
    const uint32_t* row = picture.pixels.data() + size_t(y) * picture.width;
    int x = 0;
    while (x < picture.width) {
      while (x < picture.width && transparent(row[x])) ++x;
      const int start = x;
      while (x < picture.width && !transparent(row[x])) ++x;
      if (x > start) runs.push_back({start, y, x, y + 1});
    }
  }
  return runs;
}

}  // namespace skin
