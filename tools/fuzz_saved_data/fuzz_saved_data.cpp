// libFuzzer target for the readers of saved data. The first byte picks the reader; the rest
// is its input. Besides not crashing, each reader must keep its promise: what the store reads
// it writes back the same, and Base64 decoding stays inside the room it announces.
// Build with clang; run e.g. `fuzz_saved_data -max_len=4096`.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/kv_store.h"
#include "services/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
        case 0: {
            std::map<std::string, engine::KeyValueStore::Value> values, again;
            if (engine::KeyValueStore::parse_json(text, values)) {
                if (!engine::KeyValueStore::parse_json(engine::KeyValueStore::to_json(values),
                                                       again) ||
                    again != values)
                    std::abort();
            }
            break;
        }
        case 1: {
            const size_t room = qv_base64_decode_len(text.c_str());
            std::vector<uint8_t> out(room);
            if (qv_base64_decode(out.data(), text.c_str()) > room) std::abort();
            break;
        }
        default: {
            qvBase64Decode(text);
            qvBase64DecodeV2(text);
            if (qvBase64DecodeV2(qvBase64EncodeV2(text.data(), text.size())) != text) std::abort();
            // The first variant gives every byte back but 255, which comes back as 0.
            std::string lossy = text;
            for (char& c : lossy)
                if (static_cast<uint8_t>(c) == 255) c = '\0';
            if (qvBase64Decode(qvBase64Encode(text.data(), text.size())) != lossy) std::abort();
            if (qv_base64_decode_string(qv_base64_encode_string(text.data(), text.size())) != text)
                std::abort();
            break;
        }
    }
    return 0;
}
