/*
 * Decodes Windows bitmaps into a Picture of packed colours, both whole BMP files and the
 * header-plus-pixels bitmaps stored inside icons. ReadDibHeader validates the header and loads the
 * palette and bit-field masks into a DibHeader. DecodeBmp and DecodeIconDib then pass that header
 * with the pixel bytes to ReadRows for uncompressed data or to ReadRle for RLE8 and RLE4. Failure
 * returns false with a message in `error`; `out` is reset to an empty Picture on entry and is
 * assigned only on success.
 */
#include <algorithm>
#include <optional>
#include <vector>

#include "ByteReader.h"
#include "PictureDecoders.h"

namespace skin {
namespace {

// The values of the header's compression field that the decoder accepts.
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;

struct DibHeader {
  int width = 0;
  int height = 0;  // of the picture itself (icons: half of the stored value)
  bool topDown = false;
  int bitCount = 0;
  uint32_t compression = kBiRgb;
  uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha for bit fields
  std::vector<uint32_t> palette;
  size_t paletteEnd = 0;  // offset after the header, masks and palette
};

// One channel of a bit-field pixel scaled to 8 bits.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
  // Shifts the mask's lowest set bit down to bit 0 and rounds the field to 0..255: mask 0x7C00
  // gives shift 10 and max 31, so a field of 16 becomes (4080 + 15) / 31 = 132 and 31 becomes 255.
  // Returning early on a zero mask also keeps the shift loop from running without end.
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  uint32_t max = mask >> shift;
  uint32_t value = (pixel & mask) >> shift;
  return uint8_t((value * 255 + max / 2) / max);
}

std::optional<DibHeader> ReadDibHeader(ByteSpan data, bool icon, std::string& error) {
  DibHeader h;
  ByteReader in(data);
  uint32_t size = in.U32();
  if (in.failed()) {
    error = "BMP: header cut short";
    return std::nullopt;
  }
  int64_t width, height;
  uint32_t colorsUsed = 0;
  // The header's first field is its own size: 12 is the core layout with 16-bit sizes and 3-byte
  // palette entries, 40 to 124 the later layouts, and any other size is refused.
  bool core = size == 12;
  if (core) {
    width = in.U16();
    height = int16_t(in.U16());
    in.Skip(2);
    h.bitCount = in.U16();
  } else if (size >= 40 && size <= 124) {
    width = in.I32();
    height = in.I32();
    in.Skip(2);
    h.bitCount = in.U16();
    h.compression = in.U32();
    in.Skip(12);
    colorsUsed = in.U32();
    in.Skip(4);
    if (size >= 52) {
      h.masks[0] = in.U32();
      h.masks[1] = in.U32();
      h.masks[2] = in.U32();
    }
    if (size >= 56) h.masks[3] = in.U32();
    in = ByteReader(data, size);
    if (size == 40 && h.compression == kBiBitfields) {
      h.masks[0] = in.U32();
      h.masks[1] = in.U32();
      h.masks[2] = in.U32();
    }
  } else {
    error = "BMP: unknown header";
    return std::nullopt;
  }
  if (in.failed()) {
    error = "BMP: header cut short";
    return std::nullopt;
  }
  // A negative height marks rows stored from top to bottom.
  if (height < 0) {
    h.topDown = true;
    height = -height;
  }
  // An icon's stored height counts the colour rows and the mask rows together, for example 64 for
  // a 32-row icon.
  if (icon) height /= 2;
  if (!SaneSize(width, height)) {
    error = "BMP: picture size out of range";
    return std::nullopt;
  }
  h.width = int(width);
  h.height = int(height);
  switch (h.bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      error = "BMP: unsupported bit depth";
      return std::nullopt;
  }
  bool rleOk = (h.compression == kBiRle8 && h.bitCount == 8) ||
               (h.compression == kBiRle4 && h.bitCount == 4);
  bool fieldsOk = h.compression == kBiBitfields && (h.bitCount == 16 || h.bitCount == 32);
  if (h.compression != kBiRgb && !rleOk && !fieldsOk) {
    error = "BMP: unsupported compression";
    return std::nullopt;
  }
  // RLE is accepted only in bottom-up BMP files, never in icons.
  if ((rleOk && (icon || h.topDown))) {
    error = "BMP: unsupported compression";
    return std::nullopt;
  }
  // Uncompressed 16-bit pixels use 5 bits each for red, green and blue.
  if (h.compression == kBiRgb && h.bitCount == 16) {
    h.masks[0] = 0x7C00;
    h.masks[1] = 0x03E0;
    h.masks[2] = 0x001F;
  }
  if (h.bitCount <= 8) {
    // colorsUsed 0 means a full palette. Every counted entry is read but only the first 2^bitCount
    // are kept, and indices without an entry stay opaque black: a 4-bit header with colorsUsed 20
    // reads 20 entries and keeps 16.
    size_t count = colorsUsed ? colorsUsed : size_t(1) << h.bitCount;
    if (count > 256) {
      error = "BMP: palette too large";
      return std::nullopt;
    }
    const size_t entry = core ? 3 : 4;
    h.palette.assign(size_t(1) << h.bitCount, Argb(255, 0, 0, 0));
    for (size_t i = 0; i < count; ++i) {
      auto bgr = in.Bytes(entry);
      if (in.failed()) {
        error = "BMP: palette cut short";
        return std::nullopt;
      }
      if (i < h.palette.size()) h.palette[i] = Argb(255, bgr[2], bgr[1], bgr[0]);
    }
  }
  // Measured from the start of the header, so callers add their own offset.
  h.paletteEnd = in.pos();
  return h;
}

size_t RowBytes(int width, int bitCount) {
  // Rows are padded to whole 4-byte words: width 10 at 1 bit gives 4 bytes, width 3 at 24 bits
  // gives 9 rounded up to 12.
  return ((size_t(width) * bitCount + 31) / 32) * 4;
}

// Uncompressed rows. Returns the number of bytes used, or nothing when they are cut short.
std::optional<size_t> ReadRows(const DibHeader& h, ByteSpan pixels, Picture& picture,
                               bool& anyAlpha) {
  const size_t stride = RowBytes(h.width, h.bitCount);
  // The whole pixel block must be present before the picture is allocated.
  if (stride * h.height > pixels.size()) return std::nullopt;
  picture = Picture(h.width, h.height, 0);
  anyAlpha = false;
  for (int row = 0; row < h.height; ++row) {
    const uint8_t* p = pixels.data() + stride * row;
    // Without topDown the first stored row is the bottom one.
    int y = h.topDown ? row : h.height - 1 - row;
    for (int x = 0; x < h.width; ++x) {
      uint32_t color;
      switch (h.bitCount) {
        case 1:
          // The leftmost pixel sits in the highest bit of each byte.
          color = h.palette[(p[x / 8] >> (7 - x % 8)) & 1];
          break;
        case 4:
          // The high nibble holds the left pixel of each pair.
          color = h.palette[(p[x / 2] >> (x % 2 ? 0 : 4)) & 15];
          break;
        case 8:
          color = h.palette[p[x]];
          break;
        case 16: {
          uint32_t v = p[2 * x] | p[2 * x + 1] << 8;
          color = Argb(255, Channel(v, h.masks[0]), Channel(v, h.masks[1]), Channel(v, h.masks[2]));
          break;
        }
        case 24:
          // Stored blue, green, red.
          color = Argb(255, p[3 * x + 2], p[3 * x + 1], p[3 * x]);
          break;
        default: {
          const uint8_t* q = p + 4 * x;
          if (h.compression == kBiBitfields) {
            uint32_t v = uint32_t(q[0]) | q[1] << 8 | q[2] << 16 | uint32_t(q[3]) << 24;
            uint8_t a = h.masks[3] ? Channel(v, h.masks[3]) : 0;
            color = Argb(a, Channel(v, h.masks[0]), Channel(v, h.masks[1]), Channel(v, h.masks[2]));
          } else {
            color = Argb(q[3], q[2], q[1], q[0]);
          }
          // Only 32-bit pixels can set anyAlpha, so callers test bitCount as well.
          if (color >> 24) anyAlpha = true;
          break;
        }
      }
      picture.At(x, y) = color;
    }
  }
  // The bytes used tell DecodeIconDib where the mask begins.
  return stride * h.height;
}

// RLE8/RLE4, bottom-up. Pixels the stream never sets stay transparent; a stream that ends
// without its end-of-picture mark is refused.
bool ReadRle(const DibHeader& h, ByteSpan data, Picture& picture) {
  ByteReader in(data);
  const bool four = h.compression == kBiRle4;
  int x = 0, row = 0;
  // Pixels past the width or height still advance x but are dropped.
  auto put = [&](uint8_t index) {
    if (x < h.width && row < h.height) picture.At(x, h.height - 1 - row) = h.palette[index];
    ++x;
  };
  for (;;) {
    uint8_t count = in.U8();
    uint8_t value = in.U8();
    if (in.failed()) return false;
    if (count > 0) {
      // An encoded run; RLE4 alternates the high and low nibble, so count 5 with value 0x12 gives
      // indices 1, 2, 1, 2, 1.
      for (int i = 0; i < count; ++i) put(four ? (i % 2 ? value & 15 : value >> 4) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++row;
    } else if (value == 1) {  // end of picture
      return true;
    } else if (value == 2) {  // delta
      x += in.U8();
      row += in.U8();
      if (in.failed()) return false;
    } else {  // literal run
      // A literal run is padded to an even byte count: 5 RLE4 pixels take 3 bytes read as 4, and 3
      // RLE8 pixels take 3 bytes read as 4.
      size_t bytes = four ? (value + 1) / 2 : value;
      auto run = in.Bytes((bytes + 1) & ~size_t(1));
      if (in.failed()) return false;
      for (int i = 0; i < value; ++i)
        put(four ? (i % 2 ? run[i / 2] & 15 : run[i / 2] >> 4) : run[i]);
    }
    // The row may reach the height, after an end-of-line on the last row, but may not pass it.
    if (row > h.height) return false;
  }
}

}  // namespace

bool DecodeBmp(ByteSpan data, Picture& out, std::string& error) {
  out = Picture();
  ByteReader in(data);
  // The 14-byte file header: the signature, the file size and reserved fields skipped, then the
  // offset of the pixels.
  if (in.U8() != 'B' || in.U8() != 'M') {
    error = "BMP: not a BMP file";
    return false;
  }
  in.Skip(8);
  uint32_t pixelOffset = in.U32();
  if (in.failed() || pixelOffset > data.size()) {
    error = "BMP: file cut short";
    return false;
  }
  ByteSpan dib = data.subspan(14);
  auto header = ReadDibHeader(dib, false, error);
  if (!header) return false;
  // The pixels never start inside the header or the palette, even when the offset points there.
  const size_t start = std::max<size_t>(pixelOffset, 14 + header->paletteEnd);
  ByteSpan pixels = data.subspan(std::min(start, data.size()));
  Picture picture;
  if (header->compression == kBiRle8 || header->compression == kBiRle4) {
    // Two bytes of compressed data cover at most 255 pixels (skips aside): a header that
    // claims more is refused before anything of its size is allocated.
    if (uint64_t(header->width) * header->height > (uint64_t(pixels.size()) + 64) * 255) {
      error = "BMP: picture larger than its data";
      return false;
    }
    picture = Picture(header->width, header->height, 0);
    if (!ReadRle(*header, pixels, picture)) {
      error = "BMP: compressed data corrupt or cut short";
      return false;
    }
  } else {
    bool anyAlpha = false;
    if (!ReadRows(*header, pixels, picture, anyAlpha)) {
      error = "BMP: pixel data cut short";
      return false;
    }
    // A 32-bit file whose fourth bytes are all zero carries no alpha at all.
    if (header->bitCount == 32 && !anyAlpha)
      for (uint32_t& p : picture.pixels) p |= 0xFF000000u;
  }
  out = std::move(picture);
  return true;
}

// The data starts directly at the bitmap header with no file header, and the pixels follow the
// palette directly.
bool DecodeIconDib(ByteSpan data, Picture& out, std::string& error) {
  out = Picture();
  auto header = ReadDibHeader(data, true, error);
  if (!header) return false;
  if (header->compression != kBiRgb && header->compression != kBiBitfields) {
    error = "ICO: unsupported compression";
    return false;
  }
  Picture picture;
  bool anyAlpha = false;
  auto used = ReadRows(*header, data.subspan(header->paletteEnd), picture, anyAlpha);
  if (!used) {
    error = "ICO: pixel data cut short";
    return false;
  }
  // The AND mask follows: one bit per pixel, set where the icon is transparent. A 32-bit
  // icon with alpha uses its alpha and may omit the mask.
  const bool useAlpha = header->bitCount == 32 && anyAlpha;
  // The mask starts right after the colour rows.
  ByteSpan mask = data.subspan(header->paletteEnd + *used);
  const size_t stride = RowBytes(header->width, 1);
  const bool haveMask = stride * header->height <= mask.size();
  if (!useAlpha && !haveMask) {
    error = "ICO: mask cut short";
    return false;
  }
  for (int row = 0; row < header->height; ++row) {
    int y = header->topDown ? row : header->height - 1 - row;
    for (int x = 0; x < header->width; ++x) {
      uint32_t& p = picture.At(x, y);
      // With alpha the mask is ignored even when it is present.
      if (useAlpha) continue;
      bool clear = (mask[stride * row + x / 8] >> (7 - x % 8)) & 1;
      // A set mask bit clears the pixel to 0; any other pixel is forced opaque, which also makes a
      // 32-bit icon without alpha visible.
      p = clear ? 0 : (p | 0xFF000000u);
    }
  }
  out = std::move(picture);
  return true;
}

}  // namespace skin
