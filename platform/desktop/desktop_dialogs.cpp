/*
 * Runs the share, rate, promotion and purchase dialogs through one shared table of replaceable
 * functions. The dialogs pose their question with ask, which reduces the reply to a valid button
 * index or -1, and each caller maps that index to an action by the order of its button list. The
 * table is read again at each use, so a replaced hook takes effect at the next call. Any hook may
 * be left unset, which counts as a failed call or no answer.
 */
#include "platform/desktop/desktop_dialogs.h"

#include "platform/desktop/web_pages.h"
#include "platform/engine/choice_box.h"
#include "platform/engine/log.h"

namespace desktop {
namespace {

DialogHooks default_hooks() {
    return DialogHooks{engine::show_choice_box, engine::share_text, engine::set_clipboard_text,
                       open_web_address};
}

// Headless runs have no box to show; the log keeps what the player would have read.
int ask(const std::string& title, const std::string& text,
        const std::vector<std::string>& buttons) {
    // An unset hook and an index outside the list both end as -1, so callers need to handle only
    // real buttons and -1. With three buttons, a reply of 3 is logged and becomes -1.
    int answer = dialog_hooks().choose ? dialog_hooks().choose(title, text, buttons) : -1;
    if (answer < 0 || answer >= static_cast<int>(buttons.size())) {
        engine::log_warning("[%s] %s (no answer)", title.c_str(), text.c_str());
        return -1;
    }
    return answer;
}

}  // namespace

DialogHooks& dialog_hooks() {
    // Built on the first call, then shared by every caller.
    static DialogHooks hooks = default_hooks();
    return hooks;
}

void reset_dialog_hooks() {
    // Assigns into the same object, so references taken earlier stay valid and see the defaults
    // again.
    dialog_hooks() = default_hooks();
}

void share_message(const std::string& message, const std::string& picture_path) {
    // Only a share hook that reports success ends here; an unset or failing one falls through to
    // the clipboard and the box.
    if (dialog_hooks().share_text && dialog_hooks().share_text(message)) return;
    bool copied = dialog_hooks().copy_text && dialog_hooks().copy_text(message);
    std::string text;
    if (picture_path.empty())
        text = "The screenshot could not be saved.\n\n";
    else
        text = "The screenshot is saved at\n" + picture_path + "\n\n";
    text += copied ? "This message is on your clipboard, ready to paste:\n"
                   : "Copy this message to share it:\n";
    text += message;
    // The answer is ignored since there is nothing to choose. Without a display, ask logs the
    // whole text, so the message is not lost.
    ask("Share Rainfold", text, {"OK"});
}

RateAnswer show_rate_dialog(const std::string& game_name, const std::string& address,
                            const std::function<void()>& never_rate) {
    std::string name = game_name.empty() ? "Rainfold" : game_name;
    int answer =
        ask("Rate " + name, "Enjoying " + name + "? A rating on its store page helps us a lot.",
            {"Rate now", "Later", "Never"});
    // The cases follow the order of the button list above; change both together.
    switch (answer) {
        case 0:
            if (dialog_hooks().open_address) dialog_hooks().open_address(address);
            // Returned even when the page could not be opened: it reports the player's choice, not
            // the outcome.
            return RateAnswer::Rate;
        case 1:
            return RateAnswer::Later;
        case 2:
            if (never_rate) never_rate();
            return RateAnswer::Never;
        default:
            return RateAnswer::NoAnswer;
    }
}

bool show_promotion(const std::string& title, const std::string& text, const std::string& address,
                    const std::string& yes_text, const std::string& no_text) {
    // The texts come from the promotion server; a missing button text must not
    // leave the player with a box they cannot answer.
    std::string yes = yes_text.empty() ? "Yes" : yes_text;
    std::string no = no_text.empty() ? "No" : no_text;
    // No is 1 and an unanswered box is -1, so both count as a refusal.
    if (ask(title, text, {yes, no}) != 0) return false;
    return dialog_hooks().open_address && dialog_hooks().open_address(address);
}

bool confirm_purchase(const std::string& product_title) {
    int answer = ask(
        "Rainfold store",
        "Get " + product_title + "?\n\nThe desktop game has no payment service: its store is free.",
        {"Get it", "Cancel"});
    if (answer == 0) return true;
    // An answer of -1 alone does not tell a closed box from one that could not be shown; the
    // display check separates them.
    if (answer < 0 && !engine::has_display()) {
        engine::log_info("store: %s given without asking (no display)", product_title.c_str());
        return true;
    }
    return false;
}

bool show_full_screen_ad() {
    return false;
}
bool is_full_screen_ad_showing() {
    return false;
}

}  // namespace desktop
