#pragma once

#include <string_view>

namespace platform {

// `text` without the characters of `blanks` at either end (a view into `text`).
inline std::string_view TrimView(std::string_view text, std::string_view blanks = " \t\n\v\f\r") {
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace platform
