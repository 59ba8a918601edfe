/*
 * Loads a skin description file into a SkinDescription. LoadSkin reads the whole file once into
 * m_text, reads the SKINDATA values, then calls LoadSkinElement for every table row. Each element
 * reads its two rectangles, two pictures, tip and colour through ReadSkinString. When a given
 * value does not parse, the default is kept and a fallback is recorded. Pictures are decoded at
 * load time by LoadSkinImage, which picks built-in, icon or picture loading.
 */
#include "SkinDescription.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "PrivateProfile.h"
#include "SkinGrammar.h"

namespace skin {
namespace {

constexpr char kSkinData[] = "SKINDATA";
constexpr char kFileName[] = "SKIN_FILENAME";
constexpr char kFileNameSel[] = "SKIN_FILENAME_SEL";
constexpr char kMaxRect[] = "SKIN_MAX_RECT";
constexpr char kMinRect[] = "SKIN_MIN_RECT";
constexpr char kText[] = "SKIN_TEXT";
constexpr char kTip[] = "SKIN_TIP";

bool EndsWithNoCase(std::string_view s, std::string_view tail) {
  if (s.size() < tail.size()) return false;
  s = s.substr(s.size() - tail.size());
  // Only the tested string is lowered, and only ASCII A to Z, so `tail` must be passed in lower
  // case. For example, "PLAY.ICO" ends with "ico".
  for (size_t i = 0; i < tail.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != tail[i]) return false;
  }
  return true;
}

// A description file is a few kilobytes; anything far larger is not one, and is not read.
constexpr std::uintmax_t kMaxSkinFileBytes = 4u << 20;

bool ReadWholeFile(const std::string& path, std::string& text) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  // A size that cannot be read fails like a file that is too large; 4u << 20 is 4 MiB.
  if (ec || size > kMaxSkinFileBytes) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return false;
  text = std::move(buffer).str();
  return true;
}

}  // namespace

std::string FolderOfPath(std::string_view path) {
  size_t cut = path.rfind('\\');
  if (cut == std::string_view::npos) cut = path.rfind('/');
  // The separator is kept: "skins/a/b.ini" gives "skins/a/". A bare name gives "", so folder +
  // file later uses the name as is. A backslash anywhere is preferred over any slash.
  return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
}

PictureHandle LoadSkinImage(SkinImage& image) {
  image.handle.reset();
  image.loadError.clear();
  LoadedPicture loaded;
  if (image.path.empty()) {
    // With no path and no built-in number there is nothing to load, and both the handle and
    // loadError stay empty.
    if (image.builtinImage == 0) return nullptr;
    loaded = LoadBuiltinPicture(image.builtinImage, image.resourceKind);
  } else if (EndsWithNoCase(image.path, "ico")) {
    loaded = LoadIconFile(image.path);
  } else {
    loaded = LoadPictureFile(image.path);
  }
  image.handle = std::move(loaded.picture);
  image.loadError = std::move(loaded.error);
  return image.handle;
}

std::string SkinDescription::ReadSkinString(std::string_view section, std::string_view key,
                                            std::string_view defaultValue) const {
  // The built-in skin has no file, so every key reads empty and each element keeps its row's
  // defaults without recording fallbacks.
  if (filePath.empty()) return {};
  return config::ProfileValue(m_text, section, key, defaultValue);
}

void SkinDescription::LoadSkinElement(SkinElement& element, std::string_view name,
                                      uint16_t builtinHover, uint16_t builtinNormal,
                                      std::string_view defaultTip, SkinColor defaultColor,
                                      const SkinRect& defaultNormalRect,
                                      const SkinRect& defaultCompactRect, ResourceKind resourceKind,
                                      ImageKind imageKind) {
  // Empty values are not fallbacks; only a value that is present but does not parse gets recorded.
  auto noteFallback = [&](const char* section, const std::string& value) {
    if (!value.empty())
      fallbacks.push_back(std::string(section) + "/" + std::string(name) + ": " + value);
  };

  // Both rectangle parses write into this one flag. Only the hover slot keeps it, and the normal
  // slot's flag is always false.
  bool trailingT = false;
  std::string text = ReadSkinString(kMaxRect, name, "");
  if (!ParseSkinRect(text, element.hover.rect, trailingT)) {
    element.hover.rect = defaultNormalRect;
    noteFallback(kMaxRect, text);
  }
  text = ReadSkinString(kMinRect, name, "");
  if (!ParseSkinRect(text, element.normal.rect, trailingT)) {
    element.normal.rect = defaultCompactRect;
    noteFallback(kMinRect, text);
  }
  element.hover.trailingT = trailingT;
  element.normal.trailingT = false;

  auto loadSlot = [&](SkinImage& image, const char* section, uint16_t builtin) {
    image.builtinImage = builtin;
    std::string file = ReadSkinString(section, name, "");
    // A named file is looked up in the skin's folder; with no file named, the slot's built-in
    // number is used.
    image.path = file.empty() ? std::string() : folder + file;
    image.imageKind = imageKind;
    image.resourceKind = resourceKind;
    LoadSkinImage(image);
  };
  loadSlot(element.hover, kFileNameSel, builtinHover);
  loadSlot(element.normal, kFileName, builtinNormal);

  std::string tip = ReadSkinString(kTip, name, "");
  element.tip = tip.empty() ? std::string(defaultTip) : tip;

  // A parsed black counts as "not given", so pure black can only come from a default.
  text = ReadSkinString(kText, name, "");
  SkinColor color = 0;
  if (!ParseSkinColor(text, color) || color == 0) {
    noteFallback(kText, text);
    color = defaultColor;
  }
  element.hover.color = color;
  element.normal.color = color;
}

bool SkinDescription::LoadSkin(const std::string& path) {
  // Everything is built in `next`, so each early return leaves *this untouched, and status becomes
  // 1 only on the success path.
  SkinDescription next;
  next.filePath = path;
  if (!path.empty()) {
    next.folder = FolderOfPath(path);
    if (!ReadWholeFile(path, next.m_text)) return false;
    next.skinName = next.ReadSkinString(kSkinData, "SkinName", "");
    std::string color = next.ReadSkinString(kSkinData, "ProgramTextColor", "(86,24,160)");
    if (!ParseSkinColor(color, next.programTextColor))
      next.fallbacks.push_back(std::string(kSkinData) + "/ProgramTextColor: " + color);
    // A readable file without a SkinName is rejected.
    if (next.skinName.empty()) return false;
  } else {
    next.skinName = kBuiltinSkinName;
    next.programTextColor = kDefaultProgramTextColor;
  }
  next.homeUrl = next.ReadSkinString(kSkinData, "SkinHomeUrl", "");

  for (const SkinElementSpec& row : SkinElementTable())
    next.LoadSkinElement(next.Element(row.id), row.name, row.builtinHover, row.builtinNormal,
                         row.tip, row.color, row.normalRect, row.compactRect, row.resourceKind,
                         row.imageKind);

  next.status = 1;
  *this = std::move(next);
  return true;
}

}  // namespace skin
