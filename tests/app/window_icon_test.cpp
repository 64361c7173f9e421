// The real window carries the game's icon and the class name the menu entry names, so
// task bars and switchers show the game's picture and group the window with its entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "platform/engine/io/image.h"
#include "tests/app/real_window.h"

namespace testing_app {
namespace {

// The numbers of an xprop CARDINAL line: "_NET_WM_ICON(CARDINAL) = 128, 128, 4279...".
std::vector<unsigned long> cardinals(const std::string& line) {
    std::vector<unsigned long> out;
    size_t eq = line.find('=');
    if (eq == std::string::npos) return out;
    std::string rest = line.substr(eq + 1);
    for (char& c : rest)
        if (c == ',') c = ' ';
    std::istringstream in(rest);
    unsigned long v = 0;
    while (in >> v) out.push_back(v);
    return out;
}

TEST(WindowIcon, TheWindowShowsTheBuiltIconAndTheMenuEntrysClass) {
    engine::Image icon;
    std::string error;
    ASSERT_TRUE(engine::load_image_file(std::string(RAINFOLD_ASSET_DIR) + "/icon/rainfold.png",
                                        icon, error))
        << error;

    RealWindowRun game(std::filesystem::path(RAINFOLD_TEST_OUTPUT_DIR) / "window_icon");
    // The window is named before start-up sets its icon: look once a frame is drawn.
    ASSERT_TRUE(game.start("10 shot " + game.path("first.png") + "\n", {"--window", "450x800"},
                           /*window_manager=*/false))
        << game.failure();
    ASSERT_TRUE(game.wait_for("first.png"));
    // xprop draws icons as text art unless told to print the numbers.
    ChildResult props = game.run({"xprop", "-id", game.window(), "-f", "_NET_WM_ICON", "32c",
                                  " = $0+\n", "WM_CLASS", "_NET_WM_ICON"});
    ChildResult ended = game.stop();
    EXPECT_TRUE(ended.exited) << ended.output;
    ASSERT_EQ(props.status, 0) << props.output;

    EXPECT_NE(props.output.find("WM_CLASS(STRING) = \"rainfold\", \"rainfold\""), std::string::npos)
        << props.output;
    size_t at = props.output.find("_NET_WM_ICON(CARDINAL)");
    ASSERT_NE(at, std::string::npos) << props.output;
    std::vector<unsigned long> values = cardinals(props.output.substr(at));
    ASSERT_GE(values.size(), 2u);
    ASSERT_EQ(values[0], static_cast<unsigned long>(icon.width));
    ASSERT_EQ(values[1], static_cast<unsigned long>(icon.height));
    ASSERT_EQ(values.size(), 2u + static_cast<size_t>(icon.width) * icon.height);
    // Every pixel arrives as the picture has it (0xAARRGGBB), so no channel is swapped.
    size_t differing = 0;
    for (int row = 0; row < icon.height; ++row) {
        for (int col = 0; col < icon.width; ++col) {
            const uint8_t* p = icon.pixel(col, row);
            unsigned long argb = (static_cast<unsigned long>(p[3]) << 24) |
                                 (static_cast<unsigned long>(p[0]) << 16) |
                                 (static_cast<unsigned long>(p[1]) << 8) | p[2];
            if (values[2 + static_cast<size_t>(row) * icon.width + col] != argb) ++differing;
        }
    }
    EXPECT_EQ(differing, 0u);
}

}  // namespace
}  // namespace testing_app
