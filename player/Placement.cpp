/*
 * Geometry helpers that keep the player inside the screen's work area. ClampToWorkArea pushes a
 * rectangle back in and reports the edges it rests on as a bit set, ApplyDockedEdges later uses
 * that set to re-pin a resized rectangle, and ClampSavedCoordinate bounds a stored position.
 */
#include "Placement.h"

#include <algorithm>

unsigned ClampToWorkArea(ScreenRect& rect, const ScreenRect& workArea) {
  const int width = rect.Width();
  const int height = rect.Height();
  unsigned edges = 0;
  if (rect.left <= workArea.left) {
    rect.left = workArea.left;
    rect.right = rect.left + width;
    edges |= kDockedLeft;
  }
  if (rect.top <= workArea.top) {
    rect.top = workArea.top;
    rect.bottom = rect.top + height;
    edges |= kDockedTop;
  }
  // Right and bottom are checked after left and top, so an oversized rectangle ends flush right:
  // with area 0..100 and rect -10..110, left becomes 0 and right 120, then right becomes 100 and
  // left -20, with both bits set.
  if (rect.right >= workArea.right) {
    rect.right = workArea.right;
    rect.left = rect.right - width;
    edges |= kDockedRight;
  }
  if (rect.bottom >= workArea.bottom) {
    rect.bottom = workArea.bottom;
    rect.top = rect.bottom - height;
    edges |= kDockedBottom;
  }
  return edges;
}

ScreenRect ApplyDockedEdges(const ScreenRect& rect, unsigned edges, const ScreenRect& workArea) {
  ScreenRect out = rect;
  const int width = rect.Width();
  const int height = rect.Height();
  if (edges & kDockedLeft) out.left = workArea.left;
  if (edges & kDockedTop) out.top = workArea.top;
  // Right overrides left and bottom overrides top when both bits are set, because these lines come
  // later.
  if (edges & kDockedRight) out.left = workArea.right - width;
  if (edges & kDockedBottom) out.top = workArea.bottom - height;
  out.right = out.left + width;
  out.bottom = out.top + height;
  return out;
}

int ClampSavedCoordinate(int value, int screenSize) {
  // The std::max keeps the upper bound from falling below the lower one when the screen size is
  // negative, which std::clamp requires.
  return std::clamp(value, 0, std::max(0, screenSize));
}
