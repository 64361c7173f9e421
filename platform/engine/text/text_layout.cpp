/*
 * Turns UTF-8 text into glyph boxes for a bitmap font. The bytes are decoded to code points, the
 * code points are cut into lines, and each line is measured and then placed by a second walk with
 * the same advance and kerning rules. Measuring and placing must stay in step, or aligned lines
 * would drift from the box computed for them. No state is kept between calls; results go to the
 * caller's output object, which is cleared first.
 */
#include "platform/engine/text/text_layout.h"

#include <algorithm>

namespace engine {

void decode_utf8(std::string_view s, std::u32string& out) {
    out.clear();
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80)
            cp = c;
        else if ((c & 0xE0) == 0xC0)
            cp = c & 0x1F, extra = 1;
        else if ((c & 0xF0) == 0xE0)
            cp = c & 0x0F, extra = 2;
        else if ((c & 0xF8) == 0xF0)
            cp = c & 0x07, extra = 3;
        else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            // A sequence cut short by the end of the text or by a byte that is not 10xxxxxx is
            // rejected. For E2 82 AC the loop builds 0x2, 0x82, then 0x20AC.
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            // Only the lead byte is skipped, so decoding resumes at the very next byte: E2 82 41
            // gives U+FFFD twice and then 'A', and the good letter is not swallowed.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
}

namespace {
// Width of one run of characters with kerning.
float run_width(const BMFontData& font, const std::u32string& text, size_t from, size_t to) {
    float pen = 0;
    uint32_t prev = 0;
    for (size_t i = from; i < to; ++i) {
        const Glyph* g = font.glyph(text[i]);
        // A missing glyph leaves `prev` alone, so its neighbours are kerned as if they touched.
        // The placing loop below does the same.
        if (!g) continue;
        if (prev) pen += static_cast<float>(font.kerning(prev, text[i]));
        pen += static_cast<float>(g->xadvance);
        prev = text[i];
    }
    return pen;
}
}  // namespace

void layout_text(const BMFontData& font, std::string_view utf8, float max_width,
                 TextAlignment alignment, Vec2f image_offset, TextLayout& out) {
    out.glyphs.clear();
    out.size = {};
    out.lines = 0;
    std::u32string text;
    decode_utf8(utf8, text);

    // Break into lines: at '\n', and before a word that would pass the width limit.
    struct Line {
        size_t from, to;
    };
    std::vector<Line> lines;
    size_t start = 0;
    // Running one past the end closes the last line too, so an empty text still gives one line of
    // zero width.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == U'\n') {
            size_t from = start;
            if (max_width > 0) {
                size_t last_break = std::u32string::npos;
                for (size_t j = from; j < i; ++j) {
                    if (text[j] == U' ') last_break = j;
                    // With advances of 10, no kerning and a limit of 50, "aa bbb cc" passes the
                    // limit at the third 'b' (60) and is cut at the space before it, which is
                    // dropped. A word with no space before it on its line stays whole, even past
                    // the limit.
                    if (run_width(font, text, from, j + 1) > max_width &&
                        last_break != std::u32string::npos && last_break > from) {
                        lines.push_back({from, last_break});
                        from = last_break + 1;
                        last_break = std::u32string::npos;
                    }
                }
            }
            lines.push_back({from, i});
            start = i + 1;
        }
    }
    const float line_height = static_cast<float>(font.line_height);
    std::vector<float> widths;
    float widest = 0;
    for (const Line& l : lines) {
        widths.push_back(run_width(font, text, l.from, l.to));
        widest = std::max(widest, widths.back());
    }
    out.lines = static_cast<int>(lines.size());
    out.size = {widest, line_height * static_cast<float>(lines.size())};
    for (size_t n = 0; n < lines.size(); ++n) {
        float pen = 0;
        if (alignment == TextAlignment::Center) pen = (widest - widths[n]) * 0.5f;
        if (alignment == TextAlignment::Right) pen = widest - widths[n];
        // Lines go down from the top of the box. With two lines of height 20 the first top is 40,
        // and a glyph with yoffset 3 and height 12 gets y = 25.
        const float top = out.size.y - line_height * static_cast<float>(n);
        uint32_t prev = 0;
        for (size_t i = lines[n].from; i < lines[n].to; ++i) {
            const Glyph* g = font.glyph(text[i]);
            if (!g) continue;
            if (prev) pen += static_cast<float>(font.kerning(prev, text[i]));
            prev = text[i];
            // Glyphs without a picture, such as a usual space, move the pen but are not placed.
            if (g->width > 0 && g->height > 0) {
                PlacedGlyph p;
                p.id = g->id;
                p.page = g->page;
                p.source = {static_cast<float>(g->x), static_cast<float>(g->y),
                            static_cast<float>(g->width), static_cast<float>(g->height)};
                const float x = pen + static_cast<float>(g->xoffset) + image_offset.x;
                const float y = top - static_cast<float>(g->yoffset) -
                                static_cast<float>(g->height) + image_offset.y;
                p.box = {x, y, static_cast<float>(g->width), static_cast<float>(g->height)};
                out.glyphs.push_back(p);
            }
            pen += static_cast<float>(g->xadvance);
        }
    }
}

}  // namespace engine
