/*
 * Keeps the registry entries that list the media player's DSP plug-ins and their per-user on/off
 * switches. Reading fills one vector from the current-user root and then the machine root, so a
 * class id seen in the user's root hides the machine's copy, and sorts the result by priority.
 * Writing and removing touch only the current-user root.
 */
#include "PluginEnrolment.h"

#include <algorithm>

#include "RegistryStore.h"

namespace component {
namespace {

std::string EffectKeyPath(const Guid& clsid) {
  return std::string(kEffectsKey) + "\\" + GuidToString(clsid);
}

bool IsTrue(std::string_view text) {
  // Only ASCII capitals are lowered before matching, so "TRUE" and "True" count as true while
  // "yes", "1" or "true " do not.
  return text.size() == 4 && std::equal(text.begin(), text.end(), "true", [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
         });
}

}  // namespace

std::string DspConfigKeyPath(const Guid& clsid) {
  return std::string(kDspConfigKey) + "\\" + GuidToString(clsid);
}

std::optional<bool> ReadDspEnabled(const Guid& clsid) {
  const std::string key = DspConfigKeyPath(clsid);
  auto value = platform::RegistryStore::CurrentUser().ReadString(key, "Enabled");
  // A listener who never chose has the installation's default.
  if (!value) value = platform::RegistryStore::LocalMachine().ReadString(key, "Enabled");
  if (!value) return std::nullopt;
  return IsTrue(*value);
}

namespace {

void ReadEnrolments(const platform::RegistryStore& store, std::vector<EnrolledDspPlugin>& plugins) {
  // Names that are not class ids are skipped, and an id already collected from the user's root is
  // passed over whole, so no machine value mixes into the user's entry.
  for (const auto& name : store.SubKeys(kEffectsKey)) {
    auto clsid = ParseGuid(name);
    if (!clsid) continue;
    if (std::any_of(plugins.begin(), plugins.end(),
                    [&](const EnrolledDspPlugin& known) { return known.clsid == *clsid; }))
      continue;
    const std::string key = EffectKeyPath(*clsid);
    auto type = store.ReadString(key, "Type");
    if (!type || ParseGuid(*type) != kPluginTypeDsp) continue;
    EnrolledDspPlugin plugin;
    plugin.clsid = *clsid;
    plugin.name = store.ReadString(key, "Name").value_or("");
    plugin.description = store.ReadString(key, "Description").value_or("");
    plugin.uninstallPath = store.ReadString(key, "UninstallPath").value_or("");
    plugin.priority = store.ReadDword(key, "Priority").value_or(0);
    const std::string typesKey = key + "\\MediaTypes";
    // A media type whose major or sub GUID is missing or unparsable is dropped rather than stored
    // half-filled.
    for (const auto& index : store.SubKeys(typesKey)) {
      auto major = ParseGuid(store.ReadString(typesKey + "\\" + index, "MajorType").value_or(""));
      auto sub = ParseGuid(store.ReadString(typesKey + "\\" + index, "SubType").value_or(""));
      if (major && sub) plugin.mediaTypes.push_back({*major, *sub});
    }
    // No switch in either root reads as disabled.
    plugin.enabled = ReadDspEnabled(*clsid).value_or(false);
    plugins.push_back(std::move(plugin));
  }
}

}  // namespace

std::vector<EnrolledDspPlugin> ReadEnrolledDspPlugins() {
  std::vector<EnrolledDspPlugin> plugins;
  // The user's own enrolment of a plug-in wins over the one the installation made.
  ReadEnrolments(platform::RegistryStore::CurrentUser(), plugins);
  ReadEnrolments(platform::RegistryStore::LocalMachine(), plugins);
  // Stable, so equal priorities keep reading order: the user's entries before the machine's.
  std::stable_sort(plugins.begin(), plugins.end(),
                   [](const auto& a, const auto& b) { return a.priority < b.priority; });
  return plugins;
}

bool EnrolDspPlugin(const EnrolledDspPlugin& plugin) {
  auto& store = platform::RegistryStore::CurrentUser();
  const std::string key = EffectKeyPath(plugin.clsid);
  // A new enrolment replaces an old one whole, so no stale media type survives.
  store.DeleteKey(key);
  bool ok = store.WriteString(key, "Name", plugin.name) &&
            store.WriteString(key, "Description", plugin.description) &&
            store.WriteString(key, "UninstallPath", plugin.uninstallPath) &&
            store.WriteDword(key, "Priority", plugin.priority) &&
            store.WriteString(key, "Type", GuidToString(kPluginTypeDsp));
  // Each media type gets its own subkey numbered from 0; writing stops at the first refused value.
  for (size_t i = 0; ok && i < plugin.mediaTypes.size(); ++i) {
    const std::string typeKey = key + "\\MediaTypes\\" + std::to_string(i);
    ok = store.WriteString(typeKey, "MajorType", GuidToString(plugin.mediaTypes[i].majortype)) &&
         store.WriteString(typeKey, "SubType", GuidToString(plugin.mediaTypes[i].subtype));
  }
  const std::string config = DspConfigKeyPath(plugin.clsid);
  // The switch key is not deleted above, so a value the listener set in the user's root survives
  // re-enrolment.
  if (ok && !store.ReadString(config, "Enabled")) ok = store.WriteString(config, "Enabled", "true");
  return ok;
}

bool UnenrolDspPlugin(const Guid& clsid) {
  auto& store = platform::RegistryStore::CurrentUser();
  bool effect = store.DeleteKey(EffectKeyPath(clsid));
  bool config = store.DeleteKey(DspConfigKeyPath(clsid));
  // Both deletions run before combining, so a failure on the effect key still removes the switch.
  return effect && config;
}

}  // namespace component
