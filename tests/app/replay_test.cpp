// --record writes a run's input as a script; --script plays it again to the same picture and
// the same saved progress, byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/engine/io/image.h"
#include "platform/engine/io/kv_store.h"
#include "tests/app/child_process.h"

namespace testing_app {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class Replay : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(RAINFOLD_TEST_OUTPUT_DIR) / "replay" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // Runs the game headless with `args`, saving under data folder `data`.
    ChildResult game(const std::string& data, std::vector<std::string> args) {
        std::vector<std::string> argv = {RAINFOLD_APP_PATH, "--headless", "--data",
                                         (dir_ / data).string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_child(argv, environment_with({}), 120000);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string store(const std::string& data) const {
        return read_file(dir_ / data / engine::KeyValueStore::kFileName);
    }
    // Replays recording `rec` (written to rec.txt by a run that saved under "first" and left
    // first.png) from nothing saved, as the recorded run started, recording the replay too; it
    // must end on the same picture, with the same save, and record itself the same. Returns
    // the width of the replay's picture (0 when it has none).
    int replayed_width(const std::string& rec) {
        ChildResult again = game("again", {"--script", path("rec.txt"), "--record",
                                           path("rec2.txt"), "--screenshot", path("again.png")});
        EXPECT_EQ(again.status, 0) << again.output;
        engine::Image a, b;
        std::string error;
        EXPECT_TRUE(engine::load_image_file(path("first.png"), a, error)) << error;
        if (!engine::load_image_file(path("again.png"), b, error)) {
            ADD_FAILURE() << error;
            return 0;
        }
        EXPECT_TRUE(a.width == b.width && a.pixels == b.pixels)
            << "the replay ends on another picture";
        const std::string saved = store("first");
        EXPECT_NE(saved.find("\"data\""), std::string::npos) << saved;
        EXPECT_EQ(store("again"), saved);
        // Nothing the run got was left out of its recording.
        EXPECT_EQ(read_file(path("rec2.txt")), rec);
        return b.width;
    }
    fs::path dir_;
};

TEST_F(Replay, ARecordedRunPlaysAgainToTheSamePictureAndTheSameSave) {
    // A run with touches, the back key, keys, a trip to the background and a new window size
    // half way: help, the second page, a wider window, back, sound off.
    std::ofstream(path("play.txt")) << "60  tap 594 243\n"
                                       "100 down 600 640\n104 move 450 640\n108 move 300 640\n"
                                       "110 up 300 640\n"
                                       "130 size 960 1280\n"
                                       "140 keydown left\n150 keyup left\n"
                                       "160 tap 90 1208\n"
                                       "200 background\n200 foreground\n"
                                       "220 tap 314 243\n"
                                       "300 quit\n";
    ChildResult first =
        game("first", {"--window", "450x800", "--script", path("play.txt"), "--record",
                       path("rec.txt"), "--screenshot", path("first.png")});
    ASSERT_EQ(first.status, 0) << first.output;
    const std::string rec = read_file(path("rec.txt"));
    std::istringstream lines(rec);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line.rfind("seed ", 0), 0u) << rec;  // the seed comes first
    for (const char* part : {"\nclock ", "\nframe-time 0.01666666", "\nwindow 450 800\n",
                             "\n60 down 594 243\n", "\n61 up 594 243\n", "\n104 move 450 640\n",
                             "\n130 size 960 1280\n", "\n140 keydown left\n", "\n150 keyup left\n",
                             "\n200 background\n", "\n200 foreground\n", "\n300 quit\n"})
        EXPECT_NE(rec.find(part), std::string::npos) << part << " in\n" << rec;

    EXPECT_EQ(replayed_width(rec), 960);
}

TEST_F(Replay, ARecordedGameOfTheAutoplayerPlaysAgainToTheSamePictureAndTheSameSave) {
    // The autoplayer taps its way from the title into a Kids level and plays it; the recording
    // of that game, replayed without it, ends on the same board and the same progress.
    ChildResult first =
        game("first", {"--autoplay", "--autoplay-type", "1", "--seed", "11", "--frames", "2400",
                       "--record", path("rec.txt"), "--screenshot", path("first.png")});
    ASSERT_EQ(first.status, 0) << first.output;
    const std::string rec = read_file(path("rec.txt"));
    EXPECT_GT(replayed_width(rec), 0);
    // The game was really played: the level was chosen by taps, and rows were cleared.
    const std::string said = "autoplay: game 1 type 1 pack 0 level 0 unfinished rows ";
    const size_t at = first.output.find(said);
    ASSERT_NE(at, std::string::npos) << first.output;
    EXPECT_GT(std::atoi(first.output.c_str() + at + said.size()), 0) << first.output;
    EXPECT_NE(rec.find("\n2 down "), std::string::npos) << "the title's button, tapped\n" << rec;
}

TEST_F(Replay, ARecordingThatCannotBeWrittenStopsBeforeTheGameStarts) {
    ChildResult r = game("d", {"--record", path("no/such/folder/rec.txt"), "--frames", "2"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("cannot write the recording"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace testing_app
