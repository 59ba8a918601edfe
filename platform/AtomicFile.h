#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace platform {

// Replaces `path` with `contents` so that readers see either the old file or the whole new
// one, never a part: a temporary file in the same folder is written, flushed to disk and
// renamed over the target. A new file gets `mode`; the target's folder must exist.
// Returns false (leaving the old file untouched) when any step fails.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view contents,
                         unsigned mode = 0600);

// The whole file, or nothing when it cannot be read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& contents);

// Reads a file that is about to be changed and written back. A file that is not there reads
// as empty; one that is there but cannot be read (no permission, a folder, a loop of links,
// more than `maxBytes`) is kFailed with errno telling why, and must not be replaced: what it
// holds would be lost.
enum class FileRead { kRead, kMissing, kFailed };
FileRead ReadFileForUpdate(const std::filesystem::path& path, std::string& contents,
                           uint64_t maxBytes = UINT64_MAX);

}  // namespace platform
