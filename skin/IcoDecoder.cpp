/*
 * Picks one picture from an icon or cursor directory and decodes it, as PNG when its data starts
 * with the PNG signature and otherwise as a bitmap without a file header.
 */
#include "ByteReader.h"
#include "PictureDecoders.h"

namespace skin {

bool DecodeIco(ByteSpan data, Picture& out, std::string& error) {
  out = Picture();
  ByteReader in(data);
  uint16_t reserved = in.U16();
  uint16_t type = in.U16();
  uint16_t count = in.U16();
  // Type 1 marks an icon and type 2 a cursor.
  if (in.failed() || reserved != 0 || (type != 1 && type != 2) || count == 0) {
    error = "ICO: not an icon file";
    return false;
  }
  // The largest picture, the deepest among equal sizes, the first among equals.
  int best = -1;
  uint64_t bestArea = 0;
  int bestBits = -1;
  uint32_t bestOffset = 0, bestSize = 0;
  for (int i = 0; i < count; ++i) {
    // Each directory entry takes 16 bytes, and a stored width or height of 0 stands for 256.
    int width = in.U8();
    int height = in.U8();
    in.Skip(4);  // colours, reserved, planes (or hot spot)
    int bits = in.U16();
    uint32_t size = in.U32();
    uint32_t offset = in.U32();
    if (in.failed()) {
      error = "ICO: directory cut short";
      return false;
    }
    // An entry whose data runs past the file's end is skipped rather than failing the file.
    if (offset > data.size() || size > data.size() - offset) continue;
    // An entry stored as 0×0 counts as 65,536 pixels and beats a 48×48 one at 2,304.
    uint64_t area = uint64_t(width ? width : 256) * (height ? height : 256);
    if (best < 0 || area > bestArea || (area == bestArea && bits > bestBits)) {
      best = i;
      bestArea = area;
      bestBits = bits;
      bestOffset = offset;
      bestSize = size;
    }
  }
  if (best < 0) {
    error = "ICO: no picture inside the file";
    return false;
  }
  ByteSpan entry = data.subspan(bestOffset, bestSize);
  static constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (entry.size() >= 8 && std::equal(entry.begin(), entry.begin() + 8, kPngSignature))
    return DecodePng(entry, out, error);
  return DecodeIconDib(entry, out, error);
}

}  // namespace skin
