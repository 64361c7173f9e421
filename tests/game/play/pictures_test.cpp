// Pictures of the play screen at the three window shapes, for people to look at
// (test-output/play-pictures/), with a few checks that what must show does show.
#include "framework/qv_menu.h"
#include "platform/engine/sprites/sprite.h"
#include "tests/game/play/play_fixture.h"
#include "tests/support/play_setup.h"

namespace play_test {
namespace {

struct Shape {
    const char* name;
    int width, height;
};
constexpr Shape kShapes[] = {{"9x16", 450, 800}, {"3x5", 480, 800}, {"3x4", 600, 800}};

class Pictures : public PlayRun, public ::testing::WithParamInterface<Shape> {
protected:
    void shoot(const std::string& what, const Shape& shape) {
        std::filesystem::create_directories(test_output_path("play-pictures"));
        const std::string file =
            test_output_path("play-pictures/" + what + "-" + shape.name + ".png");
        ASSERT_TRUE(test_support::HeadlessRun::save(run().capture(), file)) << file;
    }
    // A lived-in stack: rows of settled cells with a gap or two, highest row `top` - 1.
    void stack(int top, const char* letters = "ITSZJLO") {
        Board_entity* b = &Play_setup::board(*play());
        for (int r = 0; r < top; ++r)
            for (int c = 0; c < 10; ++c)
                b->cells[r * 10 + c] = (c * 7 + r * 3) % 10 < 8 ? letters[(c + r) % 7] : 0;
    }
    int ghosts() {
        int n = 0;
        if (!view_of(play()).board_layer()) return 0;
        for (engine::Node* child : view_of(play()).board_layer()->children())
            n += child->z_order() == 33;
        return n;
    }
};

// One window shape a test, so that the shapes are pictured side by side.
TEST_P(Pictures, EveryTypeInPlayTheCountdownAndTheEnds) {
    {
        const Shape& shape = GetParam();
        PageData::reset();  // every shape shows a first game: the same stars and rewards
        // The countdown, the go sprite at its largest.
        start({.type = 1}, shape.width, shape.height);
        seconds(1.3f);
        EXPECT_TRUE(play()->child_by_tag(Block_play::kTagGo)->is_visible());
        shoot("countdown", shape);
        TearDown();

        start({.type = 0, .coins = 150}, shape.width, shape.height);
        through_countdown();
        stack(6);
        Play_setup::score(*play(), 1234);
        play()->update_coin_or_score();
        seconds(1.0f);
        shoot("classic", shape);
        TearDown();

        const char* names[4] = {"", "kids", "speed", "unblock"};
        for (int type = 1; type <= 3; ++type) {
            start({.type = type, .pack = 1, .level = 3, .coins = 95}, shape.width, shape.height);
            through_countdown();
            if (type == 1) stack(4);
            play()->update_one_touch();
            seconds(0.5f);
            EXPECT_GE(ghosts(), 1) << names[type];
            shoot(names[type], shape);
            TearDown();
        }

        start({.type = 2, .coins = 40}, shape.width, shape.height);
        through_countdown();
        Play_setup::lines_cleared(*play(), 55);
        Play_setup::clock(*play(), 179.95f);
        seconds(3.0f);
        EXPECT_EQ(view_of(play()).play_state(), Block_play::kWon);
        shoot("won", shape);
        TearDown();

        record().top_scores[0] = 987654;
        start({.type = 0}, shape.width, shape.height);
        through_countdown();
        stack(24);
        Play_setup::score(*play(), 4321);
        Play_setup::board(*play()).cells[view_of(play()).board().rows * 10 + 4] = 'T';
        seconds(1.5f);
        EXPECT_EQ(view_of(play()).play_state(), Block_play::kLost);
        shoot("lost-classic", shape);
        TearDown();
        PageData::load();

        start({.type = 3, .lives = 3}, shape.width, shape.height);
        through_countdown();
        Play_setup::lines_cleared(*play(), 16);
        Play_setup::clock(*play(), 179.95f);
        seconds(3.0f);
        EXPECT_EQ(view_of(play()).play_state(), Block_play::kLost);
        shoot("lost-level", shape);
        TearDown();
        PageData::load();
    }
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, Pictures, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& shape) {
                             return std::string("w") + shape.param.name;
                         });

}  // namespace
}  // namespace play_test
