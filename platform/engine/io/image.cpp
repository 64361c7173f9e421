/*
 * Turns picture files into 8-bit RGBA pixels and writes such pixels back as PNG. PNG data first
 * passes check_png(), which walks the chunks and refuses bad sizes and formats before stb_image
 * allocates or decodes anything. The result then goes either into an Image as a copy or into
 * TexelWords, which takes over the decoder's buffer after premultiply(). load_image_file() offers
 * the bytes to decode_other_format() first and treats them as PNG only when that declines.
 * Failures are reported as false plus a message in error.
 */
#include "platform/engine/io/image.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/engine/io/file_read.h"
#include "platform/engine/io/image_formats.h"

#define STBI_NO_STDIO
// The game ships PNG only; stb's other decoders stay out of the program.
#define STBI_ONLY_PNG
#define STBI_FAILURE_USERMSG
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace engine {

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Deflate packs at most about 1032 bytes into one; a picture whose rows cannot fit into its
// compressed data at that rate is not what it claims to be.
constexpr uint64_t kMaxDeflateRatio = 1100;

// The bytes 00 00 01 00 give 256. The first three are widened to unsigned before shifting, since a
// byte of 0x80 or more shifted by 24 would not fit a signed int. The caller guarantees four
// readable bytes.
uint32_t big_endian(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Channels of a PNG colour type at a bit depth; 0 for a combination PNG does not have.
int png_channels(int colour, int depth) {
    const bool low = depth == 1 || depth == 2 || depth == 4;
    switch (colour) {
        case 0:
            return low || depth == 8 || depth == 16 ? 1 : 0;  // grey
        case 2:
            return depth == 8 || depth == 16 ? 3 : 0;  // RGB
        case 3:
            return low || depth == 8 ? 1 : 0;  // palette
        case 4:
            return depth == 8 || depth == 16 ? 2 : 0;  // grey and alpha
        case 6:
            return depth == 8 || depth == 16 ? 4 : 0;  // RGBA
        default:
            return 0;
    }
}

// Reads what a PNG says about itself from its chunks, before anything is decoded: the size
// from the header chunk, checked against our limits and against how much image data follows.
bool check_png(const uint8_t* data, size_t size, int& width, int& height, std::string& error) {
    if (size < sizeof kPngSignature ||
        std::memcmp(data, kPngSignature, sizeof kPngSignature) != 0) {
        error = "not a picture (only PNG is read)";
        return false;
    }
    bool header = false;
    uint64_t image_bytes = 0;
    uint64_t raw_bytes = 0;
    // On each pass at stands on a chunk's length field and never exceeds size, so size - at cannot
    // wrap. Bytes after IEND are not looked at.
    for (size_t at = sizeof kPngSignature; at < size;) {
        // The decoder takes every chunk's length on trust, so none may run past the data.
        if (size - at < 12) {
            error = "corrupt PNG (a chunk is cut short)";
            return false;
        }
        const uint32_t length = big_endian(data + at);
        const uint8_t* type = data + at + 4;
        const uint8_t* body = data + at + 8;
        // Compared by subtraction, so a huge length cannot overflow a sum; the test above ensures
        // size - at is at least 12.
        if (length > size - at - 12) {
            error = "corrupt PNG (a chunk runs past the end of the data)";
            return false;
        }
        if (!header) {
            // The exact length of 13 is what makes body[0] to body[12] readable below.
            if (std::memcmp(type, "IHDR", 4) != 0 || length != 13) {
                error = "corrupt PNG (it does not start with its header chunk)";
                return false;
            }
            const uint32_t w = big_endian(body), h = big_endian(body + 4);
            if (w == 0 || h == 0 || w > kMaxImageSide || h > kMaxImageSide) {
                error = "picture size " + std::to_string(w) + "x" + std::to_string(h) +
                        " out of range (at most " + std::to_string(kMaxImageSide) + ")";
                return false;
            }
            const int depth = body[8], colour = body[9];
            const int channels = png_channels(colour, depth);
            // Bytes 10 and 11 are the compression and filter methods, for which PNG defines only
            // 0; byte 12 is the interlace method, 0 or 1.
            if (channels == 0 || body[10] != 0 || body[11] != 0 || body[12] > 1) {
                error = "corrupt PNG (unknown pixel format)";
                return false;
            }
            width = static_cast<int>(w);
            height = static_cast<int>(h);
            // Unpacked size: each row is rounded up to whole bytes and has one filter byte in
            // front. At 10 pixels of 8-bit RGBA a row is 320 bits, so 40 + 1 = 41 bytes; at 1 bit
            // per pixel it is 2 + 1 = 3. Interlacing only adds to this, so the figure never
            // overstates what the data must hold.
            raw_bytes = uint64_t{h} * ((uint64_t{w} * channels * depth + 7) / 8 + 1);
            header = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            if (length == 0) {
                error = "corrupt PNG (an empty image data chunk)";
                return false;
            }
            // Image data may be split over several IDAT chunks; their sum is what the ratio test
            // below needs.
            image_bytes += length;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        at += 12 + size_t{length};
    }
    if (!header) {
        error = "corrupt PNG (no header chunk)";
        return false;
    }
    if (image_bytes == 0) {
        error = "corrupt PNG (no image data)";
        return false;
    }
    // For example, 100 bytes of image data allow 100 * 1100 + 1024 = 111024 unpacked bytes. A
    // 200x200 RGBA picture needs 200 * 801 = 160200, so it is refused before memory for its pixels
    // is allocated.
    if (raw_bytes > image_bytes * kMaxDeflateRatio + 1024) {
        error = "corrupt PNG (" + std::to_string(image_bytes) +
                " bytes of image data cannot hold " + std::to_string(width) + "x" +
                std::to_string(height) + " pixels)";
        return false;
    }
    return true;
}

}  // namespace

bool decode_image(const uint8_t* data, size_t size, Image& out, std::string& error) {
    // Cleared before any check, so a failed call leaves an empty picture and not the previous one.
    out = Image{};
    if (!data || size == 0) {
        error = "empty picture data";
        return false;
    }
    // The second limit is there because stb_image takes the data's length as an int.
    if (size > kMaxImageFileBytes || size > static_cast<size_t>(INT32_MAX)) {
        error = "picture data too large";
        return false;
    }
    int w = 0, h = 0, channels = 0;
    if (!check_png(data, size, w, h, error)) return false;
    int got_w = 0, got_h = 0;
    // The final argument of 4 asks stb_image for RGBA whatever the file holds; channels receives
    // the file's own count and is not used. The unique_ptr frees the buffer on every return path.
    std::unique_ptr<stbi_uc, void (*)(void*)> decoded(
        stbi_load_from_memory(data, static_cast<int>(size), &got_w, &got_h, &channels, 4),
        stbi_image_free);
    if (!decoded) {
        error = std::string("corrupt picture (") + stbi_failure_reason() + ")";
        return false;
    }
    // The copy below is sized from check_png()'s figures, so a smaller decoded picture would make
    // it read past the decoder's buffer.
    if (got_w != w || got_h != h) {
        error = "corrupt picture (its size changed while decoding)";
        return false;
    }
    out.width = w;
    out.height = h;
    out.pixels.assign(decoded.get(), decoded.get() + static_cast<size_t>(w) * h * 4);
    return true;
}

// Same checks as decode_image(), but without a second pixel buffer. Until success, width and
// height are 0 and out is empty.
bool decode_png_words(const uint8_t* data, size_t size, int& width, int& height, TexelWords& out,
                      std::string& error) {
    out.clear();
    width = height = 0;
    if (!data || size == 0) {
        error = "empty picture data";
        return false;
    }
    if (size > kMaxImageFileBytes || size > static_cast<size_t>(INT32_MAX)) {
        error = "picture data too large";
        return false;
    }
    int w = 0, h = 0, channels = 0;
    if (!check_png(data, size, w, h, error)) return false;
    int got_w = 0, got_h = 0;
    // stb_image allocates with malloc: its memory becomes the words' own.
    uint8_t* decoded =
        stbi_load_from_memory(data, static_cast<int>(size), &got_w, &got_h, &channels, 4);
    if (!decoded) {
        error = std::string("corrupt picture (") + stbi_failure_reason() + ")";
        return false;
    }
    // The buffer is still a plain pointer here, so this path has to free it by hand.
    if (got_w != w || got_h != h) {
        stbi_image_free(decoded);
        error = "corrupt picture (its size changed while decoding)";
        return false;
    }
    const size_t count = static_cast<size_t>(w) * h;
    // Four RGBA bytes take the room of one 32-bit word, and malloc's memory is aligned for both,
    // so premultiply() can write its words over the bytes it reads.
    auto* words = reinterpret_cast<uint32_t*>(decoded);
    premultiply(decoded, count, words);
    // From here out owns the buffer; it must not be passed to stbi_image_free() as well.
    out.words_.reset(words);
    out.count_ = count;
    width = w;
    height = h;
    return true;
}

// Looks for the marker chunk that tells an already prepared picture. load_image_file() calls this
// before check_png() has seen the data, so it does its own bounds checks and answers false for
// anything malformed.
bool png_is_prepared(const uint8_t* data, size_t size) {
    if (!data || size < sizeof kPngSignature ||
        std::memcmp(data, kPngSignature, sizeof kPngSignature) != 0)
        return false;
    // Chunks: length (4 bytes, big-endian), type (4), data, CRC (4). Ours comes before the
    // picture data.
    size_t at = sizeof kPngSignature;
    while (at + 8 <= size) {
        const uint32_t length = big_endian(data + at);
        const uint8_t* type = data + at + 4;
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) return false;
        if (std::memcmp(type, kPreparedChunk, 4) == 0) {
            // The text's closing zero is not stored in the chunk, hence the - 1. The first chunk
            // of this type decides: a different length or text means false, with no further
            // search.
            const size_t n = sizeof kPreparedText - 1;
            return length == n && at + 8 + n <= size &&
                   std::memcmp(data + at + 8, kPreparedText, n) == 0;
        }
        // The body and the four checksum bytes after it must both fit, which keeps the step below
        // from passing the end of the data.
        if (length > size - at - 8 || size - at - 8 - length < 4) return false;
        at += 12 + static_cast<size_t>(length);
    }
    return false;
}

// Read *prepared only after a true return: some failures leave it untouched, and the PNG path sets
// it before decoding has succeeded.
bool load_image_file(const std::string& path, Image& out, std::string& error, bool* prepared) {
    std::string bytes;
    if (!read_whole_file(path, kMaxImageFileBytes, bytes, error)) return false;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    std::string why;
    bool other_prepared = false;
    switch (decode_other_format(data, bytes.size(), out, why, other_prepared)) {
        case OtherFormat::Decoded:
            if (prepared) *prepared = other_prepared;
            return true;
        case OtherFormat::Failed:
            error = path + ": " + why;
            return false;
        case OtherFormat::NotMine:
            break;
    }
    if (prepared) *prepared = png_is_prepared(data, bytes.size());
    if (!decode_image(data, bytes.size(), out, why)) {
        error = path + ": " + why;
        return false;
    }
    return true;
}

namespace {
void write_to_file(void* context, void* data, int size) {
    auto* file = static_cast<FILE*>(context);
    // A short write cannot be reported to stb from here; it stays in the stream's error flag,
    // which save_png() checks with ferror().
    if (size > 0) std::fwrite(data, 1, static_cast<size_t>(size), file);
}
}  // namespace

bool save_png(const std::string& path, const Image& image, std::string& error) {
    // The encoder reads width * height * 4 bytes from pixels, so a vector of any other size is
    // refused first.
    if (image.empty() ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) {
        error = path + ": nothing to save (empty picture)";
        return false;
    }
    // Only a file this call made is removed when the write fails: the path may name a device
    // (/dev/full) or a file of the player's that a failed write must not take away.
    struct stat before {};
    // lstat() does not follow links, so a symbolic link at the path counts as existing, even when
    // its target does not.
    const bool existed = ::lstat(path.c_str(), &before) == 0;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = path + ": cannot create file";
        return false;
    }
    const int ok = stbi_write_png_to_func(write_to_file, file, image.width, image.height, 4,
                                          image.pixels.data(), image.width * 4);
    // Buffered bytes may first meet a full disk here, so a successful encode alone does not prove
    // the file was written. fclose() is a separate statement so that it runs even when the flush
    // fails.
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    const bool closed = std::fclose(file) == 0;
    if (!ok || !flushed || !closed) {
        error = path + ": write failed (" + std::strerror(errno ? errno : EIO) + ")";
        struct stat after {};
        // Looked up again after the failure: only a regular file that was absent before fopen() is
        // removed.
        if (!existed && ::lstat(path.c_str(), &after) == 0 && S_ISREG(after.st_mode))
            std::remove(path.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
