/*
 * Builds the list of offered skins, keeping only those whose description and every picture load.
 * LoadWholeSkin tries into a scratch description so that a failure never disturbs its target.
 * SkinList::Fill registers each found file under a settings key before loading it.
 */
#include "SkinList.h"

#include <algorithm>
#include <cctype>

#include "SkinDescription.h"
#include "SkinFiles.h"

namespace skin {
namespace {

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  // The four-iterator std::equal also requires equal lengths.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

bool AllPicturesLoaded(const SkinDescription& skin) {
  // Every element's hover and normal pictures must report no load error.
  return std::all_of(skin.elements.begin(), skin.elements.end(), [](const SkinElement& element) {
    return element.hover.loadError.empty() && element.normal.loadError.empty();
  });
}

}  // namespace

bool LoadWholeSkin(const std::string& path, SkinDescription& skin) {
  SkinDescription candidate;
  // The candidate is discarded on failure, so `skin` is assigned only after a complete load.
  if (!candidate.LoadSkin(path) || !AllPicturesLoaded(candidate)) return false;
  skin = std::move(candidate);
  return true;
}

void SkinList::Fill(CPlayerConfig& config, const std::string& folder, SkinDescription& preview,
                    const std::function<void()>& dispatchOne) {
  // Entries are only added while the list is empty, so a second call does nothing until Clear.
  if (!m_entries.empty()) return;
  m_entries.push_back({"Default", "", kBuiltinSkinName});
  dispatchOne();

  std::vector<std::string> files;
  FindSkinFiles(files, folder);
  for (const std::string& file : files) {
    dispatchOne();
    // The key is registered in the settings before the load is tried, so a file that later fails
    // still occupies its slot.
    std::string key = SkinKeyForPath(config, file);
    if (key.empty()) continue;
    if (!LoadWholeSkin(file, preview)) continue;
    m_entries.push_back({std::move(key), file, preview.skinName});
  }
}

size_t SkinList::IndexOfKey(const std::string& key) const {
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (EqualIgnoringCase(m_entries[i].key, key)) return i;
  // No match falls back to index 0, which Fill always fills with the built-in entry.
  return 0;
}

}  // namespace skin
