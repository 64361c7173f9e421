/*
 * Answers the game's questions about the device and the app, and passes its share, rate, promotion
 * and ad calls on to the desktop dialogs. Facts that cannot be read come back as "unknown", and a
 * path that cannot be given comes back empty, so callers get a string in either case.
 * install_platform connects the platform object, the saved-data text and the local store to the
 * game's services.
 */
#include "platform/desktop/desktop_platform.h"

#include <sys/utsname.h>

#include <cstdio>
#include <fstream>
#include <random>

#include "platform/desktop/desktop_dialogs.h"
#include "platform/desktop/desktop_store.h"
#include "platform/engine/io/kv_store.h"
#include "services/settings.h"

namespace desktop {
namespace {

// Joins four random values of eight hex digits each into an id of 32 characters.
std::string new_device_id() {
    std::random_device source;
    std::string id;
    for (int i = 0; i < 4; ++i) {
        // Eight digits and the terminating zero. The zero padding in the format keeps the length
        // fixed: 0x2a is written as "0000002a".
        char part[9];
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(source()));
        id += part;
    }
    return id;
}

// Both kinds of slash are refused so that the name cannot lead out of the folder it is appended
// to: "a/b" and ".." fail, while ".cache" and "a..b" pass.
bool is_plain_file_name(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

// A missing file, an unreadable one and an empty one all give an empty string. Spaces and carriage
// returns are cut from the end only.
std::string first_line(const char* path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    return line;
}

}  // namespace

std::string DesktopPlatform::getAppID() {
    return settings::get(settings::kAppId);
}

std::string DesktopPlatform::getDeviceID() {
    engine::KeyValueStore& store = engine::KeyValueStore::shared();
    std::string id = store.get_string(kDeviceIdKey);
    // An empty stored value counts as no id. The new one is stored and flushed before it is
    // returned, so later calls find the same id.
    if (id.empty()) {
        id = new_device_id();
        store.set_string(kDeviceIdKey, id);
        store.flush();
    }
    return id;
}

std::string DesktopPlatform::getAppVersionName() {
    return RAINFOLD_VERSION;
}

std::string DesktopPlatform::getAppTitle() {
    return "Rainfold";
}

std::string DesktopPlatform::getAndroidOSType() {
    struct utsname names {};
    if (::uname(&names) != 0) return "unknown";
    return std::string(names.sysname) + " " + names.release;
}

std::string DesktopPlatform::getManufacturer() {
    std::string vendor = first_line("/sys/class/dmi/id/sys_vendor");
    return vendor.empty() ? "unknown" : vendor;
}

std::string DesktopPlatform::getSDCardPath(const std::string& file_name) {
    // The name is checked before the folder is made, so a refused name leaves nothing behind on
    // disk.
    if (!is_plain_file_name(file_name)) return {};
    std::string dir = engine::user_data_directory();
    if (!engine::make_directories(dir)) return {};
    return dir + "/" + file_name;
}

void DesktopPlatform::doShare(const std::string& message, const std::string& /*message2*/,
                              const std::string& picture_path) {
    share_message(message, picture_path);
}

void DesktopPlatform::showRate(const std::string& game_name, const std::string& address) {
    // No done callback is passed, so a "Never" answer reaches the game through neverRate alone.
    show_rate_dialog(game_name, address, qv_bridge::neverRate);
}

void DesktopPlatform::gotoMoreApps(const std::string& address) {
    if (dialog_hooks().open_address) dialog_hooks().open_address(address);
}

void DesktopPlatform::showAd(const std::string& title, const std::string& text,
                             const std::string& address, const std::string& yes_text,
                             const std::string& no_text) {
    show_promotion(title, text, address, yes_text, no_text);
}

void DesktopPlatform::showChartboostAdReal() {
    show_full_screen_ad();
}
void DesktopPlatform::showAdmobAdReal() {
    show_full_screen_ad();
}
bool DesktopPlatform::ShowAnyAdReal() {
    return show_full_screen_ad();
}
bool DesktopPlatform::IsShowingChartboost() {
    return is_full_screen_ad_showing();
}
bool DesktopPlatform::IsShowingAdmob() {
    return is_full_screen_ad_showing();
}

DesktopPlatform& platform() {
    static DesktopPlatform instance;
    return instance;
}

void install_platform() {
    // The services receive plain pointers. They stay valid because platform() and store() return
    // function-local statics, which live until the program ends.
    qv_bridge::init(&platform());
    qv_set_saved_data_place(saved_data_place());
    qv_iap_set_service(&store());
}

}  // namespace desktop
