#include "services/settings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>

#include "platform/engine/kv_store.h"
#include "platform/engine/log.h"

namespace settings {
namespace {

constexpr size_t kMaxLine = 4096;
constexpr size_t kMaxLines = 1000;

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
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    if (!in) return values;  // no settings file: every value is empty
    std::string line;
    size_t number = 0;
    while (std::getline(in, line) && ++number <= kMaxLines) {
        if (line.size() > kMaxLine) {
            engine::log_warning("%s:%zu: line too long, ignored", path.c_str(), number);
            continue;
        }
        std::string text = trim(line);
        if (text.empty() || text[0] == '#' || text[0] == ';' || text[0] == '[') continue;
        size_t eq = text.find('=');
        if (eq == std::string::npos) {
            engine::log_warning("%s:%zu: expected key = value", path.c_str(), number);
            continue;
        }
        std::string value = trim(text.substr(eq + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        values[trim(text.substr(0, eq))] = value;
    }
    return values;
}

}  // namespace

std::string settings_path() {
    const char* chosen = std::getenv("RAINFOLD_SETTINGS");
    if (chosen && *chosen) return chosen;
    return engine::user_data_directory() + "/settings.ini";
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
    if (const char* v = std::getenv(environment_name(key).c_str())) return v;
    if (!cache()) cache() = read_file(settings_path());
    auto it = cache()->find(key);
    return it == cache()->end() ? std::string() : it->second;
}

void reload() {
    cache().reset();
}

}  // namespace settings
