// Numbers and short texts in bitmap fonts. The wrapper keeps its content size equal to the
// text's and applies a per-font vertical correction to its anchor, so fonts whose glyph boxes sit
// high or low still centre with the ordinary anchor (0.5, 0.5).
#pragma once

#include <string>

#include "framework/qv_fnt_anchor.h"
#include "platform/engine/scene/node.h"
#include "platform/engine/text/label_bmfont.h"

// The standard font files.
extern const char* const QV_FNT_32;
extern const char* const QV_FNT_64;
extern const char* const QV_FNT_128;

class QvLabelBMFont : public engine::Node {
public:
    using Alignment = engine::TextAlignment;

    // The form the game uses: no width limit, left alignment, no image offset.
    static QvLabelBMFont* create(const char* text, const char* fnt);
    static QvLabelBMFont* _create(const char* text, const char* fnt, float width,
                                  Alignment alignment, engine::Vec2f image_offset);
    ~QvLabelBMFont() override;

    bool initWithString(const char* text, const char* fnt, float width, Alignment alignment,
                        engine::Vec2f image_offset);
    void setAlignment(Alignment alignment);
    void _assignFileLineFromStack(const char*, int) {}
    void setString(const char* text, bool flag);
    void setString(const char* text);
    const std::string& getString() const;
    void setColor(engine::Color3b colour);
    engine::Color3b getColor() const;
    uint8_t getOpacity() const;
    void setOpacity(uint8_t opacity);
    void setOpacityModifyRGB(bool flag);
    bool isOpacityModifyRGB() const;
    void setAnchorDeltaY(float delta);
    float getAnchorDeltaY() const { return anchorDeltaY_; }

    // The anchor a caller set, without the font's correction; the node itself stores (and
    // draws with) the corrected one.
    engine::Vec2f getAnchorPoint() const;
    void setAnchorPoint(engine::Vec2f anchor) { set_anchor_point(anchor); }
    void set_anchor_point(engine::Vec2f anchor) override;

    engine::LabelBMFont* innerLabel() const { return label_; }

private:
    engine::RefPtr<engine::LabelBMFont> label_;
    float anchorDeltaY_ = 0;
};
