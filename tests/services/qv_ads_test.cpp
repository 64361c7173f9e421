#include "services/qv_ads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/io/kv_store.h"
#include "platform/engine/net/http.h"
#include "platform/engine/scene/director.h"
#include "services/qv_bridge.h"
#include "services/settings.h"
#include "tests/services/fresh_store.h"
#include "tests/support/headless_run.h"
#include "tests/support/loopback_server.h"

namespace {

constexpr const char* kOwnApp = "com.example.rainfold";

// Records what the game asked of the platform; the ad answers are set by the test.
class FakePlatform : public QvPlatform {
public:
    // Kept in call order, so a comparison with a whole list also proves that nothing else was
    // asked for.
    std::vector<std::string> calls;
    bool ad_available = true;
    bool showing = false;

    std::string getAppID() override { return kOwnApp; }
    // The space and the slash are there to be percent-encoded; the request must carry dev%201%2F2.
    std::string getDeviceID() override { return "dev 1/2"; }
    std::string getAppVersionName() override { return "1.0"; }
    // Holds both separators of a form body, & and =, plus a two-byte UTF-8 letter. Left unencoded,
    // the & would cut the title short and start a bogus key.
    std::string getAppTitle() override { return "Rain fold&=\xc3\xa9"; }
    std::string getAndroidOSType() override { return "Linux"; }
    std::string getManufacturer() override { return "Acme"; }
    std::string getSDCardPath(const std::string&) override { return {}; }
    void doShare(const std::string&, const std::string&, const std::string&) override {}
    void showRate(const std::string&, const std::string&) override { calls.push_back("rate"); }
    void gotoMoreApps(const std::string&) override {}
    void showAd(const std::string& title, const std::string&, const std::string&,
                const std::string&, const std::string&) override {
        calls.push_back("promo " + title);
    }
    void showChartboostAdReal() override {}
    void showAdmobAdReal() override {}
    // A refused request is recorded too, as "no ad", so a test can tell an ad that was asked for
    // and not available from one never asked for.
    bool ShowAnyAdReal() override {
        calls.push_back(ad_available ? "ad" : "no ad");
        return ad_available;
    }
    bool IsShowingChartboost() override { return showing; }
    bool IsShowingAdmob() override { return false; }
};

// The module's time in microseconds, moved only by the tests.
int64_t g_now = 0;
int64_t fake_now() {
    return g_now;
}
constexpr int64_t kSec = 1000000;

// The defaults make a good answer; a test overrides status or ok to build a failed one.
engine::HttpResponse answer(const std::string& body, long status = 200, bool ok = true) {
    engine::HttpResponse r;
    r.ok = ok;
    r.status = status;
    r.body = body;
    r.seconds = 0.2;
    return r;
}

class Ads : public ::testing::Test {
protected:
    void SetUp() override {
        test_store::fresh_data_dir();
        ::unsetenv("RAINFOLD_AD_CONFIG_URL");
        settings::reload();
        previous_ = qv_platform();
        qv_bridge::init(&platform_);
        qv_set_share_url_android("Rainfold", "https://store.example/rainfold");
        g_now = 1000 * kSec;
        qv_ads_set_clock(fake_now);
        qv_ads_restart();
    }
    void TearDown() override {
        qv_set_share_url_android("Rainfold", settings::get(settings::kStoreUrl));
        qv_ads_set_clock(nullptr);
        qv_ads_restart();
        qv_bridge::init(previous_);
        ::unsetenv("RAINFOLD_AD_CONFIG_URL");
        settings::reload();
        engine::Director::shared().resume();
    }
    // Calls the entry point at `seconds` after the start and returns what the platform saw.
    std::vector<std::string> show_at(int seconds) {
        platform_.calls.clear();
        g_now = 1000 * kSec + seconds * kSec;
        qv_show_ad_or_moreapps(-1);
        return platform_.calls;
    }
    FakePlatform platform_;
    QvPlatform* previous_ = nullptr;
};

using Calls = std::vector<std::string>;

TEST_F(Ads, RequestBodyKeepsTheKeyOrderAndEncodesUtf8) {
    const std::string body = qv_ads_request_body();
    const char* keys[] = {"app_id",        "device_id",     "device_manufacturer", "device_model",
                          "exe_file",      "app_title",     "app_version",         "os_type",
                          "os_version",    "os_lang",       "os_country",          "os_timezone",
                          "os_localedate", "os_localetime", "os_localeweekday",    "qv_major",
                          "qv_minor"};
    // Position at which the next pair must begin. After app_id=com.example.rainfold, 7 + 20
    // characters, it is 27, and &device_id= has to start exactly there; a missing, extra or
    // reordered key breaks the match.
    size_t at = 0;
    for (const char* key : keys) {
        const std::string pair = std::string(at == 0 ? "" : "&") + key + "=";
        const size_t found = body.find(pair, at);
        ASSERT_EQ(found, at) << key << " in " << body;
        // The search starts one past the pair's start to skip its own leading &. The last pair has
        // no & after it, so the end of the body stands in.
        at = body.find('&', found + 1);
        if (at == std::string::npos) at = body.size();
    }
    EXPECT_EQ(at, body.size()) << "no key beyond the list: " << body;
    EXPECT_NE(body.find("app_title=Rain%20fold%26%3D%C3%A9&"), std::string::npos) << body;
    EXPECT_NE(body.find("device_id=dev%201%2F2&"), std::string::npos) << body;
    EXPECT_NE(body.find("app_id=com.example.rainfold&"), std::string::npos) << body;
    // The expected tail is 11 + 13 = 24 characters long, which also shows that nothing follows
    // qv_minor.
    EXPECT_EQ(body.substr(body.size() - 24), "&qv_major=2&qv_minor=168");
    EXPECT_EQ(qv_url_encode("a-b_c.d~e 100%+"), "a-b_c.d~e%20100%25%2B");
}

TEST_F(Ads, AnswerLinesTimeAndStatus) {
    std::string long_value(1100, 'v');
    // The sample mixes both line endings, a value containing =, a line without =, a blank line and
    // a line that is too long.
    const auto e = qv_ads_parse_answer("a=1\r\nb=x=y\nflag\n\nc=\nk=" + long_value, 3.5, 200);
    EXPECT_EQ(e.at("a"), "1");
    EXPECT_EQ(e.at("b"), "x=y") << "split at the first =";
    EXPECT_EQ(e.at("flag"), "");
    EXPECT_EQ(e.at("c"), "");
    // The line is 2 + 1100 characters. Its first 1023 are k= and 1021 of the v's, which leaves
    // 1100 - 1021 = 79 v's to be read as a key with no value.
    EXPECT_EQ(e.at("k"), std::string(1021, 'v')) << "a line holds at most 1023 characters";
    EXPECT_EQ(e.at(std::string(79, 'v')), "") << "the rest of a long line is read as a line";
    EXPECT_EQ(e.at("__httpcode__"), "200");
    // Negative durations become 0.5 and long ones stop at 120, while 0 is kept as it is.
    struct {
        double seconds;
        const char* text;
    } times[] = {{3.5, "3.5"}, {-2, "0.5"}, {0, "0"}, {120, "120"}, {500, "120"}};
    for (const auto& t : times)
        EXPECT_EQ(qv_ads_parse_answer("", t.seconds, 404).at("__time__"), t.text) << t.seconds;
}

// Announces three entries, of which two survive parsing: entry 1 has no url, and entry 2 names the
// game's own app, which stays in the list and is passed over only when a promotion is shown.
const char* kTwoPromotions =
    "promote_infos_size=3\n"
    "promote_0_appid=com.example.other\npromote_0_yesbtn=Yes\npromote_0_nobtn=No\n"
    "promote_0_title=Other\npromote_0_text=Try it\npromote_0_url=https://example.org/o\n"
    "promote_1_appid=com.example.third\npromote_1_yesbtn=Yes\npromote_1_nobtn=No\n"
    "promote_1_title=Third\npromote_1_text=Try it\n"  // no url: dropped
    "promote_2_appid=com.example.rainfold\npromote_2_yesbtn=Y\npromote_2_nobtn=N\n"
    "promote_2_title=Own\npromote_2_text=t\npromote_2_url=u\n";

TEST_F(Ads, AnswersSetSettingsAndPromotions) {
    struct Case {
        const char* what;
        std::string body;
        std::function<void(const QvAdSettings&, const std::vector<QvPromotion>&)> check;
    } cases[] = {
        {"settings read",
         "server_ad=false\nafter_count=7\nsec_between_ad=90\nrate_count=0\n"
         "promote_always_with_ad=1\nv2_chartboost_enable=0\nv2_ios_iap_enable=0\n"
         "boothappytime=10\n",
         [](const QvAdSettings& a, auto&) {
             EXPECT_FALSE(a.server_ad);
             EXPECT_EQ(a.after_count, 7);
             EXPECT_EQ(a.sec_between_ad, 90);
             EXPECT_EQ(a.rate_count, 0);
             EXPECT_EQ(a.promote_always_with_ad, 1);
             EXPECT_EQ(a.chartboost_enable, 0);
             EXPECT_EQ(a.admob_enable, 1) << "absent keys keep their value";
             EXPECT_EQ(a.ios_iap_enable, 0);
             EXPECT_EQ(a.boot_happy_seconds, 10);
         }},
        {"server_ad only for true", "server_ad=TRUE\n",
         [](const QvAdSettings& a, auto&) { EXPECT_FALSE(a.server_ad); }},
        {"negative percentages read as 0",
         "v2_chartboost_percent=-5\nv2_admob_percent=250\nv2_inmobi_percent=-1\n",
         [](const QvAdSettings& a, auto&) {
             EXPECT_EQ(a.chartboost_percent, 0);
             // Percentages have a lower bound only; 250 is kept.
             EXPECT_EQ(a.admob_percent, 250);
             EXPECT_EQ(a.inmobi_percent, 0);
         }},
        {"garbage numbers are ignored", "sec_between_ad=soon\nrate_count=99999999999\n",
         [](const QvAdSettings& a, auto&) {
             // Neither text nor a number too big for 32 bits replaces the value in force, so the
             // defaults 40 and 1 remain.
             EXPECT_EQ(a.sec_between_ad, 40);
             EXPECT_EQ(a.rate_count, 1);
         }},
        {"promotion with a missing field dropped", std::string("alert_app_id=5\n") + kTwoPromotions,
         [](auto&, const std::vector<QvPromotion>& p) {
             // Fatal on purpose: the lines below index the list and must not run if it is shorter.
             ASSERT_EQ(p.size(), 2u);
             EXPECT_EQ(p[0].title, "Other");
             EXPECT_EQ(p[0].url, "https://example.org/o");
             EXPECT_EQ(p[1].app_id, kOwnApp);
         }},
        {"alert_app_id 0 keeps the list", std::string("alert_app_id=0\n") + kTwoPromotions,
         [](auto&, const std::vector<QvPromotion>& p) { EXPECT_EQ(p.size(), 1u); }},
        {"a huge count reads only what is there",
         "promote_infos_size=2000000000\npromote_0_appid=a\npromote_0_yesbtn=b\n"
         "promote_0_nobtn=c\npromote_0_title=d\npromote_0_text=e\npromote_0_url=f\n",
         [](auto&, const std::vector<QvPromotion>& p) { EXPECT_EQ(p.size(), 1u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty store followed by a restart returns the settings to their defaults; otherwise
        // server_ad=false from the first case would leak into the following ones.
        test_store::fresh_data_dir();
        qv_ads_restart();
        // A list from an earlier answer, for the cases that must keep it.
        qv_ads_apply_answer(answer(
            "promote_infos_size=1\npromote_0_appid=x\npromote_0_yesbtn=y\npromote_0_nobtn=n\n"
            "promote_0_title=Earlier\npromote_0_text=t\npromote_0_url=u\n"));
        qv_ads_apply_answer(answer(c.body));
        c.check(qv_ad_settings(), qv_ad_promotions());
    }
}

TEST_F(Ads, FailedOrEmptyAnswersChangeNothingAndValuesSurviveARestart) {
    qv_ads_apply_answer(
        answer(std::string("sec_between_ad=75\nserver_ad=false\n") + kTwoPromotions));
    // The answers fail in separate ways: an empty body with status 200, a failed transfer, and two
    // error statuses. The bodies that carry sec_between_ad=5 would show up as 5 if either the ok
    // flag or the status were ignored.
    for (const engine::HttpResponse& r :
         {answer("", 200), answer("sec_between_ad=5\n", 0, false),
          answer("sec_between_ad=5\n", 500), answer("sec_between_ad=5\n", 404)}) {
        qv_ads_apply_answer(r);
        EXPECT_EQ(qv_ad_settings().sec_between_ad, 75) << r.status;
        EXPECT_EQ(qv_ad_promotions().size(), 2u) << r.status;
    }
    // A new run: the settings come back from the store file, the list does not.
    engine::KeyValueStore::shared().reload();
    // Drops the values held in memory, so the 75 below can only have come from the store.
    qv_ads_restart();
    EXPECT_EQ(qv_ad_settings().sec_between_ad, 75);
    EXPECT_FALSE(qv_ad_settings().server_ad);
    EXPECT_EQ(qv_ad_settings().chartboost_percent, 5000) << "defaults written back too";
    EXPECT_TRUE(qv_ad_promotions().empty());
}

TEST_F(Ads, RateOnceAfterTheQuietStartThenAdsSpacedEitherWay) {
    // The quiet period lasts 300 s from this call, not from the start of the program: 299 is still
    // silent and 300 is not.
    EXPECT_EQ(show_at(0), Calls{}) << "the first call starts the quiet period";
    EXPECT_EQ(show_at(299), Calls{});
    EXPECT_EQ(show_at(300), Calls{"rate"});
    // One second after the rating offer, so that offer does not count towards the 40 s between
    // ads.
    EXPECT_EQ(show_at(301), Calls{"ad"}) << "rating offered once per run";
    EXPECT_TRUE(engine::Director::shared().is_paused()) << "an ad pauses the game";
    engine::Director::shared().resume();
    EXPECT_EQ(show_at(340), Calls{}) << "39 s after the last ad";
    EXPECT_EQ(show_at(341), Calls{"ad"});
    // This ad also becomes the last one, at 301. The next call, at 290, is therefore measured from
    // 301 and not from 341.
    EXPECT_EQ(show_at(301), Calls{"ad"}) << "a clock set back 40 s counts too";
    EXPECT_EQ(show_at(290), Calls{}) << "11 s back is too close";
    platform_.ad_available = false;
    EXPECT_EQ(show_at(400), Calls{"no ad"}) << "no ad: the promotion turn (empty list)";
}

TEST_F(Ads, NobodyIsAskedToRateWithoutAStorePage) {
    qv_set_share_url_android("Rainfold", "");
    EXPECT_EQ(show_at(0), Calls{});
    EXPECT_EQ(show_at(300), Calls{"ad"}) << "straight to the ad turn: there is nowhere to rate";
}

TEST_F(Ads, NeverRateServerAdOffAndPromotionWithAd) {
    // Must be set before the first call, because with no quiet period the rating offer would come
    // at once.
    engine::KeyValueStore::shared().set_bool(qv_rate_never_key(), true);
    // Zero for both times lets calls one second apart each reach the ad step, so only the rule
    // under test decides.
    qv_ads_apply_answer(answer(std::string("boothappytime=0\nsec_between_ad=0\n") +
                               "alert_app_id=1\n" + kTwoPromotions));
    EXPECT_EQ(show_at(0), (Calls{"ad"})) << "never-rate skips the offer; no promotion by default";
    // Carries no list, so the promotions and the zero times of the earlier answer stay in force.
    qv_ads_apply_answer(answer("promote_always_with_ad=1\n"));
    EXPECT_EQ(show_at(1), (Calls{"ad", "promo Other"})) << "own app never promoted";
    qv_ads_apply_answer(answer("server_ad=false\n"));
    // Turning server_ad off silences the promotion as well, although promote_always_with_ad is
    // still 1.
    EXPECT_EQ(show_at(2), Calls{});
}

TEST_F(Ads, ForegroundTurn) {
    qv_ads_apply_answer(answer("alert_app_id=1\n" + std::string(kTwoPromotions)));
    platform_.showing = true;
    __qv_show_my_multi_ad(true);
    EXPECT_EQ(platform_.calls, Calls{}) << "an ad already covers the game";
    platform_.showing = false;
    __qv_show_my_multi_ad(true);
    EXPECT_EQ(platform_.calls, Calls{"ad"});
    platform_.calls.clear();
    platform_.ad_available = false;
    g_now += 10 * kSec;
    // Only 10 s after the shown ad the platform is asked again, so this path does not apply the 40
    // s rule to the ad itself, only to the promotion that would replace it.
    __qv_show_my_multi_ad(true);
    EXPECT_EQ(platform_.calls, Calls{"no ad"}) << "the promotion keeps 40 s from the ad asked for";
    platform_.calls.clear();
    g_now += 41 * kSec;
    // With false no ad is asked for and the promotion comes alone. It is 51 s after the shown ad
    // and 41 s after the refused one, beyond 40 s from either.
    __qv_show_my_multi_ad(false);
    EXPECT_EQ(platform_.calls, Calls{"promo Other"});
}

// Sends to a loopback server; the answer arrives through the director's frame loop.
bool step_until_requests(test_support::HeadlessRun& run, test_support::LoopbackServer& server,
                         int count) {
    // Both conditions are needed: the server can have counted the request before its answer has
    // been delivered to the game, and a check made then would still see the old settings.
    return run.step_until(
        [&] {
            // Gives the loopback exchange real time to proceed between frames; the fake clock has
            // no effect on it.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return server.requests() >= count && engine::HttpClient::shared().pending() == 0;
        },
        1000);
}

TEST_F(Ads, ConfigurationRequestEndToEndAndItsRenewal) {
    test_support::HeadlessRun run;
    test_support::LoopbackServer server("sec_between_ad=61\nrate_count=0\n");
    ::setenv("RAINFOLD_AD_CONFIG_URL", server.url().c_str(), 1);
    // The address is known only once the server runs, so it is put in the environment late and the
    // settings are read again.
    settings::reload();

    qv_manager_send();
    ASSERT_TRUE(step_until_requests(run, server, 1));
    EXPECT_EQ(qv_ad_settings().sec_between_ad, 61);
    EXPECT_EQ(engine::KeyValueStore::shared().get_int("sec_between_ad"), 61);
    const std::string request = server.last_request();
    // rfind with position 0 can match only at the very start, so this tests a prefix.
    EXPECT_EQ(request.rfind("POST /ad HTTP/1.1", 0), 0u) << request;
    EXPECT_NE(request.find("Content-Type: application/x-www-form-urlencoded"), std::string::npos);
    // The blank line ends the headers, so the body must begin with app_id.
    EXPECT_NE(request.find("\r\n\r\napp_id=com.example.rainfold&device_id="), std::string::npos)
        << request;

    // With no promotions the configuration is renewed 5 minutes after the last request.
    g_now += 299 * kSec;
    __qv_show_my_multi_ad(false);
    // A few frames, so that a request sent too early would have a chance to reach the server and
    // be counted.
    run.step(5);
    EXPECT_EQ(server.requests(), 1);
    g_now += 1 * kSec;
    __qv_show_my_multi_ad(false);
    EXPECT_TRUE(step_until_requests(run, server, 2));
}

TEST_F(Ads, NoServerOrNotAWebAddressSendsNothing) {
    for (const char* url : {"", "file:///etc/passwd", "ftp://127.0.0.1/"}) {
        ::setenv("RAINFOLD_AD_CONFIG_URL", url, 1);
        settings::reload();
        qv_manager_send();
        // Checked right after the call, before any frame has run that could deliver an answer and
        // clear a pending request.
        EXPECT_EQ(engine::HttpClient::shared().pending(), 0u) << url;
    }
}

}  // namespace
