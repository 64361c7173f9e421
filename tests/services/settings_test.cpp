/*
 * Checks where settings values come from and which source wins, using real files in a fresh data
 * folder and real environment variables. A test writes its files or sets variables, calls reload()
 * so that earlier values are dropped, then asks settings_path() and get(). Environment and
 * settings are shared by the whole process, so the fixture clears both around each test. An
 * unanswered key reads as an empty string, which is also how a refused file shows.
 */
#include "services/settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "platform/engine/core/log.h"
#include "tests/services/fresh_store.h"

namespace {

class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test_store::fresh_data_dir();
        config_ = dir_ / "config";
        if (const char* home = std::getenv("HOME")) home_ = home;
        ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        ::unsetenv("RAINFOLD_SETTINGS");
        // Variables set in the developer's shell would win over the files written here, so they
        // are removed by the names the settings code itself builds.
        for (const char* key : {"app_id", "store_url", "more_apps_url", "ad_config_url"})
            ::unsetenv(settings::environment_name(key).c_str());
        // Comes after the environment is prepared, so nothing kept from an earlier test or folder
        // survives into this one.
        settings::reload();
    }
    void TearDown() override {
        ::setenv("HOME", home_.c_str(), 1);
        ::unsetenv("RAINFOLD_SETTINGS");
        ::unsetenv("RAINFOLD_APP_ID");
        settings::reload();
    }
    std::filesystem::path dir_, config_;
    std::string home_;
};

// With no file anywhere, the path still names the place in the configuration folder where one
// would be looked for.
TEST_F(Settings, WithoutAFileEveryValueIsEmpty) {
    EXPECT_EQ(settings::settings_path(), (config_ / "rainfold" / "settings.ini").string());
    EXPECT_EQ(settings::get(settings::kAppId), "");
    EXPECT_EQ(settings::get(settings::kAdConfigUrl), "");
}

// The configuration folder's file, else one an earlier version kept in the data folder; the
// two are never mixed.
TEST_F(Settings, TheConfigurationFolderComesFirstThenTheDataFolder) {
    test_store::write_file(dir_ / "settings.ini", "app_id = from.data\nstore_url = https://d\n");
    EXPECT_EQ(settings::settings_path(), (dir_ / "settings.ini").string());
    EXPECT_EQ(settings::get("app_id"), "from.data");
    std::filesystem::create_directories(config_ / "rainfold");
    test_store::write_file(config_ / "rainfold" / "settings.ini", "app_id = from.config\n");
    settings::reload();
    EXPECT_EQ(settings::settings_path(), (config_ / "rainfold" / "settings.ini").string());
    EXPECT_EQ(settings::get("app_id"), "from.config");
    // The data folder's file still has a store_url, but once the configuration file is chosen its
    // missing keys are not filled in from there.
    EXPECT_EQ(settings::get("store_url"), "");
    // A relative XDG_CONFIG_HOME is ignored: ~/.config is used.
    ::setenv("XDG_CONFIG_HOME", "config", 1);
    ::setenv("HOME", dir_.c_str(), 1);
    settings::reload();
    // The new home has no .config/rainfold file yet, so the choice falls back to the data folder.
    EXPECT_EQ(settings::settings_path(), (dir_ / "settings.ini").string());
    std::filesystem::create_directories(dir_ / ".config" / "rainfold");
    test_store::write_file(dir_ / ".config" / "rainfold" / "settings.ini", "app_id = home\n");
    // No reload() is needed here: the path is worked out again from the files that exist at the
    // call.
    EXPECT_EQ(settings::settings_path(), (dir_ / ".config" / "rainfold" / "settings.ini").string());
}

TEST_F(Settings, FileLinesGiveKeysAndValues) {
    test_store::write_file(dir_ / "settings.ini",
                           "# addresses of this install\n"
                           "app_id = com.example.rainfold\n"
                           "  store_url=https://example.org/rainfold?x=1&y=2  \n"
                           "; a comment\n"
                           "[section headers are ignored]\n"
                           "more_apps_url = \"https://example.org/apps\"\n"
                           "this line has no equals sign\n"
                           "admob_id =\n" +
                               std::string(5000, 'x') + "=too long\n");
    EXPECT_EQ(settings::get("app_id"), "com.example.rainfold");
    // Only the first equals sign splits a line, so those in the query stay in the value, while the
    // blanks around key and value go.
    EXPECT_EQ(settings::get("store_url"), "https://example.org/rainfold?x=1&y=2");
    EXPECT_EQ(settings::get("more_apps_url"), "https://example.org/apps");
    EXPECT_EQ(settings::get("admob_id"), "");
    EXPECT_EQ(settings::get("this line has no equals sign"), "");
}

TEST_F(Settings, EnvironmentOverridesTheFileAndNamesTheFile) {
    test_store::write_file(dir_ / "other.ini",
                           "app_id = from.file\nstore_url = https://a.example\n");
    ::setenv("RAINFOLD_SETTINGS", (dir_ / "other.ini").c_str(), 1);
    settings::reload();
    EXPECT_EQ(settings::settings_path(), (dir_ / "other.ini").string());
    EXPECT_EQ(settings::get("app_id"), "from.file");
    ::setenv("RAINFOLD_APP_ID", "from.environment", 1);
    // The variable is set after the file was read and wins without a reload(); store_url, which
    // has no variable, still comes from the file.
    EXPECT_EQ(settings::get("app_id"), "from.environment");
    EXPECT_EQ(settings::get("store_url"), "https://a.example");
    EXPECT_EQ(settings::environment_name("privacy_policy_url"), "RAINFOLD_PRIVACY_POLICY_URL");
    // Letters become capitals, and the dot and hyphen become underscores after the prefix.
    EXPECT_EQ(settings::environment_name("v2.key-x"), "RAINFOLD_V2_KEY_X");
}

// What is not a settings file is refused at once with a message naming it, and every value
// stays empty: a device that never ends, a FIFO with no writer, a folder, an oversized file.
TEST_F(Settings, OnlyRegularFilesOfModestSizeAreRead) {
    // Opening a FIFO for reading normally waits for a writer, so a reader that did not check the
    // file's kind first would hang here.
    const std::filesystem::path fifo = dir_ / "fifo.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path big = dir_ / "big.ini";
    // The 17-byte first line plus 71680 filler bytes passes the limit of 65536. That first line is
    // a valid setting, so a reader that merely cut the file short would return too.big.
    test_store::write_file(big, "app_id = too.big\n" + std::string(70 * 1024, '#'));
    struct Case {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {"/dev/zero", "not a regular file"},
        {fifo.string(), "not a regular file"},
        {dir_.string(), "not a regular file"},
        {big.string(), "file larger than 65536 bytes"},
    };
    for (const Case& c : cases) {
        ::setenv("RAINFOLD_SETTINGS", c.path.c_str(), 1);
        settings::reload();
        // The file is read by the first get(), not by reload(), so raising the log level and
        // capturing just before it is enough to catch the message.
        const engine::LogLevel was = engine::set_log_level(engine::LogLevel::Warning);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(settings::get(settings::kAppId), "") << c.path;
        const std::string said = ::testing::internal::GetCapturedStderr();
        engine::set_log_level(was);
        EXPECT_NE(said.find("settings file was not read: " + c.path + ": " + c.reason),
                  std::string::npos)
            << said;
    }
}

}  // namespace
