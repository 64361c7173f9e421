/*
 * Puts questions and notices to the player through a table of replaceable hooks and turns the
 * answers into results for the caller. A question goes through ask, which hands it to the choose
 * hook and checks the button index that comes back; a lambda from the calling function then maps
 * that index to its own result. The answer may come long after the call has returned, so these
 * lambdas own copies of what they use. Hooks are looked up at each use, so a replaced one also
 * affects questions already open.
 */
#include "platform/desktop/desktop_dialogs.h"

#include "platform/desktop/pictures_folder.h"
#include "platform/desktop/web_pages.h"
#include "platform/engine/core/log.h"
#include "platform/engine/ui/choice_box.h"
#include "services/qv_prompts.h"

namespace desktop {
namespace {

void in_game_dialog(const std::string& title, const std::string& text,
                    const std::vector<std::string>& buttons, DialogAnswer answer) {
    // With no display the answer is given from inside this call, so a caller's callback can run
    // before the function that asked has returned.
    if (!engine::has_display()) {
        if (answer) answer(-1);
        return;
    }
    qv_prompt(title, text, buttons, std::move(answer));
}

// Fits keep_in_pictures to the hook's form: the reason for a failure ends in the log here, and the
// caller sees just an empty path.
std::string keep_picture(const std::string& path) {
    std::string error;
    std::string kept = keep_in_pictures(path, error);
    if (kept.empty()) engine::log_warning("the screenshot cannot be kept: %s", error.c_str());
    return kept;
}

DialogHooks default_hooks() {
    return DialogHooks{in_game_dialog, engine::share_picture, keep_picture, qv_prompt_notice,
                       open_web_address};
}

// Asks, and hands `done` the answer; an answer outside the buttons counts as none (-1).
void ask(const std::string& title, const std::string& text, const std::vector<std::string>& buttons,
         DialogAnswer done) {
    const int count = static_cast<int>(buttons.size());
    // With three buttons count is 3, so answers 0 to 2 pass unchanged, while 3 or -5 is logged and
    // becomes -1.
    auto checked = [title, text, count, done = std::move(done)](int answer) {
        if (answer < 0 || answer >= count) {
            engine::log_warning("[%s] %s (no answer)", title.c_str(), text.c_str());
            answer = -1;
        }
        if (done) done(answer);
    };
    // Calling an empty std::function throws, so an unset hook is answered with -1 and done still
    // runs.
    if (dialog_hooks().choose)
        dialog_hooks().choose(title, text, buttons, checked);
    else
        checked(-1);
}

void notice(const std::string& text) {
    engine::log_info("%s", text.c_str());
    if (dialog_hooks().notice) dialog_hooks().notice(text);
}

}  // namespace

// Built on first use and returned by reference, so assigning to a member changes what later calls
// do.
DialogHooks& dialog_hooks() {
    static DialogHooks hooks = default_hooks();
    return hooks;
}

void reset_dialog_hooks() {
    dialog_hooks() = default_hooks();
}

void share_message(const std::string& message, const std::string& picture_path) {
    if (picture_path.empty()) {
        notice("The screenshot could not be made.");
        return;
    }
    // An unset hook counts as No, which leads on to the pictures folder below.
    const engine::PictureShared shared = dialog_hooks().share_picture
                                             ? dialog_hooks().share_picture(message, picture_path)
                                             : engine::PictureShared::No;
    if (shared == engine::PictureShared::ShareSheet) return;
    if (shared == engine::PictureShared::Downloaded) {
        notice("The screenshot is in your downloads.");
        return;
    }
    const std::string kept =
        dialog_hooks().keep_picture ? dialog_hooks().keep_picture(picture_path) : std::string();
    if (kept.empty())
        notice("The screenshot could not be saved.");
    else
        notice("Screenshot saved to " + path_for_people(kept));
}

void show_rate_dialog(const std::string& game_name, const std::string& address,
                      const std::function<void()>& never_rate,
                      std::function<void(RateAnswer)> done) {
    if (!is_web_address(address)) {  // nowhere to rate: nobody is asked
        if (done) done(RateAnswer::NoAnswer);
        return;
    }
    const std::string name = game_name.empty() ? "Rainfold" : game_name;
    // The button order fixes the cases below: 0 is "Rate now", 1 "Later", 2 "Never". An answer of
    // -1 reaches default and leaves NoAnswer.
    ask("Rate " + name, "Enjoying " + name + "? A rating on its store page helps us a lot.",
        {"Rate now", "Later", "Never"}, [address, never_rate, done = std::move(done)](int answer) {
            RateAnswer result = RateAnswer::NoAnswer;
            switch (answer) {
                case 0:
                    if (dialog_hooks().open_address) dialog_hooks().open_address(address);
                    result = RateAnswer::Rate;
                    break;
                case 1:
                    result = RateAnswer::Later;
                    break;
                case 2:
                    if (never_rate) never_rate();
                    result = RateAnswer::Never;
                    break;
                default:
                    break;
            }
            if (done) done(result);
        });
}

void show_promotion(const std::string& title, const std::string& text, const std::string& address,
                    const std::string& yes_text, const std::string& no_text,
                    std::function<void(bool)> done) {
    // The texts come from the promotion server; a missing button text must not
    // leave the player with a dialog they cannot answer.
    std::string yes = yes_text.empty() ? "Yes" : yes_text;
    std::string no = no_text.empty() ? "No" : no_text;
    ask(title, text, {yes, no}, [address, done = std::move(done)](int answer) {
        // The address is opened just for button 0, and the result is the hook's own: pressing yes
        // still gives false when the hook is unset or reports failure.
        const bool opened =
            answer == 0 && dialog_hooks().open_address && dialog_hooks().open_address(address);
        if (done) done(opened);
    });
}

void confirm_purchase(const std::string& product_title, std::function<void(bool)> done) {
    ask("Coin store", "Get " + product_title + "?\nThis game's store is free: nothing is charged.",
        {"Get it", "Cancel"}, [product_title, done = std::move(done)](int answer) {
            bool yes = answer == 0;
            // The display is tested as well because -1 can also come from an unset choose hook;
            // with a display that stays a refusal.
            if (answer < 0 && !engine::has_display()) {
                engine::log_info("store: %s given without asking (no display)",
                                 product_title.c_str());
                yes = true;
            }
            if (done) done(yes);
        });
}

bool show_full_screen_ad() {
    return false;
}
bool is_full_screen_ad_showing() {
    return false;
}

}  // namespace desktop
