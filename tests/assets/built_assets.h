// Reading the built asset files for the asset tests: sprite-sheet property
// lists, images and bitmap fonts, straight from the files (pugixml, stb_image),
// so these tests do not depend on the engine's own readers.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/assetc/sheet_reader.h"

namespace built {

std::string asset_dir();

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    unsigned char alpha(int x, int y) const {
        return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3];
    }
};
std::optional<Image> load_image(const std::string& path);

using Frame = assetc::SheetEntry;

struct Sheet {
    std::string path;
    int format = -1;
    std::string texture;  // full path
    std::map<std::string, Frame> frames;
    // Design point the game records for the trimmed twin "K1": offset + sourceSize / 2.
    static double point_x(const Frame& f) { return f.point_x(); }
    static double point_y(const Frame& f) { return f.point_y(); }
};
// Empty optional and a message when the file is not a sheet property list.
std::optional<Sheet> load_sheet(const std::string& path, std::string& problem);

// The sheet's texture, decoded once (null when it does not decode).
const Image* texture(const Sheet& sheet);

// The pixels of one frame cut out of its sheet's texture.
Image frame_pixels(const Image& texture, const Frame& f);

// All sheets of the manifest, loaded once.
const std::map<std::string, Sheet>& all_sheets();
// The sheet holding the frame, or null.
const Sheet* sheet_of(const std::string& frame);

}  // namespace built
