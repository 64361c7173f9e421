// A play scene on the real engine, headless: the record set up as the player would have left it,
// the sheets the game registers at start, the framework started, and the scene run through the
// real scheduler and touch path.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/app_delegate.h"
#include "framework/qv_init.h"
#include "framework/qv_menu.h"
#include "framework/qv_particle.h"
#include "framework/qv_plist.h"
#include "framework/qv_scene.h"
#include "framework/qv_scheduler.h"
#include "game/play/block_play.h"
#include "game/record/page_data.h"
#include "game/screens/play_routes_setup.h"
#include "platform/desktop/desktop_platform.h"
#include "platform/engine/io/kv_store.h"
#include "platform/engine/render/texture.h"
#include "platform/engine/sprites/progress_timer.h"
#include "services/qv_random.h"
#include "tests/game/record/fresh_record.h"
#include "tests/support/headless_run.h"
#include "tests/support/play_scene.h"
#include "tests/support/play_setup.h"

namespace play_test {

struct Game_setup {
    int type = 0;
    int pack = 0;
    int level = 0;
    uint32_t coins = 0;
    int lives = 5;
    bool painting = true;
    uint32_t seed = 12345;
};

class PlayRun : public ::testing::Test {
protected:
    void SetUp() override { data_dir_ = test_record::fresh_folder("play-data"); }
    void TearDown() override {
        if (run_) run_.reset();
        qv::reset_scene_stack();
        app::release_picture_caches();
        // One process starts many directors; the particle templates' exit hook ran at the first.
        qv::clear_particle_templates();
        Block_play::set_painting(true);
    }

    // Writes the record as the screens before play would, then opens the play scene in a
    // window of `width` x `height` pixels (720 x 1280 gives 25 rows).
    // `insets`: what a phone's notch and home indicator cover, in window points (top, right,
    // bottom, left).
    void start(const Game_setup& s, int width = 720, int height = 1280,
               std::array<float, 4> insets = {}) {
        Game_record& r = *PageData::shareData();
        r.game_type = static_cast<uint8_t>(s.type);
        r.pack = s.pack;
        r.level = s.level;
        r.coins = s.coins;
        r.lives = s.lives;
        r.sound_on = 0;
        r.store_return = kStoreReturnUnset;  // entered from another screen, not a retry
        PageData::save();
        Block_play::set_painting(s.painting);

        static bool assets_added = false;
        if (!assets_added) engine::add_resource_directory(RAINFOLD_ASSET_DIR);
        assets_added = true;
        run_ = std::make_unique<test_support::HeadlessRun>(width, height);
        run_->director().set_safe_insets(insets[0], insets[1], insets[2], insets[3]);
        run_->seed(s.seed);
        test_support::open_play_scene(*run_);
    }

    test_support::HeadlessRun& run() { return *run_; }
    Block_play* play() {
        auto* scene = dynamic_cast<QvScene*>(run_->director().running_scene());
        return scene ? dynamic_cast<Block_play*>(scene->getSceneLayer()) : nullptr;
    }
    Game_record& record() { return *PageData::shareData(); }
    std::string scene_name() {
        auto* scene = dynamic_cast<QvScene*>(run_->director().running_scene());
        return scene ? scene->getSceneName() : "";
    }

    void seconds(float s) { run_->step(static_cast<int>(s * 60 + 0.5f)); }
    bool until(const std::function<bool()>& done, float max_seconds) {
        return run_->step_until(done, static_cast<int>(max_seconds * 60 + 0.5f));
    }
    // Through the ready-go countdown to the first playing frame.
    void through_countdown() {
        ASSERT_TRUE(until([&] { return view_of(play()).play_state() == Block_play::kPlaying; }, 3))
            << "the countdown never ended";
    }
    // Through the countdown, then on to the level's 180 s mark with an empty board and `lines`
    // rows cleared: the won or lost end of a level without playing three minutes of it.
    void to_time_goal(int lines) {
        through_countdown();
        for (char& cell : Play_setup::board(*play()).cells) cell = 0;
        Play_setup::lines_cleared(*play(), lines);
        Play_setup::clock(*play(), 179.95f);
        ASSERT_TRUE(until(
            [&] {
                return view_of(play()).play_state() == Block_play::kWon ||
                       view_of(play()).play_state() == Block_play::kLost;
            },
            1))
            << "the level did not end at its time goal with " << lines << " rows";
    }

    // The design point on the screen of the centre of board cell (column, row).
    engine::Vec2f cell_point(int column, int row) {
        return view_of(play()).cell_point(column, row);
    }
    // The design point of the first filled cell of suggestion `r` for the current piece.
    engine::Vec2f suggestion_point(const Result_node& r) {
        Block_entity piece(*view_of(play()).piece());
        piece.rotation = r.rotation;
        piece.getBlock_array();
        for (int i = 0; i < 16; ++i)
            if (piece.map[i]) return cell_point(r.position.x + i % 4, r.position.y + i / 4);
        return {};
    }
    // Fills board rows [from, to) completely except for the listed columns of each row.
    void fill_rows(int from, int to, std::initializer_list<int> gaps = {}, char letter = 'N') {
        Board_entity* b = &Play_setup::board(*play());
        for (int r = from; r < to; ++r)
            for (int c = 0; c < 10; ++c) {
                bool gap = false;
                for (int g : gaps) gap = gap || g == c;
                b->cells[r * 10 + c] = gap ? 0 : letter;
            }
    }

    std::filesystem::path data_dir_;
    std::unique_ptr<test_support::HeadlessRun> run_;
};

}  // namespace play_test
