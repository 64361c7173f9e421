// Loaded bitmap fonts: the ".fnt" data with its page textures, shared by every label that uses
// the same file.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/engine/core/ref.h"
#include "platform/engine/render/texture.h"
#include "platform/engine/text/bmfont.h"

namespace engine {

class BMFont : public Ref {
public:
    ~BMFont() override;
    const BMFontData& data() const { return data_; }
    Texture* page(int i) const {
        return i >= 0 && static_cast<size_t>(i) < pages_.size() ? pages_[i] : nullptr;
    }
    const std::string& path() const { return path_; }

private:
    friend class BMFontCache;
    BMFont() = default;
    BMFontData data_;
    std::vector<RefPtr<Texture>> pages_;
    std::string path_;
};

class BMFontCache {
public:
    static BMFontCache& shared();
    // Loads `name` (a resource name) and its pages, or returns the loaded font. Null on failure,
    // with last_error() naming the file and the fault (a bad line, a missing page, a glyph
    // outside its page).
    BMFont* font(const std::string& name);
    void remove_all();
    const std::string& last_error() const { return last_error_; }

private:
    std::map<std::string, RefPtr<BMFont>> fonts_;
    std::string last_error_;
};

}  // namespace engine
