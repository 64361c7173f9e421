/*
 * Turns picture files into four-channel, 8-bit pixels in memory and writes such pixels back as
 * PNG. Loading reads the whole file into a string, looks in those bytes for the chunk that marks a
 * prepared PNG if the caller asks, then decodes the same bytes. The stb implementations are
 * compiled here, so no other source file of the program may define their implementation macros.
 * Failures come back as false with a text in `error`.
 */
#include "platform/engine/image.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/engine/file_read.h"

#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace engine {

bool decode_image(const uint8_t* data, size_t size, Image& out, std::string& error) {
    // Cleared first, so a failed decode leaves an empty image, not the caller's old one.
    out = Image{};
    if (!data || size == 0) {
        error = "empty picture data";
        return false;
    }
    // stb takes the length as an int, so the size must fit one before the cast below.
    if (size > kMaxImageFileBytes || size > static_cast<size_t>(INT32_MAX)) {
        error = "picture data too large";
        return false;
    }
    int w = 0, h = 0, channels = 0;
    const int len = static_cast<int>(size);
    // Reads only the header, so the side limits are checked before memory for the pixels is
    // allocated.
    if (!stbi_info_from_memory(data, len, &w, &h, &channels)) {
        error = std::string("not a picture (") + stbi_failure_reason() + ")";
        return false;
    }
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) {
        error = "picture size " + std::to_string(w) + "x" + std::to_string(h) + " out of range";
        return false;
    }
    // The 4 makes stb return four channels whatever the file holds; `channels` still gets the
    // file's own count.
    std::unique_ptr<stbi_uc, void (*)(void*)> decoded(
        stbi_load_from_memory(data, len, &w, &h, &channels, 4), stbi_image_free);
    if (!decoded) {
        error = std::string("corrupt picture (") + stbi_failure_reason() + ")";
        return false;
    }
    out.width = w;
    out.height = h;
    // The cast comes first so that the whole product is computed in size_t and not in int.
    out.pixels.assign(decoded.get(), decoded.get() + static_cast<size_t>(w) * h * 4);
    return true;
}

bool png_is_prepared(const uint8_t* data, size_t size) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!data || size < 8 || std::memcmp(data, kSignature, 8) != 0) return false;
    // Chunks: length (4 bytes, big-endian), type (4), data, CRC (4). Ours comes before the
    // picture data.
    size_t at = 8;
    // Each turn needs the 8 bytes of length and type. A 13-byte first chunk at 8 moves `at` by 12
    // + 13 to 33.
    while (at + 8 <= size) {
        const uint32_t length = static_cast<uint32_t>(data[at]) << 24 |
                                static_cast<uint32_t>(data[at + 1]) << 16 |
                                static_cast<uint32_t>(data[at + 2]) << 8 | data[at + 3];
        const uint8_t* type = data + at + 4;
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) return false;
        // The first chunk of this type decides: its text must match in length and content, without
        // the terminating zero.
        if (std::memcmp(type, kPreparedChunk, 4) == 0) {
            const size_t n = sizeof kPreparedText - 1;
            return length == n && at + 8 + n <= size &&
                   std::memcmp(data + at + 8, kPreparedText, n) == 0;
        }
        // Subtracting from `size` avoids the overflow that adding a huge `length` could cause; the
        // second test runs only once the data is known to fit.
        if (length > size - at - 8 || size - at - 8 - length < 4) return false;
        at += 12 + static_cast<size_t>(length);
    }
    return false;
}

bool load_image_file(const std::string& path, Image& out, std::string& error, bool* prepared) {
    std::string bytes;
    if (!read_whole_file(path, kMaxImageFileBytes, bytes, error)) return false;
    // Set before decoding, so it is filled in even when the decode then fails.
    if (prepared)
        *prepared = png_is_prepared(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    std::string why;
    if (!decode_image(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out, why)) {
        error = path + ": " + why;
        return false;
    }
    return true;
}

namespace {
// Returns nothing to stb, so a short write shows up only through ferror() in save_png().
void write_to_file(void* context, void* data, int size) {
    auto* file = static_cast<FILE*>(context);
    if (size > 0) std::fwrite(data, 1, static_cast<size_t>(size), file);
}
}  // namespace

bool save_png(const std::string& path, const Image& image, std::string& error) {
    if (image.empty() ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) {
        error = path + ": nothing to save (empty picture)";
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = path + ": cannot create file";
        return false;
    }
    const int ok = stbi_write_png_to_func(write_to_file, file, image.width, image.height, 4,
                                          image.pixels.data(), image.width * 4);
    // Buffered data may fail only when flushed or closed, so both results count, and the file is
    // closed whatever the flush gave. A partial file is then removed.
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    const bool closed = std::fclose(file) == 0;
    if (!ok || !flushed || !closed) {
        error = path + ": write failed";
        std::remove(path.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
