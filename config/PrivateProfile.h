#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Classic private-profile ("INI") files: "[section]" headers followed by "key=value" lines.
//
// - Section and key names match without regard to ASCII case; names and values are trimmed
//   of blanks at both ends. The first matching section and the first matching key count.
// - A missing file, section or key reads as the caller's default. Lines that are neither a
//   header nor hold "=" are ignored, so a damaged file still reads.
// - Strings come back with at most 1023 bytes, cut at a whole UTF-8 character.
// - Integers are signed decimal with an optional leading minus; the digits are read up to
//   the first non-digit ("12ab" reads 12, "ab" reads 0); an empty value reads as default.
// - Nothing is quoted or escaped. Keys are never deleted; the file and the section are
//   created by the first write. Files are written with "\r\n" line ends.
// - Every write replaces the file atomically (temporary file, flush, rename), so a crash or
//   a full disk never leaves half a file; a new file is readable by its owner only.
// - A file that is there but cannot be read, or is larger than kProfileFileMax, reads as
//   defaults and is never written over: what it holds is not ours to lose.
namespace config {

inline constexpr size_t kProfileValueMax = 1023;
// Far beyond any real settings file; past it, every write would copy megabytes.
inline constexpr uint64_t kProfileFileMax = 1024 * 1024;

std::string ReadProfileString(const std::filesystem::path& file, std::string_view section,
                              std::string_view key, std::string_view defaultValue);
int ReadProfileInt(const std::filesystem::path& file, std::string_view section,
                   std::string_view key, int defaultValue);

// False when the file could not be written; callers that the system says ignore failures
// simply drop the result. A value is cut at its first line break, since a line break would
// otherwise smuggle further keys into the file.
bool WriteProfileString(const std::filesystem::path& file, std::string_view section,
                        std::string_view key, std::string_view value);
// Many keys of one section in one replacement of the file (each key as WriteProfileString
// would write it; a later entry of the same key wins). False when nothing was written.
bool WriteProfileStrings(const std::filesystem::path& file, std::string_view section,
                         const std::vector<std::pair<std::string, std::string>>& entries);

// The profile text's value for a key, for callers that hold the file's text already (skin
// loading reads one file many times). Same rules as ReadProfileString.
std::string ProfileValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view defaultValue);
int ProfileInt(std::string_view text, std::string_view section, std::string_view key,
               int defaultValue);

// Cuts a text to at most `maxBytes` bytes without splitting a UTF-8 character.
std::string CutUtf8(std::string_view text, size_t maxBytes);

}  // namespace config
