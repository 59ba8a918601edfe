#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace skin {

// The one picture type every decoder produces: 32-bit pixels 0xAARRGGBB (straight alpha),
// rows top-down without padding. Windows turn it into a QImage at the edge
// (QImage::Format_ARGB32 has the same layout), so the loader and its tests need no GUI.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  Picture() = default;
  Picture(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(size_t(w) * h, fill) {}

  uint32_t& At(int x, int y) { return pixels[size_t(y) * width + x]; }
  uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
  bool Empty() const { return width <= 0 || height <= 0; }
};

// Decoders refuse pictures larger than this in either direction, so a forged header can
// never make us allocate gigabytes.
inline constexpr int kMaxPictureSide = 16384;

inline bool SaneSize(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide;
}

// Whether a compressed file of `bytes` bytes can hold a picture of this size: deflate packs
// at most about 1032:1 and a one-bit picture needs an eighth of a byte per pixel, so a
// header claiming more pixels is forged or cut short; refusing it early avoids allocating
// for it.
inline bool FitsData(int64_t width, int64_t height, uint64_t bytes) {
  return uint64_t(width) * uint64_t(height) <= (bytes + 4096) * 8448;
}

inline constexpr uint32_t Argb(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
  return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

// Colours of the skin file are 0x00BBGGRR (red in the low byte).
using SkinColor = uint32_t;

inline constexpr SkinColor Rgb(uint8_t r, uint8_t g, uint8_t b) {
  return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}
inline constexpr uint8_t RedOf(SkinColor c) {
  return c & 0xFF;
}
inline constexpr uint8_t GreenOf(SkinColor c) {
  return (c >> 8) & 0xFF;
}
inline constexpr uint8_t BlueOf(SkinColor c) {
  return (c >> 16) & 0xFF;
}

}  // namespace skin
