// Per-install settings: the identifiers, addresses and keys of the app's outside services
// (store page, more-apps page, privacy policy, ad server, ad units, usage reports). None is
// built into the program; each comes from the settings file or the environment and is empty
// when neither gives it.
//
// The file is the one named by RAINFOLD_SETTINGS, else $XDG_CONFIG_HOME/rainfold/settings.ini
// (~/.config/rainfold/settings.ini), else, where an earlier version kept it, "settings.ini" in
// the data directory:
// one "key = value" a line, "#" or ";" starting a comment line. The environment variable
// RAINFOLD_<KEY> (key in upper case) overrides the file, so RAINFOLD_APP_ID sets app_id.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace settings {

// Keys the game reads.
inline constexpr const char* kAppId = "app_id";                      // store id of the app
inline constexpr const char* kStoreUrl = "store_url";                // the app's store page
inline constexpr const char* kPublisherPrefix = "publisher_prefix";  // package prefix of our apps
inline constexpr const char* kMoreAppsUrl = "more_apps_url";
inline constexpr const char* kPrivacyPolicyUrl = "privacy_policy_url";
inline constexpr const char* kAdConfigUrl = "ad_config_url";  // the ad-configuration server
inline constexpr const char* kAdmobId = "admob_id";
inline constexpr const char* kAdmobSign = "admob_sign";
inline constexpr const char* kFlurryKey = "flurry_key";

// The entries of a settings text; lines that cannot be read are said on stderr with
// `source` and their number, and skipped.
std::map<std::string, std::string> parse(std::string_view text, const std::string& source);

// The settings file in use (where one would go when there is none).
std::string settings_path();

// The value of a key: the environment, then the file, then empty.
std::string get(const std::string& key);

// Reads the file again on the next get (tests, or after the player edited it).
void reload();

// The environment variable that overrides a key: "app_id" -> "RAINFOLD_APP_ID".
std::string environment_name(const std::string& key);

}  // namespace settings
