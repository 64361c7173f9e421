// A tiny 3 x 5 digit font drawn with colour quads, for readouts that must show without any
// assets (the frame-rate counter). Knows the digits and '.'; other characters leave a gap.
#pragma once

#include "platform/engine/core/geometry.h"
#include "platform/engine/render/draw_list.h"

namespace engine {

// The width of `text` in design points: every character takes four cells.
float digit_text_width(const char* text, float cell);

// Adds `text` with its lower-left corner at `origin`, each lit cell a `cell`-point square.
void add_digit_text(DrawList& list, Vec2f origin, float cell, const char* text, Color4b color);

}  // namespace engine
