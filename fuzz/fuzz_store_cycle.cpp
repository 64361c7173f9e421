// The whole store cycle on a saved-data file: read it (setting a damaged one aside), load the
// game record from it (checking every value), save, and read it all again: what comes back is
// what was saved, and sound.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "framework/qv_atexit.h"
#include "game/record/page_data.h"
#include "game/record/record_checks.h"
#include "platform/engine/core/log.h"
#include "platform/engine/io/kv_store.h"
#include "services/qv_data.h"

namespace {
std::string g_dir;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::set_log_level(engine::LogLevel::Off);
    g_dir = "fuzz-store-" + std::to_string(::getpid());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::filesystem::remove_all(g_dir);
    std::filesystem::create_directories(g_dir);
    const std::string file = g_dir + "/" + engine::KeyValueStore::kFileName;
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    engine::KeyValueStore& store = engine::KeyValueStore::shared();
    store.reopen(file);
    qv_atexit_run();  // a fresh record instance, loaded from this store
    Game_record loaded = *PageData::shareData();
    if (!mend_record(loaded).empty()) __builtin_trap();  // loading left something unchecked
    PageData::save();
    if (!store.saved()) __builtin_trap();
    store.reopen(file);
    if (!store.set_aside_path().empty()) __builtin_trap();  // our own file must read
    Game_record again{};
    if (qv_data_load(PageData::kStoreKey, &again, sizeof again) != static_cast<int>(sizeof again) ||
        std::memcmp(&again, PageData::shareData(), sizeof again) != 0)
        __builtin_trap();
    qv_atexit_run();
    return 0;
}
