/*
 * Builds the pause panel over a greyed picture and carries out its buttons. init lays every piece
 * out against the panel, and the buttons then either leave through the scene stack or flip the
 * sound switch in the shared game record. The sound mark mirrors that record, so init and do_sound
 * must set it by the same rule.
 */
#include "game/play/block_pause.h"

#include "framework/qv_layout.h"
#include "framework/qv_nodes.h"
#include "framework/qv_screen_sprite.h"
#include "game/play/play_routes.h"
#include "game/record/page_data.h"
#include "platform/engine/sprites/sprite.h"

namespace {
constexpr float kSlide = 0.5f, kGap = 8;
constexpr const char* kPanel = "p7-01.png1";
}  // namespace

QvScene* Block_Pause::__scene1() {
    return qv_scene1<Block_Pause>("Block_Pause", &Block_Pause::qv_clone);
}
QvScene* Block_Pause::qv_clone() {
    return __scene1();
}
QvScene* Block_Pause::__scene2(const char* file, int line) {
    return qv_scene2(file, line, &Block_Pause::qv_clone);
}

bool Block_Pause::init() {
    engine::Sprite* picture = qv_screen_sprite();
    picture->set_color(kGrey);
    add_child(picture);
    picture_ = picture;
    QvSprite* panel = qv_add_sprite(this, kPanel);
    // Takes the frame names as well as the nodes, so each piece is positioned relative to the
    // panel and no coordinates are written here.
    auto place = [panel](const char* frame, engine::Node* node) {
        qv_a_to_b(kPanel, panel, frame, node);
        return node;
    };
    place("p7-02.png1", qv_add_sprite(this, "p7-02.png1"));
    place("p7-03.png1", qv_add_button(this, "p7-03.png1", &Block_Pause::back_to_level));
    place("p7-04.png1", qv_add_button(this, "p7-04.png1", &Block_Pause::do_sound));
    sound_off_ = qv_add_sprite(this, "p7-05.png1");
    place("p7-05.png1", sound_off_);
    // The mark means sound off, so it is hidden when the record has sound on. Visibility and
    // opacity change together, here and in do_sound.
    if (PageData::shareData()->sound_on != 0) {
        sound_off_->set_visible(false);
        sound_off_->set_opacity(0);
    }
    place("p7-06.png1", qv_add_button(this, "p7-06.png1", &Block_Pause::resetGame));
    QvMenu* resume = qv_add_button(this, "p7-07.png1", &Block_Pause::resumeGame);
    place("p7-07.png1", resume);
    // Resume is where the focus starts, and what back and Start do.
    resume->setFocusRoles(QV_FOCUS_FIRST | QV_FOCUS_BACK | QV_FOCUS_START);
    return true;
}

// P reaches resumeGame only through the Start role that init gives the resume button.
void Block_Pause::key_pressed(engine::Key key) {
    QvLayer::key_pressed(key == engine::Key::P ? engine::Key::PadStart : key);
}

void Block_Pause::resumeGame(QvMenu*) {
    __qv_find_scene_in_statck("Block_play");
    __qv_pop_scene(nullptr, 0);
}

// The name must match the one Block_play registers for its scene; if it cannot be popped to, the
// button does nothing.
void Block_Pause::resetGame(QvMenu*) {
    if (__qv_can_pop_to("Block_play"))
        __qv_pop_to(nullptr, 0, "Block_play", true, nullptr, SLIDE_NORMAL, 0, 0);
}

// Type 0 has no levels and goes to the main menu, while types such as 3 ask for the level list.
// Without a route the pause screen stays.
void Block_Pause::back_to_level(QvMenu*) {
    qv_init();
    const Play_routes& routes = play_routes();
    QvCloneFunc to = PageData::shareData()->game_type != 0 ? routes.or_main_menu(routes.levels)
                                                           : routes.main_menu;
    if (to) qv_replace_scene_from_left(to(), kSlide, kGap);
}

void Block_Pause::do_sound(QvMenu*) {
    Game_record* record = PageData::shareData();
    if (record->sound_on != 0) {
        record->sound_on = 0;
        PageData::save();
        sound_off_->set_visible(true);
        sound_off_->set_opacity(255);
    } else {
        record->sound_on = 1;
        PageData::save();
        sound_off_->set_visible(false);
        sound_off_->set_opacity(0);
    }
    PageData::save();
}
