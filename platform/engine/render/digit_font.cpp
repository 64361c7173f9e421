/*
 * Draws text as small squares: each character picks a 15-bit mask, and each set bit becomes one
 * rectangle in the draw list. The pen moves four cells per character, three for the glyph and one
 * as a gap, even for characters without a glyph, so the measured width matches the drawn advance
 * and includes the last gap.
 */
#include "platform/engine/render/digit_font.h"

#include <cstdint>
#include <cstring>

namespace engine {

namespace {
// One glyph a number: bit 14 is the top-left cell, then rows top to bottom, three cells each.
constexpr uint16_t kGlyphs[11] = {0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9, 0x79CF,
                                  0x79EF, 0x7249, 0x7BEF, 0x7BCF, 0x0002};

int glyph_of(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c == '.') return 10;
    return -1;
}
}  // namespace

float digit_text_width(const char* text, float cell) {
    return static_cast<float>(std::strlen(text)) * cell * 4;
}

void add_digit_text(DrawList& list, Vec2f origin, float cell, const char* text, Color4b color) {
    float x = origin.x;
    for (const char* p = text; *p; ++p, x += cell * 4) {
        const int g = glyph_of(*p);
        if (g < 0) continue;
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col) {
                if (!(kGlyphs[g] >> (14 - (row * 3 + col)) & 1)) continue;
                // Rows count from the top but y grows upwards, so row 0 sits four cells above the
                // origin.
                Affine at{1, 0, 0, 1, x + col * cell, origin.y + (4 - row) * cell};
                list.add_color_rect(at, {cell, cell}, color);
            }
    }
}

}  // namespace engine
