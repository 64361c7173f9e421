// The game record as it comes out of the store, and the text encoders around it. Loading never
// writes past the record; every encoder's text decodes back to what was encoded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/record/page_data.h"
#include "platform/engine/core/log.h"
#include "platform/engine/io/kv_store.h"
#include "services/base64.h"
#include "services/qv_data.h"
#include "services/scramble.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::set_log_level(engine::LogLevel::Off);  // the readers' warnings would slow the run
    // The store is never flushed here, but keep anything it might write out of a player's home.
    setenv("RAINFOLD_DATA_DIR", "fuzz-data", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::KeyValueStore& store = engine::KeyValueStore::shared();

    // The record's text in the store, read into a record-sized room guarded on both sides.
    store.set_string(PageData::kStoreKey, text);
    std::vector<uint8_t> room(sizeof(Game_record) + 64, 0xee);
    const int got = qv_data_load(PageData::kStoreKey, room.data() + 32, sizeof(Game_record));
    if (got < 0 || got > static_cast<int>(sizeof(Game_record))) std::abort();
    for (size_t i = 0; i < 32; ++i)
        if (room[i] != 0xee || room[room.size() - 1 - i] != 0xee) std::abort();
    // Whatever was read saves and loads back the same.
    if (got > 0) {
        std::vector<uint8_t> back(static_cast<size_t>(got));
        qv_data_save(PageData::kStoreKey, room.data() + 32, got);
        if (qv_data_load(PageData::kStoreKey, back.data(), got) != got ||
            std::memcmp(back.data(), room.data() + 32, static_cast<size_t>(got)) != 0)
            std::abort();
    }
    store.remove(PageData::kStoreKey);

    // Decoding stays inside the room it announces.
    const size_t announced = qv_base64_decode_len(text.c_str());
    std::vector<uint8_t> out(announced + 1);
    if (qv_base64_decode(out.data(), text.c_str()) > announced) std::abort();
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

    // Scrambling is undone by unscrambling.
    std::vector<uint8_t> bytes(data, data + size);
    __qv_is_encrypted(bytes.data(), bytes.size());
    if (!bytes.empty()) {
        __qv_encrypt(bytes.data(), bytes.size());
        __qv_decrypt(bytes.data(), bytes.size());
        if (std::memcmp(bytes.data(), data, size) != 0) std::abort();
    }
    return 0;
}
