#pragma once

#include "SkinElementTable.h"

// Keeping the player inside the usable screen area, and docking to its edges.

// A rectangle on the screen, in the same form as a skin's rectangles.
using ScreenRect = skin::SkinRect;

// Edges a window touches, as a bit set.
enum DockedEdge : unsigned { kDockedLeft = 1, kDockedTop = 2, kDockedRight = 4, kDockedBottom = 8 };

// Moves `rect` (keeping its size) back inside `workArea` and returns the edges it now rests
// on: a left or top at or beyond the area's edge is set to it; a right or bottom that
// reaches the area's edge puts the rectangle against it.
unsigned ClampToWorkArea(ScreenRect& rect, const ScreenRect& workArea);

// Puts `rect` (keeping its size) back against the edges it was docked to, so a window that
// changed size stays docked.
ScreenRect ApplyDockedEdges(const ScreenRect& rect, unsigned edges, const ScreenRect& workArea);

// The saved position clamped to the screen: negative values become 0, values beyond the
// screen's size become that size.
int ClampSavedCoordinate(int value, int screenSize);
