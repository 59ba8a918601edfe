/*
 * Finds skin description files, gives each skin path a numbered settings key, and loads the skin
 * named in the settings. FindSkinFiles looks either at one given folder or at every sub-folder of
 * SkinsRoot(). SkinKeyForPath reads and may write the "DYNAMIC_IMAGE" section of the player
 * settings. ApplyConfiguredSkin falls back from the stored path to a drive-adjusted retry and then
 * to the built-in skin.
 */
#include "SkinFiles.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "PlayerConfig.h"
#include "ProgramPaths.h"
#include "SkinDescription.h"

namespace skin {
namespace {

constexpr char kDynamicImage[] = "DYNAMIC_IMAGE";
constexpr int kSkinSlots = 100;

void AppendIfSkinFile(std::vector<std::string>& list, std::string folder) {
  // A separator is added only when one is missing. An empty folder stays empty, so the file name
  // is then taken relative to the working directory.
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  std::string file = folder + kSkinFileName;
  // The error_code overload throws nothing; a file that cannot be examined counts as no skin.
  std::error_code ec;
  if (std::filesystem::is_regular_file(file, ec)) list.push_back(std::move(file));
}

}  // namespace

std::string SkinsRoot() {
  std::string root = (platform::ProgramFolder() / "SKIN").string();
  return root + "/";
}

void FindSkinFiles(std::vector<std::string>& list, const std::string& folder) {
  if (!folder.empty()) {
    AppendIfSkinFile(list, folder);
    return;
  }
  std::error_code ec;
  // An unreadable skins root sets `ec`, and the loop below never runs.
  std::filesystem::directory_iterator it(SkinsRoot(), ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::error_code typeError;
    // An entry whose type cannot be read is skipped.
    if (it->is_directory(typeError)) AppendIfSkinFile(list, it->path().string());
  }
}

std::string SkinKeyForPath(CPlayerConfig& config, const std::string& path) {
  char key[32];
  // Slots are scanned from 00 upward and the first empty one ends the search. The comparison is
  // exact and case-sensitive.
  for (int i = 0; i < kSkinSlots; ++i) {
    std::snprintf(key, sizeof key, "ImageConfigFilename%02d", i);
    std::string value = config.ReadIniString(kDynamicImage, key, "");
    if (value == path) return key;
    if (value.empty()) {
      config.WriteIniString(kDynamicImage, key, path);
      return key;
    }
  }
  return {};
}

void ApplyConfiguredSkin(CPlayerConfig& config, SkinDescription& skin) {
  std::string path;
  if (!config.SelectSkinSet.empty())
    path = config.ReadIniString(kDynamicImage, config.SelectSkinSet, "");
  // An empty path, when no skin set is selected or its key is missing, goes straight to the
  // built-in skin.
  if (skin.LoadSkin(path)) return;
  std::string iniPath = config.IniPath().string();
  // Both strings are known to be non-empty here, so indexing their first character is in range.
  if (!iniPath.empty() && !path.empty()) {
    std::string retry = path;
    retry[0] = iniPath[0];
    if (skin.LoadSkin(retry)) return;
  }
  skin.LoadSkin("");
}

}  // namespace skin
