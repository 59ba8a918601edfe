#pragma once

#include <string>
#include <string_view>

// Values of an "application/x-www-form-urlencoded" body. A listener's text goes into a form
// body, where a raw "&", "=", "+" or "#" would split, add or change fields, so every byte other
// than the unreserved characters (letters, digits, "-", ".", "_", "~") is percent-encoded, UTF-8
// byte by byte. That keeps the broadcaster's own rules: "%" becomes "%25", a tab "%09", a blank
// "%20" (never "+"); and a line break ("\r\n", "\n" or "\r") becomes one blank first, so
// "%20".
std::string FormEncode(std::string_view value);

// The inverse for what FormEncode made, and the usual form decoding besides: "%XX" becomes
// the byte, "+" a blank; a "%" not followed by two hexadecimal digits stays as it is.
std::string FormDecode(std::string_view value);
