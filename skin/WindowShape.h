#pragma once

#include <QRegion>
#include <QSize>

#include "Picture.h"
#include "SkinDescription.h"

class QLabel;
class QWidget;

namespace skin {

class SkinButton;
class SkinnedWindow;

// The shape of a picture: every pixel that is not of the key colour (within the tolerance,
// per channel) and not fully transparent. Runs are merged into the region 2000 at a time.
// No picture gives an empty region.
QRegion BitmapToRegion(const Picture* bitmap, SkinColor key, SkinColor tolerance);

// Window size limits of a shaped player window.
inline constexpr int kMaxShapedWidth = 238;
inline constexpr int kMaxShapedHeight = 334;
// The short form keeps the rows above this line.
inline constexpr int kShortFormHeight = 153;

enum class ShapeMode { Plain = 0, Short = 1, Full = 2 };

// Gives `window` the background and shape of `background` (its hover picture; the normal
// picture goes to `strip`), or, with no element, switches between the cached full and short
// shapes. `size` receives the window size the background asks for.
void ShapeWindowFromBackground(QSize& size, const SkinElement* background, SkinnedWindow& window,
                               QLabel* strip, ShapeMode mode);

// Puts an element's pictures, key colour and tip on a button (fresh copies of the pictures).
void ApplySkinElementToButton(SkinButton& button, const SkinElement& element);

// Whole-window opacity: the low byte of alpha, 255 opaque. Shows with a compositor.
void SetWindowOpacity(QWidget* window, int alpha);

}  // namespace skin
