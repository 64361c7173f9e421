// Bitmap fonts, then what the labels do with one: texts laid out in every alignment, with and
// without a width to wrap at.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/text/bmfont.h"
#include "platform/engine/text/text_layout.h"

// Parses the input as a font and, if that succeeds, lays out six fixed texts in three alignments
// and three widths, 54 layouts in all. Inputs the parser rejects end early.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::BMFontData font;
    std::string error;
    if (!engine::parse_bmfont(std::string_view(reinterpret_cast<const char*>(data), size),
                              "fuzz.fnt", font, error))
        return 0;
    static const std::string_view texts[] = {
        "Thank You.",
        "0123456789 X40 $0.99 FREE",
        "Level 18\nof 18\n\n",
        "a very long line of words that must wrap somewhere sensible",
        "\xff\xfe broken \xe2\x82",
        ""};
    const engine::TextAlignment alignments[] = {
        engine::TextAlignment::Left, engine::TextAlignment::Center, engine::TextAlignment::Right};
    for (std::string_view text : texts)
        for (engine::TextAlignment a : alignments)
            for (float width : {0.0f, 1.0f, 200.0f}) {
                engine::TextLayout layout;
                engine::layout_text(font, text, width, a, {0, 0}, layout);
                // A character takes at least one byte, so glyphs may not outnumber bytes; the
                // empty text must give none.
                if (layout.glyphs.size() > text.size()) __builtin_trap();
            }
    return 0;
}
