#include "tests/assets/built_assets.h"

#include <cstdio>
#include <filesystem>
#include <pugixml.hpp>

#include "tools/assetc/manifest.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace built {

std::string asset_dir() { return RAINFOLD_ASSET_DIR; }

std::optional<Image> load_image(const std::string& path) {
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) return std::nullopt;
  Image img;
  img.width = w;
  img.height = h;
  img.rgba.assign(data, data + static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  return img;
}

namespace {

pugi::xml_node value_of(pugi::xml_node dict, const char* key) {
  for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
    if (std::string(k.text().get()) == key) return k.next_sibling();
  }
  return {};
}

// "{a,b}" or "{{a,b},{c,d}}": the numbers in order.
std::vector<double> numbers(const char* s) {
  std::vector<double> out;
  std::string cur;
  for (const char* p = s; *p; ++p) {
    if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '.' || *p == 'e') {
      cur += *p;
    } else if (!cur.empty()) {
      out.push_back(std::stod(cur));
      cur.clear();
    }
  }
  if (!cur.empty()) out.push_back(std::stod(cur));
  return out;
}

}  // namespace

std::optional<Sheet> load_sheet(const std::string& path, std::string& problem) {
  pugi::xml_document doc;
  if (!doc.load_file(path.c_str())) {
    problem = path + " is not readable XML";
    return std::nullopt;
  }
  pugi::xml_node top = doc.child("plist").child("dict");
  pugi::xml_node frames = value_of(top, "frames"), meta = value_of(top, "metadata");
  if (std::string(frames.name()) != "dict" || std::string(meta.name()) != "dict") {
    problem = path + " has no frames or metadata dictionary";
    return std::nullopt;
  }
  Sheet sheet;
  sheet.path = path;
  sheet.format = value_of(meta, "format").text().as_int(-1);
  sheet.texture = (std::filesystem::path(path).parent_path() / value_of(meta, "textureFileName").text().get()).string();
  for (pugi::xml_node k = frames.child("key"); k; k = k.next_sibling("key")) {
    pugi::xml_node d = k.next_sibling("dict");
    std::vector<double> r = numbers(value_of(d, "frame").text().get());
    std::vector<double> o = numbers(value_of(d, "offset").text().get());
    std::vector<double> s = numbers(value_of(d, "sourceSize").text().get());
    if (r.size() != 4 || o.size() != 2 || s.size() != 2) {
      problem = path + ": frame " + k.text().get() + " lacks frame, offset or sourceSize";
      return std::nullopt;
    }
    Frame f;
    f.x = static_cast<int>(r[0]);
    f.y = static_cast<int>(r[1]);
    f.w = static_cast<int>(r[2]);
    f.h = static_cast<int>(r[3]);
    f.offset_x = o[0];
    f.offset_y = o[1];
    f.source_w = s[0];
    f.source_h = s[1];
    f.rotated = std::string(value_of(d, "rotated").name()) == "true";
    if (!sheet.frames.emplace(k.text().get(), f).second) {
      problem = path + ": frame " + k.text().get() + " is listed twice";
      return std::nullopt;
    }
  }
  return sheet;
}

const Image* texture(const Sheet& sheet) {
  static std::map<std::string, std::optional<Image>> cache;
  auto it = cache.find(sheet.texture);
  if (it == cache.end()) it = cache.emplace(sheet.texture, load_image(sheet.texture)).first;
  return it->second ? &*it->second : nullptr;
}

Image frame_pixels(const Image& texture, const Frame& f) {
  Image out;
  out.width = f.w;
  out.height = f.h;
  out.rgba.resize(static_cast<size_t>(f.w) * f.h * 4);
  for (int y = 0; y < f.h; ++y) {
    for (int x = 0; x < f.w; ++x) {
      for (int c = 0; c < 4; ++c) {
        out.rgba[(static_cast<size_t>(y) * f.w + x) * 4 + c] =
            texture.rgba[(static_cast<size_t>(f.y + y) * texture.width + f.x + x) * 4 + c];
      }
    }
  }
  return out;
}

const std::map<std::string, Sheet>& all_sheets() {
  static const std::map<std::string, Sheet> sheets = [] {
    std::map<std::string, Sheet> out;
    assetc::Manifest m;
    if (!assetc::read_manifest(std::string(RAINFOLD_SOURCE_DIR) + "/assets/manifest.txt", m)) return out;
    for (const std::string& name : m["sheets"]) {
      std::string problem;
      if (auto s = load_sheet(asset_dir() + "/" + name, problem)) out.emplace(name, *s);
    }
    return out;
  }();
  return sheets;
}

const Sheet* sheet_of(const std::string& frame) {
  for (const auto& [name, sheet] : all_sheets()) {
    if (sheet.frames.count(frame)) return &sheet;
  }
  return nullptr;
}

}  // namespace built
