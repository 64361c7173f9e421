/*
 * Checks the platform object the game talks to: device id, app facts, writable paths, and sharing,
 * rating and web pages. Each test gets a fresh data folder, reloaded settings and recording dialog
 * hooks before install_platform runs; calls made through platform() then show up in the fixture's
 * lists or in the key-value store. The data folder and app id come from environment variables,
 * which the tests change while the platform is already installed.
 */
#include "platform/desktop/desktop_platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "platform/desktop/desktop_dialogs.h"
#include "platform/engine/io/kv_store.h"
#include "services/settings.h"
#include "tests/services/fresh_store.h"

namespace desktop {
namespace {

class Platform : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test_store::fresh_data_dir();
        settings::reload();
        dialog_hooks().choose = [this](const std::string&, const std::string& text,
                                       const std::vector<std::string>& buttons, DialogAnswer done) {
            texts.push_back(text);
            // Presses the button whose label equals press and returns at once, so done runs
            // exactly once; when no label matches, the answer is -1, a dialog left without a
            // choice.
            for (size_t i = 0; i < buttons.size(); ++i)
                if (buttons[i] == press) return done(static_cast<int>(i));
            done(-1);
        };
        dialog_hooks().notice = [this](const std::string& t) { notices.push_back(t); };
        dialog_hooks().open_address = [this](const std::string& a) {
            opened.push_back(a);
            return true;
        };
        install_platform();
    }
    // Hooks, bridge and environment belong to the process, so each is put back here before the
    // next test.
    void TearDown() override {
        reset_dialog_hooks();
        qv_bridge::init(nullptr);
        ::unsetenv("RAINFOLD_APP_ID");
    }
    std::filesystem::path dir_;
    std::string press;
    std::vector<std::string> texts, opened, notices;
};

TEST_F(Platform, DeviceIdIsRandomButStablePerInstall) {
    std::string id = platform().getDeviceID();
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << id;
    EXPECT_EQ(platform().getDeviceID(), id);
    // Reading the store again means the id must have been saved, not just held in memory.
    engine::KeyValueStore::shared().reload();  // the next start of the game
    EXPECT_EQ(platform().getDeviceID(), id);
    test_store::fresh_data_dir();  // another install
    EXPECT_NE(platform().getDeviceID(), id);
}

TEST_F(Platform, AppFactsComeFromTheBuildAndTheSettings) {
    EXPECT_EQ(platform().getAppTitle(), "Rainfold");
    EXPECT_TRUE(
        std::regex_match(platform().getAppVersionName(), std::regex("[0-9]+\\.[0-9]+\\.[0-9]+")));
    EXPECT_EQ(platform().getAppID(), "");  // nothing configured
    ::setenv("RAINFOLD_APP_ID", "com.example.rainfold", 1);
    // The same call gave an empty id a moment ago, so the variable has to be read on each call and
    // not remembered.
    EXPECT_EQ(platform().getAppID(), "com.example.rainfold");
    EXPECT_FALSE(platform().getAndroidOSType().empty());
    EXPECT_FALSE(platform().getManufacturer().empty());
}

TEST_F(Platform, WritablePathsAreFilesInTheDataFolder) {
    // Neither level exists yet; asking for a path has to create both.
    std::filesystem::path nested = dir_ / "not" / "yet";
    ::setenv("RAINFOLD_DATA_DIR", nested.c_str(), 1);
    EXPECT_EQ(platform().getSDCardPath("share.png"), (nested / "share.png").string());
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    // Only a plain file name is accepted. A separator, "." or ".." gives an empty path, so no
    // result can point outside the data folder.
    for (const char* bad : {"", ".", "..", "../share.png", "a/b.png", "/etc/passwd"})
        EXPECT_EQ(platform().getSDCardPath(bad), "") << bad;
}

TEST_F(Platform, ShareRateAndWebPagesGoToTheDesktopDialogs) {
    std::string kept_from;
    // SetUp leaves this hook alone, so the test installs its own to see which file is handed over.
    dialog_hooks().keep_picture = [&](const std::string& path) {
        kept_from = path;
        return std::string("/home/player/Pictures/Rainfold 2027-01-02 07.00.00.png");
    };
    platform().doShare("Check out Rainfold", "Check out Rainfold", "/tmp/share.png");
    EXPECT_EQ(kept_from, "/tmp/share.png");
    EXPECT_TRUE(texts.empty());  // a notice, no question
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("Pictures/Rainfold 2027-01-02 07.00.00.png"), std::string::npos);

    ::setenv("RAINFOLD_APP_ID", "com.example.rainfold", 1);
    press = "Never";
    platform().showRate("Rainfold", "https://example.org/store");
    // The key is "rate_never" followed by the app id, so the id has to be set before the dialog is
    // shown.
    EXPECT_TRUE(engine::KeyValueStore::shared().get_bool("rate_nevercom.example.rainfold"));

    // The stored refusal does not stop showRate itself: it asks again and opens the page. A caller
    // that wants to respect the refusal has to look at the key first.
    press = "Rate now";
    platform().showRate("Rainfold", "https://example.org/store");
    platform().gotoMoreApps("https://example.org/apps");
    // Exactly two addresses: the Never answer before them opened nothing.
    EXPECT_EQ(opened,
              (std::vector<std::string>{"https://example.org/store", "https://example.org/apps"}));

    // No ad network on the desktop: nothing is shown and nothing covers the game.
    EXPECT_FALSE(platform().ShowAnyAdReal());
    EXPECT_FALSE(platform().IsShowingAdmob());
    EXPECT_FALSE(platform().IsShowingChartboost());
}

}  // namespace
}  // namespace desktop
