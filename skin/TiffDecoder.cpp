/*
 * Decodes TIFF bytes held in memory into a Picture, with libtiff reading through callbacks over a
 * MemoryFile cursor. Writing and mapping are refused, so every access goes through ReadProc and
 * SeekProc. libtiff's own error output is turned off once per process, and each failure reports
 * its own reason instead. Pixels are read as one RGBA raster, top row first, and repacked as ARGB.
 */
#include <tiffio.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "PictureDecoders.h"

namespace skin {
namespace {

// libtiff reads through these callbacks from the bytes in memory.
struct MemoryFile {
  ByteSpan data;
  uint64_t pos = 0;
};

tsize_t ReadProc(thandle_t handle, tdata_t buffer, tsize_t size) {
  auto* file = static_cast<MemoryFile*>(handle);
  // Reads at or past the end return 0 bytes, which libtiff sees as a short read.
  if (size <= 0 || file->pos >= file->data.size()) return 0;
  uint64_t count = std::min<uint64_t>(uint64_t(size), file->data.size() - file->pos);
  std::memcpy(buffer, file->data.data() + file->pos, count);
  file->pos += count;
  return tsize_t(count);
}

tsize_t WriteProc(thandle_t, tdata_t, tsize_t) {
  return 0;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<MemoryFile*>(handle);
  uint64_t base = whence == SEEK_CUR ? file->pos : whence == SEEK_END ? file->data.size() : 0;
  // Seeking is not clamped; a position past the end only makes later reads return 0.
  file->pos = base + offset;
  return file->pos;
}

int CloseProc(thandle_t) {
  return 0;
}
toff_t SizeProc(thandle_t handle) {
  return static_cast<MemoryFile*>(handle)->data.size();
}
int MapProc(thandle_t, tdata_t*, toff_t*) {
  return 0;
}
void UnmapProc(thandle_t, tdata_t, toff_t) {}

// libtiff would print to stderr; the caller gets a reason of its own instead.
void SilenceLibtiff() {
  // call_once makes the handlers be cleared a single time even with concurrent decodes.
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
}

// The unique_ptr closes the TIFF on every return path below.
struct TiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};

}  // namespace

bool DecodeTiff(ByteSpan data, Picture& out, std::string& error) {
  // The output is reset first, so every failure leaves an empty Picture.
  out = Picture();
  SilenceLibtiff();
  MemoryFile file{data};
  // Mode "rm" opens read-only, and 'm' tells libtiff not to memory-map.
  std::unique_ptr<TIFF, TiffCloser> tif(TIFFClientOpen("picture", "rm", &file, ReadProc, WriteProc,
                                                       SeekProc, CloseProc, SizeProc, MapProc,
                                                       UnmapProc));
  if (!tif) {
    error = "TIFF: not a readable TIFF file";
    return false;
  }
  uint32_t width = 0, height = 0;
  // A missing tag leaves the dimension at 0 for the size check below.
  TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
  // Both checks run before the raster of width times height words is allocated.
  if (!SaneSize(width, height) || !FitsData(width, height, data.size())) {
    error = "TIFF: picture size out of range";
    return false;
  }
  // Packed A,B,G,R bytes (red lowest), rows top-down.
  std::vector<uint32_t> raster(size_t(width) * height);
  // With a last argument of 1, decoding stops at the first error instead of returning a partial
  // image.
  if (!TIFFReadRGBAImageOriented(tif.get(), width, height, raster.data(), ORIENTATION_TOPLEFT, 1)) {
    error = "TIFF: data corrupt or cut short";
    return false;
  }
  Picture picture(static_cast<int>(width), static_cast<int>(height));
  for (size_t i = 0; i < raster.size(); ++i) {
    uint32_t p = raster[i];
    picture.pixels[i] = Argb(uint8_t(TIFFGetA(p)), uint8_t(TIFFGetR(p)), uint8_t(TIFFGetG(p)),
                             uint8_t(TIFFGetB(p)));
  }
  out = std::move(picture);
  return true;
}

}  // namespace skin
