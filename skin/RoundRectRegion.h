#pragma once

#include <QRect>
#include <QRegion>

namespace skin {

// The region of `rect` with its corners rounded by ellipses of `cornerWidth` × `cornerHeight`
// pixels (the whole ellipse, not its radius), built from one-pixel-high runs so that it shapes
// drawing and input without a compositor. A pixel belongs to the region when its centre lies
// inside the rounded outline. Corner sizes below 2 give the plain rectangle.
QRegion RoundRectRegion(const QRect& rect, int cornerWidth, int cornerHeight);

}  // namespace skin
