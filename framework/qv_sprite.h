// QvSprite: the framework's sprite with named animation states. A state is a named sequence of
// sprite-sheet frames, each shown for its own delay; selecting a state restarts it at its first
// frame, the sprite then loops through the frames by itself, and callbacks may run when a given
// frame comes up or when the state wraps around. Screens use it for animations and as a lookup
// of appearances (one-frame states switched by name). A second kind shows a system-font text.
#pragma once

#include <string>

#include "framework/qv_state_table.h"
#include "platform/engine/sprites/sprite.h"

class QvSprite : public engine::Sprite {
public:
    static constexpr size_t kMaxStateName = QvStateTable::kMaxStateName;

    // An empty sprite without states.
    static QvSprite* qvcreate(const char* file, int line);
    // A sprite with one state "a" holding `frame` for 0.5 s; `plist` may be null.
    static QvSprite* qvcreate(const char* file, int line, const char* plist, const char* frame);
    // A text drawn in white with a system font, then tinted `colour`. It has no states.
    static QvSprite* qvcreate(const char* file, int line, const char* text, const char* font,
                              float size, engine::Color3b colour);

    // The engine's forms without the calling site build nothing: a state sprite comes only from
    // qvcreate, never a plain engine sprite passing for one.
    static QvSprite* create() { return nullptr; }
    static QvSprite* create(const char*, const char*) { return nullptr; }
    static QvSprite* create(const char*, const char*, float, engine::Color3b) { return nullptr; }
    static QvSprite* create_with_frame_name(const std::string&) { return nullptr; }
    static QvSprite* create_with_frame(engine::SpriteFrame*) { return nullptr; }
    static QvSprite* create_with_texture(engine::Texture*) { return nullptr; }
    static QvSprite* create_with_texture(engine::Texture*, const engine::Rectf&, bool = false) {
        return nullptr;
    }
    static QvSprite* create_with_file(const std::string&) { return nullptr; }

    QvSprite();
    ~QvSprite() override;

    // Appends `frame` to `state` with `delay` seconds and an optional callback run when the
    // frame comes up. A null or empty `plist` means the sheet registered for the frame.
    void __addState(const char* file, int line, const char* plist, const char* state,
                    const char* frame, float delay, engine::Ref* target = nullptr,
                    SEL_QvSprite selector = nullptr);

    // Appends a frame already looked up (painters that build many sprites of the same frames
    // look them up once): as __addState, without the sheet and name lookups, and without
    // placing the sprite.
    void addStateFrame(const char* state, engine::SpriteFrame* frame, float delay);

    // Without the calling site nothing is added; frames go in through __addState.
    void addState(const char*, const char*, const char*, float, engine::Ref* = nullptr,
                  SEL_QvSprite = nullptr) {}

    void setStateName(const char* name);
    // The callback run each time the state wraps around to its first frame.
    void setStateCallBack(const char* name, engine::Ref* target, SEL_QvSprite selector);
    const std::string& getStateName() const { return table_.currentName(); }
    int getFrameIndex() const { return table_.frameIndex(); }
    // Frames of the named state, 0 when there is none; null names the current state.
    int getFrameCount(const char* name) const { return table_.frameCount(name); }
    bool isAnimating() const { return updating_; }

    // For a text sprite: shows a new text.
    void setString(const char* text);

    QvSprite* clone() const;

    void update(float dt) override;
    void draw(engine::DrawList& list, const engine::Affine& world) override;

private:
    void addFrame(const char* state, engine::SpriteFrame* frame, float delay,
                  QvStateTable::Callback callback);
    void showCurrent();
    void initText(const char* text, const char* font, float size, engine::Color3b colour);

    QvStateTable table_;
    bool updating_ = false;
    bool isText_ = false;
    std::string text_;
    std::string fontName_;
    float fontSize_ = 0;
};
