#pragma once

#include <string>
#include <vector>

class CPlayerConfig;

namespace skin {

class SkinDescription;

// The skins root: "SKIN/" in the program folder (always ending in "/").
std::string SkinsRoot();

// Appends the description files found: with `folder` given, that folder's
// "QuentaPlayerSkin.ini"; else the one in every sub-folder of the skins root, in the file
// system's directory order. The name is matched exactly (this file system is
// case-sensitive, so "quentaplayerskin.ini" is not a skin).
void FindSkinFiles(std::vector<std::string>& list, const std::string& folder);

// The settings key ("ImageConfigFilename00" .. "ImageConfigFilename99" in "DYNAMIC_IMAGE")
// that holds `path`: the first slot that holds it or is empty (an empty one receives the
// path). "" once all 100 slots hold other skins.
std::string SkinKeyForPath(CPlayerConfig& config, const std::string& path);

// Loads the skin chosen in the settings into `skin`: the path stored under the key named by
// SelectSkinSet, retried with the settings file's first character in place of its own (a
// portable install's changed drive), and finally the built-in skin, which never fails.
void ApplyConfiguredSkin(CPlayerConfig& config, SkinDescription& skin);

}  // namespace skin
