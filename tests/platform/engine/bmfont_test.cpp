/*
 * Feeds engine::parse_bmfont with text held in memory, so neither a font file nor a page picture
 * has to exist. The first test parses a small well-formed font and checks the filled BMFontData
 * through its fields and its glyph and kerning lookups. The second runs a table of damaged texts:
 * for each the parser must return false, leave no glyphs behind and give an error that begins with
 * the name it was passed.
 */
#include "platform/engine/text/bmfont.h"

#include <gtest/gtest.h>

namespace {

// The sample mixes \r\n and \n line ends, runs of spaces between fields, a blank line and quoted
// values with a space inside, so the good case covers all of them.
const char* kFont =
    "info face=\"Round Sans\" size=-32 bold=0 italic=0 charset=\"\" unicode=1 padding=0,0,0,0 "
    "spacing=1,1\r\n"
    "common lineHeight=36 base=28 scaleW=128 scaleH=64 pages=1 packed=0\r\n"
    "page id=0 file=\"round 32.png\"\r\n"
    "chars count=3\n"
    "char id=65   x=0 y=0 width=20 height=24 xoffset=1 yoffset=4 xadvance=22 page=0 chnl=15\n"
    "char id=86   x=21 y=0 width=20 height=24 xoffset=0 yoffset=4 xadvance=21 page=0 chnl=15\n"
    "char id=32   x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=9 page=0 chnl=15\n"
    "\n"
    "kernings count=1\n"
    "kerning first=65 second=86 amount=-3\n";

TEST(BMFont, ReadsInfoCommonPagesGlyphsAndKerning) {
    engine::BMFontData font;
    std::string error;
    ASSERT_TRUE(engine::parse_bmfont(kFont, "f.fnt", font, error)) << error;
    EXPECT_EQ(font.face, "Round Sans");
    // The text says size=-32; the parsed size comes without the sign.
    EXPECT_EQ(font.size, 32);
    EXPECT_EQ(font.line_height, 36);
    EXPECT_EQ(font.base, 28);
    EXPECT_EQ(font.scale_w, 128);
    ASSERT_EQ(font.pages.size(), 1u);
    EXPECT_EQ(font.pages[0], "round 32.png");
    ASSERT_EQ(font.glyphs.size(), 3u);
    const engine::Glyph* v = font.glyph('V');
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->x, 21);
    EXPECT_EQ(v->xadvance, 21);
    EXPECT_EQ(font.glyph('A')->xoffset, 1);
    EXPECT_EQ(font.kerning('A', 'V'), -3);
    // Kerning pairs are ordered: only first=65 second=86 is listed, so the reverse pair gives 0.
    EXPECT_EQ(font.kerning('V', 'A'), 0);
    EXPECT_EQ(font.glyph('Z'), nullptr);
}

TEST(BMFont, BadLinesAreRefusedWithTheLineNumber) {
    const std::string head = "common lineHeight=10 base=8\npage id=0 file=\"a.png\"\n";
    struct Case {
        const char* what;
        std::string text;
        const char* expect;
    } cases[] = {
        {"letters in a number", head + "char id=6x x=0 y=0 width=1 height=1 xadvance=1",
         "line 3: \"id\" is not a number"},
        {"missing field", head + "char id=65 x=0 y=0 width=1 xadvance=1",
         "line 3: missing \"height\""},
        {"negative width", head + "char id=65 x=0 y=0 width=-4 height=1 xadvance=1",
         "\"width\" out of range"},
        {"open quote", "page id=0 file=\"a.png\ncommon lineHeight=1", "line 1: unterminated quote"},
        {"no equals", head + "kerning first 65", "has no value"},
        {"unknown tag", head + "glyph id=1", "unknown line \"glyph\""},
        {"no common", "page id=0 file=a.png\n", "no \"common\" line"},
        {"no page", "common lineHeight=10\n", "no \"page\" line"},
        {"missing page file", "common lineHeight=10\npage id=1 file=b.png\n", "page 0 has no file"},
        {"glyph on absent page", head + "char id=65 x=0 y=0 width=1 height=1 xadvance=1 page=2",
         "page 2, which the font does not have"},
        {"huge page id", head + "page id=99999 file=x.png", "\"id\" out of range"},
        {"binary", std::string("\x00\x01\x02", 3), "unknown line"},
    };
    for (const Case& c : cases) {
        engine::BMFontData font;
        std::string error;
        EXPECT_FALSE(engine::parse_bmfont(c.text, "bad.fnt", font, error)) << c.what;
        // rfind with position 0 can match only at the start, so this checks a prefix.
        EXPECT_EQ(error.rfind("bad.fnt: ", 0), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find(c.expect), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(font.glyphs.empty()) << c.what;
    }
}

}  // namespace
