#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AtomicFile.h"

namespace platform {

// The registry's stand-in: a tree of keys with named string and 32-bit values, kept in one
// text file per root in the ".reg" style:
//
//   [Software\Spoolax\DSP Plugin]
//   "DelayTime"=dword:0000012c
//   @="Spoolax Class"
//
// Key paths are written with backslashes as on the original platform, and key and value
// names match without regard to ASCII case. Every call reads the file afresh, so values
// written by another process (the regsvr helper, a plug-in) are seen at once; every write
// replaces the file atomically under an advisory lock shared by all processes. Unknown keys
// and values read as absent. A read-only store (the machine root, which a package may
// install) refuses every write.
class RegistryStore {
 public:
  RegistryStore(std::filesystem::path file, bool readOnly);

  // The current user's root, "registry" in ConfigFolder(), and the machine root,
  // $TIVEL_MACHINE_REGISTRY else /etc/tivel/registry. Process-wide because the registry is:
  // player, plug-in and component layer all reach the same keys.
  static RegistryStore& CurrentUser();
  static RegistryStore& LocalMachine();

  const std::filesystem::path& File() const { return m_file; }
  bool ReadOnly() const { return m_readOnly; }

  bool KeyExists(std::string_view key) const;
  // Creates the key and its parents; true when it exists afterwards.
  bool CreateKey(std::string_view key);
  // Removes the key with all its values and sub-keys; true when it no longer exists.
  bool DeleteKey(std::string_view key);
  // Names of the direct sub-keys, in the order they are stored.
  std::vector<std::string> SubKeys(std::string_view key) const;

  // An empty value name is the key's default value.
  std::optional<std::string> ReadString(std::string_view key, std::string_view name) const;
  std::optional<uint32_t> ReadDword(std::string_view key, std::string_view name) const;
  // Writing a value creates its key (and parents) when missing.
  bool WriteString(std::string_view key, std::string_view name, std::string_view value);
  bool WriteDword(std::string_view key, std::string_view name, uint32_t value);
  bool DeleteValue(std::string_view key, std::string_view name);

 private:
  struct Value {
    std::string name;  // as first written
    bool isDword = false;
    std::string text;
    uint32_t dword = 0;
  };
  struct Key {
    std::string path;  // as first written
    std::vector<Value> values;
  };
  // Keys by lower-cased path, in file order.
  using Tree = std::vector<Key>;

  // The whole store; `read` (when given) says whether the file was read, missing or unreadable.
  Tree Load(FileRead* read = nullptr) const;
  bool Save(const Tree& tree) const;
  template <typename Change>
  bool Modify(Change change);

  std::filesystem::path m_file;
  bool m_readOnly;
  // Serialises this process's writers; other processes are kept out by the file lock.
  mutable std::mutex m_mutex;
};

// Normalises a key path for comparison: ASCII lower case, "/" taken as "\", no leading,
// trailing or doubled separators.
std::string NormalizeKeyPath(std::string_view key);

}  // namespace platform
