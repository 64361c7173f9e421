// In a browser the saved-data folder is an IndexedDB-backed folder of Emscripten's file system
// (mounted by the page before the game starts). Files live in memory; each save copies the
// folder to IndexedDB. Copies never overlap: a save made while one runs starts another after it.
//
// The browser may refuse its storage (a private window, site data blocked: the page finds that
// out before the game starts), or a copy may fail (the storage full, the database gone). Either
// is reported to the game's save status, which tells the player once and has the copy tried
// again; a storage refused or unreadable at the start stays unused for the run, so that the
// progress of this run never overwrites a save it could not read.
#include <emscripten.h>

#include "platform/engine/io/durable_storage.h"

namespace engine {
namespace {

PersistReport g_report = nullptr;

// clang-format off
EM_JS(void, copy_to_browser_storage, (), {
    var sync = Module.rainfoldStorage;
    if (!sync) return;  // no lasting storage this run; the game was told at the start
    if (sync.busy) { sync.again = true; return; }
    sync.busy = true;
    // 0: copied, 2: the storage is full, 3: any other failure (see rainfold_storage_result).
    var kind = function(err) {
        var text = String((err && (err.name + " " + err.message)) || err);
        return /quota/i.test(text) ? 2 : 3;
    };
    var done = function(err) {
        if (err) {
            sync.failed++;
            console.warn("Rainfold: the saved data could not be copied to the browser's storage: " + (err.message || err));
        }
        if (sync.again) {
            sync.again = false;
            FS.syncfs(false, done);
            return;
        }
        sync.busy = false;
        if (!err) sync.saved++;
        // The game hears of the first failure, and of the first success after failures.
        var result = err ? kind(err) : 0;
        if (result !== (sync.failing || 0)) {
            sync.failing = result;
            Module._rainfold_storage_result(result);
        }
    };
    FS.syncfs(false, done);
});
// clang-format on

}  // namespace

void persist_directory(const std::string& /*dir*/) {
    copy_to_browser_storage();
}

void set_persist_report(PersistReport report) {
    g_report = report;
}

void retry_persist() {
    copy_to_browser_storage();
}

}  // namespace engine

// The page's word on its storage: 0 copied, 1 refused or unreadable at the start (pre.js),
// 2 full, 3 a copy failed.
extern "C" EMSCRIPTEN_KEEPALIVE void rainfold_storage_result(int result) {
    if (!engine::g_report) return;
    switch (result) {
        case 0:
            engine::g_report(true, "");
            break;
        case 1:
            engine::g_report(false, "the browser keeps no saved data for this page");
            break;
        case 2:
            engine::g_report(false, "the browser's storage for this page is full");
            break;
        default:
            engine::g_report(false, "the saved data could not be copied to the browser's storage");
            break;
    }
}
