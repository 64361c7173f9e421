// The screens around play, reached through the real start-up: helpers to open a screen, find
// its layer and its buttons, and read what it shows.
#pragma once

#include <string>
#include <vector>

#include "framework/qv_label_bmfont.h"
#include "framework/qv_layout.h"
#include "framework/qv_menu.h"
#include "framework/qv_msg.h"
#include "framework/qv_sprite.h"
#include "game/play/block_play.h"
#include "platform/engine/render/sprite_frame.h"
#include "tests/app/title_fixture.h"

namespace testing_app {

class ScreensRun : public TitleRun {
protected:
    void SetUp() override {
        TitleRun::SetUp();
        messages().clear();
        qv_set_msg_clock(nullptr);
        qv_set_msg_presenter([](const char*, const char* text) { messages().push_back(text); });
    }
    void TearDown() override {
        qv_set_msg_presenter(nullptr);
        TitleRun::TearDown();
    }
    // Message boxes shown since the test began (a box within half a second of the last one
    // goes to the log only, so tests that count them leave time between them).
    static std::vector<std::string>& messages() {
        static std::vector<std::string> shown;
        return shown;
    }

    // Replaces the running screen with `scene` and lets it settle on screen.
    void open(QvScene* scene) {
        qv_replace_scene_from_normal(scene);
        seconds(0.1f);
    }
    template <class T>
    T* layer() {
        return scene() ? dynamic_cast<T*>(scene()->getSceneLayer()) : nullptr;
    }
    // The first button under `root` whose tag is `tag`.
    static QvMenu* button(engine::Node* root, int tag) {
        return static_cast<QvMenu*>(test_support::find_node(root, [tag](engine::Node* n) {
            return n->tag() == tag && dynamic_cast<QvMenu*>(n) != nullptr;
        }));
    }
    // The button standing where the sheet places `frame` (screens' fixed buttons).
    static QvMenu* button_at(engine::Node* root, const char* frame) {
        engine::Vec2f at = qv_point_of(frame);
        engine::Vec2f place = qv_pos(at.x, at.y);
        return static_cast<QvMenu*>(test_support::find_node(root, [place](engine::Node* n) {
            return dynamic_cast<QvMenu*>(n) && n->position() == place;
        }));
    }
    static std::string text_of(engine::Node* n) {
        auto* label = dynamic_cast<QvLabelBMFont*>(n);
        return label ? label->getString() : "<not a label>";
    }
    static bool shows_frame(engine::Node* n, const char* frame) {
        auto* sprite = dynamic_cast<engine::Sprite*>(n);
        return sprite && sprite->sprite_frame() &&
               sprite->sprite_frame() == engine::SpriteFrameCache::shared().frame(frame);
    }
    // Frames until a scene change with its 0.5 s slide is over.
    void after_slide() { seconds(0.6f); }
};

}  // namespace testing_app
