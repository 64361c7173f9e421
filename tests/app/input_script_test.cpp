#include "app/input_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace app {
namespace {

TEST(InputScript, ParsesEveryActionInFrameOrder) {
    InputScript s = parse_input_script(
        "# open help, then leave\n"
        "10 tap 384.5 640\n"
        "11 key back   # same frame as the tap's release\n"
        "20 down 100 200\r\n"
        "21 move 150 -20\n"
        "\n"
        "22 up 150 -20\n"
        "30 shot out/title.png\n"
        "31 quit",
        "s.txt");
    ASSERT_TRUE(s.ok()) << s.error;
    ASSERT_EQ(s.events.size(), 8u);
    struct Want {
        int frame;
        ScriptAction action;
        int line;
    };
    const Want want[] = {{10, ScriptAction::Down, 2}, {11, ScriptAction::Up, 2},
                         {11, ScriptAction::Key, 3},  {20, ScriptAction::Down, 4},
                         {21, ScriptAction::Move, 5}, {22, ScriptAction::Up, 7},
                         {30, ScriptAction::Shot, 8}, {31, ScriptAction::Quit, 9}};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(s.events[i].frame, want[i].frame) << i;
        EXPECT_EQ(s.events[i].action, want[i].action) << i;
        EXPECT_EQ(s.events[i].line, want[i].line) << i;
    }
    EXPECT_FLOAT_EQ(s.events[0].x, 384.5f);
    EXPECT_FLOAT_EQ(s.events[4].y, -20.f);
    EXPECT_EQ(s.events[2].text, "back");
    EXPECT_EQ(s.events[6].text, "out/title.png");
}

TEST(InputScript, AReleaseFromATapStaysAheadOfLaterLinesOfItsFrame) {
    InputScript s = parse_input_script("5 tap 1 2\n6 down 3 4\n", "s");
    ASSERT_TRUE(s.ok());
    ASSERT_EQ(s.events.size(), 3u);
    EXPECT_EQ(s.events[1].action, ScriptAction::Up);
    EXPECT_EQ(s.events[2].action, ScriptAction::Down);
    EXPECT_FLOAT_EQ(s.events[2].x, 3.f);
}

TEST(InputScript, ErrorsNameTheSourceAndLine) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"1 tap 1 2\nx tap 1 2", "s.txt:2: 'x' is not a frame number"},
        {"-1 quit", "s.txt:1: '-1' is not a frame number"},
        {"99999999999 quit", "s.txt:1: '99999999999' is not a frame number"},
        // A tap's release one frame later would overflow the frame number.
        {"0 quit\n2147483647 tap 1 2", "s.txt:2: frame 2147483647 lies beyond the last frame"},
        {"1000000001 quit", "s.txt:1: frame 1000000001 lies beyond the last frame"},
        {"5 quit\n\n4 quit", "s.txt:3: frame 4 comes after frame 5"},
        {"3", "s.txt:1: an action is missing"},
        {"3 tap 1", "s.txt:1: 'tap' wants X Y"},
        {"3 move 1 y", "s.txt:1: '1 y' is not a position"},
        {"3 down inf 2", "s.txt:1: 'inf 2' is not a position"},
        {"3 key", "s.txt:1: 'key' wants one key name"},
        {"3 key volume", "s.txt:1: unknown key 'volume'"},
        {"3 shot", "s.txt:1: 'shot' wants one file name"},
        {"3 quit now", "s.txt:1: 'quit' takes nothing"},
        {"3 jump 1 2", "s.txt:1: unknown action 'jump'"},
    };
    for (const Case& c : cases) {
        InputScript s = parse_input_script(c.text, "s.txt");
        EXPECT_FALSE(s.ok()) << c.text;
        EXPECT_TRUE(s.events.empty());
        EXPECT_NE(s.error.find(c.expected), std::string::npos) << s.error;
    }
}

TEST(InputScript, TheLastReachableFrameIsAccepted) {
    InputScript s = parse_input_script("1000000000 tap 1 2", "s.txt");
    ASSERT_TRUE(s.ok()) << s.error;
    ASSERT_EQ(s.events.size(), 2u);
    EXPECT_EQ(s.events[1].frame, 1'000'000'001);
}

TEST(InputScript, LoadsFilesAndReportsMissingOnes) {
    std::string path = std::string(RAINFOLD_TEST_OUTPUT_DIR) + "/input_script_test.txt";
    { std::ofstream(path) << "0 tap 10 10\n2 quit\n"; }
    InputScript s = load_input_script(path);
    ASSERT_TRUE(s.ok()) << s.error;
    EXPECT_EQ(s.events.size(), 3u);
    std::remove(path.c_str());
    InputScript missing = load_input_script(path);
    EXPECT_EQ(missing.error, path + ": cannot open the script");
}

TEST(InputScript, PlayerHandsOutEachFrameOnce) {
    InputScript s = parse_input_script("0 down 1 1\n2 up 1 1\n2 shot a.png\n5 quit\n", "s");
    ASSERT_TRUE(s.ok());
    ScriptPlayer player(s.events);
    EXPECT_EQ(player.take(0).size(), 1u);
    EXPECT_TRUE(player.take(1).empty());
    EXPECT_EQ(player.take(2).size(), 2u);
    EXPECT_TRUE(player.take(2).empty());
    EXPECT_FALSE(player.finished());
    // A skipped frame does not lose its events.
    EXPECT_EQ(player.take(9).size(), 1u);
    EXPECT_TRUE(player.finished());
}

}  // namespace
}  // namespace app
