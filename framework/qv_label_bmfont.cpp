/*
 * Wraps an engine bitmap-font label as the child of a plain node and forwards text, colour,
 * opacity and alignment to it. initWithString builds the child and pins its corner to the
 * wrapper's, so the wrapper's own box and anchor place the text. A change of text copies the
 * child's new size back, and anchors set by callers pass through an override that adds the font's
 * correction. Until the child exists, the text and colour setters do nothing and the getters
 * return defaults.
 */
#include "framework/qv_label_bmfont.h"

#include "framework/qv_report.h"

#include "platform/engine/text/label_bmfont.h"

const char* const QV_FNT_32 = "MFont/cg-32.fnt";
const char* const QV_FNT_64 = "MFont/cg-64.fnt";
const char* const QV_FNT_128 = "MFont/cg-128.fnt";

QvLabelBMFont* QvLabelBMFont::create(const char* text, const char* fnt) {
    return _create(text, fnt, -1, engine::TextAlignment::Left, engine::Vec2f{0, 0});
}

QvLabelBMFont* QvLabelBMFont::_create(const char* text, const char* fnt, float width,
                                      Alignment alignment, engine::Vec2f image_offset) {
    QvLabelBMFont* label = new QvLabelBMFont();
    label->initWithString(text, fnt, width, alignment, image_offset);
    label->autorelease();
    return label;
}

QvLabelBMFont::~QvLabelBMFont() = default;

bool QvLabelBMFont::initWithString(const char* text, const char* fnt, float width,
                                   Alignment alignment, engine::Vec2f image_offset) {
    engine::LabelBMFont* inner = engine::LabelBMFont::create(text ? text : "", fnt ? fnt : "",
                                                             width, alignment, image_offset);
    if (!inner) {
        // A font the game names but cannot load is a broken install: say which, and stop.
        qv_report_gbk_fatal("", "QvLabelBMFont: the font \"%s\" cannot be used: %s",
                            fnt ? fnt : "(null)",
                            engine::BMFontCache::shared().last_error().c_str());
    }
    // A second init replaces the child, so the old text does not stay drawn under the new one.
    if (label_) remove_child(label_, true);
    label_ = inner;
    // The correction must be zero while the plain centre anchor is stored through the base class;
    // setAnchorDeltaY below then reads back exactly (0.5, 0.5) and adds the new font's correction
    // to it.
    anchorDeltaY_ = 0;
    engine::Node::set_anchor_point(engine::Vec2f{0.5f, 0.5f});
    set_content_size(label_->content_size());
    label_->set_anchor_point(engine::Vec2f{0, 0});
    label_->set_position(engine::Vec2f{0, 0});
    add_child(label_);
    setAnchorDeltaY(qv_getFNTanchorDeltaY(fnt ? fnt : ""));
    return true;
}

void QvLabelBMFont::setAlignment(Alignment alignment) {
    if (label_) label_->set_alignment(alignment);
}

void QvLabelBMFont::setString(const char* text, bool) {
    setString(text);
}

void QvLabelBMFont::setString(const char* text) {
    if (!label_) return;
    label_->set_string(text ? text : "");
    set_content_size(label_->content_size());
}

const std::string& QvLabelBMFont::getString() const {
    // The function returns a reference, so the fallback has to outlive the call.
    static const std::string empty;
    return label_ ? label_->string() : empty;
}

void QvLabelBMFont::setColor(engine::Color3b colour) {
    if (label_) label_->set_color(colour);
}
engine::Color3b QvLabelBMFont::getColor() const {
    return label_ ? label_->color() : engine::Color3b{255, 255, 255};
}
uint8_t QvLabelBMFont::getOpacity() const {
    return label_ ? label_->opacity() : 255;
}
void QvLabelBMFont::setOpacity(uint8_t opacity) {
    if (label_) label_->set_opacity(opacity);
}
void QvLabelBMFont::setOpacityModifyRGB(bool flag) {
    if (label_) label_->set_opacity_modify_rgb(flag);
}
bool QvLabelBMFont::isOpacityModifyRGB() const {
    return label_ && label_->is_opacity_modify_rgb();
}

// The caller's anchor is read before the correction changes, since getAnchorPoint subtracts the
// current one. Going from 0.1 to 0.2 with a stored y of 0.6 reads 0.5 and stores 0.7; read
// afterwards it would give 0.4 and leave the node where it was.
void QvLabelBMFont::setAnchorDeltaY(float delta) {
    engine::Vec2f anchor = getAnchorPoint();
    anchorDeltaY_ = delta;
    setAnchorPoint(anchor);
}

engine::Vec2f QvLabelBMFont::getAnchorPoint() const {
    engine::Vec2f a = anchor_point();
    return engine::Vec2f{a.x, a.y - anchorDeltaY_};
}

void QvLabelBMFont::set_anchor_point(engine::Vec2f anchor) {
    engine::Node::set_anchor_point(engine::Vec2f{anchor.x, anchor.y + anchorDeltaY_});
}
