// Input scripts. A script that reads has its events in frame order, within the frames a run
// reaches.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const app::InputScript script =
        app::parse_input_script(std::string_view(reinterpret_cast<const char*>(data), size), "f");
    if (!script.ok()) {
        if (!script.events.empty()) std::abort();
        return 0;
    }
    int last = 0;
    for (const app::ScriptEvent& e : script.events) {
        if (e.frame < last || e.frame < 0) std::abort();
        last = e.frame;
    }
    app::ScriptPlayer player(script.events);
    player.take(last);
    if (!player.finished()) std::abort();
    return 0;
}
