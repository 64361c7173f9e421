// The desktop's share, rate, promotion and full-screen-ad calls. A desktop has no
// share sheet, store page dialog or ad network: sharing puts the message on the
// clipboard and tells where the picture is; rating and promotion are plain dialogs
// whose buttons open web pages; ads are never shown.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace desktop {

// What the dialogs reach outside the game; tests put recorders in their place.
struct DialogHooks {
    // Modal box; returns the pressed button's index, -1 when none could be asked.
    std::function<int(const std::string& title, const std::string& text,
                      const std::vector<std::string>& buttons)>
        choose;
    std::function<bool(const std::string& text)> share_text;  // the system's share sheet
    std::function<bool(const std::string& text)> copy_text;
    std::function<bool(const std::string& address)> open_address;
};

// The hooks in use; by default the engine's boxes, clipboard and open_web_address.
DialogHooks& dialog_hooks();
void reset_dialog_hooks();

// Offers the message: to the system's share sheet where there is one, else on the clipboard
// and in a box that says where the picture is.
// An empty picture path means the screenshot could not be saved.
void share_message(const std::string& message, const std::string& picture_path);

enum class RateAnswer { Rate, Later, Never, NoAnswer };

// "Rate now" opens the address, "Never" calls never_rate, "Later" does nothing.
RateAnswer show_rate_dialog(const std::string& game_name, const std::string& address,
                            const std::function<void()>& never_rate);

// A promotion for another app; the yes button opens its address. True when it was opened.
bool show_promotion(const std::string& title, const std::string& text, const std::string& address,
                    const std::string& yes_text, const std::string& no_text);

// Asks the player to confirm getting a product of the desktop's free local store. True for
// yes; also true when no box can be shown at all (headless runs have nobody to ask, and
// automation drives the store through them), false for no or a box closed unanswered.
bool confirm_purchase(const std::string& product_title);

// Full-screen ads: none exist on the desktop, so nothing is shown and nothing covers the game.
bool show_full_screen_ad();
bool is_full_screen_ad_showing();

}  // namespace desktop
