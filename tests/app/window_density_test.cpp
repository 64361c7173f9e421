// The real window on a high-density display: two pixels a point each way, as a Wayland
// compositor (weston) at scale 2 gives it. SDL's X11 windows have as many pixels as points
// whatever the DPI setting, so only Wayland (or macOS) shows this; the compositor runs in an X
// server of the test's own, where its output is a window whose pixels the test can read.
//
// The game's window is 450 x 800 points; the game must draw all 900 x 1600 pixels of it, not
// 450 x 800 blown up by the compositor, and the mouse, which comes in points, must still find
// the buttons. The screen must show the game's own frame one for one, and the title's resting
// Classic button must be as crisp as only a window drawn at its pixels is: the same game with
// SDL's high-density windows switched off, blown up by the compositor, shows what it must not
// look like. Pictures in test-output/window_density/.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/io/image.h"
#include "tests/app/child_process.h"
#include "tests/app/title_fixture.h"

namespace testing_app {
namespace {

constexpr int kPoints[2] = {450, 800};  // the window, in points
constexpr int kScale = 2;

struct Box {
    int x0, y0, x1, y1;
};

// The mean difference of the colour channels of two pictures inside `box`.
double mean_difference(const engine::Image& a, const engine::Image& b, const Box& box) {
    double sum = 0;
    long count = 0;
    for (int y = std::max(0, box.y0); y < std::min({box.y1, a.height, b.height}); ++y)
        for (int x = std::max(0, box.x0); x < std::min({box.x1, a.width, b.width}); ++x) {
            const size_t i = (static_cast<size_t>(y) * a.width + x) * 4;
            const size_t j = (static_cast<size_t>(y) * b.width + x) * 4;
            for (int c = 0; c < 3; ++c) sum += std::abs(a.pixels[i + c] - b.pixels[j + c]);
            count += 3;
        }
    return count ? sum / count : 1e9;
}

// How sharp the picture is inside `box`: the mean square of the differences between
// neighbouring pixels. An edge drawn at the screen's pixels changes in one step; blown up from
// one pixel a point it takes two steps of half the height (or two equal pixels and one step of
// the whole, doubled without blur), which halves the squares' sum.
double sharpness(const engine::Image& a, const Box& box) {
    double sum = 0;
    long count = 0;
    auto at = [&](int x, int y, int c) {
        return static_cast<int>(a.pixels[(static_cast<size_t>(y) * a.width + x) * 4 + c]);
    };
    for (int y = std::max(0, box.y0); y + 1 < std::min(box.y1, a.height); ++y)
        for (int x = std::max(0, box.x0); x + 1 < std::min(box.x1, a.width); ++x)
            for (int c = 0; c < 3; ++c) {
                const int dx = at(x + 1, y, c) - at(x, y, c), dy = at(x, y + 1, c) - at(x, y, c);
                sum += dx * dx + dy * dy;
                count += 2;
            }
    return count ? sum / count : 0;
}

class WindowDensity : public TitleRun {
protected:
    // From the title headless at the window's pixels, after two seconds (the buttons rest):
    // the Classic button's box and the sound button's ball, in pixels.
    void find_places(int width, int height) {
        start(width, height);
        seconds(2.0f);
        engine::Director& d = run().director();
        engine::Node* classic = node(0);
        ASSERT_NE(classic, nullptr);
        const engine::Rectf b = classic->bounding_box();
        const engine::Vec2f lo =
            d.design_to_pixel(classic->parent()->convert_to_world_space({b.x, b.top()}));
        const engine::Vec2f hi =
            d.design_to_pixel(classic->parent()->convert_to_world_space({b.right(), b.y}));
        classic_ = {static_cast<int>(lo.x), static_cast<int>(lo.y), static_cast<int>(hi.x),
                    static_cast<int>(hi.y)};
        sound_ = d.design_to_pixel(sound_ball());
        TearDown();
    }

    // The game's title on `display`, with `env` added: the game's own copy of its frame at
    // frame 120 and the screen just after, as `name`-own.png and `name`-screen.png in `dir`;
    // then, when `click`, a click on the sound button, which the game saves at once. Returns
    // how the game ended (it is stopped by SIGTERM).
    // `renderer`: the --renderer to ask for, or "" for the machine's choice.
    ChildResult show_title(const WaylandDisplay& display, const std::filesystem::path& dir,
                           const std::string& name, const std::string& renderer,
                           const std::map<std::string, std::string>& env, bool click) {
        namespace fs = std::filesystem;
        const fs::path own = dir / (name + "-own.png"), data = dir / (name + "-data");
        std::ofstream(dir / (name + ".txt")) << "120 shot " << own.string() << "\n";
        std::map<std::string, std::string> changes = {{"SDL_AUDIODRIVER", "dummy"},
                                                      {"RAINFOLD_DATA_DIR", ""},
                                                      {"RAINFOLD_LOG", ""},
                                                      {"ASAN_OPTIONS", "detect_leaks=0"}};
        for (const auto& [k, v] : env) changes[k] = v;
        std::vector<std::string> argv = {RAINFOLD_APP_PATH,
                                         "--data",
                                         data.string(),
                                         "--script",
                                         (dir / (name + ".txt")).string(),
                                         "--window",
                                         "450x800",
                                         "--verbose"};
        if (!renderer.empty()) argv.insert(argv.end(), {"--renderer", renderer});
        RunningChild game = start_child(argv, display.environment(changes));
        EXPECT_GE(game.pid, 0);
        for (int waited = 0; waited < 60000 && !fs::exists(own); waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // written whole
        ChildResult shot = display.run_x({"import", "-window", display.output_window(),
                                          (dir / (name + "-screen.png")).string()});
        EXPECT_EQ(shot.status, 0) << shot.output;
        if (click) {
            // The mouse comes in points: a click on the sound button's pixels turns it off.
            ChildResult clicked =
                display.run_x({"xdotool", "mousemove", "--window", display.output_window(),
                               std::to_string(static_cast<int>(sound_.x)),
                               std::to_string(static_cast<int>(sound_.y)), "mousedown", "1",
                               "sleep", "0.2", "mouseup", "1"});
            EXPECT_EQ(clicked.status, 0) << clicked.output;
            const fs::path store = data / engine::KeyValueStore::kFileName;
            EXPECT_EQ(saved_sound_on_within(store.string(), 30000), 0)
                << "the click missed the sound button";
        }
        return stop_child(game, 10000);
    }
    engine::Image picture(const std::filesystem::path& file) {
        engine::Image image;
        std::string error;
        EXPECT_TRUE(engine::load_image_file(file.string(), image, error)) << error;
        return image;
    }
    Box classic_{};
    engine::Vec2f sound_;
};

TEST_F(WindowDensity, AtTwoPixelsAPointTheGameDrawsEveryPixelAndTheMouseFindsItsButtons) {
    namespace fs = std::filesystem;
    const int width = kPoints[0] * kScale, height = kPoints[1] * kScale;
    find_places(width, height);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GT(classic_.x1 - classic_.x0, 200);

    const fs::path dir = fs::path(RAINFOLD_TEST_OUTPUT_DIR) / "window_density";
    fs::remove_all(dir);
    fs::create_directories(dir);
    WaylandDisplay display(kPoints[0], kPoints[1], kScale);
    ASSERT_TRUE(display.running()) << display.failure();
    // The game takes Wayland by itself where X is there too. No GPU here: OpenGL (llvmpipe)
    // draws the window's pixels, as a GPU's would.
    ChildResult dense = show_title(display, dir, "dense", "opengl", {}, /*click=*/true);
    EXPECT_EQ(dense.status, 128 + 15) << dense.output;
    EXPECT_NE(dense.output.find("renderer opengl"), std::string::npos) << dense.output;
    // What the same screen shows of a window drawn at one pixel a point: the game with SDL's
    // high-density windows switched off, blown up by the compositor.
    ChildResult blown = show_title(display, dir, "blown-up", "opengl",
                                   {{"SDL_VIDEO_HIGHDPI_DISABLED", "1"}}, /*click=*/false);
    EXPECT_EQ(blown.status, 128 + 15) << blown.output;
    // The machine's own choice here, our rasteriser, has no plain window framebuffer on SDL's
    // Wayland: the game still opens its window, shown through SDL's texture at a pixel a point.
    ChildResult soft = show_title(display, dir, "software", "", {}, /*click=*/false);
    EXPECT_EQ(soft.status, 128 + 15) << soft.output;
    EXPECT_NE(soft.output.find("renderer software"), std::string::npos) << soft.output;
    EXPECT_EQ(picture(dir / "software-own.png").width, kPoints[0]);

    // The game drew every pixel of its window, and the screen shows them one for one.
    const engine::Image own = picture(dir / "dense-own.png");
    const engine::Image shown = picture(dir / "dense-screen.png");
    EXPECT_EQ(own.width, width);
    EXPECT_EQ(own.height, height);
    ASSERT_EQ(shown.width, width);
    ASSERT_EQ(shown.height, height);
    EXPECT_LT(mean_difference(shown, own, classic_), 1.0);
    // Crisp: the Classic button's letters and rims are sharper than a blown-up window's.
    const engine::Image blown_own = picture(dir / "blown-up-own.png");
    const engine::Image blown_shown = picture(dir / "blown-up-screen.png");
    EXPECT_EQ(blown_own.width, kPoints[0]);
    ASSERT_EQ(blown_shown.width, width);
    const double dense_sharp = sharpness(shown, classic_);
    const double blown_sharp = sharpness(blown_shown, classic_);
    std::printf(
        "sharpness of the Classic button on the screen: %.1f drawn at its pixels, %.1f "
        "blown up\n",
        dense_sharp, blown_sharp);
    EXPECT_GT(dense_sharp, 1.5 * blown_sharp) << "the screen shows a blown-up picture";
}

}  // namespace
}  // namespace testing_app
