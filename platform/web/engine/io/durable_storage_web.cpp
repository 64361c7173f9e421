// In a browser the saved-data folder is an IndexedDB-backed folder of Emscripten's file system
// (mounted by the page before the game starts). Files live in memory; each save copies the
// folder to IndexedDB. Copies never overlap: a save made while one runs starts another after it.
#include <emscripten.h>

#include "platform/engine/io/durable_storage.h"

namespace engine {
namespace {

// clang-format off
EM_JS(void, copy_to_browser_storage, (), {
    var sync = Module.rainfoldStorage;
    if (!sync) return;  // no persistent folder (e.g. storage refused): nothing to copy
    if (sync.busy) { sync.again = true; return; }
    sync.busy = true;
    var done = function(err) {
        if (err) {
            sync.failed++;
            console.warn("Rainfold: the saved data could not be copied to the browser's storage: " + err);
        }
        if (sync.again) {
            sync.again = false;
            FS.syncfs(false, done);
            return;
        }
        sync.busy = false;
        sync.saved++;
    };
    FS.syncfs(false, done);
});
// clang-format on

}  // namespace

void persist_directory(const std::string& /*dir*/) {
    copy_to_browser_storage();
}

}  // namespace engine
