// The real program in a real window, under an X server of the test's own (Xvfb), driven
// by the mouse through xdotool as a player would.
#include <gtest/gtest.h>

#include "platform/engine/io/image.h"
#include "tests/app/real_window.h"
#include "tests/app/title_fixture.h"

namespace testing_app {
namespace {

class RealWindow : public TitleRun {};

// The sound-off mark is a red stroke over the blue sound button.
bool reddish(const engine::Image& frame, engine::Vec2f design) {
    const uint8_t* px = test_support::HeadlessRun::pixel_at(frame, design);
    return px[0] > px[2] + 40;
}

TEST_F(RealWindow, ClickingTheSoundButtonShowsTheMarkAndSavesSoundOff) {
    // Where the sound button is in a 450 x 800 window, from the same start-up headless.
    start(450, 800);
    engine::Vec2f button = centre(node(Block_Main::kTagSound));
    engine::Vec2f mark = centre(node(Block_Main::kTagSoundOff));
    engine::Vec2f pixel = run().director().design_to_pixel(button);
    TearDown();

    RealWindowRun game(data_dir_ / "window");
    // A picture before the click (which waits for it) and one well after, then quit.
    ASSERT_TRUE(game.start("30 shot " + game.path("before.png") + "\n270 shot " +
                               game.path("after.png") + "\n280 quit\n",
                           {"--window", "450x800"}, /*window_manager=*/false))
        << game.failure();
    // Click once the game has drawn its "before" picture.
    ASSERT_TRUE(game.wait_for("before.png"));
    ChildResult click = game.xdotool({"mousemove", "--window", game.window(),
                                      std::to_string(static_cast<int>(pixel.x)),
                                      std::to_string(static_cast<int>(pixel.y)), "mousedown", "1",
                                      "sleep", "0.2", "mouseup", "1"});
    EXPECT_EQ(click.status, 0) << click.output;

    ChildResult ended = game.finish();  // the script quits by itself
    EXPECT_TRUE(ended.exited) << ended.output;
    EXPECT_EQ(ended.status, 0) << ended.output;

    engine::Image shot_before = game.picture("before.png"), shot_after = game.picture("after.png");
    EXPECT_FALSE(reddish(shot_before, mark));
    EXPECT_TRUE(reddish(shot_after, mark));

    engine::KeyValueStore::shared().reopen(game.path("data") + "/" +
                                           engine::KeyValueStore::kFileName);
    PageData::load();
    EXPECT_EQ(PageData::shareData()->sound_on, 0);
}

}  // namespace
}  // namespace testing_app
