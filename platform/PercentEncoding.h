#pragma once

#include <string>
#include <string_view>

namespace platform {

// Every byte but the unreserved characters of an address (letters, digits, "-", ".", "_",
// "~") as "%XX" with upper-case hex digits, byte by byte, so any byte sequence survives
// whether it is valid UTF-8 or not.
std::string PercentEncode(std::string_view bytes);

// The value of a hex digit in either case; -1 for any other character.
int HexDigitValue(char c);

}  // namespace platform
