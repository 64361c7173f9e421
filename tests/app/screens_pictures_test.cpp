// Pictures of the pack, level, top-score and store screens at three window shapes, for people
// to look at: every screen must fill the window and show its labels where the art expects.
#include <gtest/gtest.h>

#include <cstring>

#include "game/screens/block_level.h"
#include "game/screens/block_type_sel.h"
#include "game/screens/store.h"
#include "game/screens/top_score.h"
#include "tests/app/screens_fixture.h"
#include "tests/support/play_setup.h"

namespace testing_app {
namespace {

// Runs one long tour of the screens for each window shape in the list at the end. The test edits
// the shared saved record in place, opens a screen built from it, and has the fixture save a
// picture named after the screen and the shape. Checks on frame width, corner brightness and page
// turns run along the way, while the look of the art is left to a person. The steps share that one
// record, so a value set for one screen stays in force until a later step overwrites it.
struct Shape {
    const char* name;
    int width, height;
};

class ScreenPictures : public ScreensRun, public ::testing::WithParamInterface<Shape> {
protected:
    // `least`: the darkest a corner may be (a dimmed screen is darker).
    void shoot(const std::string& what, int least = 30) {
        // One capture serves both the checks and the saved file. A wrong width ends only this
        // helper, leaving that picture unsaved, and the tour goes on.
        engine::Image frame = run().capture();
        ASSERT_EQ(frame.width, GetParam().width);
        // The no-border view fills the window: the background reaches every corner.
        engine::Vec2f lo = qv_view_origin() + engine::Vec2f{2, 2};
        // Both corners sit two points inside the view, so the samples stay off its outermost edge.
        engine::Vec2f hi = qv_view_origin() + qv_view_size() - engine::Vec2f{2, 2};
        for (engine::Vec2f corner :
             {lo, hi, engine::Vec2f{lo.x, hi.y}, engine::Vec2f{hi.x, lo.y}}) {
            const uint8_t* px = test_support::HeadlessRun::pixel_at(frame, corner);
            // The three channels are added up and must exceed the limit: with the default 30, a
            // pixel of 10, 10, 10 fails and 11, 10, 10 passes.
            EXPECT_GT(px[0] + px[1] + px[2], least)
                << what << " at " << corner.x << "," << corner.y;
        }
        EXPECT_TRUE(test_support::HeadlessRun::save(
            frame, test_output_path(what + "_" + GetParam().name + ".png")));
    }
    void next_page() {
        // A leftward swipe of 300 points, then time for the page to come to rest before anything
        // is read or captured.
        run().drag({600, 640}, {300, 640});
        seconds(0.4f);
    }
};

TEST_P(ScreenPictures, PacksLevelsTopScoresAndStore) {
    start(GetParam().width, GetParam().height);
    Game_record* r = PageData::shareData();
    r->coins = 1234;
    r->lives = 3;
    for (int type : {1, 2, 3}) {
        r->game_type = static_cast<uint8_t>(type);
        open(Block_type_sel::__scene2(nullptr, 0));
        shoot("packs" + std::to_string(type));
        next_page();
        EXPECT_EQ(layer<Block_type_sel>()->scroll_layer()->getCurrentScreen(), 1)
            << "a swipe turns the page";
        shoot("packs" + std::to_string(type) + "_page2");
    }

    r->game_type = 2;
    // With no lives left, tapping the first pack brings up a panel over a dimmed screen, hence the
    // lower limit of 8 for its corners.
    r->lives = 0;
    r->coins = 25;
    open(Block_type_sel::__scene2(nullptr, 0));
    tap(button(layer<Block_type_sel>()->scroll_layer()->getPage(0), 0));
    seconds(1.0f);
    shoot("packs_nolife", 8);
    {
        // The dimming behind the panel reaches every edge of the view, scaled screen or not.
        const engine::Node* dim = layer<Block_type_sel>()->child_by_tag(Block_type_sel::kTagDim);
        ASSERT_NE(dim, nullptr);
        // Opposite corners of the dimming node in world space; it may overhang the view, but may
        // fall short by half a point at most.
        const engine::Vec2f lo = dim->convert_to_world_space({0, 0});
        const engine::Vec2f hi = dim->convert_to_world_space(dim->content_size());
        const engine::Vec2f o = qv_view_origin(), v = qv_view_size();
        EXPECT_LE(lo.x, o.x + 0.5f);
        EXPECT_LE(lo.y, o.y + 0.5f);
        EXPECT_GE(hi.x, o.x + v.x - 0.5f);
        EXPECT_GE(hi.y, o.y + v.y - 0.5f);
    }

    r->game_type = 1;
    r->pack = 0;
    r->lives = 4;
    r->coins = 380;
    const int stars[] = {5, 3, 4, 0, 2, 1, 0, 5, 3, 1, 2};
    // Levels are opened under type 1, pack 0, matching the fields set above. Those with 0 stars,
    // such as n = 3, show an open level not yet won.
    for (int n = 0; n < 11; ++n) {
        r->level_open[level_index(1, 0, n)] = 1;
        r->level_stars[level_index(1, 0, n)] = static_cast<int8_t>(stars[n]);
    }
    open(Block_level::__scene2(nullptr, 0));
    shoot("levels");
    next_page();
    shoot("levels_page2");

    const uint32_t scores[] = {987654, 120340, 45210, 9800, 1250, 310, 20};
    const char* dates[] = {"24th December 2026", "3rd March 2026",  "21st July 2025",
                           "2nd May 2026",       "30th April 2026", "1st January 2026",
                           "9th June 2025"};
    // The loop bound comes from the game, so both lists need at least that many entries.
    for (int i = 0; i < kTopScoreCount; ++i) {
        r->top_scores[i] = scores[i];
        std::snprintf(r->top_dates[i], kTopDateSize, "%s", dates[i]);
    }
    open(Top_Score::__scene2(nullptr, 0));
    shoot("topscores");

    const char* prices[] = {"$0.99", "$1.99", "$4.99", "$9.99"};
    for (int n = 0; n < kCoinProducts; ++n)
        std::snprintf(r->coin_prices[n], kCoinPriceSize, "%s", prices[n]);
    r->store_return = kStoreReturnPacks;
    open(Store::__scene2(nullptr, 0));
    shoot("store");

    // A game under way, paused: its picture greyed behind the panel.
    r->game_type = 3;
    r->pack = 2;
    r->level = 4;
    // Seeded before the scene is built, so the pieces do not differ from run to run.
    run().seed(77);
    open(Block_play::__scene2(nullptr, 0));
    // Waits at most 240 frames for play to begin; stopping here on failure keeps the pause tap
    // from going to a game not yet in play.
    ASSERT_TRUE(run().step_until(
        [] { return view_of(Block_play::running()).play_state() == Block_play::kPlaying; }, 240));
    seconds(3);
    shoot("game");
    tap(view_of(Block_play::running()).button(Play_view::Button::pause));
    ASSERT_EQ(scene_name(), "Block_Pause");
    shoot("pause", 8);
}

// The shape's name becomes part of the test name, where GoogleTest accepts only letters, digits
// and underscores, so 9:19.5 is written 9x19_5.
INSTANTIATE_TEST_SUITE_P(WindowShapes, ScreenPictures,
                         ::testing::Values(Shape{"9x16", 720, 1280}, Shape{"3x5", 768, 1280},
                                           Shape{"3x4", 960, 1280}, Shape{"9x19_5", 720, 1560},
                                           Shape{"9x22", 720, 1760}),
                         [](const auto& shape) { return std::string("w") + shape.param.name; });

}  // namespace
}  // namespace testing_app
