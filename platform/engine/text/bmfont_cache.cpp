/*
 * Loads a bitmap font and its page textures once per name and keeps it for later callers. A font
 * enters the map only after its data, pages and glyph rectangles have passed, so a failed load is
 * tried afresh on the next call.
 */
#include "platform/engine/text/bmfont_cache.h"

namespace engine {

BMFont::~BMFont() = default;

BMFontCache& BMFontCache::shared() {
    static BMFontCache cache;
    return cache;
}

BMFont* BMFontCache::font(const std::string& name) {
    auto it = fonts_.find(name);
    if (it != fonts_.end()) return it->second;
    const std::string path = resolve_resource_path(name);
    BMFontData data;
    std::string error;
    if (!load_bmfont_file(path, data, error)) {
        last_error_ = error;
        return nullptr;
    }
    const size_t slash = name.find_last_of('/');
    // Page files are looked up beside the font: "fonts/a.fnt" with page "a.png" asks for
    // "fonts/a.png".
    const std::string folder = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    auto font = RefPtr<BMFont>::adopt(new BMFont());
    font->path_ = path;
    for (size_t i = 0; i < data.pages.size(); ++i) {
        Texture* t = TextureCache::shared().add_image(folder + data.pages[i]);
        if (!t) {
            last_error_ =
                path + ": page " + std::to_string(i) + ": " + TextureCache::shared().last_error();
            return nullptr;
        }
        font->pages_.emplace_back(t);
    }
    for (const auto& [id, g] : data.glyphs) {
        const Texture* t = font->pages_[g.page];
        // parse_bmfont caps each number at 65536, so these sums fit an int.
        if (g.x + g.width > t->width() || g.y + g.height > t->height()) {
            last_error_ = path + ": glyph " + std::to_string(id) + " lies outside its " +
                          std::to_string(t->width()) + "x" + std::to_string(t->height()) + " page";
            return nullptr;
        }
    }
    font->data_ = std::move(data);
    fonts_.emplace(name, font);
    // The map's reference keeps the font alive after the local one ends.
    return font;
}

void BMFontCache::remove_all() {
    fonts_.clear();
}

}  // namespace engine
