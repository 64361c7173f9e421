// Boxes, sharing and the clipboard in a browser: the page's own alert and confirm boxes, the
// share sheet and the asynchronous clipboard where the page may use them.
#include <emscripten.h>

#include "platform/engine/choice_box.h"
#include "platform/engine/log.h"
#include "platform/engine/message_box.h"

namespace engine {
namespace {

// clang-format off
EM_JS(void, page_alert, (const char* title, const char* text), {
    alert(UTF8ToString(title) + "\n\n" + UTF8ToString(text));
});

EM_JS(int, page_confirm, (const char* text), {
    return confirm(UTF8ToString(text)) ? 1 : 0;
});

EM_JS(int, page_copy_text, (const char* text), {
    if (!navigator.clipboard || !navigator.clipboard.writeText) return 0;
    navigator.clipboard.writeText(UTF8ToString(text)).catch(function(e) {
        console.warn("Rainfold: the clipboard refused the text: " + e);
    });
    return 1;
});
// The Web Share API where the browser has it. A share refused for any reason but the player's
// own cancel puts the text on the clipboard instead.
EM_JS(int, page_share_text, (const char* text), {
    if (!navigator.share) return 0;
    var t = UTF8ToString(text);
    navigator.share({text: t}).catch(function(e) {
        if (e && e.name === "AbortError") return;
        if (navigator.clipboard && navigator.clipboard.writeText) navigator.clipboard.writeText(t).catch(function() {});
    });
    return 1;
});
// clang-format on

}  // namespace

bool has_display() {
    return true;
}

int show_choice_box(const std::string& title, const std::string& text,
                    const std::vector<std::string>& buttons) {
    if (buttons.empty()) return -1;
    if (buttons.size() == 1) {
        page_alert(title.c_str(), text.c_str());
        return 0;
    }
    // A page's confirm box has two fixed buttons, so each choice but the last is offered in
    // turn; declining them all is the last one (the one Escape stands for elsewhere).
    for (size_t i = 0; i + 1 < buttons.size(); ++i) {
        std::string question = title + "\n\n" + text + "\n\n" + buttons[i] + "?";
        if (page_confirm(question.c_str())) return static_cast<int>(i);
    }
    return static_cast<int>(buttons.size()) - 1;
}

bool share_text(const std::string& text) {
    return page_share_text(text.c_str()) != 0;
}

bool set_clipboard_text(const std::string& text) {
    return page_copy_text(text.c_str()) != 0;
}

void show_message_box(const char* title, const char* text) {
    const char* t = title ? title : "";
    const char* m = text ? text : "";
    log_info("message box: %s: %s", t, m);
    page_alert(t, m);
}

}  // namespace engine
