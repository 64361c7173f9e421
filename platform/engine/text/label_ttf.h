// System-font labels: a sprite showing text drawn with a system font (see system_font.h), for
// the rare text button. Changing the text draws it again.
#pragma once

#include <string>

#include "platform/engine/sprites/sprite.h"

namespace engine {

class LabelTTF : public Sprite {
public:
    // Autoreleased; null (and logged) when the font cannot draw.
    static LabelTTF* create(const std::string& text, const std::string& font_name, float size);
    void set_string(const std::string& text);
    const std::string& string() const { return text_; }
    const std::string& font_name() const { return font_name_; }
    float font_size() const { return size_; }

private:
    LabelTTF() = default;
    bool redraw();
    std::string text_;
    std::string font_name_;
    float size_ = 0;
};

}  // namespace engine
