// The game's look, held still: every screen at three window shapes is compared with the
// pictures kept in tests/app/look/. A change in how frames are drawn (a faster rasteriser,
// partial redraws, other texture formats) must leave what the player sees as it was, apart
// from rounding. After a deliberate change of the art, write new pictures with
// RAINFOLD_WRITE_LOOK=1 and look at them before committing them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "framework/qv_scene.h"
#include "game/screens/block_main.h"
#include "game/screens/store.h"
#include "platform/engine/io/image.h"
#include "platform/engine/render/span_kernels.h"
#include "tests/app/title_fixture.h"

namespace testing_app {
namespace {

struct Difference {
    double mean = 0;       // mean absolute channel difference, 0..255
    double far_share = 0;  // share of pixels where some channel differs by more than 64
};

Difference compare(const engine::Image& a, const engine::Image& b) {
    Difference d;
    const size_t pixels = static_cast<size_t>(a.width) * a.height;
    uint64_t total = 0, far = 0;
    for (size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            const int diff = std::abs(a.pixels[i * 4 + c] - b.pixels[i * 4 + c]);
            total += diff;
            worst = std::max(worst, diff);
        }
        if (worst > 64) ++far;
    }
    d.mean = static_cast<double>(total) / (pixels * 3.0);
    d.far_share = static_cast<double>(far) / pixels;
    return d;
}

struct Shape {
    const char* name;
    int width, height;
};

class Look : public TitleRun, public ::testing::WithParamInterface<Shape> {
protected:
    // The title as kept shows its more-apps button, which needs a page to open.
    void SetUp() override {
        setenv("RAINFOLD_APP_ID", "com.rainfold.puzzle", 1);
        setenv("RAINFOLD_PUBLISHER_PREFIX", "com.rainfold", 1);
        setenv("RAINFOLD_MORE_APPS_URL", "https://example.com/more", 1);
        TitleRun::SetUp();
    }
    void TearDown() override {
        TitleRun::TearDown();
        for (const char* name :
             {"RAINFOLD_APP_ID", "RAINFOLD_PUBLISHER_PREFIX", "RAINFOLD_MORE_APPS_URL"})
            unsetenv(name);
    }
    void check(const std::string& screen) {
        const std::string name = screen + "_" + GetParam().name + ".png";
        const std::filesystem::path kept =
            std::filesystem::path(RAINFOLD_SOURCE_DIR) / "tests/app/look" / name;
        engine::Image frame = run().capture();
        test_support::HeadlessRun::save(frame, test_output_path("look_" + name));
        if (std::getenv("RAINFOLD_WRITE_LOOK")) {
            ASSERT_TRUE(test_support::HeadlessRun::save(frame, kept.string()));
            return;
        }
        engine::Image expected;
        std::string error;
        ASSERT_TRUE(engine::load_image_file(kept.string(), expected, error)) << error;
        ASSERT_EQ(frame.width, expected.width) << name;
        ASSERT_EQ(frame.height, expected.height) << name;
        const Difference d = compare(frame, expected);
        // Rounding in filtering and blending moves a few levels; a misplaced, missing or
        // wrongly blended sprite moves many pixels far.
        EXPECT_LT(d.mean, 1.5) << name << " (this run's frame: look_" << name << ")";
        EXPECT_LT(d.far_share, 0.002) << name << " (this run's frame: look_" << name << ")";
    }
};

TEST_P(Look, EveryScreenLooksAsKept) {
    start(GetParam().width, GetParam().height);
    seconds(5.0f);  // the title's entrance is over
    check("title");
    tap(node(Block_Main::kTagHelp));
    seconds(0.6f);
    ASSERT_EQ(scene_name(), "Block_Help");
    check("help1");
    run().drag({600, 640}, {300, 640});
    seconds(0.4f);
    check("help2");
}

// The rasteriser's kernels draw real screens alike, pixel for pixel: the title and the coin
// store (its tinted price labels are filtered at this size), at the default window.
TEST_F(TitleRun, EveryKernelDrawsTheScreensAlike) {
    start(450, 800);
    seconds(5.0f);
    engine::Director& director = run().director();
    auto compare_kernels = [&](const std::string& screen) {
        std::vector<const engine::SpanKernels*> kernels = {&engine::plain_span_kernels(),
                                                           engine::sse2_span_kernels(),
                                                           engine::avx2_span_kernels()};
        engine::Image reference;
        for (const engine::SpanKernels* k : kernels) {
            if (!k) continue;
            ASSERT_TRUE(director.set_span_kernels(*k));
            engine::Image frame = run().capture();
            if (reference.empty()) {
                reference = std::move(frame);
                continue;
            }
            ASSERT_EQ(frame.pixels.size(), reference.pixels.size());
            size_t differ = 0;
            for (size_t i = 0; i < frame.pixels.size(); i += 4)
                differ += std::memcmp(&frame.pixels[i], &reference.pixels[i], 4) != 0;
            EXPECT_EQ(differ, 0u) << screen << ": " << k->name << " against the plain kernel";
        }
        director.set_span_kernels(engine::best_span_kernels());
    };
    compare_kernels("title");
    qv_push_scene_from_normal(Store::qv_clone());
    seconds(1.0f);
    ASSERT_EQ(scene_name(), "Store");
    compare_kernels("store");
}

// The default window, the design's own size, and a wider shape that scales up.
INSTANTIATE_TEST_SUITE_P(WindowShapes, Look,
                         ::testing::Values(Shape{"450x800", 450, 800}, Shape{"768x1280", 768, 1280},
                                           Shape{"960x1280", 960, 1280}),
                         [](const auto& shape) { return std::string("w") + shape.param.name; });

}  // namespace
}  // namespace testing_app
