/*
 * Checks where layout_text places glyphs, using a small hand-made font whose metrics can be added
 * up by hand. Both tests refill one TextLayout call after call, so nothing of the previous text
 * may remain in it. Boxes have y up from the bottom of the whole text.
 */
#include "platform/engine/text/text_layout.h"

#include <gtest/gtest.h>

namespace {

engine::BMFontData test_font() {
    engine::BMFontData f;
    f.line_height = 30;
    f.base = 24;
    f.pages = {"p.png"};
    auto add = [&](uint32_t id, int x, int w, int h, int xo, int yo, int adv) {
        engine::Glyph g;
        g.id = id, g.x = x, g.width = w, g.height = h, g.xoffset = xo, g.yoffset = yo,
        g.xadvance = adv;
        f.glyphs[id] = g;
    };
    add('A', 0, 20, 24, 1, 4, 22);
    add('V', 21, 20, 24, 0, 4, 21);
    add(' ', 0, 0, 0, 0, 0, 9);
    add(0x00E9, 42, 10, 20, 0, 8, 11);  // é
    // The key holds the first character in the upper 32 bits and the second in the lower, so AV
    // and VA are different entries.
    f.kernings[(uint64_t{'A'} << 32) | 'V'] = -3;
    return f;
}

TEST(TextLayout, KerningOffsetsAndContentSize) {
    const engine::BMFontData font = test_font();
    engine::TextLayout t;
    engine::layout_text(font, "AV", -1, engine::TextAlignment::Left, {}, t);
    ASSERT_EQ(t.glyphs.size(), 2u);
    EXPECT_FLOAT_EQ(t.size.x, 22 - 3 + 21);
    EXPECT_FLOAT_EQ(t.size.y, 30);
    EXPECT_FLOAT_EQ(t.glyphs[0].box.x, 1);
    // The glyph's top sits yoffset below the line's top, with y up.
    EXPECT_FLOAT_EQ(t.glyphs[0].box.y, 30 - 4 - 24);
    EXPECT_FLOAT_EQ(t.glyphs[1].box.x, 22 - 3);
    EXPECT_FLOAT_EQ(t.glyphs[1].source.x, 21);

    engine::layout_text(font, "VA", -1, engine::TextAlignment::Left, {}, t);
    EXPECT_FLOAT_EQ(t.size.x, 43) << "kerning applies to its ordered pair only";

    // UTF-8, a missing character and a bad byte are skipped without harm.
    engine::layout_text(font, "A\xC3\xA9Z\xFF", -1, engine::TextAlignment::Left, {}, t);
    ASSERT_EQ(t.glyphs.size(), 2u);
    EXPECT_EQ(t.glyphs[1].id, 0x00E9u);
    EXPECT_FLOAT_EQ(t.size.x, 33);
}

TEST(TextLayout, LinesAlignAndWrap) {
    const engine::BMFontData font = test_font();
    engine::TextLayout t;
    engine::layout_text(font, "AVA\nA", -1, engine::TextAlignment::Center, {}, t);
    EXPECT_EQ(t.lines, 2);
    EXPECT_FLOAT_EQ(t.size.y, 60);
    const float wide = 22 - 3 + 21 + 22;
    EXPECT_FLOAT_EQ(t.size.x, wide);
    ASSERT_EQ(t.glyphs.size(), 4u);
    // The lines are 62 and 22 wide, so the second starts at (62 - 22) / 2 = 20, and A's xoffset
    // makes it 21.
    EXPECT_FLOAT_EQ(t.glyphs[3].box.x, (wide - 22) / 2 + 1) << "second line centred";
    EXPECT_FLOAT_EQ(t.glyphs[3].box.y, 30 - 4 - 24) << "second line below the first";

    engine::layout_text(font, "AV", -1, engine::TextAlignment::Left, {5, -2}, t);
    EXPECT_FLOAT_EQ(t.glyphs[0].box.x, 6);
    EXPECT_FLOAT_EQ(t.glyphs[0].box.y, 0);

    // AA is 44 wide and "AA AA" is 44 + 9 + 44 = 97, over the limit of 50, so each word gets its
    // own line. The size of 44 shows that the space at a break is not counted.
    engine::layout_text(font, "AA AA AA", 50, engine::TextAlignment::Right, {}, t);
    EXPECT_EQ(t.lines, 3);
    EXPECT_FLOAT_EQ(t.size.x, 44);
}

}  // namespace
