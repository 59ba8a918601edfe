/*
 * Decodes the first image of a GIF87a or GIF89a file into a Picture the size of the logical
 * screen. DecodeGif walks the blocks, keeps the transparent index from graphic control extensions,
 * and reads the colour tables with ReadColorTable. For the image it collects the sub-blocks with
 * ReadSubBlocks, expands them into palette indices with DecodeLzw and maps those through the local
 * or global table onto the canvas. It returns after that first image, so later frames are never
 * read.
 */
#include <array>
#include <vector>

#include "ByteReader.h"
#include "PictureDecoders.h"

namespace skin {
namespace {

// GIF codes are at most 12 bits wide, which bounds the table at 4096 entries.
constexpr int kMaxCodes = 4096;

// The image data's sub-blocks joined into one LZW code stream.
bool ReadSubBlocks(ByteReader& in, std::vector<uint8_t>* into) {
  for (;;) {
    uint8_t size = in.U8();
    if (in.failed()) return false;
    if (size == 0) return true;
    auto block = in.Bytes(size);
    if (in.failed()) return false;
    if (into) into->insert(into->end(), block.begin(), block.end());
  }
}

// Variable-width LZW as GIF uses it. Returns false on a code that cannot occur in a valid
// stream; stops once `pixelCount` indices came out.
bool DecodeLzw(const std::vector<uint8_t>& stream, int minCodeSize, size_t pixelCount,
               std::vector<uint8_t>& indices) {
  // With minCodeSize 8 the clear code is 256, the end code 257, the first new entry 258, and codes
  // start at 9 bits.
  const int clearCode = 1 << minCodeSize;
  const int endCode = clearCode + 1;
  // Entry n is the string of entry prefix[n] followed by byte suffix[n]; `first` caches each
  // string's first byte so the KwKwK case needs no chain walk.
  std::array<uint16_t, kMaxCodes> prefix{};
  std::array<uint8_t, kMaxCodes> suffix{};
  std::array<uint8_t, kMaxCodes> first{};
  std::array<uint8_t, kMaxCodes + 1> stack{};
  for (int i = 0; i < clearCode; ++i) {
    suffix[i] = uint8_t(i);
    first[i] = uint8_t(i);
  }
  int codeSize = minCodeSize + 1;
  int nextCode = endCode + 1;
  int previous = -1;
  uint32_t bits = 0;
  int bitCount = 0;
  size_t pos = 0;
  indices.clear();
  indices.reserve(pixelCount);
  while (indices.size() < pixelCount) {
    while (bitCount < codeSize) {
      if (pos >= stream.size()) return false;
      // Codes are packed least significant bit first across the bytes.
      bits |= uint32_t(stream[pos++]) << bitCount;
      bitCount += 8;
    }
    int code = int(bits & ((1u << codeSize) - 1));
    bits >>= codeSize;
    bitCount -= codeSize;
    if (code == clearCode) {
      codeSize = minCodeSize + 1;
      nextCode = endCode + 1;
      previous = -1;
      continue;
    }
    // The loop ends only once enough indices came out, so an end code before that means the stream
    // is short.
    if (code == endCode) return false;
    if (previous < 0) {
      // The first code after a clear, or at the start, must be a literal.
      if (code >= clearCode) return false;
      indices.push_back(uint8_t(code));
      previous = code;
      continue;
    }
    int current = code;
    size_t depth = 0;
    if (code > nextCode || code >= kMaxCodes) return false;
    if (code == nextCode) {
      // The KwKwK case: the new string is the previous one plus its own first character.
      stack[depth++] = first[previous];
      current = previous;
    }
    // Walks the chain back to its single-byte root, gathering bytes in reverse; the stack then
    // pops them in order.
    while (current >= clearCode) {
      if (depth >= kMaxCodes) return false;
      stack[depth++] = suffix[current];
      current = prefix[current];
    }
    stack[depth++] = uint8_t(current);
    // The new entry is the previous string plus this string's first byte; once 4096 entries exist
    // none are added and the width stays at 12 bits until a clear.
    if (nextCode < kMaxCodes) {
      prefix[nextCode] = uint16_t(previous);
      suffix[nextCode] = uint8_t(current);
      first[nextCode] = first[previous];
      ++nextCode;
      // The width grows when the next entry no longer fits: nextCode reaching 512 at 9 bits
      // switches to 10 bits.
      if (nextCode == (1 << codeSize) && codeSize < 12) ++codeSize;
    }
    while (depth > 0 && indices.size() < pixelCount) indices.push_back(stack[--depth]);
    previous = code;
  }
  return true;
}

std::vector<uint32_t> ReadColorTable(ByteReader& in, uint8_t flags) {
  std::vector<uint32_t> table;
  // The low three flag bits give the size: 7 means 256 entries of 3 bytes, red, green, blue. If
  // the bytes are cut short the table comes back empty and the reader is marked failed.
  size_t count = size_t(2) << (flags & 7);
  auto bytes = in.Bytes(count * 3);
  if (in.failed()) return table;
  table.resize(count);
  for (size_t i = 0; i < count; ++i)
    table[i] = Argb(255, bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]);
  return table;
}

}  // namespace

bool DecodeGif(ByteSpan data, Picture& out, std::string& error) {
  out = Picture();
  auto fail = [&](const char* why) {
    error = std::string("GIF: ") + why;
    return false;
  };
  ByteReader in(data);
  auto signature = in.Bytes(6);
  if (in.failed() ||
      (std::string_view(reinterpret_cast<const char*>(signature.data()), 6) != "GIF87a" &&
       std::string_view(reinterpret_cast<const char*>(signature.data()), 6) != "GIF89a"))
    return fail("not a GIF file");
  int screenWidth = in.U16();
  int screenHeight = in.U16();
  uint8_t screenFlags = in.U8();
  in.Skip(2);  // background index, aspect ratio
  if (in.failed()) return fail("file cut short");
  std::vector<uint32_t> globalTable;
  if (screenFlags & 0x80) {
    globalTable = ReadColorTable(in, screenFlags);
    if (in.failed()) return fail("file cut short");
  }

  int transparentIndex = -1;
  for (;;) {
    uint8_t introducer = in.U8();
    if (in.failed()) return fail("file cut short");
    if (introducer == 0x3B) return fail("no picture in the file");
    if (introducer == 0x21) {
      uint8_t label = in.U8();
      if (label == 0xF9) {
        uint8_t size = in.U8();
        auto block = in.Bytes(size);
        if (in.failed()) return fail("file cut short");
        // Bit 0 of the packed field says the index is in use, and the index then applies to the
        // image read after it.
        if (size >= 4 && (block[0] & 1)) transparentIndex = block[3];
      }
      // Skips the remaining sub-blocks up to the terminator; the data of other extensions is
      // skipped whole.
      if (!ReadSubBlocks(in, nullptr)) return fail("file cut short");
      continue;
    }
    if (introducer != 0x2C) return fail("unknown block");

    int left = in.U16();
    int top = in.U16();
    int width = in.U16();
    int height = in.U16();
    uint8_t flags = in.U8();
    if (in.failed()) return fail("file cut short");
    if (!SaneSize(width, height)) return fail("frame size out of range");
    // A zero screen size takes the canvas from the frame's right and bottom edges.
    if (screenWidth == 0 || screenHeight == 0) {
      screenWidth = left + width;
      screenHeight = top + height;
    }
    if (!SaneSize(screenWidth, screenHeight)) return fail("picture size out of range");
    // The canvas is the logical screen; one far larger than the frame would only cost memory.
    if (uint64_t(screenWidth) * screenHeight > uint64_t(width) * height + (1u << 20))
      return fail("picture larger than its data");
    std::vector<uint32_t> localTable;
    if (flags & 0x80) {
      localTable = ReadColorTable(in, flags);
      if (in.failed()) return fail("file cut short");
    }
    // A local table takes precedence over the global one.
    const std::vector<uint32_t>& table = localTable.empty() ? globalTable : localTable;
    if (table.empty()) return fail("no colour table");
    int minCodeSize = in.U8();
    if (in.failed()) return fail("file cut short");
    if (minCodeSize < 2 || minCodeSize > 11) return fail("bad code size");
    std::vector<uint8_t> stream;
    if (!ReadSubBlocks(in, &stream)) return fail("file cut short");
    // Each code carries at least one pixel and takes at least 3 bits: a frame larger than
    // the stream can describe is refused before any allocation of its size.
    const size_t pixelCount = size_t(width) * height;
    // A 10-byte stream allows at most 10 * 8 * 4096 = 327,680 pixels.
    if (pixelCount > stream.size() * 8 * size_t(kMaxCodes)) return fail("frame larger than data");
    std::vector<uint8_t> indices;
    if (!DecodeLzw(stream, minCodeSize, pixelCount, indices)) return fail("image data corrupt");

    Picture picture(screenWidth, screenHeight, 0);
    static constexpr int kPassStart[] = {0, 4, 2, 1};
    static constexpr int kPassStep[] = {8, 8, 4, 2};
    const bool interlaced = flags & 0x40;
    size_t source = 0;
    // `source` advances for every pixel of the frame, skipped ones included, so indices stay
    // aligned with the frame's rows.
    auto putRow = [&](int row) {
      int y = top + row;
      for (int x = 0; x < width; ++x, ++source) {
        int px = left + x;
        uint8_t index = indices[source];
        // Transparent pixels and pixels off the canvas keep the 0 the picture was created with.
        if (y >= screenHeight || px >= screenWidth || index == transparentIndex) continue;
        // An index beyond the table gives opaque black.
        picture.At(px, y) = index < table.size() ? table[index] : Argb(255, 0, 0, 0);
      }
    };
    // Interlaced rows arrive as every eighth row from 0, then every eighth from 4, then every
    // fourth from 2, then the odd rows.
    if (interlaced) {
      for (int pass = 0; pass < 4; ++pass)
        for (int row = kPassStart[pass]; row < height; row += kPassStep[pass]) putRow(row);
    } else {
      for (int row = 0; row < height; ++row) putRow(row);
    }
    out = std::move(picture);
    return true;
  }
}

}  // namespace skin
