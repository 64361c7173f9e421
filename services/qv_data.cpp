/*
 * Carries small byte records through the key-value store as Base64 text, and reads whole files
 * into new buffers. An empty record is stored as empty text, which loads with length 0 just as an
 * absent key does, so a caller cannot tell the two apart.
 */
#include "services/qv_data.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/engine/io/file_read.h"
#include "platform/engine/io/kv_store.h"
#include "platform/engine/render/texture.h"
#include "services/base64.h"

void qv_data_save(const std::string& key, const void* bytes, int length) {
    engine::KeyValueStore& store = engine::KeyValueStore::shared();
    if (length <= 0 || !bytes) {
        store.set_string(key, "");
        return;
    }
    store.set_string(key, qv_base64_encode_string(bytes, static_cast<size_t>(length)));
}

int qv_data_load(const std::string& key, void* buffer, int capacity) {
    if (!buffer || capacity <= 0) return 0;
    std::string text = engine::KeyValueStore::shared().get_string(key);
    auto* out = static_cast<uint8_t*>(buffer);
    if (text.empty()) {
        out[0] = 0;
        return 0;
    }
    std::string bytes = qv_base64_decode_string(text);
    // With a capacity of 8, a 9-byte record returns 0 and writes nothing, an 8-byte one fills the
    // buffer with no 0 byte after it, and a 5-byte one gets its 0 byte at index 5.
    if (bytes.size() > static_cast<size_t>(capacity)) return 0;
    std::memcpy(out, bytes.data(), bytes.size());
    if (bytes.size() < static_cast<size_t>(capacity)) out[bytes.size()] = 0;
    return static_cast<int>(bytes.size());
}

namespace {

// Resource and data files are small; anything larger is not one of ours.
constexpr size_t kMaxFileSize = 256u * 1024 * 1024;

bool read_whole(const std::string& path, std::string& data) {
    std::string error;
    return engine::read_whole_file(path, kMaxFileSize, data, error);
}

}  // namespace

uint8_t* qv_bin_load(const std::string& path, size_t* size) {
    if (size) *size = 0;
    if (path.empty()) return nullptr;
    std::string data;
    bool ok = read_whole(engine::resolve_resource_path(path), data);
    // The data directory is tried only after the resource folders fail, so a resource hides a data
    // file of the same relative path.
    if (!ok && path[0] != '/') ok = read_whole(engine::user_data_directory() + "/" + path, data);
    if (!ok) return nullptr;
    // The caller owns the buffer (delete[]); one byte more, so an empty file has one too.
    auto* bytes = new uint8_t[data.size() + 1];
    std::memcpy(bytes, data.data(), data.size());
    bytes[data.size()] = 0;
    if (size) *size = data.size();
    return bytes;
}
