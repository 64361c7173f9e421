// The desktop's share, rate, promotion, purchase and full-screen-ad calls. The questions are
// the game's own in-game dialogs (they never stop the game's loop); sharing keeps the
// screenshot in the pictures folder and says where in a short notice; rating and promotion
// open web pages; ads are never shown. In a browser the same code runs, and sharing goes to
// the page's share sheet with the picture where the browser has one.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/ui/choice_box.h"

namespace desktop {

// Gets the pressed button's index, or -1 when nobody could be asked.
using DialogAnswer = std::function<void(int button)>;

// What the dialogs reach outside the game; tests put recorders in their place.
struct DialogHooks {
    // Asks with a dialog and calls `answer` once it is answered (-1 at once when none can be
    // shown: no display).
    std::function<void(const std::string& title, const std::string& text,
                       const std::vector<std::string>& buttons, DialogAnswer answer)>
        choose;
    // The system's share sheet with the picture (a browser's, or its download).
    std::function<engine::PictureShared(const std::string& text, const std::string& picture_path)>
        share_picture;
    // Keeps the picture where the player finds their pictures; the new path, or empty.
    std::function<std::string(const std::string& picture_path)> keep_picture;
    // A short notice over the game.
    std::function<void(const std::string& text)> notice;
    std::function<bool(const std::string& address)> open_address;
};

// The hooks in use; by default the game's dialogs and notices, the pictures folder and
// open_web_address.
DialogHooks& dialog_hooks();
void reset_dialog_hooks();

// Shares the screenshot at `picture_path` (empty: it could not be made): to the system's share
// sheet where there is one, else kept in the pictures folder with a notice saying where.
void share_message(const std::string& message, const std::string& picture_path);

enum class RateAnswer { Rate, Later, Never, NoAnswer };

// Asks for a rating, only when there is a store page (an http(s) address) to rate on: "Rate
// now" opens the address, "Never" calls never_rate, "Later" does nothing. `done` gets the
// answer (NoAnswer at once when nothing was asked).
void show_rate_dialog(const std::string& game_name, const std::string& address,
                      const std::function<void()>& never_rate,
                      std::function<void(RateAnswer)> done = {});

// A promotion for another app; the yes button opens its address. `done` gets whether it was
// opened.
void show_promotion(const std::string& title, const std::string& text, const std::string& address,
                    const std::string& yes_text, const std::string& no_text,
                    std::function<void(bool)> done = {});

// Asks the player to confirm getting a product of the desktop's free local store; `done` gets
// true for yes, and also when no dialog can be shown at all (headless runs have nobody to ask,
// and automation drives the store through them).
void confirm_purchase(const std::string& product_title, std::function<void(bool)> done);

// Full-screen ads: none exist on the desktop, so nothing is shown and nothing covers the game.
bool show_full_screen_ad();
bool is_full_screen_ad_showing();

}  // namespace desktop
