#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

// Writes a file that holds a fixed version record after `prefix` (or `offset` filler
// bytes), like a program file of that version.
inline void WriteVersionedFile(const std::filesystem::path& file, uint16_t a, uint16_t b,
                               uint16_t c, uint16_t d, const std::string& prefix) {
  std::string data = prefix;
  auto le32 = [&data](uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) data += static_cast<char>((v >> shift) & 0xFF);
  };
  const uint32_t ms = static_cast<uint32_t>(a) << 16 | b;
  const uint32_t ls = static_cast<uint32_t>(c) << 16 | d;
  // Word by word: a table of these words would itself be a record inside the test program.
  le32(0xFEEF04BDu);
  le32(0x00010000u);
  for (uint32_t word : {ms, ls, ms, ls}) le32(word);
  data += std::string(24, '\0');  // flags mask, flags, system, type, subtype, date
  data[data.size() - 24] = 0x3F;
  data += std::string(32, '\0');
  std::ofstream(file, std::ios::binary | std::ios::trunc) << data;
}

inline void WriteVersionedFile(const std::filesystem::path& file, uint16_t a, uint16_t b,
                               uint16_t c, uint16_t d, size_t offset = 64) {
  WriteVersionedFile(file, a, b, c, d, std::string(offset, '\x90'));
}
