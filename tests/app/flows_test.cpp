// Whole paths through the game, played by the real program from input scripts, each ending in a
// check of the record it saved. Where the buttons stand is learned first by opening the same
// screens here, in the window the program will use.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "game/screens/block_level.h"
#include "game/screens/block_type_sel.h"
#include "game/screens/store.h"
#include "platform/engine/image.h"
#include "tests/app/child_process.h"
#include "tests/app/screens_fixture.h"

namespace testing_app {
namespace {

namespace fs = std::filesystem;
using engine::Node;
using engine::Vec2f;

constexpr int kWidth = 450, kHeight = 800;  // the program's default window

// An input script built step by step, frames counted as it grows.
class Script {
public:
    void wait(float seconds) { frame_ += static_cast<int>(seconds * 60 + 0.5f); }
    // A tap, then time for what it starts (a slide takes 0.5 s).
    void tap(Vec2f at, const char* what, float then = 0.8f) {
        line(std::to_string(frame_) + " tap " + number(at.x) + " " + number(at.y) + "  # " + what);
        frame_ += 2;
        wait(then);
    }
    void swipe_left() {
        line(std::to_string(frame_) + " down 600 640");
        for (int i = 1; i <= 3; ++i)
            line(std::to_string(frame_ + 2 * i) + " move " + std::to_string(600 - 100 * i) +
                 " 640");
        line(std::to_string(frame_ + 8) + " up 300 640");
        frame_ += 10;
        wait(0.4f);
    }
    void shot(const std::string& path) { line(std::to_string(frame_) + " shot " + path); }
    std::string text() const { return text_ + std::to_string(frame_ + 1) + " quit\n"; }

private:
    static std::string number(float v) {
        char out[32];
        std::snprintf(out, sizeof out, "%.1f", v);
        return out;
    }
    void line(const std::string& l) { text_ += l + "\n"; }
    std::string text_;
    int frame_ = 0;
};

class Flows : public ScreensRun {
protected:
    void SetUp() override {
        ScreensRun::SetUp();
        dir_ = fs::path(RAINFOLD_TEST_OUTPUT_DIR) / "flows" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
        start(kWidth, kHeight);
    }
    // Where a node of the running screen stands, in design points.
    Vec2f at(Node* n) { return centre(n); }
    // The record the program starts from: a first start changed by `change`.
    void program_record(const std::function<void(Game_record&)>& change) {
        engine::KeyValueStore::shared().reopen((dir_ / "data" / "store.json").string());
        PageData::reset();
        change(*PageData::shareData());
        PageData::save();
        reload_saved();  // back to this test's own store
    }
    // Plays `script` in the real program, headless, then reads back what it saved.
    void play(const Script& script, const std::vector<std::string>& extra = {}) {
        const std::string path = (dir_ / "script.txt").string();
        std::ofstream(path) << script.text();
        std::vector<std::string> argv = {RAINFOLD_APP_PATH,        "--headless", "--data",
                                         (dir_ / "data").string(), "--script",   path};
        argv.insert(argv.end(), extra.begin(), extra.end());
        ChildResult r = run_child(argv, environment_with({}), 240000);
        ASSERT_TRUE(r.exited) << r.output;
        ASSERT_EQ(r.status, 0) << r.output;
        engine::KeyValueStore::shared().reopen((dir_ / "data" / "store.json").string());
        PageData::load();
        saved_ = *PageData::shareData();
        reload_saved();
    }
    std::string shot(const std::string& name) { return (dir_ / name).string(); }
    // The shot's pixel at a design point of the program's window.
    static const uint8_t* pixel(const engine::Image& img, Vec2f design) {
        return test_support::HeadlessRun::pixel_at(img, design);
    }

    fs::path dir_;
    Game_record saved_{};
};

TEST_F(Flows, PacksToTheStoreABuyAndBack) {
    program_record([](Game_record& r) { r.coins = 7; });
    seconds(1.2f);
    Script s;
    s.wait(1.2f);  // the title's buttons slide in
    s.tap(at(node(2)), "Speed");
    open(Block_type_sel::__scene2(nullptr, 0));
    s.tap(at(button_at(layer<Block_type_sel>(), "p2-03.png1")), "coin store");
    open(Store::__scene2(nullptr, 0));
    s.tap(at(button(layer<Store>(), 2)), "300 coins", 0.3f);
    s.tap(at(button_at(layer<Store>(), "p2-04.png1")), "back");
    s.shot(shot("packs_after_store.png"));
    play(s);
    EXPECT_EQ(saved_.game_type, 2);
    EXPECT_EQ(saved_.coins, 307u);
    EXPECT_EQ(saved_.buying_product, 3);
    EXPECT_EQ(saved_.store_return, kStoreReturnNone);
    engine::Image end;
    std::string error;
    ASSERT_TRUE(engine::load_image_file(shot("packs_after_store.png"), end, error)) << error;
    EXPECT_EQ(end.width, kWidth);
}

}  // namespace
}  // namespace testing_app
