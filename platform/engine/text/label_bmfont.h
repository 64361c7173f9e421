// Bitmap-font labels: text drawn glyph by glyph from a ".fnt" font's pages. The content size is
// the text's box (widest line by number of lines times the line height), so the anchor centres
// the text as a whole.
#pragma once

#include <string>

#include "platform/engine/scene/node.h"
#include "platform/engine/text/bmfont_cache.h"
#include "platform/engine/text/text_layout.h"

namespace engine {

class LabelBMFont : public Node {
public:
    // Autoreleased; null (with BMFontCache::shared().last_error() saying why) when the font
    // cannot be loaded. `width` <= 0 means no wrapping.
    static LabelBMFont* create(const std::string& text, const std::string& fnt_file,
                               float width = -1, TextAlignment alignment = TextAlignment::Left,
                               Vec2f image_offset = {0, 0});
    ~LabelBMFont() override;

    void set_string(const std::string& text);
    const std::string& string() const { return text_; }
    void set_alignment(TextAlignment alignment);
    TextAlignment alignment() const { return alignment_; }
    void set_width(float width);
    BMFont* font() const { return font_; }
    const TextLayout& layout() const { return layout_; }
    // Kept for callers that ask; pictures carry straight alpha, so it changes nothing.
    void set_opacity_modify_rgb(bool on) { opacity_modify_rgb_ = on; }
    bool is_opacity_modify_rgb() const { return opacity_modify_rgb_; }

    void draw(DrawList& list, const Affine& world) override;

private:
    LabelBMFont() = default;
    void relayout();

    RefPtr<BMFont> font_;
    std::string text_;
    float width_ = -1;
    TextAlignment alignment_ = TextAlignment::Left;
    Vec2f image_offset_;
    TextLayout layout_;
    bool opacity_modify_rgb_ = false;
};

}  // namespace engine
