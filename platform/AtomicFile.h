#pragma once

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

}  // namespace platform
