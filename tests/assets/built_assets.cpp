/*
 * Loads built sheets and their pictures into plain structs and cuts single frames out of them.
 * load_sheet parses a property list, texture decodes the picture it names, and frame_pixels copies
 * a frame's rectangle out of that. all_sheets and texture keep their results in function-local
 * statics, so later changes on disk go unseen and the pointers handed out stay valid until the
 * program exits.
 */
#include "tests/assets/built_assets.h"

#include <cstdio>
#include <filesystem>

#include "tools/assetc/manifest.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#pragma GCC diagnostic pop

#include "tools/assetc/picture_read.h"

namespace built {

std::string asset_dir() {
    return RAINFOLD_ASSET_DIR;
}

std::optional<Image> load_image(const std::string& path) {
    Image img;
    if (!assetc::read_picture_rgba(path, img.width, img.height, img.rgba)) return std::nullopt;
    return img;
}

std::optional<Sheet> load_sheet(const std::string& path, std::string& problem) {
    assetc::SheetFile file;
    if (!assetc::read_sheet(path, file, problem)) {
        problem = path + " " + problem;
        return std::nullopt;
    }
    Sheet sheet;
    sheet.path = path;
    sheet.format = file.format;
    // The texture name is taken relative to the property list's own folder: image/a.plist naming
    // a.png gives image/a.png.
    sheet.texture = (std::filesystem::path(path).parent_path() / file.texture_file).string();
    sheet.frames = std::move(file.frames);
    return sheet;
}

const Image* texture(const Sheet& sheet) {
    static std::map<std::string, std::optional<Image>> cache;
    auto it = cache.find(sheet.texture);
    // A failed decode is cached as an empty optional, so it is not tried again.
    if (it == cache.end()) it = cache.emplace(sheet.texture, load_image(sheet.texture)).first;
    return it->second ? &*it->second : nullptr;
}

// The frame must lie wholly inside the texture; nothing is clipped.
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
        if (!assetc::read_manifest(std::string(RAINFOLD_SOURCE_DIR) + "/assets/manifest.txt", m))
            return out;
        for (const std::string& name : m["sheets"]) {
            std::string problem;
            // A sheet that fails to load is left out and its message dropped, so its frames show
            // up later as a null from sheet_of.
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
