// The bridge between the game and the app's platform side. The game asks one platform
// object for device and app facts and for the share sheet, rating dialog, web pages and
// ads; the platform side calls the game's entry points (qv_bridge::init first).
#pragma once

#include <string>

// The app's platform class as the game sees it.
class QvPlatform {
public:
    virtual ~QvPlatform() = default;

    // Device and app facts.
    virtual std::string getAppID() = 0;
    virtual std::string getDeviceID() = 0;
    virtual std::string getAppVersionName() = 0;
    virtual std::string getAppTitle() = 0;
    virtual std::string getAndroidOSType() = 0;
    virtual std::string getManufacturer() = 0;
    // Full writable path for a file name, empty when there is none.
    virtual std::string getSDCardPath(const std::string& file_name) = 0;

    // Share sheet, rating dialog, web pages, promotion dialog.
    virtual void doShare(const std::string& message, const std::string& message2,
                         const std::string& picture_path) = 0;
    virtual void showRate(const std::string& game_name, const std::string& address) = 0;
    virtual void gotoMoreApps(const std::string& address) = 0;
    virtual void showAd(const std::string& title, const std::string& text,
                        const std::string& address, const std::string& yes_text,
                        const std::string& no_text) = 0;

    // Full-screen ads; ShowAnyAdReal is true when an ad now covers the game.
    virtual void showChartboostAdReal() = 0;
    virtual void showAdmobAdReal() = 0;
    virtual bool ShowAnyAdReal() = 0;
    virtual bool IsShowingChartboost() = 0;
    virtual bool IsShowingAdmob() = 0;
};

// Entry points the platform side calls. Each runs the one-time settings first.
namespace qv_bridge {

// Keeps the platform object (not owned; it must outlive the game).
void init(QvPlatform* platform);
// Pause and resume the director.
void pauseGame();
void resumeGame();
// Never offer the rating dialog again: "rate_never" + app id, flushed at once.
void neverRate();
bool nativeIsApkUsingExtention();
int nativeGetExtentionVersionCode();
std::string getFlurryKey();
std::string getAdmobID();
std::string getAdmobSign();

}  // namespace qv_bridge

// The platform object given to qv_bridge::init, or null before it.
QvPlatform* qv_platform();

// The one-time settings: share game name and store address, ad and usage-report
// identifiers. Runs once; later calls return at once.
void qv_callback();

void qv_set_share_url_android(const std::string& game_name, const std::string& store_url);
const std::string& qv_share_game_name();
const std::string& qv_share_url();

// The key of the never-rate flag: "rate_never" followed by the app id.
std::string qv_rate_never_key();

// Shares a screenshot: saved as "share.png" where the platform says, then the share sheet
// with "Check out <game>! <address>" (text is not used; the message is fixed; no address, no
// address part).
void qv_share_screen_gbk(const char* text);
// What writes the share picture: by default the director's last drawn frame as a PNG.
// Null restores the default. When no picture can be written the share goes ahead without.
void qv_set_screenshot_writer(bool (*write_png)(const std::string& path));

// Open the maker's more-apps page or the privacy policy, chosen by the app id's package
// prefix; an app id of no known maker shows "Invalid App ID".
void qv_show_moreapps();
void qv_show_privacypolicy();

// The expansion-file flag, as the framework's start-up reads it.
bool qv_isApkUsingExtention();
