/*
 * Implements RegistryStore over one text file. Load parses the whole file into a vector of keys
 * with their values, and Save writes that vector back in the same line format. Readers call Load
 * on every request and search the result. Writers go through Modify, which holds a per-process
 * mutex and an exclusive flock on a sibling ".lock" file while it loads, changes and saves. Paths
 * and names compare ignoring ASCII case, but the spelling first stored is kept.
 */
#include "RegistryStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "AtomicFile.h"
#include "ProgramPaths.h"

namespace platform {
namespace {

// Far beyond a real store of class entries; a larger file is left alone, not read.
constexpr uint64_t kMaxStoreBytes = 4 * 1024 * 1024;

// Lowers only A to Z, so bytes outside ASCII, such as parts of UTF-8 sequences, compare exactly.
char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAscii(x) == LowerAscii(y);
         });
}

// Keeps case; "/Software//Foo/" becomes "Software\Foo", and a path of only separators becomes
// empty, which the writers refuse.
std::string TidyPath(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '/') c = '\\';
    if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

// Backslash, quote, line breaks and NUL become two-character escapes, so any text stays on one
// quoted line and Unquote restores it.
std::string Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Reads a quoted text starting at line[pos] == '"'; returns the position after the closing
// quote, or npos when the text is not closed.
size_t Unquote(std::string_view line, size_t pos, std::string& out) {
  out.clear();
  for (size_t i = pos + 1; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') return i + 1;
    if (c == '\\' && i + 1 < line.size()) {
      char e = line[++i];
      out += e == 'n' ? '\n' : e == 'r' ? '\r' : e == '0' ? '\0' : e;
    } else {
      out += c;
    }
  }
  return std::string_view::npos;
}

// Holds the cross-process write lock for the life of the object.
class FileLock {
 public:
  // O_CREAT makes the lock file on first write; flock blocks until no other process holds it, and
  // closing the descriptor releases it.
  explicit FileLock(const std::filesystem::path& path)
      : m_fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (m_fd >= 0) ::flock(m_fd, LOCK_EX);
  }
  ~FileLock() {
    if (m_fd >= 0) ::close(m_fd);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int m_fd;
};

}  // namespace

std::string NormalizeKeyPath(std::string_view key) {
  std::string out = TidyPath(key);
  // Lowering ASCII keeps every byte in place, so a normalized path is as long as its tidied form;
  // SubKeys relies on that.
  std::transform(out.begin(), out.end(), out.begin(), LowerAscii);
  return out;
}

RegistryStore::RegistryStore(std::filesystem::path file, bool readOnly)
    : m_file(std::move(file)), m_readOnly(readOnly) {}

RegistryStore& RegistryStore::CurrentUser() {
  static RegistryStore store(ConfigFolder() / "registry", false);
  return store;
}

RegistryStore& RegistryStore::LocalMachine() {
  // Read on every call, but only its value at the first call picks the file; unset or empty falls
  // back to the fixed path.
  const char* env = std::getenv("TIVEL_MACHINE_REGISTRY");
  static RegistryStore store(
      env && *env ? std::filesystem::path(env) : std::filesystem::path("/etc/tivel/registry"),
      true);
  return store;
}

RegistryStore::Tree RegistryStore::Load(FileRead* read) const {
  Tree tree;
  std::string data;
  const FileRead result = ReadFileForUpdate(m_file, data, kMaxStoreBytes);
  if (read) *read = result;
  // Anything but a successful read, a missing file included, gives an empty tree; `read` tells the
  // cases apart.
  if (result != FileRead::kRead) return tree;
  Key* current = nullptr;
  size_t start = 0;
  while (start < data.size()) {
    size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    std::string_view line(data.data() + start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == ';') continue;
    // A header that matches an earlier one after normalizing reopens that key, so its values merge
    // into the first entry under the first spelling.
    if (line[0] == '[' && line.back() == ']') {
      std::string path = TidyPath(line.substr(1, line.size() - 2));
      std::string norm = NormalizeKeyPath(path);
      auto it = std::find_if(tree.begin(), tree.end(),
                             [&](const Key& k) { return NormalizeKeyPath(k.path) == norm; });
      if (it == tree.end()) {
        tree.push_back({path, {}});
        current = &tree.back();
      } else {
        current = &*it;
      }
      continue;
    }
    // Value lines before any header belong to no key and are dropped.
    if (!current) continue;
    Value value;
    size_t pos = 0;
    if (line[0] == '@') {
      pos = 1;
    } else if (line[0] == '"') {
      pos = Unquote(line, 0, value.name);
      if (pos == std::string_view::npos) continue;
    } else {
      continue;
    }
    // Lines that do not parse are skipped without error, and a later Save, writing only the tree,
    // leaves them out of the file.
    if (pos >= line.size() || line[pos] != '=') continue;
    std::string_view rest = line.substr(pos + 1);
    if (rest.starts_with("dword:")) {
      std::string hex(rest.substr(6));
      char* stop = nullptr;
      unsigned long v = std::strtoul(hex.c_str(), &stop, 16);
      // Refuses "dword:" with no digits or with trailing characters; "dword:0000012c" gives 300.
      if (hex.empty() || *stop != '\0') continue;
      value.isDword = true;
      value.dword = static_cast<uint32_t>(v);
    } else if (!rest.empty() && rest[0] == '"') {
      if (Unquote(rest, 0, value.text) == std::string_view::npos) continue;
    } else {
      continue;
    }
    auto existing = std::find_if(current->values.begin(), current->values.end(),
                                 [&](const Value& v) { return EqualNoCase(v.name, value.name); });
    // A repeated name, ignoring case, replaces the earlier value and its spelling, so the last
    // line wins.
    if (existing == current->values.end())
      current->values.push_back(std::move(value));
    else
      *existing = std::move(value);
  }
  return tree;
}

bool RegistryStore::Save(const Tree& tree) const {
  std::string out = "; tivel registry store\n";
  for (const Key& key : tree) {
    out += "\n[" + key.path + "]\n";
    for (const Value& v : key.values) {
      // An empty name is written as @, which Load reads back as the default value.
      out += v.name.empty() ? std::string("@") : "\"" + Escape(v.name) + "\"";
      if (v.isDword) {
        char hex[16];
        // Eight lower-case hex digits: 300 becomes 0000012c.
        std::snprintf(hex, sizeof hex, "%08x", v.dword);
        out += std::string("=dword:") + hex + "\n";
      } else {
        out += "=\"" + Escape(v.text) + "\"\n";
      }
    }
  }
  return WriteFileAtomically(m_file, out, 0600);
}

template <typename Change>
bool RegistryStore::Modify(Change change) {
  // Refused before any directory or lock is touched, so a read-only store is never changed.
  if (m_readOnly) return false;
  std::lock_guard guard(m_mutex);
  std::error_code ec;
  std::filesystem::create_directories(m_file.parent_path(), ec);
  // Load, change and Save all run under this lock, so two writing processes cannot lose each
  // other's change by saving from a stale copy.
  FileLock lock(m_file.string() + ".lock");
  // A store that is there but cannot be read is not replaced by one holding only the change.
  FileRead read = FileRead::kRead;
  Tree tree = Load(&read);
  // A change that returns false leaves the file as it was.
  if (read == FileRead::kFailed || !change(tree)) return false;
  return Save(tree);
}

namespace {

template <typename TreeT>
auto FindKey(TreeT& tree, std::string_view key) -> decltype(&tree.front()) {
  std::string norm = NormalizeKeyPath(key);
  for (auto& k : tree)
    if (NormalizeKeyPath(k.path) == norm) return &k;
  return nullptr;
}

}  // namespace

// Only a key with its own header counts; one implied by "A\B" alone leaves "A" absent.
bool RegistryStore::KeyExists(std::string_view key) const {
  Tree tree = Load();
  return FindKey(tree, key) != nullptr;
}

bool RegistryStore::CreateKey(std::string_view key) {
  // Checked without the lock to spare a rewrite; FindKey repeats the check under the lock.
  if (KeyExists(key)) return true;
  return Modify([&](Tree& tree) {
    std::string path = TidyPath(key);
    if (path.empty()) return false;
    // Parents exist implicitly in this file format; only the key itself needs a header.
    if (!FindKey(tree, path)) tree.push_back({path, {}});
    return true;
  });
}

bool RegistryStore::DeleteKey(std::string_view key) {
  // A key may lack its own header yet have sub-keys, so both are checked before calling the delete
  // a no-op.
  if (!KeyExists(key) && SubKeys(key).empty()) return true;
  return Modify([&](Tree& tree) {
    std::string norm = NormalizeKeyPath(key);
    std::erase_if(tree, [&](const Key& k) {
      std::string p = NormalizeKeyPath(k.path);
      // The trailing separator spares siblings: deleting "a\b" removes "a\b\c" but not "a\bc".
      return p == norm || p.starts_with(norm + "\\");
    });
    return true;
  });
}

std::vector<std::string> RegistryStore::SubKeys(std::string_view key) const {
  std::vector<std::string> names;
  std::string prefix = NormalizeKeyPath(key) + "\\";
  for (const Key& k : Load()) {
    std::string tidy = TidyPath(k.path);
    std::string p = NormalizeKeyPath(tidy);
    if (!p.starts_with(prefix)) continue;
    // Cut from the tidied path to keep the stored case; for key "Software" and stored
    // "Software\Spoolax\DSP Plugin" the name is "Spoolax".
    std::string name = tidy.substr(prefix.size());
    name = name.substr(0, name.find('\\'));
    // Many stored keys can share a first component; the first spelling met is kept.
    if (std::none_of(names.begin(), names.end(),
                     [&](const std::string& n) { return EqualNoCase(n, name); }))
      names.push_back(name);
  }
  return names;
}

std::optional<std::string> RegistryStore::ReadString(std::string_view key,
                                                     std::string_view name) const {
  Tree tree = Load();
  // A value of the same name but the other type reads as absent; Load leaves at most one value per
  // name.
  if (const Key* k = FindKey(tree, key))
    for (const Value& v : k->values)
      if (EqualNoCase(v.name, name) && !v.isDword) return v.text;
  return std::nullopt;
}

std::optional<uint32_t> RegistryStore::ReadDword(std::string_view key,
                                                 std::string_view name) const {
  Tree tree = Load();
  if (const Key* k = FindKey(tree, key))
    for (const Value& v : k->values)
      if (EqualNoCase(v.name, name) && v.isDword) return v.dword;
  return std::nullopt;
}

namespace {

template <typename TreeT, typename ValueT>
bool PutValue(TreeT& tree, std::string_view key, ValueT value) {
  std::string path = TidyPath(key);
  // The false makes Modify skip the save.
  if (path.empty()) return false;
  auto* k = FindKey(tree, path);
  if (!k) {
    tree.push_back({path, {}});
    k = &tree.back();
  }
  for (auto& v : k->values) {
    if (EqualNoCase(v.name, value.name)) {
      // Keeps the stored spelling of the name while content, and possibly type, are replaced.
      value.name = v.name;
      v = std::move(value);
      return true;
    }
  }
  k->values.push_back(std::move(value));
  return true;
}

}  // namespace

bool RegistryStore::WriteString(std::string_view key, std::string_view name,
                                std::string_view value) {
  return Modify([&](Tree& tree) {
    return PutValue(tree, key, Value{std::string(name), false, std::string(value), 0});
  });
}

bool RegistryStore::WriteDword(std::string_view key, std::string_view name, uint32_t value) {
  return Modify([&](Tree& tree) {
    return PutValue(tree, key, Value{std::string(name), true, std::string(), value});
  });
}

bool RegistryStore::DeleteValue(std::string_view key, std::string_view name) {
  return Modify([&](Tree& tree) {
    if (auto* k = FindKey(tree, key))
      std::erase_if(k->values, [&](const Value& v) { return EqualNoCase(v.name, name); });
    // True whether or not anything was removed; the file is rewritten either way.
    return true;
  });
}

}  // namespace platform
