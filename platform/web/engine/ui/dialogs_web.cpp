// The browser's side of sharing and of the last message before a fatal exit: the page's share
// sheet for the screenshot (or its download), and the page's alert box.
#include <emscripten.h>

#include "platform/engine/core/log.h"
#include "platform/engine/ui/choice_box.h"
#include "platform/engine/ui/message_box.h"

namespace engine {
namespace {

// clang-format off
EM_JS(void, page_alert, (const char* title, const char* text), {
    alert(UTF8ToString(title) + "\n\n" + UTF8ToString(text));
});

// The picture goes to the share sheet where the browser can share files, else it is
// downloaded; 1 and 2 say which, 0 that the picture could not be read.
EM_JS(int, page_share_picture, (const char* text, const char* path), {
    var bytes;
    try {
        bytes = FS.readFile(UTF8ToString(path));
    } catch (e) {
        console.warn("Rainfold: the screenshot cannot be read: " + e);
        return 0;
    }
    var t = UTF8ToString(text);
    var name = "Rainfold.png";
    var blob = new Blob([bytes], {type: "image/png"});
    var download = function() {
        var a = document.createElement("a");
        a.href = URL.createObjectURL(blob);
        a.download = name;
        document.body.appendChild(a);
        a.click();
        a.remove();
        setTimeout(function() { URL.revokeObjectURL(a.href); }, 10000);
    };
    var file = null;
    try { file = new File([blob], name, {type: "image/png"}); } catch (e) {}
    if (file && navigator.share && navigator.canShare && navigator.canShare({files: [file]})) {
        navigator.share({files: [file], text: t}).catch(function(e) {
            if (e && e.name === "AbortError") return;
            download();
        });
        return 1;
    }
    download();
    return 2;
});
// clang-format on

}  // namespace

bool has_display() {
    return true;
}

PictureShared share_picture(const std::string& text, const std::string& path) {
    switch (page_share_picture(text.c_str(), path.c_str())) {
        case 1:
            return PictureShared::ShareSheet;
        case 2:
            return PictureShared::Downloaded;
        default:
            return PictureShared::No;
    }
}

void show_message_box(const char* title, const char* text) {
    const char* t = title ? title : "";
    const char* m = text ? text : "";
    log_info("message box: %s: %s", t, m);
    page_alert(t, m);
}

}  // namespace engine
