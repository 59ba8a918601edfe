#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "PictureLoader.h"
#include "SkinElementTable.h"

namespace skin {

inline constexpr char kSkinFileName[] = "QuentaPlayerSkin.ini";
inline constexpr char kBuiltinSkinName[] = "White";
inline constexpr SkinColor kDefaultProgramTextColor = Rgb(86, 24, 160);

// One picture slot of an element, with the rectangle and colour kept beside it.
struct SkinImage {
  std::string path;           // folder + file name from the skin file; empty when none named
  uint16_t builtinImage = 0;  // built-in picture used when path is empty; 0 = none
  SkinColor color = 0;        // key colour, or the text line's background for Program/Music
  SkinRect rect;              // hover slot: normal layout; normal slot: compact layout
  bool trailingT = false;     // kept with the hover slot
  ImageKind imageKind = ImageKind::Bitmap;
  ResourceKind resourceKind = ResourceKind::Bitmap;
  PictureHandle handle;   // the loaded picture, or none
  std::string loadError;  // why `handle` is empty although a picture was asked for
};

struct SkinElement {
  SkinImage hover;   // SKIN_FILENAME_SEL; carries the normal-layout rectangle
  SkinImage normal;  // SKIN_FILENAME; carries the compact-layout rectangle
  std::string tip;
};

// One loaded skin: the description file's values and every element's pictures, decoded when
// the skin loads so that layout changes only swap pictures.
//
// Loading is all-or-nothing: LoadSkin builds the new skin aside and takes it over only when
// it loaded, so a failed load leaves the previous skin (and its status) as it was.
class SkinDescription {
 public:
  int16_t status = -1;  // -1 not loaded, 1 loaded
  std::string filePath;
  std::string folder;
  std::string skinName;
  std::string homeUrl;
  SkinColor programTextColor = 0;
  std::array<SkinElement, kSkinSlotCount> elements;
  // Values that were present but did not parse, so a default took their place (for the
  // skin checker); "SECTION/Key: value".
  std::vector<std::string> fallbacks;

  // An empty path loads the built-in skin "White", which never fails.
  bool LoadSkin(const std::string& path);

  // "" for the built-in skin; else the file's value or `defaultValue` when the key is
  // missing (at most 1023 bytes).
  std::string ReadSkinString(std::string_view section, std::string_view key,
                             std::string_view defaultValue) const;

  void LoadSkinElement(SkinElement& element, std::string_view name, uint16_t builtinHover,
                       uint16_t builtinNormal, std::string_view defaultTip, SkinColor defaultColor,
                       const SkinRect& defaultNormalRect, const SkinRect& defaultCompactRect,
                       ResourceKind resourceKind, ImageKind imageKind);

  SkinElement& Element(SkinElementId id) { return elements[static_cast<size_t>(id)]; }
  const SkinElement& Element(SkinElementId id) const { return elements[static_cast<size_t>(id)]; }

 private:
  std::string m_text;  // the description file, read once per load
};

// (Re)loads the picture of `image` from its path or built-in number; releases the old one.
PictureHandle LoadSkinImage(SkinImage& image);

// The folder part of a path: up to and including its last "\", else its last "/".
std::string FolderOfPath(std::string_view path);

}  // namespace skin
