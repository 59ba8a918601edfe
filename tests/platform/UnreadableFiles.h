#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AtomicFile.h"

// Files that are there but cannot be read, made in `folder`: a link that points at itself
// and, where permissions bind (not for root), a file nobody may read. Each holds `contents`
// where it can hold anything.
struct UnreadableFile {
  std::string name;
  std::filesystem::path path;
};

inline std::vector<UnreadableFile> MakeUnreadableFiles(const std::filesystem::path& folder,
                                                       const std::string& contents) {
  std::vector<UnreadableFile> files;
  const std::filesystem::path loop = folder / "loop";
  if (::symlink(loop.c_str(), loop.c_str()) == 0) files.push_back({"a link to itself", loop});
  if (::geteuid() != 0) {
    const std::filesystem::path locked = folder / "locked";
    if (platform::WriteFileAtomically(locked, contents) && ::chmod(locked.c_str(), 0) == 0)
      files.push_back({"a file nobody may read", locked});
  }
  return files;
}

// What is at `path` now, to compare before and after: its link target or its bytes.
inline std::string Fingerprint(const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec)))
    return "link:" + std::filesystem::read_symlink(path, ec).string();
  ::chmod(path.c_str(), 0600);
  std::string text;
  platform::ReadWholeFile(path, text);
  ::chmod(path.c_str(), 0);
  return "file:" + text;
}
