/*
 * Lays out the title screen, plays its entrance and sends taps on to the other screens and
 * services. init() places the pieces at rest, then moves or shrinks some of them and animates them
 * back. Two one-shot timers follow: BG adds decorations after one second and start_breathing
 * begins the idle motion after four. The latter also sets entrance_done_, by which take_over_from
 * decides whether a rebuilt title jumps to the finished state.
 */
#include "game/screens/block_main.h"

#include <cstdio>

#include "framework/qv_init.h"
#include "framework/qv_layout.h"
#include "framework/qv_menu.h"
#include "framework/qv_screen.h"
#include "framework/qv_sprite.h"
#include "game/record/page_data.h"
#include "game/screens/block_help.h"
#include "game/screens/block_type_sel.h"
#include "game/screens/play_start.h"
#include "game/screens/screen_parts.h"
#include "platform/engine/render/sprite_frame.h"
#include "platform/engine/render/texture.h"
#include "platform/engine/scene/actions.h"
#include "services/qv_bridge.h"

using namespace screens;

namespace {

// Scale by 1.1 and back, then rest; `first_wait` staggers the small buttons.
engine::Action* pulse(float first_wait) {
    using namespace engine;
    // Scaling by 1.1 and then by 1/1.1 returns to the starting size, so rounds do not add up. The
    // first wait is part of the repeated sequence and comes back every round: a wait of 1 makes a
    // round of 8.2 seconds, a wait of 4 one of 11.2.
    return RepeatForever::create(Sequence::create(
        {DelayTime::create(first_wait), ScaleBy::create(0.5f, 1.1f),
         ScaleBy::create(0.5f, 1 / 1.1f), DelayTime::create(0.2f), DelayTime::create(6)}));
}

// From a tiny dot to a bounce past full size and back.
engine::Action* pop_in(float first_wait) {
    using namespace engine;
    // ScaleTo aims at a fixed size, so the tiny start is the caller's part: init() sets the scale
    // to 0.01 before running this. The motion ends at full size 0.3 seconds after the wait.
    return Sequence::create(
        {DelayTime::create(first_wait), ScaleTo::create(0.2f, 1.3f), ScaleTo::create(0.1f, 1.0f)});
}

// The privacy picture is a plain image, not part of a sheet: give it a frame name so the
// button can be made like every other.
void ensure_privacy_frame() {
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::shared();
    // The cache is shared, so when the title is built again the frame is found here and the
    // picture is not added twice.
    if (cache.frame(Block_Main::kPrivacyFrame)) return;
    engine::Texture* texture = engine::TextureCache::shared().add_image("image/privacy_policy.png");
    if (!texture) return;  // QvMenu reports the missing frame by name
    engine::Rectf whole{0, 0, static_cast<float>(texture->width()),
                        static_cast<float>(texture->height())};
    cache.add_frame(engine::SpriteFrame::make(texture, whole), Block_Main::kPrivacyFrame);
}

}  // namespace

QvScene* Block_Main::__scene1() {
    return qv_scene1<Block_Main>("Block_Main", &Block_Main::qv_clone);
}

QvScene* Block_Main::qv_clone() {
    return __scene1();
}

QvScene* Block_Main::__scene2(const char* file, int line) {
    return qv_scene2(file, line, &Block_Main::qv_clone);
}

bool Block_Main::init() {
    using namespace engine;
    qv_add_sprite(this, "p1-01.png");
    titleA_ = qv_add_sprite(this, "p1-02.png1");
    titleB_ = qv_add_sprite(this, "p1-03.png1");

    char name[32];
    for (int type = 0; type < 4; ++type) {
        // Types 0 to 3 use p1-04.png1 to p1-07.png1. The type is also passed as the button's tag,
        // which do_play turns back into a game type.
        std::snprintf(name, sizeof name, "p1-0%d.png1", type + 4);
        QvMenu* button = qv_add_button(this, name, &Block_Main::do_play, type, 1);
        // Kids and Unblock come in from the right, Classic and Speed from the left.
        Vec2f home = button->position();
        types_[type] = button;
        if (type == 0) button->setFocusRoles(QV_FOCUS_FIRST);
        // Kept because the next line moves the button 600 points aside; both the slide and
        // skip_entrance need the resting place.
        homes_[type] = home;
        button->set_position(home.x + (type % 2 == 1 ? 600 : -600), home.y);
        button->run_action(Sequence::create({DelayTime::create(0.5f), MoveTo::create(0.5f, home)}));
    }
    qv_add_button(this, "p1-08.png1", &Block_Main::do_Share, kTagShare);
    qv_add_button(this, "p1-11.png1", &Block_Main::do_MoreApps, kTagMoreApps);
    qv_add_button(this, "p1-12.png1", &Block_Main::do_help, kTagHelp);
    qv_add_button(this, "p1-09.png1", &Block_Main::do_sound, kTagSound);
    QvSprite* mark = qv_add_sprite(this, "p1-10.png1", kTagSoundOff);
    // The mark mirrors the saved switch.
    bool silent = PageData::shareData()->sound_on == 0;
    // Visibility and opacity are set together here and in do_sound; a change to one place has to
    // be made in the other.
    mark->set_visible(silent);
    mark->set_opacity(silent ? 255 : 0);

    // Nowhere to send the player: no button. The others keep their places, where hands (and
    // scripts) know them.
    if (!qv_has_moreapps()) child_by_tag(kTagMoreApps)->set_visible(false);
    // The waits come from the tags: 10, 20, 30 and 40 give 1, 2, 3 and 4 seconds.
    for (int tag : {kTagShare, kTagSound, kTagMoreApps, kTagHelp})
        child_by_tag(tag)->run_action(pulse(tag / 10.0f));
    // The same wait as the sound button, whose tag 20 gives 2 seconds, so the mark and the button
    // under it swell together. It runs even while the mark is hidden, so the two are still in step
    // when sound is switched off later.
    mark->run_action(pulse(2));

    schedule_once(&Block_Main::BG, 1);
    titleA_->set_scale(0.01f);
    titleA_->run_action(pop_in(0.5f));
    titleB_->set_scale(0.01f);
    titleB_->run_action(pop_in(1.0f));
    // Four seconds leaves both pop-ins finished, the later one at 1.3 seconds, so the breathing
    // does not compete with them over the scale.
    schedule_once(&Block_Main::start_breathing, 4);

    // Must come before the button is created, which looks its picture up by this frame name.
    ensure_privacy_frame();
    QvMenu* privacy =
        QvMenu::create(nullptr, kPrivacyFrame, this,
                       menu_new_selector(nullptr, 0, nullptr, &Block_Main::do_privacy));
    privacy->set_position(qv_pos_at(0.63, 0.03));
    add_child(privacy, kPrivacyZ);
    return true;
}

void Block_Main::BG(float) {
    const qv::ScopedView built_for(built_view());  // they join what init() placed
    char name[32];
    for (int i = 13; i <= 15; ++i) {
        std::snprintf(name, sizeof name, "p1-%02d.png1", i);
        qv_add_sprite(this, name);
    }
}

void Block_Main::start_breathing(float) {
    using namespace engine;
    // Set at the start of the idle motion, not in init(): a title rebuilt before this moment plays
    // its entrance from the beginning.
    entrance_done_ = true;
    // A large finite count in place of an endless repeat, so that it can stand inside a sequence.
    // One breath takes 3 seconds, and 100000 of them last about 83 hours.
    titleA_->run_action(Sequence::create(
        {DelayTime::create(0.5f),
         Repeat::create(
             Sequence::create({ScaleTo::create(1.8f, 1.0f, 0.98f), ScaleTo::create(1.2f, 0.95f)}),
             100000)}));
    // Builds a new sequence at every call, so the two wobbles in a round are separate actions. A
    // round lasts 0.9 + 5 + 0.9 + 3 = 9.8 seconds.
    auto wobble = [] {
        return Sequence::create({ScaleTo::create(0.3f, 1.1f), ScaleTo::create(0.3f, 0.9f),
                                 ScaleTo::create(0.3f, 1.0f)});
    };
    // A sequence cannot hold an endless action, so the endless wobble starts from a call.
    QvSprite* b = titleB_;
    titleB_->run_action(Sequence::create(
        {DelayTime::create(1.3f), CallFunc::create([b, wobble] {
             b->run_action(RepeatForever::create(Sequence::create(
                 {wobble(), DelayTime::create(5), wobble(), DelayTime::create(3)})));
         })}));
}

void Block_Main::take_over_from(QvLayer* previous) {
    auto* old = dynamic_cast<Block_Main*>(previous);
    if (old && old->entrance_done_) skip_entrance();
}

void Block_Main::skip_entrance() {
    for (int type = 0; type < 4; ++type) {
        // The actions are stopped before the position is set; a slide still running would move the
        // button again.
        types_[type]->stop_all_actions();
        types_[type]->set_position(homes_[type]);
    }
    for (QvSprite* title : {titleA_, titleB_}) {
        title->stop_all_actions();
        title->set_scale(1);
    }
    // Both timers are cancelled before their methods are called by hand. Left running, they would
    // add the decorations a second time and start a second set of title motions.
    unschedule(&Block_Main::BG);
    unschedule(&Block_Main::start_breathing);
    BG(0);
    start_breathing(0);
}

void Block_Main::do_play(QvMenu* button) {
    int type = button->tag();
    PageData::shareData()->game_type = static_cast<uint8_t>(type);
    PageData::save();
    // Type 0 has no packs or levels to choose from and goes straight into play. The type is saved
    // first because the pack screen reads it from the record.
    if (type == 0)
        start_play_scene();
    else
        qv_replace_scene_from_right(Block_type_sel::__scene2(nullptr, 0), kSlide, kGap);
}

void Block_Main::do_sound(QvMenu*) {
    Game_record* record = PageData::shareData();
    engine::Node* mark = child_by_tag(kTagSoundOff);
    // Any value but 0 is on, as every reader of the switch takes it.
    if (record->sound_on != 0) {
        record->sound_on = 0;
        PageData::save();
        mark->set_visible(true);
        mark->set_opacity(255);
    } else {
        record->sound_on = 1;
        PageData::save();
        mark->set_visible(false);
        mark->set_opacity(0);
    }
    PageData::save();
}

void Block_Main::do_help(QvMenu*) {
    // Pushed on top, not put in its place: the title stays below, and the help screen's back
    // button pops back to it.
    qv_push_scene_from_right(Block_Help::qv_clone(), kSlide, kGap);
}

void Block_Main::do_Share(QvMenu*) {
    qv_share_screen_gbk("");
}

void Block_Main::do_MoreApps(QvMenu*) {
    qv_show_moreapps();
}

void Block_Main::do_privacy(QvMenu*) {
    qv_show_privacypolicy();
}
