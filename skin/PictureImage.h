#pragma once

#include <QImage>
#include <QPixmap>

#include "Picture.h"

namespace skin {

// Our pictures become Qt images only at the windows' edge.
QImage ToQImage(const Picture& picture);

// The picture with every pixel of exactly `key` made transparent: what drawing "through the
// mask" of a key colour shows.
QImage KeyedImage(const Picture& picture, SkinColor key);

}  // namespace skin
