// Bitmap fonts (.fnt text).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/text/bmfont.h"

// Feeds the raw bytes to the font parser and ignores its verdict, so only a crash or a sanitizer
// report counts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::BMFontData font;
    std::string error;
    engine::parse_bmfont(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.fnt",
                         font, error);
    return 0;
}
