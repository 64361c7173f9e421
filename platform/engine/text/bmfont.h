// Bitmap fonts in the common text ".fnt" format: lines "info", "common", "page", "chars",
// "char", "kernings" and "kerning", each a tag followed by key=value pairs (values may be quoted).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

struct Glyph {
    uint32_t id = 0;
    int x = 0, y = 0, width = 0, height = 0;  // place on the page, pixels, y down
    int xoffset = 0, yoffset = 0;             // from the pen position to the glyph's top-left
    int xadvance = 0;
    int page = 0;
};

struct BMFontData {
    std::string face;
    int size = 0;
    int line_height = 0;
    int base = 0;
    int scale_w = 0, scale_h = 0;
    std::vector<std::string> pages;  // file names as written, index = page id
    std::unordered_map<uint32_t, Glyph> glyphs;
    std::unordered_map<uint64_t, int> kernings;

    const Glyph* glyph(uint32_t id) const {
        auto it = glyphs.find(id);
        return it == glyphs.end() ? nullptr : &it->second;
    }
    int kerning(uint32_t first, uint32_t second) const {
        auto it = kernings.find((static_cast<uint64_t>(first) << 32) | second);
        return it == kernings.end() ? 0 : it->second;
    }
};

inline constexpr size_t kMaxFntBytes = 8u << 20;
inline constexpr int kMaxFntPages = 64;
inline constexpr size_t kMaxFntGlyphs = 1u << 17;

// Parses the text of a ".fnt" file. Errors name `name`, the line and what is wrong with it.
bool parse_bmfont(std::string_view text, const std::string& name, BMFontData& out,
                  std::string& error);
bool load_bmfont_file(const std::string& path, BMFontData& out, std::string& error);

}  // namespace engine
