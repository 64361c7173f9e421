/*
 * Looks settings up by key, the environment first and then one file. The first get that the
 * environment does not answer reads the file through settings_path and parse; the resulting map
 * stays in cache() and serves later calls until reload drops it.
 */
#include "services/settings.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <system_error>

#include "platform/engine/core/log.h"
#include "platform/engine/io/file_read.h"
#include "platform/engine/io/kv_store.h"
#include "platform/engine/io/user_dirs.h"

namespace settings {
namespace {

constexpr size_t kMaxLine = 4096;
constexpr size_t kMaxLines = 1000;
// A settings file holds a handful of short lines; anything far larger is not one.
constexpr size_t kMaxFileBytes = 64 * 1024;

// An empty optional means "not read yet", while an empty map means "read, nothing found", so a
// missing file is not tried again on every get.
std::optional<std::map<std::string, std::string>>& cache() {
    static std::optional<std::map<std::string, std::string>> values;
    return values;
}

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

std::map<std::string, std::string> read_file(const std::string& path) {
    std::string text, error;
    int number = 0;
    if (!engine::read_whole_file(path, kMaxFileBytes, text, error, &number)) {
        // No settings file: every value is empty. Any other failure is said, and the same.
        if (number != ENOENT)
            engine::log_warning("the settings file was not read: %s", error.c_str());
        return {};
    }
    return parse(text, path);
}

}  // namespace

std::map<std::string, std::string> parse(std::string_view text, const std::string& source) {
    std::map<std::string, std::string> values;
    std::istringstream in{std::string(text)};
    std::string line;
    size_t number = 0;
    // Blank and comment lines count too, so warnings carry the file's real line numbers. Lines
    // past kMaxLines are dropped without a warning.
    while (std::getline(in, line) && ++number <= kMaxLines) {
        if (line.size() > kMaxLine) {
            engine::log_warning("%s:%zu: line too long, ignored", source.c_str(), number);
            continue;
        }
        std::string entry = trim(line);
        // Section headers are skipped, so keys of all sections share one map.
        if (entry.empty() || entry[0] == '#' || entry[0] == ';' || entry[0] == '[') continue;
        // Splits at the first '=', so "a = b=c" gives a the value "b=c".
        size_t eq = entry.find('=');
        if (eq == std::string::npos) {
            engine::log_warning("%s:%zu: expected key = value", source.c_str(), number);
            continue;
        }
        std::string value = trim(entry.substr(eq + 1));
        // One pair of quotes comes off after trimming, which lets a value keep outer spaces. The
        // size test stops a lone quote from counting as both ends.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // A key given twice keeps its last value.
        values[trim(entry.substr(0, eq))] = value;
    }
    return values;
}

std::string settings_path() {
    const char* chosen = std::getenv("RAINFOLD_SETTINGS");
    // A chosen path is returned even if no file is there; an empty variable counts as unset.
    if (chosen && *chosen) return chosen;
    const std::string config_dir = engine::xdg_config_home();
    std::string in_config = config_dir.empty() ? "" : config_dir + "/rainfold/settings.ini";
    // Earlier versions kept the file beside the saved data; such a file is still read while
    // the configuration folder has none.
    std::string in_data = engine::user_data_directory() + "/settings.ini";
    // With an error code, exists answers false on a failure instead of throwing.
    std::error_code ec;
    if (!in_config.empty() && std::filesystem::exists(in_config, ec)) return in_config;
    if (std::filesystem::exists(in_data, ec)) return in_data;
    return in_config.empty() ? in_data : in_config;
}

std::string environment_name(const std::string& key) {
    std::string name = "RAINFOLD_";
    for (char c : key)
        name += std::isalnum(static_cast<unsigned char>(c))
                    ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                    : '_';
    return name;
}

std::string get(const std::string& key) {
    // A variable that is set but empty still wins, which blanks the file's value. The environment
    // is not cached, so a change there shows on the next call.
    if (const char* v = std::getenv(environment_name(key).c_str())) return v;
    if (!cache()) cache() = read_file(settings_path());
    auto it = cache()->find(key);
    return it == cache()->end() ? std::string() : it->second;
}

void reload() {
    cache().reset();
}

}  // namespace settings
