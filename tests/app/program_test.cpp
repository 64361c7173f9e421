// The real program, started as a player or a script would start it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/record/page_data.h"
#include "platform/engine/image.h"
#include "platform/engine/kv_store.h"
#include "tests/app/child_process.h"

namespace testing_app {
namespace {

TEST(Program, HelpVersionAndBadArguments) {
    auto env = environment_with({});
    ChildResult help = run_child({RAINFOLD_APP_PATH, "--help"}, env, 10000);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--screenshot FILE"), std::string::npos) << help.output;

    ChildResult version = run_child({RAINFOLD_APP_PATH, "--version"}, env, 10000);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output.rfind("Rainfold ", 0), 0u) << version.output;

    ChildResult bad = run_child({RAINFOLD_APP_PATH, "--window", "big"}, env, 10000);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("--window wants WIDTHxHEIGHT"), std::string::npos) << bad.output;
    EXPECT_NE(bad.output.find("--help"), std::string::npos);
}

TEST(Program, WithoutADisplayItSaysSoAndShowsTheHeadlessForm) {
    auto env =
        environment_with({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}});
    ChildResult r = run_child({RAINFOLD_APP_PATH}, env, 10000);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("no display found"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("--headless --frames"), std::string::npos) << r.output;
}

// The README's example script, played headless: help, a swipe, back, sound off.
TEST(Program, AScriptedHeadlessRunPlaysAndSaves) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(RAINFOLD_TEST_OUTPUT_DIR) / "program-script";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string script = (dir / "script.txt").string();
    std::ofstream(script)
        << "60  tap 594 243       # help\n"
           "100 down 600 640\n104 move 450 640\n108 move 300 640\n110 up 300 640\n"
           "150 shot "
        << (dir / "help2.png").string()
        << "\n"
           "160 tap 90 1208       # back\n"
           "220 tap 314 243       # sound\n"
           "230 quit\n";
    ChildResult r = run_child({RAINFOLD_APP_PATH, "--headless", "--data", (dir / "data").string(),
                               "--script", script, "--screenshot", (dir / "end.png").string()},
                              environment_with({}), 60000);
    ASSERT_EQ(r.status, 0) << r.output;
    engine::Image help2, end;
    std::string error;
    ASSERT_TRUE(engine::load_image_file((dir / "help2.png").string(), help2, error)) << error;
    ASSERT_TRUE(engine::load_image_file((dir / "end.png").string(), end, error)) << error;
    EXPECT_EQ(end.width, 450);  // the default window
    EXPECT_EQ(end.height, 800);
    engine::KeyValueStore::shared().reopen(
        (dir / "data" / engine::KeyValueStore::kFileName).string());
    PageData::load();
    EXPECT_EQ(PageData::shareData()->sound_on, 0);
}

TEST(Program, ABadScriptStopsBeforeStartingAndNamesTheLine) {
    std::string script = std::string(RAINFOLD_TEST_OUTPUT_DIR) + "/program-bad-script.txt";
    std::ofstream(script) << "10 tap 1 2\n12 wiggle\n";
    ChildResult r = run_child({RAINFOLD_APP_PATH, "--headless", "--script", script},
                              environment_with({}), 20000);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find(script + ":2: unknown action 'wiggle'"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace testing_app
