// The saved-data file. What the store reads it must write back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/engine/io/kv_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Store = engine::KeyValueStore;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, Store::Value> values, again;
    if (!Store::parse_json(text, values)) return 0;
    if (!Store::parse_json(Store::to_json(values), again) || again != values) std::abort();
    return 0;
}
