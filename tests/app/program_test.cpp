// The real program, started as a player or a script would start it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "game/record/page_data.h"
#include "platform/engine/io/image.h"
#include "platform/engine/io/kv_store.h"
#include "services/qv_save.h"
#include "tests/app/child_process.h"
#include "tests/support/test_files.h"

namespace testing_app {
namespace {

// The exit status is 0 when the program only prints what was asked for and 2 when an argument
// cannot be used. Each run has ten seconds to end.
TEST(Program, HelpVersionAndBadArguments) {
    auto env = environment_with({});
    ChildResult help = run_child({RAINFOLD_APP_PATH, "--help"}, env, 10000);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--screenshot FILE"), std::string::npos) << help.output;

    ChildResult version = run_child({RAINFOLD_APP_PATH, "--version"}, env, 10000);
    EXPECT_EQ(version.status, 0);
    // rfind with position 0 matches only at the very start, so the name must open the output,
    // whatever version follows.
    EXPECT_EQ(version.output.rfind("Rainfold ", 0), 0u) << version.output;

    ChildResult bad = run_child({RAINFOLD_APP_PATH, "--window", "big"}, env, 10000);
    EXPECT_EQ(bad.status, 2);
    // The message must say what form the option takes and also point to the help.
    EXPECT_NE(bad.output.find("--window wants WIDTHxHEIGHT"), std::string::npos) << bad.output;
    EXPECT_NE(bad.output.find("--help"), std::string::npos);
}

TEST(Program, WithoutADisplayItSaysSoAndShowsTheHeadlessForm) {
    auto env =
        environment_with({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}});
    ChildResult r = run_child({RAINFOLD_APP_PATH}, env, 10000);
    // Status 1 marks a start that failed, as against 2 for arguments that are wrong.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("no display found"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("--headless --frames"), std::string::npos) << r.output;
}

// The README's example script, played headless: help, a swipe, back, sound off.
TEST(Program, AScriptedHeadlessRunPlaysAndSaves) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(RAINFOLD_TEST_OUTPUT_DIR) / "program-script";
    // Pictures or saved data of an earlier run could make the checks pass, so the folder starts
    // empty.
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string script = (dir / "script.txt").string();
    // The stream is a temporary that closes at the end of this statement, so the script is
    // complete on disk before the program reads it. Each line starts with the frame at which its
    // action happens; the swipe runs from frame 100 to 110 and the picture is taken at 150.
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
    // Loading the picture proves that the shot in the middle of the script was written and can be
    // read.
    ASSERT_TRUE(engine::load_image_file((dir / "help2.png").string(), help2, error)) << error;
    ASSERT_TRUE(engine::load_image_file((dir / "end.png").string(), end, error)) << error;
    EXPECT_EQ(end.width, 450);  // the default window
    EXPECT_EQ(end.height, 800);
    // The test's own store is pointed at the file the program wrote. This must come before the
    // load, which fills the record from the store.
    engine::KeyValueStore::shared().reopen(
        (dir / "data" / engine::KeyValueStore::kFileName).string());
    PageData::load();
    // Sound off is the last thing the script does before it quits, so finding it here shows that
    // the tap reached the button and was saved.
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
    // Starts the program without waiting for its end, since this script has no quit and no frame
    // limit is given.
    RunningChild game = start_child(
        {RAINFOLD_APP_PATH, "--headless", "--data", (dir / "data").string(), "--script", script},
        environment_with({}));
    ASSERT_GE(game.pid, 0);
    const fs::path store = dir / "data" / engine::KeyValueStore::kFileName;
    // Waits up to 30 seconds for the saved value. Only then is the signal sent, so it meets a
    // program that is up and has something to lose.
    ASSERT_EQ(saved_sound_on_within(store.string(), 30000), 0) << "the tap saved";
    ChildResult r = stop_child(game, 5000);
    // Tells an end of its own within the 5 seconds from one forced after them.
    EXPECT_TRUE(r.exited) << "still running after SIGTERM; killed. " << r.output;
    // SIGTERM is 15, so the status is 143.
    EXPECT_EQ(r.status, 128 + SIGTERM) << r.output;
    EXPECT_NE(r.output.find("ended by signal 15"), std::string::npos) << r.output;
    // No waiting this time: the program has ended, and the file must hold the value as it stands.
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
        // Once a use after free at exit (textures freed twice in static destruction).
        {"a 1 x 1 title picture",
         [](const fs::path& a) {
             engine::Image dot;
             dot.width = dot.height = 1;
             dot.pixels.assign(4, 0xff);
             std::string error;
             ASSERT_TRUE(engine::save_png((a / "image/Block_main.png").string(), dot, error));
         },
         {"Block_main"}},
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
        EXPECT_EQ(r.output.find("AddressSanitizer"), std::string::npos) << c.what << "\n"
                                                                        << r.output;
    }
}

// A picture that cannot be written (a full disk, here /dev/full) fails the run with a message,
// from a script's shot and from --screenshot alike, and the path it named is left as it was.
TEST(Program, AScreenshotThatCannotBeWrittenFailsTheRun) {
    namespace fs = std::filesystem;
    struct stat st {};
    ASSERT_TRUE(::stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode)) << "no /dev/full here";
    const fs::path dir = fs::path(RAINFOLD_TEST_OUTPUT_DIR) / "program-full-disk";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "script.txt") << "10 shot /dev/full\n20 quit\n";
    const std::vector<std::vector<std::string>> runs = {
        {"--script", (dir / "script.txt").string()},
        {"--frames", "5", "--screenshot", "/dev/full"}};
    for (const auto& extra : runs) {
        std::vector<std::string> argv = {RAINFOLD_APP_PATH, "--headless", "--data",
                                         (dir / "data").string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        ChildResult r = run_child(argv, environment_with({}), 60000);
        EXPECT_EQ(r.status, 1) << extra[0] << "\n" << r.output;
        EXPECT_NE(r.output.find("cannot write the screenshot /dev/full"), std::string::npos)
            << r.output;
        ASSERT_TRUE(::stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode))
            << "the failed write removed /dev/full (mknod -m 666 /dev/full c 1 7 puts it back)";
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

// A data folder the game cannot write: the player is told once, in the game, the game goes on
// and keeps trying, and once the folder can be written again what was played is saved.
TEST(Program, AReadOnlyDataFolderShowsTheNoticeAndLosesNothingOnceWritable) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(RAINFOLD_TEST_OUTPUT_DIR) / "program-read-only";
    const fs::path data = dir / "data";
    fs::remove_all(dir);
    fs::create_directories(data);
    // A tap on the sound button saves at once; then the run goes on until it is stopped.
    std::ofstream(dir / "script.txt") << "120 tap 314 243\n";
    std::vector<std::string> argv = {RAINFOLD_APP_PATH, "--headless",
                                     "--data",          data.string(),
                                     "--script",        (dir / "script.txt").string()};
    // Permissions do not stop root: there the game runs as nobody, in a folder nobody owns.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(data.c_str(), 65534, 65534), 0);
        argv.insert(argv.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);
    RunningChild game = start_child(argv, environment_with({{"RAINFOLD_LOG", "info"}}));
    ASSERT_GE(game.pid, 0);
    std::string output;
    auto read_until = [&](const std::string& text, int timeout_ms) {
        for (int waited = 0; waited < timeout_ms; waited += 20) {
            char buf[4096];
            for (ssize_t n; (n = ::read(game.output_fd, buf, sizeof buf)) > 0;)
                output.append(buf, static_cast<size_t>(n));
            if (output.find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    };
    const std::string notice = std::string("notice: ") + kQvSaveFailingText;
    EXPECT_TRUE(read_until(notice, 30000)) << output;
    // Some retries later the player has been told only once.
    std::this_thread::sleep_for(std::chrono::milliseconds(4500));
    read_until("", 0);
    EXPECT_FALSE(fs::exists(data / engine::KeyValueStore::kFileName));
    fs::permissions(data, fs::perms::owner_all);
    const fs::path store = data / engine::KeyValueStore::kFileName;
    EXPECT_EQ(saved_sound_on_within(store.string(), 10000), 0) << "the sound switch was lost";
    EXPECT_TRUE(read_until(std::string("notice: ") + kQvSaveRecoveredText, 10000)) << output;
    ChildResult r = stop_child(game, 5000);
    output += r.output;
    size_t told = 0;
    for (size_t at = output.find(notice); at != std::string::npos; at = output.find(notice, at + 1))
        ++told;
    EXPECT_EQ(told, 1u) << output;
    EXPECT_EQ(r.status, 128 + SIGTERM) << output;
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
