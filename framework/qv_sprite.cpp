/*
 * Frames go into table_, which keeps the states and their timing, and the sprite shows whichever
 * frame the table names as current. Both ways of adding a frame end in addFrame, which also starts
 * the per-frame update once there is something to animate. update() advances the table, refreshes
 * the picture and then runs the callback that came due. Text sprites bypass the table for their
 * picture: setString renders the text into a texture of its own.
 */
#include "framework/qv_sprite.h"

#include <cstring>
#include <utility>

#include "framework/qv_init.h"
#include "framework/qv_layout.h"
#include "framework/qv_plist.h"
#include "framework/qv_report.h"
#include "platform/engine/render/sprite_frame.h"
#include "platform/engine/render/texture.h"
#include "platform/engine/text/system_font.h"

namespace {
bool ends_in_one(const char* name) {
    // Null counts as empty, and the length test keeps the index below from reaching before the
    // string.
    size_t n = name ? std::strlen(name) : 0;
    return n > 0 && name[n - 1] == '1';
}
}  // namespace

QvSprite::QvSprite() {
    qv_init();
}

QvSprite::~QvSprite() = default;

QvSprite* QvSprite::qvcreate(const char*, int) {
    QvSprite* sprite = new QvSprite();
    sprite->autorelease();
    return sprite;
}

QvSprite* QvSprite::qvcreate(const char* file, int line, const char* plist, const char* frame) {
    QvSprite* sprite = qvcreate(file, line);
    sprite->__addState(file, line, plist, "a", frame, 0.5f);
    return sprite;
}

QvSprite* QvSprite::qvcreate(const char*, int, const char* text, const char* font, float size,
                             engine::Color3b colour) {
    QvSprite* sprite = new QvSprite();
    sprite->initText(text, font, size, colour);
    sprite->autorelease();
    return sprite;
}

void QvSprite::__addState(const char*, int, const char* plist, const char* state, const char* frame,
                          float delay, engine::Ref* target, SEL_QvSprite selector) {
    std::string sheet = plist ? plist : "";
    if (sheet.empty() && frame) {
        const char* found = qv_get_plist_for_png(frame);
        if (found) sheet = found;
    }
    // The sheet has to be added before the lookup below, which finds only frames already in the
    // cache.
    if (!sheet.empty()) qv_add_plist(sheet.c_str(), -1, -1);
    engine::SpriteFrame* sprite_frame =
        frame ? engine::SpriteFrameCache::shared().frame(frame) : nullptr;
    if (!sprite_frame) {
        // A frame that no loaded sheet holds is a broken asset: say which, and stop. When its
        // sheet could not load its picture, that is the real fault.
        const std::string fault =
            sheet.empty() ? "" : QvPositionsOfPlist::shareQvPositionsOfPlist()->pictureFault(sheet);
        if (!fault.empty())
            qv_report_gbk_fatal("",
                                "QvSprite: the frame \"%s\" cannot be shown: the sheet %s has no "
                                "usable picture (%s).",
                                frame ? frame : "(null)", sheet.c_str(), fault.c_str());
        qv_report_gbk_fatal("", "QvSprite: the frame \"%s\" is in no loaded sprite sheet (%s).",
                            frame ? frame : "(null)",
                            sheet.empty() ? "none registered" : sheet.c_str());
    }
    // Read before addFrame, which gives the table its first state; afterwards the first frame
    // could not be told from later ones.
    const bool had_state = table_.hasState();
    addFrame(state, sprite_frame, delay, QvStateTable::Callback{target, selector});
    engine::Vec2f at = position();
    // Only the first frame places the sprite, and only while it still stands at 0, 0, so a
    // position set earlier is kept. A frame name ending in 1 uses that frame's own point, any
    // other name qv_design_mm().
    if (!had_state && at.x == 0 && at.y == 0) {
        if (ends_in_one(frame)) {
            engine::Vec2f p = qv_point_of(frame);
            set_position(qv_pos(p.x, p.y));
        } else {
            set_position(qv_design_mm());
        }
    }
}

void QvSprite::addStateFrame(const char* state, engine::SpriteFrame* frame, float delay) {
    if (frame) addFrame(state, frame, delay, QvStateTable::Callback{});
}

void QvSprite::addFrame(const char* state, engine::SpriteFrame* frame, float delay,
                        QvStateTable::Callback callback) {
    // The second frame of the sprite makes it an animation.
    if (table_.recordCount() == 3 && !updating_) {
        updating_ = true;
        schedule_update();
    }
    const bool had_state = table_.hasState();
    table_.add(state, frame, delay, std::move(callback));
    // The first frame appears at once; later ones wait for update() or setStateName.
    if (!had_state) showCurrent();
}

void QvSprite::setStateName(const char* name) {
    // When the table does not accept the name, the picture stays as it is.
    if (table_.select(name)) showCurrent();
}

void QvSprite::setStateCallBack(const char* name, engine::Ref* target, SEL_QvSprite selector) {
    table_.setWrapCallback(name, QvStateTable::Callback{target, selector});
}

void QvSprite::showCurrent() {
    // Without a current frame the old picture stays, but the flip is still applied.
    if (engine::SpriteFrame* frame = table_.currentFrame()) set_sprite_frame(frame);
    set_flip_x(table_.mirror());
}

void QvSprite::update(float dt) {
    QvStateTable::Callback run;
    if (!table_.update(dt, run)) return;
    // The new frame is shown before the callback runs, so anything the callback changes on the
    // sprite comes last.
    showCurrent();
    if (!run) return;
    // The callback may drop the last other reference to this sprite (remove it from its
    // parent, say): keep it and the target alive until the call returns.
    // `run` holds the target.
    engine::RefPtr<QvSprite> self(this);
    (run.target.get()->*run.selector)(this);
}

void QvSprite::initText(const char* text, const char* font, float size, engine::Color3b colour) {
    text_ = text ? text : "";
    fontName_ = font ? font : "";
    fontSize_ = size;
    isText_ = true;
    // isText_, the font and the size must be set by now: setString does nothing on a sprite not
    // marked as text, and it renders with those fields.
    setString(text_.c_str());
    set_color(colour);
}

void QvSprite::setString(const char* text) {
    if (!isText_) return;
    text_ = text ? text : "";
    engine::Image image;
    std::string error;
    if (!engine::render_system_text(text_, fontName_, fontSize_, image, error)) {
        qv_report_utf8("", "QvSprite: %s", error.c_str());
        // A failed rendering leaves the previous texture in place, although text_ already holds
        // the new text.
        return;
    }
    engine::RefPtr<engine::Texture> texture = engine::Texture::make(std::move(image));
    if (!texture) return;
    set_texture(texture, engine::Rectf{0, 0, static_cast<float>(texture->width()),
                                       static_cast<float>(texture->height())});
}

void QvSprite::draw(engine::DrawList& list, const engine::Affine& world) {
    // A state sprite is drawn as its state says, whatever flip was set on it since.
    set_flip_x(table_.mirror());
    engine::Sprite::draw(list, world);
}

QvSprite* QvSprite::clone() const {
    QvSprite* copy;
    if (isText_) {
        copy = qvcreate(nullptr, 0, text_.c_str(), fontName_.c_str(), fontSize_, color());
    } else {
        copy = qvcreate(nullptr, 0);
        // Replays the frames with their delays and callbacks through addFrame, which needs no
        // sheet lookup and does not place the copy; the position is copied at the end for both
        // kinds.
        for (const QvStateTable::FrameCopy& f : table_.frames()) {
            copy->addFrame(f.state.c_str(), f.frame, f.delay, f.callback);
        }
    }
    copy->set_position(position());
    return copy;
}
