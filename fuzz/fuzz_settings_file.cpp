// settings.ini as the game reads it: from its file, every key the game asks for.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/engine/core/log.h"
#include "services/settings.h"

namespace {
// Writes each input to a settings file, has the settings reloaded, then looks up a fixed set of
// keys and drops the answers. The path is set once at start-up and shared through g_path.
std::string g_path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::set_log_level(engine::LogLevel::Off);
    // The process id keeps fuzzers running side by side from overwriting each other's file.
    g_path = "fuzz-settings-" + std::to_string(::getpid()) + ".ini";
    ::setenv("RAINFOLD_SETTINGS", g_path.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (FILE* f = std::fopen(g_path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    settings::reload();
    for (const char* key : {settings::kAppId, settings::kAdmobId, settings::kAdmobSign,
                            settings::kFlurryKey, "ad_server", ""})
        (void)settings::get(key);
    return 0;
}
