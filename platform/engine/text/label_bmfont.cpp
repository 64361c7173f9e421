/*
 * Lays out text in a bitmap font and draws each placed glyph as a quad. A change of text, width or
 * alignment ends in relayout, which refreshes layout_ and the content size; draw only reads that
 * layout and applies the current colour and opacity.
 */
#include "platform/engine/text/label_bmfont.h"

#include "platform/engine/render/draw_list.h"
#include "platform/engine/sprites/sprite.h"

namespace engine {

LabelBMFont* LabelBMFont::create(const std::string& text, const std::string& fnt_file, float width,
                                 TextAlignment alignment, Vec2f image_offset) {
    BMFont* font = BMFontCache::shared().font(fnt_file);
    if (!font) return nullptr;
    auto* label = new LabelBMFont();
    label->autorelease();
    label->font_ = font;
    label->width_ = width;
    label->alignment_ = alignment;
    label->image_offset_ = image_offset;
    label->set_anchor_point({0.5f, 0.5f});
    // Set directly because set_string returns early when the text is unchanged, which would leave
    // a label created with empty text without a layout.
    label->text_ = text;
    label->relayout();
    return label;
}

LabelBMFont::~LabelBMFont() = default;

void LabelBMFont::relayout() {
    layout_text(font_->data(), text_, width_, alignment_, image_offset_, layout_);
    set_content_size(layout_.size);
}

void LabelBMFont::set_string(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}

void LabelBMFont::set_alignment(TextAlignment alignment) {
    alignment_ = alignment;
    relayout();
}

void LabelBMFont::set_width(float width) {
    width_ = width;
    relayout();
}

void LabelBMFont::draw(DrawList& list, const Affine& world) {
    const Color3b color = displayed_color();
    const uint8_t opacity = displayed_opacity();
    for (const PlacedGlyph& g : layout_.glyphs) {
        Texture* page = font_->page(g.page);
        if (!page) continue;
        const FrameGeometry f{g.source,      false,         {0, 0}, {g.source.w, g.source.h},
                              page->width(), page->height()};
        SpriteQuad q = sprite_quad(f, false, false);
        // The frame has no trim offset, so the box position is the only shift that puts the glyph
        // in its place in the label.
        for (TexVertex& v : q.v) v.pos = v.pos + Vec2f{g.box.x, g.box.y};
        Sprite::emit_quad(list, page, BlendMode::Alpha, q, world, color, opacity);
    }
}

}  // namespace engine
