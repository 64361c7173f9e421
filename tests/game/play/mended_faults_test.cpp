// Faults the play scene once had, one row each: what a player saw, and what the game does now.
#include <functional>
#include <vector>

#include "framework/qv_label_bmfont.h"
#include "tests/game/play/play_fixture.h"
#include "tests/support/play_setup.h"

namespace play_test {
namespace {

// Each row of the table is a small game of its own, played on the fixture's real scheduler.
// stone_cells() lists where the 'N' cells lie, as row * 10 + column, so that two starts can be
// compared by plain vector equality.
class Mended : public PlayRun {
protected:
    std::vector<int> stone_cells() {
        std::vector<int> cells;
        // Goes through the stored rows, not just the rows on show, so a stone above the visible
        // field counts too.
        for (int i = 0; i < Board_entity::kStoredRows * 10; ++i)
            if (view_of(play()).board().cells[i] == 'N') cells.push_back(i);
        return cells;
    }
};

TEST_F(Mended, EachFaultAsAPlayerMetIt) {
    struct Row {
        const char* fault;
        std::function<void()> check;
    };
    const Row rows[] = {
        {"a level lost with no life left took the lives below zero",
         [&] {
             start({.type = 1, .lives = 0});
             // Three rows are too few to win, so the level ends lost with no life to take.
             to_time_goal(3);
             EXPECT_EQ(view_of(play()).play_state(), Block_play::kLost);
             EXPECT_EQ(record().lives, 0);
         }},
        {"after rows collapsed the suggestions were planned again on a later page",
         [&] {
             start({.type = 1});
             through_countdown();
             fill_rows(0, 1, {0});
             Play_setup::page(*play(), 1);
             Play_setup::collapse_rows(*play(), {0});
             // Sets the settling state by hand and calls fall_line() directly, so the page is
             // checked right after that one call.
             Play_setup::board(*play()).settling = 1;
             play()->fall_line(0);
             EXPECT_EQ(view_of(play()).page(), 0);
         }},
        {"the clock stopped at 0:01 when a level ended",
         [&] {
             start({.type = 2});
             // The clock is put at 179.95 s, where the time left rounds up to 0:01; only an update
             // at the end itself brings 0:00.
             to_time_goal(20);
             auto* clock =
                 dynamic_cast<QvLabelBMFont*>(play()->child_by_tag(Block_play::kTagClock));
             ASSERT_TRUE(clock);
             EXPECT_EQ(clock->getString(), "0:00");
         }},
        {"the counting coin label lost its size while counting",
         [&] {
             start({.type = 1});
             to_time_goal(55);
             seconds(2.0f);  // slid in, counted
             engine::Node* coins =
                 view_of(play()).result_overlay()->child_by_tag(Block_play::kTagShownCoins);
             ASSERT_TRUE(coins);
             EXPECT_FLOAT_EQ(coins->scale_x(), 0.7f);
         }},
        {"the first Unblock game after every start had the same stones",
         [&] {
             // The stones come from the game's own seed: the same seed gives the same
             // stones however the generator was left, another seed other stones.
             start({.type = 3, .level = 6, .seed = 777});
             const std::vector<int> first = stone_cells();
             // Moves the generator on by fifty draws, so equal stones can only come from start()
             // seeding it again.
             for (int i = 0; i < 50; ++i) qv_rand();
             TearDown();
             start({.type = 3, .level = 6, .seed = 777});
             EXPECT_EQ(stone_cells(), first);
             TearDown();
             start({.type = 3, .level = 6, .seed = 778});
             EXPECT_NE(stone_cells(), first);
             // Two empty lists would also be equal, so the first game must really have stones.
             EXPECT_FALSE(first.empty());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fault);
        row.check();
        // The framework tears down once a test, not once a row, so the scene has to go here before
        // the next start(). A failed ASSERT in a row leaves only its lambda, so this still runs.
        TearDown();
        PageData::load();
    }
}

}  // namespace
}  // namespace play_test
