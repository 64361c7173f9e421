// Full-screen ads, the rating offer and cross-promotion dialogs, paced by settings that the
// ad-configuration server sends. The settings live in the key-value store so they survive
// restarts; the promotion list and the times of this run live in memory only.
//
// The server's address is the per-install setting "ad_config_url" (http or https only); with
// none set no request is ever sent.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine {
struct HttpResponse;
}

// The pacing settings, with the defaults they have before any answer arrived.
struct QvAdSettings {
    bool server_ad = true;               // ads may be shown at all
    int32_t after_count = 2;             // kept for the platform class
    int32_t sec_between_ad = 40;         // least seconds between two ads, or an ad and a promotion
    int32_t rate_count = 1;              // > 0: offer the rating dialog once before the first ad
    int32_t promote_always_with_ad = 0;  // non-zero: a promotion also follows a shown ad
    int32_t chartboost_percent = 5000, admob_percent = 500, inmobi_percent = 0;
    int32_t chartboost_enable = 1, admob_enable = 1, inmobi_enable = 1, ios_iap_enable = 1;
    int32_t boot_happy_seconds = 300;  // no ad this long after the first ad call of a run
};

// One cross-promotion: another app of ours and the dialog that offers it.
struct QvPromotion {
    std::string app_id, yes_text, no_text, title, text, url;
};

// Called when the play screen appears: after the quiet start of a run, first offers the
// rating dialog once, then a full-screen ad when the last one is long enough ago, then
// perhaps a promotion. The argument is not used.
void qv_show_ad_or_moreapps(int n);

// A promotion turn; `foreground` is true when the app has just come back to the front, which
// first asks for a full-screen ad. Also renews the configuration when it is old.
void __qv_show_my_multi_ad(bool foreground);

// Sends the configuration request (device and app facts) to the ad-configuration server. The
// answer is applied on the main thread when the frame loop collects it.
void qv_manager_send();

// The request body: URL-encoded key=value pairs joined by "&", in the server's key order.
std::string qv_ads_request_body();
// Percent-encodes a UTF-8 text, keeping only letters, digits and "-_.~".
std::string qv_url_encode(const std::string& text);

// The entries of an answer body: one a line (at most 1023 characters; a longer line goes on
// in the next entry), key before the first "=", value after it; a line without "=" is a key
// with an empty value. "__time__" (clamped seconds) and "__httpcode__" are added.
std::map<std::string, std::string> qv_ads_parse_answer(const std::string& body, double seconds,
                                                       long http_status);
// Applies a configuration answer. A failed transfer, an error status or an empty body changes
// nothing.
void qv_ads_apply_answer(const engine::HttpResponse& response);

// The settings in use (loaded from the store on first use) and the promotion list.
const QvAdSettings& qv_ad_settings();
const std::vector<QvPromotion>& qv_ad_promotions();

// Where the service reads the time (microseconds); null restores qv_now. For tests.
void qv_ads_set_clock(int64_t (*now)());
// Forgets everything held in memory, as a new run of the program would: the settings are read
// from the store again on next use, the promotion list and the times start empty.
void qv_ads_restart();
