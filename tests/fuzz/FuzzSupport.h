#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

// What the fuzz targets share: the input as text, its split into parts, a private folder for
// the readers that take a file, and a check that reports a broken rule as a crash.
namespace fuzz {

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The text before the first line feed and the text after it; the whole text and "" when it
// holds none. Targets that take two inputs (a content type and a body, a command type and
// its parameter) read them this way, so a seed stays a readable file.
inline std::pair<std::string_view, std::string_view> SplitFirstLine(std::string_view text) {
  const size_t nl = text.find('\n');
  if (nl == std::string_view::npos) return {text, {}};
  return {text.substr(0, nl), text.substr(nl + 1)};
}

// A folder of this process only, made once under $TMPDIR (tools/fuzz points it at a memory
// file system when it can, since the settings and registry writers flush every write).
inline const std::filesystem::path& PrivateFolder() {
  static const std::filesystem::path folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tivel-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    return std::filesystem::path(pattern);
  }();
  return folder;
}

// Replaces `file` with exactly `data`.
inline void WriteFile(const std::filesystem::path& file, std::string_view data) {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) {
    std::perror("fopen");
    std::abort();
  }
  if (!data.empty()) std::fwrite(data.data(), 1, data.size(), out);
  std::fclose(out);
}

// A rule the reader promises that this input broke: print it and stop as a crash, so
// libFuzzer keeps the input.
[[noreturn]] inline void Broken(const char* rule, std::string_view detail = {}) {
  std::fprintf(stderr, "broken rule: %s\n%.*s\n", rule, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

}  // namespace fuzz
