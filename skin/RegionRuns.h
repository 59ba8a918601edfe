#pragma once

#include <vector>

#include "Picture.h"
#include "SkinElementTable.h"

namespace skin {

// The opaque part of a picture as one-pixel-high runs, top row first and left to right
// within a row. A pixel is transparent when each of its red, green and blue values lies
// between the key's and the key's plus the tolerance's (capped at 255), or when its alpha
// is zero (a GIF's transparent index, an icon's mask). Window shapes are built from these.
std::vector<SkinRect> OpaqueRuns(const Picture& picture, SkinColor key, SkinColor tolerance);

}  // namespace skin
