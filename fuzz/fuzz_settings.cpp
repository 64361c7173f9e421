// settings.ini text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    settings::parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.ini");
    return 0;
}
