// The ready-go countdown that opens every game, the clock (its label; the speed and time-goal
// rules it applies every frame are fall_speed.cpp's and time_goal.cpp's) and the progress bar
// of the level-based types.
#include <algorithm>
#include <cstdio>

#include "framework/qv_label_bmfont.h"
#include "framework/qv_layout.h"
#include "framework/qv_menu.h"
#include "framework/qv_sprite.h"
#include "game/play/block_play.h"
#include "game/play/play_view.h"
#include "game/record/page_data.h"
#include "platform/engine/core/log.h"
#include "platform/engine/scene/actions.h"
#include "platform/engine/sprites/progress_timer.h"

// Holds the game still and runs the countdown as one sequence on the layer: "ready" at 0 s, "go"
// at 0.92 s, end_ready at 1.54 s. What is stopped here, the buttons, tick and clock, end_ready
// starts again.
void Block_play::ready_go(float) {
    using namespace engine;
    dim_layer->set_opacity(177);
    buttonEnable(false);
    stop_tick();
    stop_clock();

    QvSprite* ready = QvSprite::qvcreate(nullptr, 0, nullptr, "00.png");
    add_child(ready, 4, kTagReady);
    ready->set_position(built_centre());
    ready->set_scale(0.01f);
    QvSprite* go = QvSprite::qvcreate(nullptr, 0, nullptr, "01.png");
    add_child(go, 4, kTagGo);
    go->set_position(built_centre());
    go->set_scale(0.01f);
    // Hidden until its turn, as even at a scale of 0.01 it would otherwise be on screen during
    // "ready".
    go->set_visible(false);

    run_action(Sequence::create(
        {CallFunc::create([this, ready] { ready_scale_ani(ready); }), DelayTime::create(0.92f),
         CallFunc::create([this, go] { go_scale_ani(go); }), DelayTime::create(0.62f),
         CallFunc::create([this] { end_ready(); })}));
}

void Block_play::ready_scale_ani(engine::Node* sprite) {
    using namespace engine;
    sprite->set_visible(true);
    sprite->run_action(Sequence::create({ScaleTo::create(0.3f, 1.3f), ScaleTo::create(0.3f, 1.8f),
                                         ScaleTo::create(0.3f, 0.01f),
                                         CallFunc::create_with_node(this, &Block_play::hide_sp)}));
    schedule_once(&Block_play::ready_sound, 0.3f);
}

// Growing takes 0.8 s while end_ready follows 0.62 s after the start, so the picture fades out
// over the first moments of play. The fade is a separate action so that it overlaps the last
// scaling.
void Block_play::go_scale_ani(engine::Node* sprite) {
    using namespace engine;
    sprite->set_visible(true);
    sprite->run_action(Sequence::create({ScaleTo::create(0.3f, 1.3f), ScaleTo::create(0.3f, 1.5f),
                                         ScaleTo::create(0.2f, 1.9f),
                                         CallFunc::create_with_node(this, &Block_play::hide_sp)}));
    sprite->run_action(Sequence::create({DelayTime::create(0.6f), FadeOut::create(0.2f)}));
    schedule_once(&Block_play::go_sound, 0.9f);
}

void Block_play::ready_sound(float) {
    effect_sound("sound/ready.wav");
}

void Block_play::go_sound(float) {
    effect_sound("sound/go.wav");
}

void Block_play::hide_sp(engine::Node* node) {
    node->set_visible(false);
}

void Block_play::end_ready() {
    // A game that has already ended keeps its dimmed screen and disabled buttons; without this
    // test the countdown's end would bring it back to life under its overlay.
    if (play_state == kLost || play_state == kWon) return;
    dim_layer->set_opacity(0);
    buttonEnable(true);
    start_clock();
    start_tick();
    // Only games with a progress bar have something to reset.
    if (progress_bar) progress_bar->set_percentage(0);
    play_state = kPlaying;
    engine::log_debug("go: the countdown is over");
}

// One step of the clock. The time is advanced first, so that the speed rule, the time goal and the
// label all work from the same moment.
void Block_play::times(float dt) {
    if (level_based()) set_counter_text(record().coins);
    auto_disable_func_button();
    clock_time += dt;
    // Cut, not rounded: 59.98 seconds still count as 59.
    clock_seconds = static_cast<int32_t>(clock_time);

    apply_speed_rule();
    if (time_is_up()) {
        show_clock_label();  // the time is up: 0:00, not the last second left
        end_at_time_goal();
        // The time goal may have ended the game, and then the label is left as drawn above.
        if (play_state == kLost || play_state == kWon) return;
    }
    show_clock_label();
}

void Block_play::show_clock_label() {
    if (!painting()) return;
    const int seconds = Play_view(*this).whole_seconds();
    // Level-based games count down and the classic one counts up. The floor of 0 keeps a clock
    // that has run past the limit from showing a negative time; 65 seconds show as 1:05.
    const int shown = std::max(0, level_based() ? kLevelSeconds - seconds : seconds);
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", shown / 60, shown % 60);
    // The label is made anew each time, so the old one has to go first or the times would pile up
    // over one another.
    remove_child_by_tag(kTagClock);
    QvLabelBMFont* label = QvLabelBMFont::create(text, "MFont/cg-32.fnt");
    label->set_position(clock_box->position() + engine::Vec2f{-6, -clock_box->content_size().y});
    label->setColor(engine::Color3b{255, 255, 255});
    add_child(label, 2, kTagClock);
}

// Needs rotate_button for its place, so init_main comes first. The change rate has no x part, so
// the bar fills along its height alone.
void Block_play::init_process_bar() {
    QvSprite* sprite = QvSprite::qvcreate(nullptr, 0, nullptr, "p6-12-01.png1");
    engine::ProgressTimer* bar = engine::ProgressTimer::create(sprite);
    bar->set_position(rotate_button->position() + engine::Vec2f{-2.2f, -33});
    bar->set_type(engine::ProgressTimer::Type::Bar);
    bar->set_midpoint(engine::Vec2f{0, 1});
    bar->set_bar_change_rate(engine::Vec2f{0, 1});
    bar->set_percentage(0);
    add_child(bar, 2, kTagProgress);
    progress_bar = bar;
}
