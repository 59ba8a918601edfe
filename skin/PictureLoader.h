#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Picture.h"
#include "SkinElementTable.h"

namespace skin {

// A loaded picture is immutable and shared: a control that is "given a copy" holds its own
// reference, so no picture is ever released twice or changed under another holder.
using PictureHandle = std::shared_ptr<const Picture>;

struct LoadedPicture {
  PictureHandle picture;  // null when nothing loaded
  std::string error;      // why not, for the skin checker
};

// A picture file chosen by the last four characters of its path, lower-cased: ".jpg" and
// "jpeg" are JPEG, ".gif" GIF, ".bmp" BMP, ".ico" icon; anything else is recognised by its
// content. An empty path or a failed decode gives no picture.
LoadedPicture LoadPictureFile(const std::string& path);

// An icon file (the loader sends every path ending in "ico", any case, here).
LoadedPicture LoadIconFile(const std::string& path);

// Built-in picture `number` among the resources of `kind`, compiled in as Qt resources
// (":/builtin/N.png" for bitmaps, ":/builtin/icon/N.png" for icons).
LoadedPicture LoadBuiltinPicture(uint16_t number, ResourceKind kind);
std::string BuiltinPicturePath(uint16_t number, ResourceKind kind);

// Files larger than this are refused before they are read.
inline constexpr uint64_t kMaxPictureFileBytes = 64u << 20;

}  // namespace skin
