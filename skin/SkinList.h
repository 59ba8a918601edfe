#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class CPlayerConfig;

namespace skin {

class SkinDescription;

// The skins the skin page offers: the built-in one first (key "Default", no path, shown as
// "White"), then every skin under the skins root that loads whole, by its settings key
// ("ImageConfigFilename%02d") and name.
struct SkinListEntry {
  std::string key;
  std::string path;
  std::string name;
};

class SkinList {
 public:
  // Builds the list once; does nothing while it has entries. With `folder` given only that
  // folder's description file is looked at. `dispatchOne` runs before the built-in entry and
  // before each file, so the window stays responsive while every skin loads all its
  // pictures. Each skin that loads whole becomes `preview`; one that fails (unreadable, no
  // name, a picture that does not decode) is left out and leaves `preview` as it was. A
  // skin that gets no settings key (after 100 registered ones) is left out too.
  void Fill(CPlayerConfig& config, const std::string& folder, SkinDescription& preview,
            const std::function<void()>& dispatchOne);
  void Clear() { m_entries.clear(); }

  // The entry whose key equals `key` ignoring ASCII case, else 0 (the built-in skin).
  size_t IndexOfKey(const std::string& key) const;

  const std::vector<SkinListEntry>& Entries() const { return m_entries; }

 private:
  std::vector<SkinListEntry> m_entries;
};

// Loads `path` ("" the built-in skin) into `skin` only when the skin and every picture it
// names load; otherwise `skin` stays as it was.
bool LoadWholeSkin(const std::string& path, SkinDescription& skin);

}  // namespace skin
