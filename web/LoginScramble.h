#pragma once

#include <string>
#include <string_view>

// Log-on credentials never travel or rest in clear text: they pass twice through a byte
// mask made from MD5 digests (of a fixed program key, then of the computer key) and are
// Base64-encoded. The mask leaves a byte alone where it equals the key byte, so no result
// byte is ever 0, and each pass is its own inverse.
std::string ScrambleText(std::string_view text, std::string_view computerKey);
// The inverse; an empty string when the text is not Base64.
std::string UnscrambleText(std::string_view scrambled, std::string_view computerKey);

// The text stored in "SN" that proves the stored values were made with this computer's key.
inline constexpr char kScrambleCheckText[] = "Tivel QuentaPlayer";
