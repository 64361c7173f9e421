// A browser's dialogs are the page's own and never a process of their own: nothing to end.
#include "platform/engine/system_box.h"

namespace engine {

int run_system_box(const std::function<int()>& show) {
    return show();
}
void end_system_box() {}
void clear_system_box_stop() {}

}  // namespace engine
