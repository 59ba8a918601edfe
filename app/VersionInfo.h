#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// Program file versions. Every program and library of ours carries a fixed version record
// (cmake/VersionRecord.cmake): the 52-byte fixed file information block of a Windows version
// resource, signature 0xFEEF04BD and structure version 1.0 followed by the file version's
// most and least significant 32-bit words, little-endian. The reader scans a file for the
// first such record, so it reads Windows programs as well.

struct FixedFileVersion {
  uint32_t mostSignificant = 0;   // high half: first part, low half: second part
  uint32_t leastSignificant = 0;  // high half: third part, low half: fourth part
};

// The first version record in the file; none when the file cannot be read or has none.
std::optional<FixedFileVersion> ReadFixedFileVersion(const std::filesystem::path& file);

// 1 and `out` = "%ld.%02ld.%02ld.%ld" of the four parts when the file has a version record,
// else 0 with `out` unchanged. (Version 3.0.0.66 gives "3.00.00.66".)
int GetFileVersionString(const std::filesystem::path& file, std::string& out);

// The running program's own version as "%ld.%ld.%ld.%ld"; "" when it has none.
std::string GetOwnVersionString();

// 1 when `a` is the higher version, -1 when lower, 0 when equal or either is empty. Blanks
// are ignored and "," counts as "." (so 9,0,0,3250 compares like 9.0.0.3250). Four decimal
// parts are compared in turn; a string with fewer parts starts over from its beginning for
// the missing ones.
short CompareVersions(const std::string& a, const std::string& b);
