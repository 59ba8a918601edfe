#include <png.h>

#include <cstring>

#include "PictureDecoders.h"

namespace skin {

// libpng's simplified API reports errors by return value, so no setjmp crosses our frames.
bool DecodePng(ByteSpan data, Picture& out, std::string& error) {
  out = Picture();
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
    error = std::string("PNG: ") + image.message;
    return false;
  }
  if (!SaneSize(image.width, image.height) || !FitsData(image.width, image.height, data.size())) {
    png_image_free(&image);
    error = "PNG: picture too large";
    return false;
  }
  // BGRA bytes are 0xAARRGGBB little-endian words.
  image.format = PNG_FORMAT_BGRA;
  Picture picture(int(image.width), int(image.height));
  if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
    error = std::string("PNG: ") + image.message;
    png_image_free(&image);
    return false;
  }
  out = std::move(picture);
  return true;
}

}  // namespace skin
