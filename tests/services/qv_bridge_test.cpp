/*
 * Calls the bridge functions against a fake platform that turns requests into strings, then
 * compares those strings with the calls expected. The fixture installs the fake before each test
 * and removes it afterwards, because the bridge, purchase readiness, screenshot writer and
 * environment are shared by the whole process. Dialogs are answered by a scripted presenter, and
 * pictures come either from a fake writer or from the director's last frame. The final test runs
 * in a child process because it checks values that are read once per process.
 */
#include "services/qv_bridge.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/engine/io/kv_store.h"
#include "platform/engine/scene/director.h"
#include "services/qv_iap.h"
#include "services/qv_prompts.h"
#include "services/settings.h"
#include "tests/services/fresh_store.h"
#include "tests/support/log_capture.h"

namespace {

// Records what the game asked of the platform side.
class FakePlatform : public QvPlatform {
public:
    // Requests in the order they arrived, one string each, so a test can compare contents and
    // order together. The ad methods leave no entry.
    std::vector<std::string> calls;
    // Begins with the "com.example." prefix the tests configure; the more-apps test changes it to
    // break that match.
    std::string app_id = "com.example.rainfold";
    // While this is empty, getSDCardPath answers with an empty path. The share tests point it at
    // the fresh data directory.
    std::string sd_dir;

    std::string getAppID() override { return app_id; }
    std::string getDeviceID() override { return "device"; }
    std::string getAppVersionName() override { return "1.0"; }
    std::string getAppTitle() override { return "Rainfold"; }
    std::string getAndroidOSType() override { return "test"; }
    std::string getManufacturer() override { return "test"; }
    std::string getSDCardPath(const std::string& name) override {
        // Recorded before the path is built, so the request shows up even when the answer is
        // empty.
        calls.push_back("path " + name);
        return sd_dir.empty() ? "" : sd_dir + "/" + name;
    }
    void doShare(const std::string& a, const std::string& b, const std::string& path) override {
        calls.push_back("share " + a + " | " + b + " | " + path);
    }
    void showRate(const std::string& name, const std::string& address) override {
        calls.push_back("rate " + name + " " + address);
    }
    void gotoMoreApps(const std::string& address) override { calls.push_back("open " + address); }
    void showAd(const std::string&, const std::string&, const std::string&, const std::string&,
                const std::string&) override {}
    void showChartboostAdReal() override {}
    void showAdmobAdReal() override {}
    bool ShowAnyAdReal() override { return false; }
    bool IsShowingChartboost() override { return false; }
    bool IsShowingAdmob() override { return false; }
};

// Flattens the purchase callbacks into strings in arrival order, so a test can also see that the
// closing OK comes last.
class Recorder : public QvIAPDelegate {
public:
    std::vector<std::string> calls;
    void iapcb_purchase(const std::string& id) override { calls.push_back("purchase " + id); }
    void iapcb_purchaseOK() override { calls.push_back("ok"); }
    void iapcb_product_info(const std::string& id, const std::string&, const std::string& price,
                            const std::set<std::string>& ids) override {
        calls.push_back("info " + id + " " + price + " of " + std::to_string(ids.size()));
    }
    void iapcb_product_infoOK() override { calls.push_back("info ok"); }
};

class Bridge : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test_store::fresh_data_dir();
        // The bridge keeps using a member of this fixture, so TearDown must hand it nullptr before
        // that member is destroyed.
        qv_bridge::init(&platform_);
    }
    void TearDown() override {
        qv_bridge::init(nullptr);
        // The product info test leaves readiness switched on; this stops it reaching the next
        // test.
        qv_iap_set_ready(false);
        qv_set_screenshot_writer(nullptr);
        for (const char* v :
             {"RAINFOLD_PUBLISHER_PREFIX", "RAINFOLD_MORE_APPS_URL", "RAINFOLD_PRIVACY_POLICY_URL"})
            ::unsetenv(v);
    }
    FakePlatform platform_;
    std::filesystem::path dir_;
};

TEST_F(Bridge, PurchasesSucceedAtOnce) {
    Recorder r;
    // The callbacks arrive before this call returns, so the delegate can live on the stack. No
    // qv_iap_set_ready call is needed first.
    qv_iap_purchase("5261_03", &r);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"purchase 5261_03", "ok"}));
}

TEST_F(Bridge, ProductInfoAnswersFreeForEveryIdOnceTheFrameworkRuns) {
    Recorder r;
    test_support::LogCapture capture;
    // Each refused call breaks one condition: the first passes no ids while ready, the second a
    // valid id while not ready. Both end in a log line and no callback.
    qv_iap_set_ready(true);
    qv_iap_getinfo({}, &r);
    qv_iap_set_ready(false);
    qv_iap_getinfo({"5261_01"}, &r);
    std::string log = capture.take();
    EXPECT_TRUE(r.calls.empty());
    EXPECT_NE(log.find("must size()!=0"), std::string::npos);
    EXPECT_NE(log.find("PageData's qv_iap_getinfo cannot call before any scene initialization"),
              std::string::npos);

    qv_iap_set_ready(true);
    qv_iap_getinfo({"5261_02", "5261_01"}, &r);
    // The ids were given as 02, 01 but are answered in sorted order, as a std::set iterates. Each
    // answer carries the whole set, hence "of 2" both times, and the OK comes once at the end.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"info 5261_01 FREE of 2", "info 5261_02 FREE of 2",
                                                 "info ok"}));
}

TEST_F(Bridge, NeverRateIsKeptOnDiskForThisApp) {
    qv_bridge::neverRate();
    // The key is "rate_never" and the app id joined with no separator.
    EXPECT_EQ(qv_rate_never_key(), "rate_nevercom.example.rainfold");
    // Reading the store again from disk drops what was only in memory, so the flag is found only
    // if neverRate also wrote the file.
    engine::KeyValueStore::shared().reload();
    EXPECT_TRUE(engine::KeyValueStore::shared().get_bool("rate_nevercom.example.rainfold"));
}

// Records the questions the bridge asks through the game's dialogs and answers them.
struct Prompts {
    // The three lists grow together, so the same index in each describes the same prompt.
    std::vector<std::string> titles, texts;
    std::vector<std::vector<std::string>> buttons;
    // Index of the button to press, 0 being the first; -1 names no button. It is read when the
    // prompt appears, so set it before the call under test.
    int press = -1;
    Prompts() {
        // The presenter captures this, so a Prompts object must stay where it was built, and its
        // destructor must remove the presenter.
        qv_set_prompt_presenters(
            [this](const std::string& t, const std::string& x, const std::vector<std::string>& b,
                   QvPromptAnswer answer) {
                titles.push_back(t), texts.push_back(x), buttons.push_back(b);
                // Answering inside the presenter means the button's effect is already recorded
                // when the qv_show call returns.
                answer(press);
            },
            nullptr);
    }
    ~Prompts() { qv_set_prompt_presenters(nullptr, nullptr); }
};

TEST_F(Bridge, MoreAppsOpensOnlyTheMakersPageForTheMakersApps) {
    ::setenv("RAINFOLD_PUBLISHER_PREFIX", "com.example.", 1);
    ::setenv("RAINFOLD_MORE_APPS_URL", "https://example.org/apps", 1);
    EXPECT_TRUE(qv_has_moreapps());
    qv_show_moreapps();
    EXPECT_EQ(platform_.calls, std::vector<std::string>{"open https://example.org/apps"});

    // Rows: an app id outside the prefix, an empty id with an empty prefix, a page with a
    // javascript scheme, and no page. The second row matters because every string starts with an
    // empty prefix, so a bare prefix comparison would accept it.
    const struct {
        const char* app_id;
        const char* prefix;
        const char* page;
    } none[] = {{"org.someone.else", "com.example.", "https://example.org/apps"},
                {"", "", "https://example.org/apps"},
                {"com.example.rainfold", "com.example.", "javascript:alert(1)"},
                {"com.example.rainfold", "com.example.", ""}};
    Prompts prompts;
    for (const auto& c : none) {
        platform_.calls.clear();
        // The first row differs from the passing case above in the id alone, so it holds only if
        // the bridge asks for the id again after init.
        platform_.app_id = c.app_id;
        ::setenv("RAINFOLD_PUBLISHER_PREFIX", c.prefix, 1);
        ::setenv("RAINFOLD_MORE_APPS_URL", c.page, 1);
        EXPECT_FALSE(qv_has_moreapps()) << c.app_id << " " << c.page;
        // Called although qv_has_moreapps said no: the show function has to refuse by itself.
        qv_show_moreapps();
        EXPECT_TRUE(platform_.calls.empty()) << c.app_id << " " << c.page;
    }
    EXPECT_TRUE(prompts.titles.empty());  // no message for the player either
    ::unsetenv("RAINFOLD_PUBLISHER_PREFIX");
    ::unsetenv("RAINFOLD_MORE_APPS_URL");
}

TEST_F(Bridge, PrivacyIsAStatementInsideTheGameSayingWhatIsKeptAndSent) {
    Prompts prompts;
    qv_set_saved_data_place("in ~/.local/share/rainfold on this computer");
    ::unsetenv("RAINFOLD_AD_CONFIG_URL");
    settings::reload();
    qv_show_privacypolicy();
    ASSERT_EQ(prompts.titles, std::vector<std::string>{"Privacy"});
    EXPECT_EQ(prompts.buttons[0], std::vector<std::string>{"OK"});  // no policy page: no button
    // Refers into the vector, and the next prompt's push_back may move its strings, so quiet must
    // not be used after the second qv_show_privacypolicy call.
    const std::string& quiet = prompts.texts[0];
    EXPECT_NE(quiet.find("in ~/.local/share/rainfold on this computer"), std::string::npos);
    EXPECT_NE(quiet.find("It sends nothing over the network."), std::string::npos) << quiet;

    // With an ad server the statement names it and what goes there; a policy page gets a button.
    ::setenv("RAINFOLD_AD_CONFIG_URL", "https://ads.example.net:8443/config?x=1", 1);
    ::setenv("RAINFOLD_PUBLISHER_PREFIX", "com.example.", 1);
    ::setenv("RAINFOLD_PRIVACY_POLICY_URL", "https://example.org/privacy", 1);
    settings::reload();
    prompts.press = 1;
    qv_show_privacypolicy();
    ASSERT_EQ(prompts.buttons.size(), 2u);
    EXPECT_EQ(prompts.buttons[1], (std::vector<std::string>{"OK", "Full policy"}));
    const std::string& sent = prompts.texts[1];
    EXPECT_NE(sent.find("ads.example.net for its ad settings"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("sends nothing"), std::string::npos);
    EXPECT_EQ(platform_.calls, std::vector<std::string>{"open https://example.org/privacy"});
    platform_.calls.clear();
    prompts.press = 0;
    qv_show_privacypolicy();
    EXPECT_TRUE(platform_.calls.empty());  // OK opens nothing
    for (const char* name :
         {"RAINFOLD_AD_CONFIG_URL", "RAINFOLD_PUBLISHER_PREFIX", "RAINFOLD_PRIVACY_POLICY_URL"})
        ::unsetenv(name);
    // Without this reload the ad server address could stay in the loaded settings after its
    // variable is gone.
    settings::reload();
}

// fake_writer has no object to hold state, so its result and the path it received pass through
// these globals. The fixture does not reset them, so a test sets the result before sharing.
bool g_writer_result = true;
std::string g_written;
// Creates no file; the returned bool alone tells the bridge whether there is a picture to send.
bool fake_writer(const std::string& path) {
    g_written = path;
    return g_writer_result;
}

TEST_F(Bridge, ShareSavesTheScreenAndSendsTheMessageTwice) {
    platform_.sd_dir = dir_.string();
    qv_set_share_url_android("Rainfold", "https://example.org/store");
    qv_set_screenshot_writer(fake_writer);
    g_writer_result = true;
    qv_share_screen_gbk("");
    // No store's name in it: the same words on every platform.
    std::string message = "Check out Rainfold! https://example.org/store";
    std::string picture = (dir_ / "share.png").string();
    EXPECT_EQ(g_written, picture);
    // Exactly two calls: the path is asked for first, because the writer needs it, and the share
    // follows.
    ASSERT_EQ(platform_.calls.size(), 2u);
    EXPECT_EQ(platform_.calls[0], "path share.png");
    EXPECT_EQ(platform_.calls[1], "share " + message + " | " + message + " | " + picture);

    // No picture could be written: the message still goes out, without a path.
    g_writer_result = false;
    platform_.calls.clear();
    qv_share_screen_gbk("");
    // Sharing asks for the path again each time, so the share is the last entry, not the only one.
    EXPECT_EQ(platform_.calls.back(), "share " + message + " | " + message + " | ");

    // Without a store address the message is the invitation alone.
    qv_set_share_url_android("Rainfold", "");
    // g_writer_result is still false here, which is why this message also ends without a path.
    qv_share_screen_gbk("");
    EXPECT_EQ(platform_.calls.back(), "share Check out Rainfold! | Check out Rainfold! | ");
}

TEST_F(Bridge, PauseAndResumeReachTheDirector) {
    engine::Director& director = engine::Director::shared();
    qv_bridge::pauseGame();
    EXPECT_TRUE(director.is_paused());
    // The director is shared between tests, so it must not be left paused.
    qv_bridge::resumeGame();
    EXPECT_FALSE(director.is_paused());
}

TEST_F(Bridge, ShareWithoutADrawnFrameGoesAheadWithoutAPicture) {
    platform_.sd_dir = dir_.string();
    qv_set_screenshot_writer(nullptr);  // the director's frame, and it has drawn none
    qv_share_screen_gbk("");
    ASSERT_FALSE(platform_.calls.empty());
    // An entry reads "share a | b | path", so an empty path leaves the separator as its last three
    // characters.
    EXPECT_EQ(platform_.calls.back().substr(platform_.calls.back().size() - 3), " | ");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "share.png"));
}

TEST_F(Bridge, ShareSavesTheDirectorsLastFrame) {
    engine::Director& director = engine::Director::shared();
    std::string error;
    ASSERT_TRUE(director.start_headless(90, 160, error)) << error;
    // One step gives the director a frame to save; without a drawn frame the share goes out with
    // no picture, as the test above shows.
    director.step_frame(1.0f / 60);
    platform_.sd_dir = dir_.string();
    qv_set_screenshot_writer(nullptr);
    qv_share_screen_gbk("");
    // Comes after the share, since the picture is taken from the running director.
    director.shutdown();
    std::string png = test_store::read_file(dir_ / "share.png");
    // These are the first four bytes of the PNG signature. The hex escape ends at P, which is no
    // hex digit.
    EXPECT_EQ(png.substr(0, 4), "\x89PNG");
    EXPECT_EQ(platform_.calls.back().substr(platform_.calls.back().size() - 9), "share.png");
}

// The identifiers are read once, at the first bridge call, from the settings; this runs in a
// fresh process so that first call is ours.
TEST(BridgeSettings, IdentifiersComeFromTheSettingsOnce) {
    // This style starts the test program again for the child. A plain fork would inherit
    // identifiers that earlier tests had already caused to be read.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only if the first values match and the changed "unit-2" is ignored.
    // Its environment ends with it, so nothing needs unsetting.
    EXPECT_EXIT(
        {
            ::setenv("RAINFOLD_ADMOB_ID", "unit-1", 1);
            ::setenv("RAINFOLD_FLURRY_KEY", "key-1", 1);
            ::setenv("RAINFOLD_STORE_URL", "https://example.org/s", 1);
            bool first = qv_bridge::getAdmobID() == "unit-1" &&
                         qv_bridge::getFlurryKey() == "key-1" &&
                         qv_bridge::getAdmobSign().empty() && qv_share_game_name() == "Rainfold" &&
                         qv_share_url() == "https://example.org/s";
            ::setenv("RAINFOLD_ADMOB_ID", "unit-2", 1);
            bool once = qv_bridge::getAdmobID() == "unit-1";
            std::exit(first && once ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
