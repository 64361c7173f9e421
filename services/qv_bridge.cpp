/*
 * Keeps one record for the whole program, holding the platform object, the share texts and the
 * identifiers read from the settings, and serves the game's sharing, web page and privacy calls
 * from it. qv_callback fills the record once, and many entry points run it first, so it does not
 * matter which of them comes first. A web address must pass two tests, on the app id's prefix and
 * on its scheme, before the platform is asked to open it. Without a platform object, sharing and
 * opening pages do nothing.
 */
#include "services/qv_bridge.h"

#include <cstdio>

#include "platform/engine/core/log.h"
#include "platform/engine/io/image.h"
#include "platform/engine/io/kv_store.h"
#include "platform/engine/scene/director.h"
#include "services/qv_msg.h"
#include "services/qv_prompts.h"
#include "services/settings.h"

namespace {

struct BridgeState {
    QvPlatform* platform = nullptr;
    bool settings_done = false;
    std::string game_name;
    std::string store_url;
    std::string admob_id, admob_sign, flurry_key;
    std::string saved_data_place = "on this device";
    bool (*screenshot)(const std::string& path) = nullptr;
};

BridgeState& state() {
    static BridgeState s;
    return s;
}

// Falls back to the stored setting until qv_bridge::init has run, so the answer may change once
// the platform is set.
std::string app_id() {
    QvPlatform* p = state().platform;
    return p ? p->getAppID() : settings::get(settings::kAppId);
}

// The maker's page for this app, or empty when the app id is not one of the maker's.
std::string page_for_app(const char* address_key) {
    std::string prefix = settings::get(settings::kPublisherPrefix);
    std::string id = app_id();
    // An empty prefix would match every id, so it is refused first. With the prefix "com.maker."
    // the id "com.maker.rain" passes, while "com.mak", shorter than the prefix, fails.
    if (prefix.empty() || id.compare(0, prefix.size(), prefix) != 0) return {};
    return settings::get(address_key);
}

bool is_http(const std::string& a) {
    return a.rfind("http://", 0) == 0 || a.rfind("https://", 0) == 0;
}

// The maker's page under `address_key` when it is one a browser can open, else empty.
std::string maker_page(const char* address_key) {
    qv_callback();
    std::string address = page_for_app(address_key);
    return is_http(address) ? address : std::string();
}

// "example.com" of "https://example.com:8080/ads?x": the server a request goes to.
std::string host_of(const std::string& address) {
    size_t start = address.find("://");
    // The search for the end must start past the scheme, or the colon of "https:" would stop it.
    // In the example above "://" is at 5, start is 8 and the port's colon is at 19, so 11
    // characters are taken.
    start = start == std::string::npos ? 0 : start + 3;
    const size_t end = address.find_first_of(":/?#", start);
    return address.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The last drawn frame as a PNG; false when no frame exists (the director never ran).
bool write_last_frame(const std::string& path) {
    engine::Director& director = engine::Director::shared();
    if (!director.is_started()) return false;
    engine::Image frame;
    std::string error;
    if (!director.capture_frame(frame, error) || !engine::save_png(path, frame, error)) {
        engine::log_warning("the share picture cannot be saved: %s", error.c_str());
        return false;
    }
    return true;
}

}  // namespace

QvPlatform* qv_platform() {
    return state().platform;
}

void qv_callback() {
    BridgeState& s = state();
    if (s.settings_done) return;
    s.settings_done = true;
    qv_set_share_url_android("Rainfold", settings::get(settings::kStoreUrl));
    s.admob_id = settings::get(settings::kAdmobId);
    s.admob_sign = settings::get(settings::kAdmobSign);
    s.flurry_key = settings::get(settings::kFlurryKey);
}

// Replaces both values. The first qv_callback overwrites what was set before it, so a caller with
// its own values must come after it.
void qv_set_share_url_android(const std::string& game_name, const std::string& store_url) {
    state().game_name = game_name;
    state().store_url = store_url;
}

const std::string& qv_share_game_name() {
    qv_callback();
    return state().game_name;
}

const std::string& qv_share_url() {
    qv_callback();
    return state().store_url;
}

// Built from the app id of the moment, so a key made before init may differ from one made after
// it.
std::string qv_rate_never_key() {
    return "rate_never" + app_id();
}

void qv_set_screenshot_writer(bool (*write_png)(const std::string& path)) {
    state().screenshot = write_png;
}

void qv_share_screen_gbk(const char* /*text*/) {
    qv_callback();
    QvPlatform* p = qv_platform();
    if (!p) return;
    std::string path = p->getSDCardPath("share.png");
    auto* write = state().screenshot ? state().screenshot : write_last_frame;
    // An empty path skips the writer and a failed write empties it, so the platform gets either a
    // written picture's path or an empty one.
    if (!path.empty() && !write(path)) path.clear();
    // No store's name: the same words fit every platform the game is on.
    std::string message = "Check out " + qv_share_game_name() + "!";
    if (!qv_share_url().empty()) message += " " + qv_share_url();
    p->doShare(message, message, path);
}

// Makes the same test as qv_show_moreapps, so true means that call has an address to open.
bool qv_has_moreapps() {
    return !maker_page(settings::kMoreAppsUrl).empty();
}

void qv_show_moreapps() {
    const std::string address = maker_page(settings::kMoreAppsUrl);
    if (address.empty()) {
        engine::log_info("more apps: no page to open for this app");
        return;
    }
    if (QvPlatform* p = qv_platform()) p->gotoMoreApps(address);
}

void qv_set_saved_data_place(const std::string& place) {
    // An empty place is ignored, since the privacy statement puts this text in the middle of a
    // sentence.
    if (!place.empty()) state().saved_data_place = place;
}

std::string qv_privacy_statement() {
    std::string text =
        "Rainfold keeps your progress, coins, lives, best scores and sound setting " +
        state().saved_data_place +
        ", with a random number for this install. It asks for no name, account "
        "or contacts.\n";
    // Read at each call, so the statement follows the present setting. The list of facts sent is
    // fixed text: a change to what the request carries must be made here too.
    const std::string ads = settings::get(settings::kAdConfigUrl);
    if (is_http(ads))
        text += "Each time it starts it asks " + host_of(ads) +
                " for its ad settings, sending that number, the game's name and version, the "
                "system's name and version, the device maker, the language and the local time. "
                "Nothing else leaves the game.";
    else
        text += "It sends nothing over the network.";
    text += " Pages you open from it (rating, more apps) open in your browser.";
    return text;
}

void qv_show_privacypolicy() {
    const std::string page = maker_page(settings::kPrivacyPolicyUrl);
    std::vector<std::string> buttons = {"OK"};
    if (!page.empty()) buttons = {"OK", "Full policy"};
    // The answer may come after this function has returned, so the page is captured by copy.
    // Button 1 is "Full policy"; 0 is "OK" and -1 means nobody could be asked, and neither opens a
    // page.
    qv_prompt("Privacy", qv_privacy_statement(), buttons, [page](int button) {
        if (button != 1 || page.empty()) return;
        if (QvPlatform* p = qv_platform()) p->gotoMoreApps(page);
    });
}

bool qv_isApkUsingExtention() {
    return qv_bridge::nativeIsApkUsingExtention();
}

namespace qv_bridge {

// A second call swaps the platform object but keeps the settings already read.
void init(QvPlatform* platform) {
    state().platform = platform;
    qv_callback();
}

void pauseGame() {
    qv_callback();
    engine::Director::shared().pause();
}

void resumeGame() {
    qv_callback();
    engine::Director::shared().resume();
}

void neverRate() {
    qv_callback();
    engine::KeyValueStore& store = engine::KeyValueStore::shared();
    store.set_bool(qv_rate_never_key(), true);
    store.flush();
}

// The desktop build ships its assets beside the program: there is no expansion file.
bool nativeIsApkUsingExtention() {
    qv_callback();
    return false;
}

int nativeGetExtentionVersionCode() {
    qv_callback();
    return 0;
}

std::string getFlurryKey() {
    qv_callback();
    return state().flurry_key;
}

std::string getAdmobID() {
    qv_callback();
    return state().admob_id;
}

std::string getAdmobSign() {
    qv_callback();
    return state().admob_sign;
}

}  // namespace qv_bridge
