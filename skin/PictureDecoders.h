#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "Picture.h"

namespace skin {

using ByteSpan = std::span<const uint8_t>;

// Decoders of the picture formats a skin may use. Each takes the whole file in memory and
// either fills `out` and returns true, or returns false with a short reason in `error` and
// leaves `out` empty. Malformed, truncated or oversized input (a side above
// kMaxPictureSide, or a size the data cannot hold) is refused, never read out of bounds.
//
// JPEG, PNG and TIFF go through libjpeg, libpng and libtiff; GIF, ICO and BMP are read by
// our own code.
bool DecodeJpeg(ByteSpan data, Picture& out, std::string& error);
bool DecodePng(ByteSpan data, Picture& out, std::string& error);
bool DecodeTiff(ByteSpan data, Picture& out, std::string& error);
// First frame; the transparency index of its graphic control block becomes alpha 0.
bool DecodeGif(ByteSpan data, Picture& out, std::string& error);
// The largest image of the directory (the first among equals); PNG entries through libpng.
bool DecodeIco(ByteSpan data, Picture& out, std::string& error);
// A whole ".bmp" file: 1/4/8/16/24/32-bit, bottom-up or top-down, RLE8 and RLE4.
bool DecodeBmp(ByteSpan data, Picture& out, std::string& error);
// The bitmap body of an icon entry: header, palette, XOR pixels and AND mask, with the
// header's height counting both halves.
bool DecodeIconDib(ByteSpan data, Picture& out, std::string& error);

enum class PictureFormat { Unknown, Jpeg, Png, Tiff, Gif, Ico, Bmp };

// Recognises a format by the file's first bytes.
PictureFormat DetectPictureFormat(ByteSpan data);

// Detection followed by the matching decoder.
bool DecodeDetected(ByteSpan data, Picture& out, std::string& error);

}  // namespace skin
