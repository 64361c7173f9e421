#include "framework/qv_atexit.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/engine/director.h"

namespace {

struct Hook {
    QvAtexitFunc function;
    void* argument;
};

std::vector<Hook>& hooks() {
    static std::vector<Hook> list;
    return list;
}

}  // namespace

void qv_atexit(QvAtexitFunc function, void* argument) {
    if (!function) return;
    // The engine runs its exit hooks when it shuts down, and forgets them: each time our
    // list starts anew it asks for one more run.
    if (hooks().empty()) engine::Director::shared().add_exit_hook(qv_atexit_run);
    hooks().push_back({function, argument});
}

void qv_atexit_run() {
    // Indexing (not iterators) because a hook may register another hook.
    std::vector<Hook>& list = hooks();
    for (size_t i = 0; i < list.size(); ++i) {
        Hook hook = list[i];
        hook.function(hook.argument);
    }
    list.clear();
}

void qv_fatal_exit(int status) {
    qv_atexit_run();
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(status == 0 ? 1 : status);
}
