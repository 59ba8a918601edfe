/*
 * Copies a Picture row by row into a QImage of the same ARGB32 layout, and can zero every pixel
 * equal to an opaque key colour.
 */
#include "PictureImage.h"

namespace skin {

QImage ToQImage(const Picture& picture) {
  if (picture.Empty()) return {};
  QImage image(picture.width, picture.height, QImage::Format_ARGB32);
  for (int y = 0; y < picture.height; ++y)
    std::copy_n(picture.pixels.data() + size_t(y) * picture.width, picture.width,
                reinterpret_cast<uint32_t*>(image.scanLine(y)));
  return image;
}

QImage KeyedImage(const Picture& picture, SkinColor key) {
  QImage image = ToQImage(picture);
  // The key is rebuilt as a fully opaque pixel, so a pixel with any other alpha never matches.
  const uint32_t keyPixel = Argb(255, RedOf(key), GreenOf(key), BlueOf(key));
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (row[x] == keyPixel) row[x] = 0;
  }
  return image;
}

}  // namespace skin
