// settings.ini text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/engine/core/log.h"
#include "services/settings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::set_log_level(engine::LogLevel::Off);  // the readers' warnings would slow the run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    settings::parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.ini");
    return 0;
}
