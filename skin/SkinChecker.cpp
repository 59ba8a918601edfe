/*
 * Writes a readable report of one skin to a stream. CheckSkin resolves a folder to its description
 * file and loads it through SkinDescription, then prints the header values. It then prints one
 * block per table row with the rectangles, colour and tip, plus both picture slots via
 * PictureText, which counts the pictures that failed to load. It ends with the fallback warnings
 * and a summary line.
 */
#include "SkinChecker.h"

#include <filesystem>

#include "SkinDescription.h"

namespace skin {
namespace {

std::string ColorText(SkinColor c) {
  return "(" + std::to_string(RedOf(c)) + "," + std::to_string(GreenOf(c)) + "," +
         std::to_string(BlueOf(c)) + ")";
}

std::string RectText(const SkinRect& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
         std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

// One picture slot: where it comes from and whether it loaded.
std::string PictureText(const SkinImage& image, const std::string& folder, int& failures) {
  std::string source;
  if (!image.path.empty())
    source = image.path.starts_with(folder) ? image.path.substr(folder.size()) : image.path;
  else if (image.builtinImage)
    source = "built-in " + std::to_string(image.builtinImage);
  else
    return "none";
  if (image.handle)
    return source + ": loaded " + std::to_string(image.handle->width) + "x" +
           std::to_string(image.handle->height);
  ++failures;
  return source + ": NOT LOADED (" + image.loadError + ")";
}

}  // namespace

int CheckSkin(const std::string& target, std::ostream& out) {
  // The error_code overloads make a filesystem error read as "not a directory" or "not a file"
  // instead of throwing.
  std::error_code ec;
  std::string file = target;
  if (std::filesystem::is_directory(target, ec))
    file = (std::filesystem::path(target) / kSkinFileName).string();
  if (!std::filesystem::is_regular_file(file, ec)) {
    out << "error: no skin description file at " << file << "\n";
    return 1;
  }
  SkinDescription skin;
  if (!skin.LoadSkin(file)) {
    out << "error: " << file
        << " is not a skin: [SKINDATA] has no SkinName (or it is unreadable)\n";
    return 1;
  }
  out << "Skin:        " << skin.skinName << "\n"
      << "File:        " << skin.filePath << "\n"
      << "Home:        " << (skin.homeUrl.empty() ? "(none)" : skin.homeUrl) << "\n"
      << "Text colour: " << ColorText(skin.programTextColor) << "\n\n";

  int failures = 0;
  int tray = 0;
  for (const SkinElementSpec& row : SkinElementTable()) {
    const SkinElement& e = skin.Element(row.id);
    std::string name = row.name;
    // The tray rows share one name, so each is numbered in table order: slot 1, 2, 3.
    if (name == "Tray") name += " (slot " + std::to_string(++tray) + ")";
    out << name << "\n"
        << "  normal rect " << RectText(e.hover.rect) << "  compact rect "
        << RectText(e.normal.rect) << "  colour " << ColorText(e.hover.color)
        << (e.hover.trailingT ? "  trailing T" : "") << "\n"
        << "  tip    " << (e.tip.empty() ? "(none)" : "\"" + e.tip + "\"") << "\n"
        << "  hover  " << PictureText(e.hover, skin.folder, failures) << "\n"
        << "  normal " << PictureText(e.normal, skin.folder, failures) << "\n";
  }

  out << "\n";
  for (const std::string& value : skin.fallbacks)
    out << "warning: " << value << " was not understood; the default is used\n";
  if (failures) out << "warning: " << failures << " picture(s) did not load\n";
  out << "Result: the skin loads (" << skin.fallbacks.size() << " value(s) defaulted, " << failures
      << " picture(s) missing)\n";
  // Missing pictures and defaulted values are only warnings; the result stays 0 once the
  // description itself loaded.
  return 0;
}

}  // namespace skin
