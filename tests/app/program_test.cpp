// The real program, started as a player or a script would start it.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace testing_app
