// The desktop's platform object: device and app facts, the writable folder, and the share,
// rate, web-page, promotion and ad calls, which go to the desktop dialogs.
#pragma once

#include <string>

#include "services/qv_bridge.h"

namespace desktop {

class DesktopPlatform : public QvPlatform {
public:
    std::string getAppID() override;
    // A random id made on first use and kept in the key-value store: stable per install.
    std::string getDeviceID() override;
    std::string getAppVersionName() override;
    std::string getAppTitle() override;
    // The operating system's name and release, e.g. "Linux 6.1.0-13-amd64".
    std::string getAndroidOSType() override;
    std::string getManufacturer() override;
    // The file name inside the user's data folder (created if needed). Empty for names that
    // are not a plain file name (a path, "." or "..") or when the folder cannot be made.
    std::string getSDCardPath(const std::string& file_name) override;

    void doShare(const std::string& message, const std::string& message2,
                 const std::string& picture_path) override;
    void showRate(const std::string& game_name, const std::string& address) override;
    void gotoMoreApps(const std::string& address) override;
    void showAd(const std::string& title, const std::string& text, const std::string& address,
                const std::string& yes_text, const std::string& no_text) override;
    void showChartboostAdReal() override;
    void showAdmobAdReal() override;
    bool ShowAnyAdReal() override;
    bool IsShowingChartboost() override;
    bool IsShowingAdmob() override;
};

inline constexpr const char* kDeviceIdKey = "device_id";

// Where the saved game is kept, in words for the privacy statement ("in ~/.local/share/...").
std::string saved_data_place();

// The program's one platform object.
DesktopPlatform& platform();
// Hands the platform object to the game (qv_bridge::init) and the local store to the purchase
// service; the program calls it at start.
void install_platform();

}  // namespace desktop
