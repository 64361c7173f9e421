// A browser's dialogs are the page's own and never a process of their own: nothing to end.
#include "platform/engine/ui/system_box.h"

namespace engine {

int run_system_box(const std::function<int()>& show) {
    return show();
}
int show_system_box(const std::string&, const std::string&, const std::vector<std::string>&,
                    const std::function<int()>& fallback) {
    return fallback();
}
void end_system_box() {}
void clear_system_box_stop() {}

}  // namespace engine
