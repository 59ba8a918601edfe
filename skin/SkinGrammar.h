#pragma once

#include <string_view>

#include "Picture.h"
#include "SkinElementTable.h"

namespace skin {

// "(r,g,b)": leading "(" and trailing ")" characters are trimmed, the text is split at ",",
// the first three fields must be non-empty runs of decimal digits (no sign, no blanks) and
// further fields are ignored; each component is taken modulo 256. `color` is 0 on failure.
bool ParseSkinColor(std::string_view text, SkinColor& color);

// "(left,top,right,bottom)" optionally followed by one more character: a last character
// other than ")" is dropped first, and when it is "T" `trailingT` is set (it is never
// cleared here). Then four digit-only fields as for colours. `rect` is all zero on failure.
bool ParseSkinRect(std::string_view text, SkinRect& rect, bool& trailingT);

}  // namespace skin
