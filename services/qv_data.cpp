#include "services/qv_data.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/engine/kv_store.h"
#include "platform/engine/texture.h"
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
    if (bytes.size() > static_cast<size_t>(capacity)) return 0;
    std::memcpy(out, bytes.data(), bytes.size());
    if (bytes.size() < static_cast<size_t>(capacity)) out[bytes.size()] = 0;
    return static_cast<int>(bytes.size());
}

namespace {

// Resource and data files are small; anything larger is not one of ours.
constexpr long kMaxFileSize = 256L * 1024 * 1024;

bool read_whole(const std::string& path, std::unique_ptr<uint8_t[]>& data, size_t& size) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    long length = ok ? std::ftell(f) : -1;
    ok = ok && length >= 0 && length <= kMaxFileSize && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        size = static_cast<size_t>(length);
        data.reset(new uint8_t[size > 0 ? size : 1]);
        ok = std::fread(data.get(), 1, size, f) == size;
    }
    std::fclose(f);
    return ok;
}

}  // namespace

uint8_t* qv_bin_load(const std::string& path, size_t* size) {
    if (size) *size = 0;
    if (path.empty()) return nullptr;
    std::unique_ptr<uint8_t[]> data;
    size_t length = 0;
    bool ok = read_whole(engine::resolve_resource_path(path), data, length);
    if (!ok && path[0] != '/')
        ok = read_whole(engine::user_data_directory() + "/" + path, data, length);
    if (!ok) return nullptr;
    if (size) *size = length;
    return data.release();
}
