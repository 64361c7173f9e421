// The real window changing shape under Xvfb: resized with xdotool, then full screen with F11 on a
// landscape screen (the game stands in a 3:4 column there, and the mouse finds its buttons) and
// back with Alt+Enter. Every time the title is laid out for the new shape at once, which the
// game's own screenshots show (and which a person can look at in test-output/window_shape/).
#include <gtest/gtest.h>

#include "tests/app/real_window.h"
#include "tests/app/title_fixture.h"

namespace testing_app {
namespace {

class WindowShape : public TitleRun {
protected:
    // A point of the sound button's blue ball (below its white speaker) in a window of that
    // size, from the same start-up headless, in pixels.
    engine::Vec2f sound_pixel(int width, int height) {
        start(width, height);
        engine::Vec2f at = run().director().design_to_pixel(sound_ball());
        TearDown();
        return at;
    }
    // The sound button is the title's blue ball.
    static bool blue(const engine::Image& frame, engine::Vec2f pixel) {
        const int x = static_cast<int>(pixel.x), y = static_cast<int>(pixel.y);
        if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return false;
        const uint8_t* px = &frame.pixels[(static_cast<size_t>(y) * frame.width + x) * 4];
        return px[2] > 150 && px[2] > px[0] + 60;
    }
};

TEST_F(WindowShape, TheTitleIsLaidOutAgainWhenResizedAndInAndOutOfFullScreen) {
    const engine::Vec2f at_portrait = sound_pixel(450, 800);
    const engine::Vec2f at_square = sound_pixel(540, 720);
    const engine::Vec2f at_full = sound_pixel(1280, 800);  // a 600 x 800 column in the middle
    const int bar = (1280 - 600) / 2;

    RealWindowRun game(std::filesystem::path(RAINFOLD_TEST_OUTPUT_DIR) / "window_shape");
    // Pictures well after each change; the test waits for each before making the next one.
    ASSERT_TRUE(game.start("300 shot " + game.path("title_450x800.png") + "\n" + "600 shot " +
                               game.path("title_540x720.png") + "\n" + "900 shot " +
                               game.path("title_fullscreen.png") + "\n" + "1200 shot " +
                               game.path("title_back.png") + "\n" + "1210 quit\n",
                           {"--window", "450x800"}, /*window_manager=*/true))
        << game.failure();

    ASSERT_TRUE(game.wait_for("title_450x800.png"));
    EXPECT_EQ(game.xdotool({"windowsize", game.window(), "540", "720"}).status, 0);
    ASSERT_TRUE(game.wait_for("title_540x720.png"));
    EXPECT_EQ(game.xdotool({"key", "--window", game.window(), "F11"}).status, 0);
    ASSERT_TRUE(game.wait_for("title_fullscreen.png"));
    // The mouse finds the buttons in the column between the bars: sound off.
    EXPECT_EQ(game.xdotool({"mousemove", "--window", game.window(),
                            std::to_string(bar + static_cast<int>(at_full.x)),
                            std::to_string(static_cast<int>(at_full.y)), "mousedown", "1", "sleep",
                            "0.2", "mouseup", "1"})
                  .status,
              0);
    EXPECT_EQ(game.xdotool({"key", "--window", game.window(), "alt+Return"}).status, 0);
    ASSERT_TRUE(game.wait_for("title_back.png"));
    ChildResult ended = game.finish();
    EXPECT_TRUE(ended.exited) << ended.output;
    EXPECT_EQ(ended.status, 0) << ended.output;

    struct Want {
        const char* picture;
        int width, height;
        engine::Vec2f sound;
    };
    const Want wants[] = {{"title_450x800.png", 450, 800, at_portrait},
                          {"title_540x720.png", 540, 720, at_square},
                          {"title_fullscreen.png", 600, 800, at_full},
                          {"title_back.png", 540, 720, at_square}};
    for (const Want& w : wants) {
        engine::Image frame = game.picture(w.picture);
        EXPECT_EQ(frame.width, w.width) << w.picture;
        EXPECT_EQ(frame.height, w.height) << w.picture;
        EXPECT_TRUE(blue(frame, w.sound))
            << w.picture << ": no sound button at " << w.sound.x << "," << w.sound.y;
    }
    // Where the portrait layout had it, the full-screen title has no button.
    EXPECT_FALSE(blue(game.picture("title_fullscreen.png"), at_portrait));
    engine::KeyValueStore::shared().reopen(
        game.path("data/" + std::string(engine::KeyValueStore::kFileName)));
    PageData::load();
    EXPECT_EQ(PageData::shareData()->sound_on, 0);
}

}  // namespace
}  // namespace testing_app
