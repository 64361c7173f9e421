// The pause screen over a game: the greyed picture of the game, resume continuing exactly where
// the game stood (in the countdown, during a piece's walk, while rows collapse, near the end of
// a level), retry, the way out, and the sound switch.
#include "game/play/block_pause.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/qv_menu.h"
#include "framework/qv_sprite.h"
#include "platform/engine/sprites/sprite.h"
#include "tests/game/play/play_fixture.h"
#include "tests/support/play_setup.h"

namespace play_test {
namespace {

// What a game is at a moment, all of it that later frames depend on.
struct Game_state {
    std::vector<char> cells;
    char kind = 0;
    int rotation = 0, x = 0, y = 0;
    uint32_t score = 0, spawned = 0;
    int lines = 0, clock_seconds = 0, play_state = 0, placing = 0, settling = 0;
    float clock_time = 0, progress = 0;
    bool operator==(const Game_state&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Game_state& s) {
    return out << "piece " << s.kind << " r" << s.rotation << " at " << s.x << "," << s.y
               << " score " << s.score << " spawned " << s.spawned << " lines " << s.lines
               << " clock " << s.clock_seconds << "/" << s.clock_time << " state " << s.play_state
               << " placing " << s.placing << " settling " << s.settling << " bar " << s.progress;
}

class Pause : public PlayRun {
protected:
    Block_Pause* pause_layer() {
        auto* scene = dynamic_cast<QvScene*>(run().director().running_scene());
        return scene ? dynamic_cast<Block_Pause*>(scene->getSceneLayer()) : nullptr;
    }
    static engine::Vec2f centre(const engine::Node* n) {
        engine::Vec2f size = n->content_size();
        return n->convert_to_world_space({size.x / 2, size.y / 2});
    }
    // The pause screen's button made from `frame`.
    QvMenu* pause_button(const char* frame) {
        engine::SpriteFrame* wanted = engine::SpriteFrameCache::shared().frame(frame);
        for (engine::Node* n : pause_layer()->children())
            if (auto* b = dynamic_cast<QvMenu*>(n))
                if (b->getNormalSprite()->sprite_frame() == wanted) return b;
        return nullptr;
    }
    Game_state state() {
        Block_play* p = play();
        Game_state s;
        s.cells.assign(view_of(p).board().cells,
                       view_of(p).board().cells + sizeof view_of(p).board().cells);
        if (view_of(p).piece()) {
            s.kind = view_of(p).piece()->kind;
            s.rotation = view_of(p).piece()->rotation;
            s.x = view_of(p).piece()->position.x;
            s.y = view_of(p).piece()->position.y;
        }
        s.score = view_of(p).score();
        s.spawned = view_of(p).pieces_spawned();
        s.lines = view_of(p).lines_cleared();
        s.clock_seconds = view_of(p).whole_seconds();
        s.clock_time = view_of(p).clock_seconds();
        s.play_state = view_of(p).play_state();
        s.placing = view_of(p).placing();
        s.settling = view_of(p).board().settling;
        s.progress = view_of(p).bar_percent();
        return s;
    }
    // Starts the game again from the same record and seed, for a run to compare with.
    void restart(const Game_setup& setup) {
        TearDown();
        SetUp();
        // The timers every play scene of the program shares carry over from the last game:
        // both games start them from nothing.
        Play_setup::reset_shared();
        start(setup);
    }
    // Pauses with the pause button (or, where the button is off, as any caller could), stays
    // paused for `seconds_paused`, then resumes with the resume button.
    void pause_and_resume(float seconds_paused, bool by_button = true) {
        if (by_button)
            run().tap(centre(view_of(play()).button(Play_view::Button::pause)));
        else {
            // As a tap: one frame down, then the call in the frame it is let go.
            run().step(1);
            play()->do_pause(nullptr);
            run().step(1);
        }
        ASSERT_NE(pause_layer(), nullptr) << scene_name();
        seconds(seconds_paused);
        QvMenu* resume = pause_button("p7-07.png1");
        ASSERT_NE(resume, nullptr);
        run().tap(centre(resume));
        ASSERT_EQ(scene_name(), "Block_play");
    }
};

enum class Moment { Countdown, Walk, Collapse, LevelEnd };

class PauseAt : public Pause {
protected:
    // Plays up to the moment of the pause.
    void bring(Moment m) {
        switch (m) {
            case Moment::Countdown:
                seconds(1.0f);
                return;
            case Moment::Walk: {
                through_countdown();
                Block_play* p = play();
                run().tap(suggestion_point(view_of(p).planner().pages[0][0]));
                ASSERT_EQ(view_of(p).placing(), 1);
                run().step(6);
                return;
            }
            case Moment::Collapse:
                through_countdown();
                fill_rows(0, 3, {4});
                fill_rows(1, 2);  // row 1 full
                play()->kill_line();
                ASSERT_EQ(view_of(play()).board().settling, 1);
                return;
            case Moment::LevelEnd:
                through_countdown();
                Play_setup::clock_seconds(*play(), 177);
                seconds(1.0f);
                return;
        }
    }
};

// Each game is played twice from the same seed: once straight through, once paused for three
// seconds at the moment the case names; after the same number of frames of play both games
// must stand exactly alike.
TEST_F(PauseAt, ResumeContinuesExactlyWhereTheGameStood) {
    const struct {
        const char* when;
        Game_setup setup;
        Moment moment;
        // The button is off in the countdown and during a walk: there the game is paused as
        // any other caller could pause it.
        bool by_button;
    } cases[] = {
        {"in the countdown", {.type = 1}, Moment::Countdown, false},
        {"during a piece's walk", {.type = 2}, Moment::Walk, false},
        {"while rows collapse", {.type = 0}, Moment::Collapse, true},
        {"two seconds before the end of a level", {.type = 3}, Moment::LevelEnd, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        restart(c.setup);
        bring(c.moment);
        if (HasFatalFailure()) return;
        run().step(2);
        seconds(2.0f);
        const Game_state straight = state();

        restart(c.setup);
        bring(c.moment);
        if (HasFatalFailure()) return;
        const Game_state at_pause = state();
        pause_and_resume(3.0f, c.by_button);
        if (HasFatalFailure()) return;
        // The pause took the frames of the pause tap; the game stood still from then.
        seconds(2.0f);
        EXPECT_EQ(state(), straight) << "paused at " << at_pause;
    }
}

TEST_F(Pause, ThePauseButtonIsOffDuringTheCountdownAndAfterTheGameEnded) {
    start({.type = 1});
    seconds(0.6f);  // the countdown starts half a second in
    ASSERT_EQ(view_of(play()).play_state(), Block_play::kCountdown);
    run().tap(centre(view_of(play()).button(Play_view::Button::pause)));
    EXPECT_EQ(scene_name(), "Block_play");
    through_countdown();
    run().tap(centre(view_of(play()).button(Play_view::Button::pause)));
    EXPECT_EQ(scene_name(), "Block_Pause");
    EXPECT_EQ(qv_get_scene_stack_name_array(),
              (std::vector<std::string>{"Block_play", "Block_Pause"}));
    run().tap(centre(pause_button("p7-07.png1")));
    ASSERT_EQ(scene_name(), "Block_play");
    play()->lost(0);
    seconds(1.0f);
    run().tap(centre(view_of(play()).button(Play_view::Button::pause)));
    EXPECT_EQ(scene_name(), "Block_play");
}

TEST_F(Pause, TheGameShowsGreyedBehindThePanel) {
    start({.type = 2});
    through_countdown();
    run().tap(centre(view_of(play()).button(Play_view::Button::pause)));
    Block_Pause* pause = pause_layer();
    ASSERT_NE(pause, nullptr);
    auto* picture = dynamic_cast<engine::Sprite*>(pause->screen_picture());
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->texture(), nullptr);
    const engine::Image& game = picture->texture()->image();
    ASSERT_EQ(game.width, 720);
    engine::Image shown = run().capture();
    test_support::HeadlessRun::save(shown, test_output_path("pause_over_speed.png"));
    // Away from the panel (the lower quarter), the game's own pixels at half brightness.
    int compared = 0;
    for (int y = 1000; y < 1260; y += 37)
        for (int x = 10; x < 710; x += 53) {
            const uint8_t* g = game.pixel(x, y);
            const uint8_t* s = shown.pixel(x, y);
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(s[c], g[c] * 127 / 255, 3) << x << "," << y;
            ++compared;
        }
    EXPECT_GT(compared, 50);
}

TEST_F(Pause, RetryStartsTheSameLevelAfreshEvenWithoutLives) {
    start({.type = 2, .pack = 3, .level = 7, .lives = 0});
    through_countdown();
    Block_play* before = play();
    run().tap(centre(view_of(before).button(Play_view::Button::pause)));
    run().tap(centre(pause_button("p7-06.png1")));
    ASSERT_EQ(scene_name(), "Block_play");
    EXPECT_NE(play(), before);
    EXPECT_EQ(view_of(play()).play_state(), Block_play::kCountdown);
    EXPECT_EQ(play()->level(), 7);
    EXPECT_EQ(play()->pack(), 3);
    EXPECT_EQ(record().lives, 0);
    EXPECT_EQ(qv_get_scene_stack_name_array(), std::vector<std::string>{"Block_play"});
}

TEST_F(Pause, TheWayOutLeadsToTheLevelsOrInTheClassicTypeTheTitle) {
    for (int type : {1, 0}) {
        SCOPED_TRACE(type);
        if (type == 0) {
            TearDown();
            SetUp();
        }
        start({.type = type});
        through_countdown();
        run().tap(centre(view_of(play()).button(Play_view::Button::pause)));
        run().tap(centre(pause_button("p7-03.png1")));
        seconds(0.6f);
        EXPECT_EQ(scene_name(), type ? "Block_level" : "Block_Main");
        // The game stays below, suspended, until the next game replaces it.
        EXPECT_TRUE(__qv_can_pop_to("Block_play"));
    }
}

TEST_F(Pause, TheSoundSwitchShowsItsMarkAtOnceAndSilencesTheGame) {
    start({.type = 1});
    record().sound_on = 1;
    through_countdown();
    run().tap(centre(view_of(play()).button(Play_view::Button::pause)));
    QvSprite* mark = pause_layer()->sound_off_mark();
    EXPECT_FALSE(mark->is_visible());
    unsigned saves = PageData::save_count();
    run().tap(centre(pause_button("p7-04.png1")));
    EXPECT_EQ(record().sound_on, 0);
    EXPECT_TRUE(mark->is_visible());
    EXPECT_EQ(mark->opacity(), 255);
    EXPECT_EQ(PageData::save_count(), saves + 2);
    run().tap(centre(pause_button("p7-04.png1")));
    EXPECT_EQ(record().sound_on, 1);
    EXPECT_FALSE(mark->is_visible());
}

}  // namespace
}  // namespace play_test
