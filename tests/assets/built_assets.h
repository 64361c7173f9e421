// Reading the built asset files for the asset tests: sprite-sheet property
// lists, images and bitmap fonts, straight from the files (pugixml, stb_image),
// so these tests do not depend on the engine's own readers.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace built {

std::string asset_dir();

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  unsigned char alpha(int x, int y) const { return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3]; }
};
std::optional<Image> load_image(const std::string& path);

struct Frame {
  int x = 0, y = 0, w = 0, h = 0;  // rectangle in the texture
  double offset_x = 0, offset_y = 0;
  double source_w = 0, source_h = 0;
  bool rotated = false;
};

struct Sheet {
  std::string path;
  int format = -1;
  std::string texture;  // full path
  std::map<std::string, Frame> frames;
  // Design point the game records for the trimmed twin "K1": offset + sourceSize / 2.
  static double point_x(const Frame& f) { return f.offset_x + f.source_w / 2; }
  static double point_y(const Frame& f) { return f.offset_y + f.source_h / 2; }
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
