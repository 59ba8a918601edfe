/*
 * Parses the colour and rectangle texts of a skin description. Fields strips the brackets and
 * splits the text at commas. The two public parsers then check each required field for digits only
 * before converting it.
 */
#include "SkinGrammar.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace skin {
namespace {

// The comma-separated fields after trimming the brackets.
std::vector<std::string_view> Fields(std::string_view text) {
  while (!text.empty() && text.front() == '(') text.remove_prefix(1);
  while (!text.empty() && text.back() == ')') text.remove_suffix(1);
  // An empty or comma-free text still gives one field, so "" yields a single empty field, which
  // AllDigits rejects.
  std::vector<std::string_view> fields;
  for (;;) {
    size_t comma = text.find(',');
    fields.push_back(text.substr(0, comma));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return fields;
}

bool AllDigits(std::string_view field) {
  if (field.empty()) return false;
  for (char c : field)
    if (c < '0' || c > '9') return false;
  return true;
}

// A digit field as a 32-bit number; false when it does not fit.
bool ToInt32(std::string_view field, int32_t& value) {
  // The running value is held in 64 bits and checked after every digit, so it cannot overflow.
  // "2147483647" fits; "2147483648" fails on its last digit.
  int64_t v = 0;
  for (char c : field) {
    v = v * 10 + (c - '0');
    if (v > std::numeric_limits<int32_t>::max()) return false;
  }
  value = static_cast<int32_t>(v);
  return true;
}

uint8_t Modulo256(std::string_view field) {
  unsigned v = 0;
  // Reducing after each digit keeps `v` below 2560, so any number of digits is taken. For example,
  // "300" gives 3, then 30, then 300 % 256 = 44.
  for (char c : field) v = (v * 10 + unsigned(c - '0')) % 256;
  return static_cast<uint8_t>(v);
}

}  // namespace

bool ParseSkinColor(std::string_view text, SkinColor& color) {
  // Output is cleared first, so every false return leaves colour 0.
  color = 0;
  std::vector<std::string_view> fields = Fields(text);
  // Only the first three fields are inspected. "(1,2,3,4)" parses, while "(1,2)" fails.
  if (fields.size() < 3) return false;
  for (size_t i = 0; i < 3; ++i)
    if (!AllDigits(fields[i])) return false;
  color = Rgb(Modulo256(fields[0]), Modulo256(fields[1]), Modulo256(fields[2]));
  return true;
}

bool ParseSkinRect(std::string_view text, SkinRect& rect, bool& trailingT) {
  rect = {};
  if (text.empty()) return false;
  // With "(1,2,3,4)T" the 'T' sets trailingT and is removed. Any other last character is removed
  // without touching trailingT.
  if (text.back() != ')') {
    if (text.back() == 'T') trailingT = true;
    text.remove_suffix(1);
  }
  std::vector<std::string_view> fields = Fields(text);
  if (fields.size() < 4) return false;
  int32_t v[4];
  for (size_t i = 0; i < 4; ++i)
    if (!AllDigits(fields[i]) || !ToInt32(fields[i], v[i])) return false;
  rect = {v[0], v[1], v[2], v[3]};
  return true;
}

}  // namespace skin
