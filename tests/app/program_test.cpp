// The real program, started as a player or a script would start it.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "game/record/page_data.h"
#include "platform/engine/image.h"
#include "platform/engine/kv_store.h"
#include "tests/app/child_process.h"
#include "tests/support/test_files.h"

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

// `kill` or a logout ends an endless headless run at once, through the normal shutdown: the
// status tells the signal (128 + its number) and the saved data is whole.
TEST(Program, AStopSignalEndsAnEndlessHeadlessRun) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(RAINFOLD_TEST_OUTPUT_DIR) / "program-signal";
    fs::remove_all(dir);
    std::string script = (dir / "script.txt").string();
    fs::create_directories(dir);
    // A tap on the sound button saves; after that the run would go on for ever.
    std::ofstream(script) << "120 tap 314 243\n";
    RunningChild game = start_child(
        {RAINFOLD_APP_PATH, "--headless", "--data", (dir / "data").string(), "--script", script},
        environment_with({}));
    ASSERT_GE(game.pid, 0);
    const fs::path store = dir / "data" / engine::KeyValueStore::kFileName;
    ASSERT_EQ(saved_sound_on_within(store.string(), 30000), 0) << "the tap saved";
    ChildResult r = stop_child(game, 5000);
    EXPECT_TRUE(r.exited) << "still running after SIGTERM; killed. " << r.output;
    EXPECT_EQ(r.status, 128 + SIGTERM) << r.output;
    EXPECT_NE(r.output.find("ended by signal 15"), std::string::npos) << r.output;
    EXPECT_EQ(saved_sound_on_within(store.string(), 0), 0);
    EXPECT_TRUE(engine::KeyValueStore::shared().set_aside_path().empty());
}

// Broken assets end the program with status 1 and a message that names the file and the real
// fault in English; nothing is left behind for LeakSanitizer on the way out.
TEST(Program, BrokenAssetsEndItNamingTheFileAndTheFaultWithNothingLeaked) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> spoil;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"damaged title picture",
         [](const fs::path& a) { std::ofstream(a / "image/Block_main.png") << "garbage"; },
         {"Block_main.png: not a picture", "the sheet image/Block_main.plist has no usable"}},
        {"a title frame gone from its sheet",
         [](const fs::path& a) {
             const fs::path sheet = a / "image/Block_main.plist";
             std::string text = test_files::read_file(sheet);
             const std::string key = "<key>p1-05.png</key>";
             text.replace(text.find(key), key.size(), "<key>p1-gone.png</key>");
             test_files::write_file(sheet, text);
         },
         {"the button picture \"p1-05.png1\" is in no loaded sprite sheet"}},
        {"a sheet that does not read",
         [](const fs::path& a) { std::ofstream(a / "image/help.plist") << "<plist>cut"; },
         {"Sprite sheet \"image/help.plist\" cannot be used", "not a property list"}},
    };
    for (const Case& c : cases) {
        const fs::path dir = fs::path(RAINFOLD_TEST_OUTPUT_DIR) / "program-broken-assets";
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy(RAINFOLD_ASSET_DIR, dir / "assets", fs::copy_options::recursive);
        c.spoil(dir / "assets");
        ChildResult r = run_child({RAINFOLD_APP_PATH, "--headless", "--frames", "30", "--assets",
                                   (dir / "assets").string(), "--data", (dir / "data").string()},
                                  environment_with({}), 60000);
        EXPECT_EQ(r.status, 1) << c.what << "\n" << r.output;
        for (const std::string& part : c.expected)
            EXPECT_NE(r.output.find(part), std::string::npos) << c.what << "\n" << r.output;
        EXPECT_EQ(r.output.find("LeakSanitizer"), std::string::npos) << c.what << "\n" << r.output;
    }
}

// A normal start says nothing at all; what it keeps to itself comes with --verbose or
// RAINFOLD_LOG=info.
TEST(Program, ANormalStartIsQuietAndVerboseTellsTheRest) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(RAINFOLD_TEST_OUTPUT_DIR) / "program-quiet";
    fs::remove_all(dir);
    auto run = [&](std::vector<std::string> extra, const std::string& log) {
        std::vector<std::string> argv = {
            RAINFOLD_APP_PATH, "--headless", "--frames", "30", "--data", (dir / "data").string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return run_child(argv, environment_with({{"RAINFOLD_LOG", log}}), 60000);
    };
    ChildResult quiet = run({}, "");
    EXPECT_EQ(quiet.status, 0) << quiet.output;
    EXPECT_EQ(quiet.output, "");
    for (const ChildResult& told : {run({"--verbose"}, ""), run({}, "info")}) {
        EXPECT_EQ(told.status, 0) << told.output;
        EXPECT_NE(told.output.find("rainfold: V2.168"), std::string::npos) << told.output;
        EXPECT_NE(told.output.find("no ad-configuration server is set"), std::string::npos);
    }
}

// Without a sound device the game says so in one line, and ALSA's own lines stay away: here
// ALSA is pointed at a card that no machine has.
TEST(Program, AMissingSoundDeviceIsOneLine) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(RAINFOLD_TEST_OUTPUT_DIR) / "program-no-sound";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "asound.conf") << "pcm.!default { type hw card NoSuchRainfoldCard }\n";
    XServer x;
    ASSERT_TRUE(x.running()) << x.failure();
    ChildResult r =
        run_child({RAINFOLD_APP_PATH, "--frames", "60", "--data", (dir / "data").string()},
                  environment_with({{"DISPLAY", x.display()},
                                    {"WAYLAND_DISPLAY", ""},
                                    {"SDL_VIDEODRIVER", ""},
                                    {"SDL_AUDIODRIVER", "alsa"},
                                    {"ALSA_CONFIG_PATH", (dir / "asound.conf").string()},
                                    {"RAINFOLD_LOG", ""},
                                    {"ASAN_OPTIONS", "detect_leaks=0"}}),
                  60000);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("ALSA lib"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.rfind("rainfold: warning: sound: no audio device", 0), 0u) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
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
