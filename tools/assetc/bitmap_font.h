// Rasterising the game's bitmap fonts: every printable ASCII character, filled
// with a light vertical gradient and ringed by a dark outline, packed into one
// page and described in the text .fnt format.
#pragma once

#include <string>
#include <vector>

namespace assetc {

// The face name the .fnt files carry, whatever fonts their glyphs come from.
inline constexpr const char* kFaceName = "Rainfold Lettering";

struct FontRecipe {
    std::vector<std::string> faces;  // first face that has a glyph wins
    int size = 32;                   // nominal size in points (= pixels)
    double outline = 0.07;           // outline radius as a fraction of the size
    unsigned top_rgb = 0xffffff, bottom_rgb = 0xdcd6ff, outline_rgb = 0x1c1540;
};

// Writes <out_dir>/<name>.fnt and <out_dir>/<name>.png. Throws on failure.
void build_font(const FontRecipe& recipe, const std::string& out_dir, const std::string& name);

}  // namespace assetc
