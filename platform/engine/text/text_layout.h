// Placing the glyphs of a bitmap font: lines split at '\n' (and, with a width limit, at spaces),
// kerning between neighbours, alignment of each line in the text's box. Coordinates are node
// space with y up and the origin at the box's lower-left corner.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/io/plist.h"
#include "platform/engine/text/bmfont.h"

namespace engine {

enum class TextAlignment { Left, Center, Right };

struct PlacedGlyph {
    uint32_t id = 0;
    int page = 0;
    Rectf source;  // pixels on the page, y down
    Rectf box;     // where it is drawn: x, y = lower-left corner
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    Vec2f size;  // the text's box: widest line x (number of lines x line height)
    int lines = 0;
};

// Characters the font lacks are skipped; invalid UTF-8 bytes count as missing characters.
// `max_width` <= 0 means no limit.
void layout_text(const BMFontData& font, std::string_view utf8, float max_width,
                 TextAlignment alignment, Vec2f image_offset, TextLayout& out);

// Decodes UTF-8; an invalid byte gives U+FFFD.
void decode_utf8(std::string_view text, std::u32string& out);

}  // namespace engine
