// Text drawn with a system font through SDL2_ttf, for the rare text button. Font names map to
// the Debian fonts we ship with: "Arial" and other sans names to DejaVu Sans, a path to a .ttf
// file is used as given.
#pragma once

#include <string>

#include "platform/engine/io/image.h"

namespace engine {

// The font file a font name stands for.
std::string system_font_path(const std::string& font_name);

// Draws UTF-8 `text` in white (straight alpha) at `size` points; several lines split at '\n'
// are centred on each other. False with `error` when the font or the text cannot be drawn. An
// empty text gives a 1 x line-height transparent picture.
bool render_system_text(const std::string& text, const std::string& font_name, float size,
                        Image& out, std::string& error);

// Closes the fonts kept open between calls (the app calls it at shutdown).
void close_system_fonts();

}  // namespace engine
