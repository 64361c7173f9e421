/*
 * Decides when the game shows an ad, a rating request or a promotion of another app, and keeps the
 * server settings that steer this. A request goes out as a form; its answer is split into
 * key=value entries, and the settings among them are written to the key-value store while
 * promotions stay in memory. One shared state object holds the settings, the promotions and the
 * times of the last ad and the last request. The settings are read from the store on first use, so
 * code that takes them straight from the state must run after settings_in_use().
 */
#include "services/qv_ads.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "platform/engine/core/log.h"
#include "platform/engine/io/kv_store.h"
#include "platform/engine/net/http.h"
#include "platform/engine/scene/director.h"
#include "services/qv_bridge.h"
#include "services/qv_random.h"
#include "services/qv_time.h"
#include "services/settings.h"

namespace {

// Times here are in microseconds, so six hours is 21,600,000,000, which needs 64 bits.
constexpr int64_t kMicros = 1000000;
constexpr int64_t kRenewWithPromotions = 6LL * 3600 * kMicros;
constexpr int64_t kRenewWithoutPromotions = 5LL * 60 * kMicros;
constexpr size_t kMaxLine = 1023;
constexpr size_t kMaxAnswerBytes = 64 * 1024;

// The flags called, had_ad and requested say whether the matching time has been set. A time of 0
// therefore never has to mean "not yet", which matters when a replacement clock starts at 0.
struct AdState {
    bool loaded = false;
    QvAdSettings settings;
    std::vector<QvPromotion> promotions;
    bool called = false, had_ad = false, requested = false;  // this run
    int64_t first_call = 0;                                  // first qv_show_ad_or_moreapps
    int64_t last_ad = 0;
    int64_t last_request = 0;  // the last configuration request
    bool request_running = false;
    bool missing_address_logged = false;
    // Null means the time comes from qv_now(); a replacement has to count in microseconds too.
    int64_t (*clock)() = nullptr;
};

AdState& state() {
    static AdState s;
    return s;
}

int64_t now() {
    return state().clock ? state().clock() : qv_now();
}

// The integer settings and where each lives in the struct; percentages never read negative.
struct IntKey {
    const char* key;
    int32_t QvAdSettings::*field;
    bool non_negative;
};
// Loading, storing and applying an answer all walk this table, so one new row covers all three.
// The key is both the name in the store and the name in the server's answer; changing it would
// leave the value stored under the old name unread.
constexpr IntKey kIntKeys[] = {
    {"after_count", &QvAdSettings::after_count, false},
    {"sec_between_ad", &QvAdSettings::sec_between_ad, false},
    {"rate_count", &QvAdSettings::rate_count, false},
    {"promote_always_with_ad", &QvAdSettings::promote_always_with_ad, false},
    {"v2_chartboost_percent", &QvAdSettings::chartboost_percent, true},
    {"v2_admob_percent", &QvAdSettings::admob_percent, true},
    {"v2_inmobi_percent", &QvAdSettings::inmobi_percent, true},
    {"v2_chartboost_enable", &QvAdSettings::chartboost_enable, false},
    {"v2_admob_enable", &QvAdSettings::admob_enable, false},
    {"v2_inmobi_enable", &QvAdSettings::inmobi_enable, false},
    {"v2_ios_iap_enable", &QvAdSettings::ios_iap_enable, false},
};
constexpr const char* kServerAdKey = "server_ad";

// Returns the live settings, not a copy, so what a caller changes is seen everywhere at once. Keys
// missing from the store fall back to the defaults of a fresh QvAdSettings, and a negative
// percentage in the store is raised to 0 here just as it is when an answer arrives.
QvAdSettings& settings_in_use() {
    AdState& s = state();
    if (!s.loaded) {
        s.loaded = true;
        engine::KeyValueStore& store = engine::KeyValueStore::shared();
        QvAdSettings defaults;
        s.settings.server_ad = store.get_bool(kServerAdKey, defaults.server_ad);
        for (const IntKey& k : kIntKeys) {
            int32_t v = store.get_int(k.key, defaults.*k.field);
            s.settings.*k.field = k.non_negative ? std::max<int32_t>(v, 0) : v;
        }
    }
    return s.settings;
}

// Writes the server_ad flag and the table's integers, then flushes. boot_happy_seconds is not in
// the table and so is not kept for the next run.
void store_settings() {
    engine::KeyValueStore& store = engine::KeyValueStore::shared();
    const QvAdSettings& a = settings_in_use();
    store.set_bool(kServerAdKey, a.server_ad);
    for (const IntKey& k : kIntKeys) store.set_int(k.key, a.*k.field);
    store.flush();
}

// A whole decimal number in int32 range, or false.
bool parse_int(const std::string& text, int32_t& out) {
    if (text.empty()) return false;
    // strtoll reports overflow through errno and does not clear it on success, so an old error
    // would otherwise make a good number fail.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str()) return false;
    while (*end == ' ' || *end == '\t') ++end;
    // Blanks after the number are accepted, anything else is not: "12 " gives 12, "12x" fails. On
    // failure `out` keeps its old value.
    if (*end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
}

// Whether the last ad of this run (if any) lies at least sec_between_ad from `t`, either way:
// a clock set back must not hold ads off for good.
bool long_since_last_ad(int64_t t) {
    // Reads the settings directly, so they must have been loaded before. With sec_between_ad at 60
    // and the last ad at 100 s, both 130 s and 70 s are too close (a gap of 30), while 160 s and
    // 40 s are far enough.
    const AdState& s = state();
    if (!s.had_ad) return true;
    const int64_t gap = t > s.last_ad ? t - s.last_ad : s.last_ad - t;
    return gap >= static_cast<int64_t>(s.settings.sec_between_ad) * kMicros;
}

// Any full-screen ad; while one covers the game the director waits for resumeGame.
bool show_any_ad() {
    QvPlatform* p = qv_platform();
    // The time is taken before the platform is asked, so an attempt that shows nothing also counts
    // as the last ad.
    state().last_ad = now();
    state().had_ad = true;
    if (!p || !p->ShowAnyAdReal()) return false;
    // Reached only when an ad really came up; pausing without one would leave the game waiting for
    // a resume that no ad brings.
    engine::Director::shared().pause();
    return true;
}

std::string machine_name(bool release) {
    struct utsname names {};
    if (::uname(&names) != 0) return {};
    return release ? names.release : names.machine;
}

std::string exe_file() {
    char path[4096];
    // readlink adds no terminating NUL, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    std::string full(path, static_cast<size_t>(n));
    const size_t slash = full.rfind('/');
    return slash == std::string::npos ? full : full.substr(slash + 1);
}

// Language and country from the locale of the environment ("de_AT.UTF-8" -> "de", "AT").
std::pair<std::string, std::string> language_and_country() {
    std::string locale;
    // The usual order of precedence for locale variables; one that is set but empty is passed
    // over.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) {
            locale = v;
            break;
        }
    }
    // The encoding is cut off before the test for "C", so "C.UTF-8" also ends up as English and
    // US. A bare "de" gives the language with an empty country.
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") return {"en", "US"};
    const size_t bar = locale.find('_');
    if (bar == std::string::npos) return {locale, ""};
    return {locale.substr(0, bar), locale.substr(bar + 1)};
}

std::string local_time_text(const char* format) {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char text[64];
    // strftime returns 0 when the result does not fit, which gives an empty text.
    const size_t n = std::strftime(text, sizeof text, format, &local);
    return std::string(text, n);
}

}  // namespace

std::string qv_url_encode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Works byte by byte, and unsigned, so that c >> 4 stays within 0 to 15 for bytes above 127. A
    // blank becomes "%20", and a UTF-8 "é" (C3 A9) becomes "%C3%A9".
    for (unsigned char c : text) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string qv_ads_request_body() {
    QvPlatform* p = qv_platform();
    // Without a platform object the fact is sent as an empty value, so the set of keys in the form
    // stays the same.
    auto fact = [p](std::string (QvPlatform::*get)()) { return p ? (p->*get)() : std::string(); };
    const auto [language, country] = language_and_country();
    const Qv_DATETIME today;
    const std::pair<const char*, std::string> pairs[] = {
        {"app_id", fact(&QvPlatform::getAppID)},
        {"device_id", fact(&QvPlatform::getDeviceID)},
        {"device_manufacturer", fact(&QvPlatform::getManufacturer)},
        {"device_model", machine_name(false)},
        {"exe_file", exe_file()},
        {"app_title", fact(&QvPlatform::getAppTitle)},
        {"app_version", fact(&QvPlatform::getAppVersionName)},
        {"os_type", fact(&QvPlatform::getAndroidOSType)},
        {"os_version", machine_name(true)},
        {"os_lang", language},
        {"os_country", country},
        {"os_timezone", local_time_text("%z")},
        {"os_localedate", today.toDateString()},
        {"os_localetime", local_time_text("%H:%M:%S")},
        {"os_localeweekday", local_time_text("%A")},
        {"qv_major", "2"},
        {"qv_minor", "168"},
    };
    std::string body;
    for (const auto& [key, value] : pairs) {
        if (!body.empty()) body += '&';
        body += qv_url_encode(key) + "=" + qv_url_encode(value);
    }
    return body;
}

std::map<std::string, std::string> qv_ads_parse_answer(const std::string& body, double seconds,
                                                       long http_status) {
    std::map<std::string, std::string> entries;
    size_t at = 0;
    while (at < body.size()) {
        size_t end = body.find('\n', at);
        if (end == std::string::npos) end = body.size();
        // A longer line is read in pieces, each an entry of its own.
        const size_t take = std::min(end - at, kMaxLine);
        std::string line = body.substr(at, take);
        // After a piece of an overlong line, reading goes on right behind it; after a whole line
        // it skips the line feed. A line of 1500 bytes gives pieces of 1023 and 477. For a last
        // line without a line feed, end + 1 lies past the body and ends the loop.
        at = (take < end - at) ? at + take : end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        // The first "=" divides key from value, so "url=a?b=c" keeps "a?b=c" whole. A key that
        // comes twice keeps its later value.
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            entries[line] = "";
        else
            entries[line.substr(0, eq)] = line.substr(eq + 1);
    }
    if (seconds < 0) seconds = 0.5;
    if (seconds > 120) seconds = 120;
    char time_text[32];
    std::snprintf(time_text, sizeof time_text, "%g", seconds);
    // Written after the body's lines, so a line in the answer with the same key cannot replace
    // these two.
    entries["__time__"] = time_text;
    entries["__httpcode__"] = std::to_string(http_status);
    return entries;
}

// A failed or empty answer changes nothing. Otherwise settings the answer leaves out, or whose
// numbers do not parse, keep their values, and the settings are stored before the promotions are
// looked at, so an answer without promotions still updates them.
void qv_ads_apply_answer(const engine::HttpResponse& response) {
    if (!response.ok || response.status < 200 || response.status >= 300) {
        engine::log_warning("ad configuration not received: %s (HTTP %ld)", response.error.c_str(),
                            response.status);
        return;
    }
    if (response.body.empty()) return;
    const auto entries = qv_ads_parse_answer(response.body, response.seconds, response.status);
    // The pointers lead into `entries` and hold as long as that map does; null means the key is
    // absent, which differs from an empty value.
    auto find = [&entries](const std::string& key) -> const std::string* {
        auto it = entries.find(key);
        return it == entries.end() ? nullptr : &it->second;
    };

    QvAdSettings& a = settings_in_use();
    // Any value other than exactly "true" turns ads off; a missing key leaves the setting alone.
    if (const std::string* v = find(kServerAdKey)) a.server_ad = *v == "true";
    int32_t number = 0;
    for (const IntKey& k : kIntKeys)
        if (const std::string* v = find(k.key); v && parse_int(*v, number))
            a.*k.field = k.non_negative ? std::max<int32_t>(number, 0) : number;
    if (const std::string* v = find("boothappytime"); v && parse_int(*v, number))
        a.boot_happy_seconds = number;
    store_settings();

    // The alert fields ("alert_app_id", "title", "text", "url", "yesbtn", "nobtn",
    // "alert_count") are read by the server's older clients; only the app id matters here.
    const std::string* alert_app = find("alert_app_id");
    const std::string* count_text = find("promote_infos_size");
    int32_t count = 0;
    // Leaving here keeps the promotions from an earlier answer.
    if ((alert_app && *alert_app == "0") || !count_text || !parse_int(*count_text, count) ||
        count <= 0)
        return;
    // No answer holds more entries than it has lines.
    const int32_t bound = static_cast<int32_t>(std::min<size_t>(entries.size(), INT32_MAX));
    std::vector<QvPromotion> list;
    for (int32_t i = 0; i < std::min(count, bound); ++i) {
        const std::string prefix = "promote_" + std::to_string(i) + "_";
        const std::string* f[6] = {find(prefix + "appid"), find(prefix + "yesbtn"),
                                   find(prefix + "nobtn"), find(prefix + "title"),
                                   find(prefix + "text"),  find(prefix + "url")};
        if (std::any_of(std::begin(f), std::end(f), [](const std::string* x) { return !x; }))
            continue;
        // The fields go in by position, so the order of the lookups above has to match that of
        // QvPromotion.
        list.push_back({*f[0], *f[1], *f[2], *f[3], *f[4], *f[5]});
    }
    // Replaces the whole list, even with an empty one when every promotion lacked a field.
    state().promotions = std::move(list);
}

void qv_manager_send() {
    AdState& s = state();
    // Stamped before any check, so a call that finds no address or a request still running also
    // restarts the renewal period.
    s.last_request = now();
    s.requested = true;
    const std::string url = settings::get(settings::kAdConfigUrl);
    // rfind with position 0 looks at the very start only, which makes it a prefix test.
    const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    if (!web) {
        if (!s.missing_address_logged)
            engine::log_info("no ad-configuration server is set (%s)%s", settings::kAdConfigUrl,
                             url.empty() ? "" : ": not an http(s) address");
        s.missing_address_logged = true;
        return;
    }
    if (s.request_running) return;  // one at a time; the running one brings the news
    // Set before sending, so the callback's reset cannot be overwritten, whenever it runs.
    s.request_running = true;
    engine::HttpRequest request;
    request.url = url;
    request.body = qv_ads_request_body();
    request.headers = {"Content-Type: application/x-www-form-urlencoded"};
    request.max_answer_bytes = kMaxAnswerBytes;
    engine::HttpClient::shared().send(std::move(request), [](const engine::HttpResponse& r) {
        state().request_running = false;
        qv_ads_apply_answer(r);
    });
}

// One call leads to at most one of two things: the rating request, or an ad with its possible
// promotion. The first call starts the quiet period; with boot_happy_seconds at 30, calls during
// the next 30 s do nothing.
void qv_show_ad_or_moreapps(int /*n*/) {
    AdState& s = state();
    QvAdSettings& a = settings_in_use();
    const int64_t t = now();
    if (!s.called) s.first_call = t, s.called = true;
    if (t - s.first_call < static_cast<int64_t>(a.boot_happy_seconds) * kMicros) return;

    // Nobody is asked to rate where there is no store page to rate on.
    if (a.rate_count > 0 && !qv_share_url().empty() &&
        !engine::KeyValueStore::shared().get_bool(qv_rate_never_key())) {
        // Cleared in memory so that later calls go on to ads; a positive rate_count in a later
        // answer allows the question again.
        a.rate_count = 0;
        if (QvPlatform* p = qv_platform()) p->showRate(qv_share_game_name(), qv_share_url());
        return;
    }
    if (!a.server_ad) return;
    if (!long_since_last_ad(t)) return;
    const bool shown = show_any_ad();
    if (!shown || a.promote_always_with_ad != 0) __qv_show_my_multi_ad(false);
}

// With `foreground` it first tries an ad of its own, and an ad already showing, or one just shown
// without promote_always_with_ad, ends the call before the renewal check. Without it, the caller
// has already made its attempt.
void __qv_show_my_multi_ad(bool foreground) {
    AdState& s = state();
    QvAdSettings& a = settings_in_use();
    QvPlatform* p = qv_platform();
    if (foreground) {
        if (p && (p->IsShowingChartboost() || p->IsShowingAdmob())) return;
        if (show_any_ad() && a.promote_always_with_ad == 0) return;
    }
    if (!s.promotions.empty()) {
        qv_srand_now();
        std::vector<const QvPromotion*> others;
        // The server's list may include this game itself, which is not to be advertised to its own
        // players.
        const std::string own = p ? p->getAppID() : settings::get(settings::kAppId);
        for (const QvPromotion& promo : s.promotions)
            if (promo.app_id != own) others.push_back(&promo);
        // An empty list would make the upper bound of the random index -1.
        if (!others.empty()) {
            const QvPromotion& pick = *others[static_cast<size_t>(
                qv_rand_int(0, static_cast<int32_t>(others.size()) - 1))];
            if (p && long_since_last_ad(now()))
                p->showAd(pick.title, pick.text, pick.url, pick.yes_text, pick.no_text);
        }
    }
    const int64_t t = now();
    // If nothing has been requested in this run, this call starts the period instead of sending.
    // With no promotions, a call 300 s later sends the request; with some, it takes six hours.
    if (!s.requested) s.last_request = t, s.requested = true;
    const int64_t renew = s.promotions.empty() ? kRenewWithoutPromotions : kRenewWithPromotions;
    if (t - s.last_request >= renew) qv_manager_send();
}

const QvAdSettings& qv_ad_settings() {
    return settings_in_use();
}

// The reference shows the live list, whose elements are replaced when a new answer brings
// promotions.
const std::vector<QvPromotion>& qv_ad_promotions() {
    return state().promotions;
}

void qv_ads_set_clock(int64_t (*clock)()) {
    state().clock = clock;
}

// Forgets everything held in memory except the clock; the next use of the settings reads them from
// the store again, as at a fresh start.
void qv_ads_restart() {
    AdState& s = state();
    auto* clock = s.clock;
    s = AdState{};
    s.clock = clock;
}
