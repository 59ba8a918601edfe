// The registry store's file as any damaged or hostile file may hold it: every key is walked
// and read, and a write of one value must leave every other value as it read before.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "RegistryStore.h"

namespace {

// What a walk of the public interface sees: for each key (to a bounded depth and count), its
// default value and the values the player and plug-in use.
using Snapshot = std::map<std::string, std::vector<std::string>>;

constexpr const char* kValueNames[] = {"", "DelayTime", "InprocServer32", "ThreadingModel",
                                       "TivelPlayer2"};

void Walk(const platform::RegistryStore& store, const std::string& key, int depth, Snapshot& out) {
  if (depth > 6 || out.size() > 200) return;
  std::vector<std::string>& values = out[platform::NormalizeKeyPath(key)];
  for (const char* name : kValueNames) {
    const std::optional<std::string> text = store.ReadString(key, name);
    const std::optional<uint32_t> number = store.ReadDword(key, name);
    values.push_back(text ? "s:" + *text : number ? "d:" + std::to_string(*number) : "-");
  }
  for (const std::string& sub : store.SubKeys(key)) {
    if (sub.empty()) continue;
    Walk(store, key.empty() ? sub : key + "\\" + sub, depth + 1, out);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path file = fuzz::PrivateFolder() / "registry";
  fuzz::WriteFile(file, fuzz::AsText(data, size));
  platform::RegistryStore store(file, false);

  Snapshot before;
  Walk(store, "", 0, before);
  for (const auto& [key, values] : before) store.KeyExists(key);

  constexpr char kWrittenKey[] = "Software\\Tivel Fuzz";
  if (!store.WriteDword(kWrittenKey, "Written", 0x12345678))
    fuzz::Broken("a write to a writable store failed");
  if (store.ReadDword(kWrittenKey, "Written") != 0x12345678u)
    fuzz::Broken("a written value does not read back");

  Snapshot after;
  Walk(store, "", 0, after);
  // The walk is bounded; a store that filled it may show other keys after the write.
  if (before.size() >= 190) return 0;
  before.erase(platform::NormalizeKeyPath(kWrittenKey));
  for (const auto& [key, values] : before) {
    auto it = after.find(key);
    if (it == after.end()) fuzz::Broken("a key was lost by a write", key);
    if (it->second != values) fuzz::Broken("a value was changed by a write", key);
  }
  return 0;
}
