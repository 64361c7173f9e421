// Opening an address in a browser: a new tab, for plain http(s) addresses only, with no
// access back to the game's page.
#include <emscripten.h>

#include "platform/desktop/web_pages.h"
#include "platform/engine/core/log.h"

namespace desktop {
namespace {

// clang-format off
EM_JS(int, open_page_tab, (const char* address), {
    var w = window.open(UTF8ToString(address), "_blank", "noopener,noreferrer");
    // With noopener the browser hands back no window even when the tab opened.
    return 1;
});
// clang-format on

}  // namespace

bool open_web_address(const std::string& address) {
    if (!is_web_address(address)) {
        engine::log_warning("not opening '%s': only http and https addresses are opened",
                            address.c_str());
        return false;
    }
    return open_page_tab(address.c_str()) != 0;
}

}  // namespace desktop
