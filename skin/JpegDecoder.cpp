#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "PictureDecoders.h"

namespace skin {
namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnJpegError(j_common_ptr info) {
  auto* manager = reinterpret_cast<ErrorManager*>(info->err);
  manager->base.format_message(info, manager->message);
  std::longjmp(manager->jump, 1);
}

// Warnings (corrupt data, premature end) are counted, not printed; a picture that caused
// one is refused, since libjpeg would hand back a grey-filled guess.
void OnJpegMessage(j_common_ptr info, int level) {
  if (level < 0) ++info->err->num_warnings;
}

}  // namespace

bool DecodeJpeg(ByteSpan data, Picture& out, std::string& error) {
  out = Picture();
  if (data.size() < 4) {
    error = "JPEG: file too short";
    return false;
  }
  // Everything libjpeg's long jump may leave behind lives in this frame and is plain data
  // or outlives the jump.
  jpeg_decompress_struct info;
  ErrorManager manager;
  std::vector<uint32_t> pixels;
  info.err = jpeg_std_error(&manager.base);
  manager.base.error_exit = OnJpegError;
  manager.base.emit_message = OnJpegMessage;
  manager.message[0] = 0;
  if (setjmp(manager.jump)) {
    jpeg_destroy_decompress(&info);
    error = std::string("JPEG: ") + manager.message;
    return false;
  }
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = 512L << 20;
  jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&info, TRUE);
  if (!SaneSize(info.image_width, info.image_height) ||
      !FitsData(info.image_width, info.image_height, data.size())) {
    jpeg_destroy_decompress(&info);
    error = "JPEG: picture too large";
    return false;
  }
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  const int width = int(info.output_width);
  const int height = int(info.output_height);
  pixels.resize(size_t(width) * height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(pixels.data() + size_t(info.output_scanline) * width);
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  const long warnings = manager.base.num_warnings;
  jpeg_destroy_decompress(&info);
  if (warnings != 0) {
    error = "JPEG: data corrupt or cut short";
    return false;
  }
  out.width = width;
  out.height = height;
  out.pixels = std::move(pixels);
  return true;
}

}  // namespace skin
