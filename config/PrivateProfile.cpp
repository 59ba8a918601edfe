#include "PrivateProfile.h"

#include <optional>
#include <vector>

#include "AtomicFile.h"

namespace config {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
  a = Trim(a);
  b = Trim(b);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// One line of the file, without its line end.
struct Line {
  size_t begin;  // offset of the line in the text
  size_t end;    // offset after the line's content (before "\r\n" or "\n")
  size_t next;   // offset of the following line
};

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    size_t next = nl == std::string_view::npos ? text.size() : nl + 1;
    size_t end = nl == std::string_view::npos ? text.size() : nl;
    if (end > pos && text[end - 1] == '\r') --end;
    lines.push_back({pos, end, next});
    pos = next;
  }
  return lines;
}

// The section name of a header line, if it is one.
std::optional<std::string_view> HeaderName(std::string_view line) {
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[') return std::nullopt;
  size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

// Where a key sits in the text, as found by FindKey.
struct Location {
  bool sectionFound = false;
  size_t sectionEnd = 0;  // offset after the section's last non-blank line
  bool keyFound = false;
  Line keyLine{};
  size_t valueBegin = 0;  // offset after "=" on the key line
};

Location FindKey(std::string_view text, std::string_view section, std::string_view key) {
  Location loc;
  bool inSection = false;
  for (const Line& line : SplitLines(text)) {
    std::string_view content = text.substr(line.begin, line.end - line.begin);
    if (auto name = HeaderName(content)) {
      if (inSection) return loc;  // only the first matching section counts
      inSection = SameName(*name, section);
      if (inSection) {
        loc.sectionFound = true;
        loc.sectionEnd = line.next;
      }
      continue;
    }
    if (!inSection) continue;
    if (!Trim(content).empty()) loc.sectionEnd = line.next;
    size_t eq = content.find('=');
    if (eq == std::string_view::npos || loc.keyFound) continue;
    if (SameName(content.substr(0, eq), key)) {
      loc.keyFound = true;
      loc.keyLine = line;
      loc.valueBegin = line.begin + eq + 1;
    }
  }
  return loc;
}

int ParseInt(std::string_view value, int defaultValue) {
  value = Trim(value);
  if (value.empty()) return defaultValue;
  bool negative = false;
  size_t i = 0;
  if (value[0] == '-' || value[0] == '+') {
    negative = value[0] == '-';
    ++i;
  }
  // Accumulate in 32 bits with wrap-around, as the platform's reader does.
  uint32_t result = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
    result = result * 10u + static_cast<uint32_t>(value[i] - '0');
  if (negative) result = 0u - result;
  return static_cast<int>(result);
}

}  // namespace

std::string CutUtf8(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  size_t cut = maxBytes;
  // Step back over continuation bytes so the last character stays whole.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut));
}

std::string ProfileValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view defaultValue) {
  Location loc = FindKey(text, section, key);
  if (!loc.keyFound) return CutUtf8(defaultValue, kProfileValueMax);
  return CutUtf8(Trim(text.substr(loc.valueBegin, loc.keyLine.end - loc.valueBegin)),
                 kProfileValueMax);
}

int ProfileInt(std::string_view text, std::string_view section, std::string_view key,
               int defaultValue) {
  Location loc = FindKey(text, section, key);
  if (!loc.keyFound) return defaultValue;
  return ParseInt(text.substr(loc.valueBegin, loc.keyLine.end - loc.valueBegin), defaultValue);
}

std::string ReadProfileString(const std::filesystem::path& file, std::string_view section,
                              std::string_view key, std::string_view defaultValue) {
  std::string text;
  if (platform::ReadFileForUpdate(file, text, kProfileFileMax) != platform::FileRead::kRead)
    return CutUtf8(defaultValue, kProfileValueMax);
  return ProfileValue(text, section, key, defaultValue);
}

int ReadProfileInt(const std::filesystem::path& file, std::string_view section,
                   std::string_view key, int defaultValue) {
  std::string text;
  if (platform::ReadFileForUpdate(file, text, kProfileFileMax) != platform::FileRead::kRead)
    return defaultValue;
  return ProfileInt(text, section, key, defaultValue);
}

namespace {

// Puts `key`=`value` into `section` of the profile text: the key's line is replaced, or the
// key is added at the end of its section, or the section is added at the end of the text.
void SetProfileValue(std::string& text, std::string_view section, std::string_view key,
                     std::string_view value) {
  const std::string entry = std::string(key) + "=" + std::string(value) + "\r\n";
  Location loc = FindKey(text, section, key);
  if (loc.keyFound) {
    // Keep the key as it is spelt in the file; replace the rest of the line.
    text.replace(loc.keyLine.begin, loc.keyLine.next - loc.keyLine.begin,
                 text.substr(loc.keyLine.begin, loc.valueBegin - loc.keyLine.begin - 1) + "=" +
                     std::string(value) + "\r\n");
  } else if (loc.sectionFound) {
    // A last line without a line end must get one before the new key follows it.
    if (loc.sectionEnd > 0 && text[loc.sectionEnd - 1] != '\n') {
      text.insert(loc.sectionEnd, "\r\n");
      loc.sectionEnd += 2;
    }
    text.insert(loc.sectionEnd, entry);
  } else {
    if (!text.empty() && text.back() != '\n') text += "\r\n";
    text += "[" + std::string(section) + "]\r\n" + entry;
  }
}

bool ReplaceProfile(const std::filesystem::path& file, const std::string& text) {
  std::error_code ec;
  if (!file.parent_path().empty()) std::filesystem::create_directories(file.parent_path(), ec);
  return platform::WriteFileAtomically(file, text, 0600);
}

}  // namespace

bool WriteProfileString(const std::filesystem::path& file, std::string_view section,
                        std::string_view key, std::string_view value) {
  return WriteProfileStrings(file, section, {{std::string(key), std::string(value)}});
}

bool WriteProfileStrings(const std::filesystem::path& file, std::string_view section,
                         const std::vector<std::pair<std::string, std::string>>& entries) {
  section = Trim(section);
  if (section.empty()) return false;
  std::string text;
  // A missing file is an empty one; one that cannot be read is left as it is.
  if (platform::ReadFileForUpdate(file, text, kProfileFileMax) == platform::FileRead::kFailed)
    return false;
  bool any = false;
  for (const auto& [rawKey, rawValue] : entries) {
    const std::string_view key = Trim(rawKey);
    if (key.empty()) continue;
    std::string_view value = rawValue;
    value = value.substr(0, value.find_first_of("\r\n"));
    SetProfileValue(text, section, key, value);
    any = true;
  }
  return any && ReplaceProfile(file, text);
}

}  // namespace config
