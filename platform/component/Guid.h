#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Class and interface identifiers of the component layer, read and written in the usual
// registry text "{1A0BF5BF-D28F-41ED-A040-70A517E52F11}".
namespace component {

struct Guid {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  std::array<uint8_t, 8> data4{};

  friend constexpr bool operator==(const Guid&, const Guid&) = default;
  friend constexpr auto operator<=>(const Guid&, const Guid&) = default;
};

constexpr Guid kGuidNull{};

namespace detail {

constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads `count` hex digits at text[pos]; false when one is not a hex digit.
constexpr bool ReadHex(std::string_view text, size_t pos, size_t count, uint64_t& value) {
  value = 0;
  for (size_t i = 0; i < count; ++i) {
    int digit = HexDigit(text[pos + i]);
    if (digit < 0) return false;
    value = value * 16 + static_cast<uint64_t>(digit);
  }
  return true;
}

}  // namespace detail

// Parses "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", with or without braces, hex digits in
// either case. Nothing else (spaces, missing dashes) is accepted.
constexpr std::optional<Guid> ParseGuid(std::string_view text) {
  if (text.size() == 38) {
    if (text.front() != '{' || text.back() != '}') return std::nullopt;
    text = text.substr(1, 36);
  }
  if (text.size() != 36) return std::nullopt;
  if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') return std::nullopt;
  Guid guid;
  uint64_t value = 0;
  if (!detail::ReadHex(text, 0, 8, value)) return std::nullopt;
  guid.data1 = static_cast<uint32_t>(value);
  if (!detail::ReadHex(text, 9, 4, value)) return std::nullopt;
  guid.data2 = static_cast<uint16_t>(value);
  if (!detail::ReadHex(text, 14, 4, value)) return std::nullopt;
  guid.data3 = static_cast<uint16_t>(value);
  constexpr size_t kBytePos[8] = {19, 21, 24, 26, 28, 30, 32, 34};
  for (size_t i = 0; i < 8; ++i) {
    if (!detail::ReadHex(text, kBytePos[i], 2, value)) return std::nullopt;
    guid.data4[i] = static_cast<uint8_t>(value);
  }
  return guid;
}

// A GUID written in the source; a malformed text does not compile.
consteval Guid GuidLiteral(std::string_view text) {
  auto guid = ParseGuid(text);
  if (!guid) throw "malformed GUID literal";
  return *guid;
}

// "{1A0BF5BF-D28F-41ED-A040-70A517E52F11}": braces, upper-case hex digits.
std::string GuidToString(const Guid& guid);

}  // namespace component
