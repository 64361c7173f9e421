/*
 * Checks parse_command_line by handing it argument lists and reading back the options or the error
 * text, then checks the help texts. Accepted lists must leave ok() true and the values in options;
 * rejected ones must leave ok() false with a message that names the trouble. The tests share no
 * state and start no program, so their order does not matter.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace app {
namespace {

// Mixes "--name value" with "--name=value" in one call, so an option that took one argument too
// many or too few would upset those after it.
TEST(CommandLine, ReadsEveryOptionInBothForms) {
    CommandLine cl =
        parse_command_line({"--window", "600x1000", "--assets=/a", "--data", "/d", "--headless",
                            "--frames=90", "--frame-time", "0.5", "--screenshot", "out.png",
                            "--script=s.txt", "--record", "run.txt", "--seed", "4294967295"});
    // An assertion, not an expectation: after a refused line the values below would only add noise
    // to the parser's own message.
    ASSERT_TRUE(cl.ok()) << cl.error;
    const AppOptions& o = cl.options;
    EXPECT_EQ(o.window_width, 600);
    EXPECT_EQ(o.window_height, 1000);
    EXPECT_EQ(o.asset_dir, "/a");
    EXPECT_EQ(o.data_dir, "/d");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 90);
    EXPECT_DOUBLE_EQ(o.frame_time, 0.5);
    EXPECT_EQ(o.screenshot, "out.png");
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_TRUE(o.has_seed);
    // The largest value 32 unsigned bits hold, which a signed int on the way would spoil. has_seed
    // is checked apart from the value.
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_EQ(o.record, "run.txt");
    EXPECT_FALSE(o.fullscreen);
    EXPECT_FALSE(o.help);
}

TEST(CommandLine, DefaultsLeaveEverythingToTheProgram) {
    CommandLine cl = parse_command_line({});
    ASSERT_TRUE(cl.ok());
    EXPECT_EQ(cl.options.window_width, 0);
    // -1 cannot be asked for, since --frames below 1 is refused, so it can stand for no limit
    // given. The frame time's 0 works the same way.
    EXPECT_EQ(cl.options.frames, -1);
    EXPECT_EQ(cl.options.frame_time, 0);
    EXPECT_FALSE(cl.options.headless);
}

TEST(CommandLine, AutoplayTakesItsGamesTypeLevelAndPace) {
    CommandLine cl = parse_command_line({"--autoplay", "--games=100", "--autoplay-type", "2",
                                         "--autoplay-level", "126", "--autoplay-pace", "1.5"});
    ASSERT_TRUE(cl.ok()) << cl.error;
    EXPECT_TRUE(cl.options.autoplay);
    EXPECT_EQ(cl.options.games, 100);
    EXPECT_EQ(cl.options.autoplay_type, 2);
    EXPECT_EQ(cl.options.autoplay_level, 126);
    EXPECT_DOUBLE_EQ(cl.options.autoplay_pace, 1.5);
    const AppOptions plain = parse_command_line({"--autoplay"}).options;
    // Here 0 is a type one may ask for, so "not given" has to be -1; levels start at 1, which
    // leaves 0 free for it.
    EXPECT_EQ(plain.autoplay_type, -1);
    EXPECT_EQ(plain.autoplay_level, 0);
    EXPECT_EQ(plain.autoplay_pace, 0);
}

TEST(CommandLine, FlagsSwitchOn) {
    EXPECT_TRUE(parse_command_line({"--help"}).options.help);
    EXPECT_TRUE(parse_command_line({"-h"}).options.help);
    EXPECT_TRUE(parse_command_line({"--version"}).options.version);
    EXPECT_TRUE(parse_command_line({"--fullscreen"}).options.fullscreen);
}

// Each row is one refused command line. Many sit just past a limit, such as 8193 for a width, 127
// for a level or 4294967296 for a seed, so moving a limit means changing its row. Others break
// rules between options: --games without --autoplay, a level without a type from 1 to 3, or a
// recording onto the script being played. The "nan" rows matter because NaN compares false with
// everything, so a check written as "refuse if below" would let it through.
TEST(CommandLine, BadArgumentsNameTheProblem) {
    struct Case {
        std::vector<std::string> args;
        // Matched as a substring, so the wording around it may change freely.
        const char* expected;  // part of the message
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--window"}, "--window is missing its value"},
        {{"--window", "800"}, "WIDTHxHEIGHT"},
        {{"--window", "axb"}, "WIDTHxHEIGHT"},
        {{"--window", "10x800"}, "between 64 and 8192"},
        {{"--window", "450x-800"}, "between 64 and 8192"},
        {{"--window", "8193x800"}, "between 64 and 8192"},  // a headless run could not open it
        {{"--frames", "0"}, "at least 1"},
        {{"--frames", "12abc"}, "at least 1"},
        {{"--frame-time", "0"}, "above 0"},
        {{"--frame-time", "nan"}, "above 0"},
        {{"--frame-time", "11"}, "at most 10"},
        {{"--seed", "-1"}, "0 to 4294967295"},
        {{"--seed", "4294967296"}, "0 to 4294967295"},
        {{"--seed", "7x"}, "0 to 4294967295"},
        {{"--screenshot="}, "wants a file name"},
        {{"--headless=1"}, "takes no value"},
        {{"--headless", "--fullscreen"}, "cannot go with --headless"},
        {{"--record="}, "wants a file name"},
        {{"--games", "3"}, "go with --autoplay"},
        {{"--autoplay", "--games", "0"}, "at least 1"},
        {{"--autoplay", "--autoplay-type", "4"}, "from 0 to 3"},
        {{"--autoplay-pace", "1"}, "go with --autoplay"},
        {{"--autoplay", "--autoplay-pace", "-1"}, "seconds from 0 to 60"},
        {{"--autoplay", "--autoplay-pace", "nan"}, "seconds from 0 to 60"},
        {{"--autoplay", "--autoplay-type", "1", "--autoplay-level", "0"}, "from 1 to 126"},
        {{"--autoplay", "--autoplay-type", "1", "--autoplay-level", "127"}, "from 1 to 126"},
        {{"--autoplay", "--autoplay-level", "3"}, "wants --autoplay-type 1, 2 or 3"},
        {{"--autoplay", "--autoplay-type", "0", "--autoplay-level", "3"}, "wants --autoplay-type"},
        {{"--script", "a.txt", "--record", "a.txt"}, "would write over the script"},
    };
    for (const Case& c : cases) {
        CommandLine cl = parse_command_line(c.args);
        // Names the first argument of the failing row, so `args` must not be empty.
        EXPECT_FALSE(cl.ok()) << c.args[0];
        EXPECT_NE(cl.error.find(c.expected), std::string::npos) << cl.error;
    }
}

TEST(CommandLine, HelpNamesEveryOption) {
    std::string text = usage_text("rainfold");
    // The list is kept by hand: an option is checked here once its name is added.
    for (const char* opt :
         {"--window", "--fullscreen", "--assets", "--data", "--headless", "--frames",
          "--frame-time", "--seed", "--screenshot", "--script", "--record", "--version"})
        EXPECT_NE(text.find(opt), std::string::npos) << opt;
    EXPECT_NE(headless_hint("rainfold").find("--headless"), std::string::npos);
    // The same limits the refused window sizes above run into; the help and the parser have to
    // change together.
    EXPECT_NE(text.find("64 to 8192"), std::string::npos) << "the window limit is told";
}

}  // namespace
}  // namespace app
