/*
 * Checks how a text script of timed input turns into a list of events and settings, and how those
 * events are then handed out frame by frame. Parsing gives one result holding the events in frame
 * order, the run's setup and an error text, and the tests look at ok() before they trust the rest.
 * A tap or a key press is one line in the script but two events, the release coming one frame
 * after the press. Loading from a file gives the same kind of result, and the player takes the
 * parsed events and gives each one out once.
 */
#include "app/input_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace app {
namespace {

// The script mixes in a comment line, a trailing comment, a blank line, a carriage return before a
// newline and a last line without a newline; none of them may disturb the events around them.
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
        "31 keydown left\n"
        "33 keyup left\n"
        "34 key pad-a\n"
        "40 size 960 1280\n"
        "41 cancel\n"
        "42 background\n"
        "42 foreground\n"
        "50 quit",
        "s.txt");
    ASSERT_TRUE(s.ok()) << s.error;
    struct Want {
        int frame;
        ScriptAction action;
        int line;
    };
    // Seventeen events come from fourteen action lines, because the tap and the two key lines give
    // two each. The tap of frame 10 is released in frame 11, ahead of the key pressed there by the
    // next line.
    const Want want[] = {{10, ScriptAction::Down, 2},        {11, ScriptAction::Up, 2},
                         {11, ScriptAction::KeyDown, 3},     {12, ScriptAction::KeyUp, 3},
                         {20, ScriptAction::Down, 4},        {21, ScriptAction::Move, 5},
                         {22, ScriptAction::Up, 7},          {30, ScriptAction::Shot, 8},
                         {31, ScriptAction::KeyDown, 9},     {33, ScriptAction::KeyUp, 10},
                         {34, ScriptAction::KeyDown, 11},    {35, ScriptAction::KeyUp, 11},
                         {40, ScriptAction::Size, 12},       {41, ScriptAction::Cancel, 13},
                         {42, ScriptAction::Background, 14}, {42, ScriptAction::Foreground, 15},
                         {50, ScriptAction::Quit, 16}};
    // Stops the test on a wrong count, since the loop below would otherwise index past the end of
    // the events.
    ASSERT_EQ(s.events.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(s.events[i].frame, want[i].frame) << i;
        EXPECT_EQ(s.events[i].action, want[i].action) << i;
        EXPECT_EQ(s.events[i].line, want[i].line) << i;
    }
    EXPECT_FLOAT_EQ(s.events[0].x, 384.5f);
    EXPECT_FLOAT_EQ(s.events[5].y, -20.f);
    EXPECT_EQ(s.events[2].key, engine::Key::Back);
    EXPECT_EQ(s.events[7].text, "out/title.png");
    EXPECT_EQ(s.events[8].key, engine::Key::Left);
    EXPECT_EQ(s.events[11].key, engine::Key::PadA);
    // A size event carries its width in x and its height in y.
    EXPECT_FLOAT_EQ(s.events[12].x, 960);
    EXPECT_FLOAT_EQ(s.events[12].y, 1280);
    // Seed and clock stay unset when the script names neither, so a run can tell "not given" from
    // a given value.
    EXPECT_FALSE(s.setup.seed);
    EXPECT_FALSE(s.setup.clock_us);
}

TEST(InputScript, SettingsBeforeTheFirstEventSayHowTheRunWasSetUp) {
    InputScript s = parse_input_script(
        "seed 4294967295\n"
        "clock 1798070400123456\n"
        "# a comment between\n"
        "frame-time 0.016666666666666666\n"
        "window 450 800\n"
        "0 tap 1 2\n",
        "rec.txt");
    ASSERT_TRUE(s.ok()) << s.error;
    ASSERT_TRUE(s.setup.seed);
    // The largest 32-bit unsigned value is still a valid seed; the error cases below show that one
    // more is refused.
    EXPECT_EQ(*s.setup.seed, 4294967295u);
    ASSERT_TRUE(s.setup.clock_us);
    EXPECT_EQ(*s.setup.clock_us, 1798070400123456);
    EXPECT_DOUBLE_EQ(s.setup.frame_time, 1.0 / 60);
    EXPECT_EQ(s.setup.window_width, 450);
    EXPECT_EQ(s.setup.window_height, 800);
    // Only the tap counts here, as press and release; the settings add no events.
    EXPECT_EQ(s.events.size(), 2u);
}

// The tap's release and the next press both fall in frame 6. The release must come first, or the
// second press would arrive while the first is still held.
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
        {"3 keydown", "s.txt:1: 'keydown' wants one key name"},
        {"3 keyup f11", "s.txt:1: unknown key 'f11'"},
        {"3 size 960", "s.txt:1: 'size' wants a width and a height between 16 and 8192"},
        {"3 size 10 1280", "s.txt:1: 'size' wants a width"},
        {"3 size 960 9000", "s.txt:1: 'size' wants a width"},
        {"3 cancel 1 2", "s.txt:1: 'cancel' takes nothing"},
        {"3 background now", "s.txt:1: 'background' takes nothing"},
        {"seed -1", "s.txt:1: 'seed' wants a whole number"},
        {"seed 4294967296", "s.txt:1: 'seed' wants a whole number"},
        {"seed 1\nseed 2", "s.txt:2: 'seed' is given twice"},
        {"clock soon", "s.txt:1: 'clock' wants microseconds"},
        {"clock 9223372036854775807", "s.txt:1: 'clock' wants microseconds"},
        {"clock 253402300800000000", "s.txt:1: 'clock' wants microseconds"},
        {"frame-time 0", "s.txt:1: 'frame-time' wants seconds above 0"},
        {"frame-time nan", "s.txt:1: 'frame-time' wants seconds above 0"},
        {"window 450", "s.txt:1: 'window' wants a width and a height"},
        {"0 quit\nseed 5", "s.txt:2: the setting 'seed' must come before the first event"},
    };
    for (const Case& c : cases) {
        InputScript s = parse_input_script(c.text, "s.txt");
        EXPECT_FALSE(s.ok()) << c.text;
        // A failed script yields no events at all, even where valid lines came before the bad one,
        // as with "0 quit" ahead of the overflowing tap.
        EXPECT_TRUE(s.events.empty());
        // Looks for a part of the message, so an expected text may be just its beginning, as in
        // the shorter 'size' rows.
        EXPECT_NE(s.error.find(c.expected), std::string::npos) << s.error;
    }
}

// Frame 1000000000 is the last a script may name, yet a tap there still gets its release one frame
// later, at a number that would be refused if written in the script.
TEST(InputScript, TheLastReachableFrameIsAccepted) {
    InputScript s = parse_input_script("1000000000 tap 1 2", "s.txt");
    ASSERT_TRUE(s.ok()) << s.error;
    ASSERT_EQ(s.events.size(), 2u);
    EXPECT_EQ(s.events[1].frame, 1'000'000'001);
}

TEST(InputScript, LoadsFilesAndReportsMissingOnes) {
    // The braces end the stream's life, which flushes and closes the file before it is loaded.
    std::string path = std::string(RAINFOLD_TEST_OUTPUT_DIR) + "/input_script_test.txt";
    { std::ofstream(path) << "0 tap 10 10\n2 quit\n"; }
    InputScript s = load_input_script(path);
    ASSERT_TRUE(s.ok()) << s.error;
    EXPECT_EQ(s.events.size(), 3u);
    std::remove(path.c_str());
    InputScript missing = load_input_script(path);
    // With no line to blame, the message starts with the path alone.
    EXPECT_EQ(missing.error, path + ": cannot open the script");
}

TEST(InputScript, PlayerHandsOutEachFrameOnce) {
    InputScript s = parse_input_script("0 down 1 1\n2 up 1 1\n2 shot a.png\n5 quit\n", "s");
    ASSERT_TRUE(s.ok());
    // The player is asked for frames in rising order here: 0, 1, 2, 2 again, then 9. The second
    // request for frame 2 gets nothing because both its events are already gone, and the quit of
    // frame 5 keeps the player unfinished until the request for frame 9 collects it.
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
