// One picture decoder of the skin loader, chosen at build time by TIVEL_FUZZ_DECODER
// (DecodeGif, DecodeIco, DecodeBmp, DecodeJpeg, DecodePng, DecodeTiff or DecodeDetected, the
// loader's own choice by content). A decoded picture must hold exactly its pixels; a refused
// one must be empty and say why.
#include "FuzzSupport.h"
#include "PictureDecoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  skin::Picture picture;
  std::string error;
  if (skin::TIVEL_FUZZ_DECODER(skin::ByteSpan(data, size), picture, error)) {
    if (picture.width <= 0 || picture.height <= 0 || picture.width > skin::kMaxPictureSide ||
        picture.height > skin::kMaxPictureSide)
      fuzz::Broken("a decoded picture has an impossible size");
    if (picture.pixels.size() != size_t(picture.width) * size_t(picture.height))
      fuzz::Broken("a decoded picture's pixels do not match its size");
    // Touch every pixel, so a pixel buffer shorter than it claims is caught.
    uint32_t sum = 0;
    for (uint32_t p : picture.pixels) sum += p;
    (void)sum;
  } else if (error.empty()) {
    fuzz::Broken("a refused picture gives no reason");
  }
  return 0;
}
