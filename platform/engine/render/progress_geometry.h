// The part of a sprite that a progress timer shows, as fractions of the sprite's box (0..1 on
// each axis, y up).
//
// Bar: along each axis the visible extent is (1 - rate) + rate * percent / 100, centred on the
// midpoint and shifted back inside the box where it would leave it. So rate (1, 0) with
// midpoint (0, y) grows from the left edge, midpoint (1, y) from the right edge, and rate (0, 1)
// with midpoint (x, 0) from the bottom.
// Radial: the area swept clockwise from twelve o'clock around the midpoint (counter-clockwise
// when reversed), as a fan of triangles.
#pragma once

#include <vector>

#include "platform/engine/io/plist.h"

namespace engine {

Rectf progress_bar_fraction(float percent, Vec2f midpoint, Vec2f rate);

// The outline of the swept area: the midpoint first, then the boundary points in sweep order.
// Empty at 0 %. Triangles are (0, i, i + 1).
std::vector<Vec2f> progress_radial_fan(float percent, Vec2f midpoint, bool reverse);

}  // namespace engine
