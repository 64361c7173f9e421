#include "framework/qv_atexit.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "framework/qv_plist.h"
#include "platform/engine/render/sprite_frame.h"
#include "platform/engine/render/texture.h"
#include "platform/engine/scene/director.h"
#include "platform/engine/text/bmfont_cache.h"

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

void qv_release_caches() {
    QvPositionsOfPlist::shareQvPositionsOfPlist()->reset();
    engine::SpriteFrameCache::shared().remove_all();
    engine::BMFontCache::shared().remove_all();
    engine::TextureCache::shared().remove_all();
}

namespace {
void (*g_fatal_leave)(int) = nullptr;
}  // namespace

void qv_set_fatal_leave(void (*leave)(int status)) {
    g_fatal_leave = leave;
}

void qv_fatal_exit(int status) {
    // The same orderly end as a closed window: the scenes, the window and every cached
    // picture and font go while the engine that made them is still there, not in whatever
    // order the program's static objects happen to be destroyed.
    qv_atexit_run();
    engine::Director& director = engine::Director::shared();
    if (director.is_started()) director.shutdown();
    qv_release_caches();
    std::fflush(stdout);
    std::fflush(stderr);
    if (g_fatal_leave) g_fatal_leave(status == 0 ? 1 : status);
    std::exit(status == 0 ? 1 : status);
}
