/*
 * Draws a string with a system font into a picture and shows it as the sprite's texture, on
 * creation and again each time the text changes.
 */
#include "platform/engine/text/label_ttf.h"

#include <SDL.h>

#include "platform/engine/core/log.h"
#include "platform/engine/text/system_font.h"

namespace engine {

LabelTTF* LabelTTF::create(const std::string& text, const std::string& font_name, float size) {
    auto* label = new LabelTTF();
    label->autorelease();
    label->text_ = text;
    label->font_name_ = font_name;
    label->size_ = size;
    return label->redraw() ? label : nullptr;
}

bool LabelTTF::redraw() {
    Image image;
    std::string error;
    if (!render_system_text(text_, font_name_, size_, image, error)) {
        engine::log_warning("label: %s", error.c_str());
        return false;
    }
    const Rectf rect{0, 0, static_cast<float>(image.width), static_cast<float>(image.height)};
    // The rect was measured first because the move hands the picture to the texture and leaves
    // `image` unfit to read.
    set_texture(Texture::make(std::move(image), PixelFormat::RGBA8888), rect);
    return true;
}

void LabelTTF::set_string(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    redraw();
}

}  // namespace engine
