// Small files the picture and reader tests make for themselves: pictures, property lists,
// fonts and compressed data, written into the test's own output folder.
#pragma once

#include "tests/support/test_files.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/io/file_read.h"
#include "platform/engine/io/image.h"

namespace fixtures {

// Creates missing parent folders too, and an existing folder is no error, so tests may share one.
inline std::string out_dir(const std::string& sub) {
    const std::string dir = std::string(RAINFOLD_TEST_OUTPUT_DIR) + "/engine_pictures/" + sub;
    std::filesystem::create_directories(dir);
    return dir;
}

using test_files::write_file;

// Passes a size limit of 1 << 26 bytes, which is 64 MiB.
inline std::vector<uint8_t> read_bytes(const std::string& path) {
    std::string bytes, error;
    engine::read_whole_file(path, 1 << 26, bytes, error);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Channel i (0 red, 1 green, 2 blue, 3 alpha) of a probed 0xRRGGBBAA colour.
inline int channel(uint32_t rgba, int i) {
    // For 0x4080c0ff and i = 1 the shift is 16, leaving 0x4080, and the mask keeps 0x80.
    return static_cast<int>((rgba >> (24 - 8 * i)) & 0xff);
}

// A picture filled with one colour, with an optional differently coloured rectangle.
inline engine::Image solid(int w, int h, uint32_t rgba) {
    engine::Image img;
    img.resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.pixel(x, y);
            // Storing into a uint8_t keeps the low eight bits, so the shifts need no mask.
            p[0] = rgba >> 24, p[1] = rgba >> 16, p[2] = rgba >> 8, p[3] = rgba;
        }
    return img;
}

// The rectangle is not clipped, so it must lie inside the picture. Pixels are replaced, alpha
// included, not blended; where fills overlap, the later one wins.
inline void fill(engine::Image& img, int x0, int y0, int w, int h, uint32_t rgba) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            uint8_t* p = img.pixel(x, y);
            p[0] = rgba >> 24, p[1] = rgba >> 16, p[2] = rgba >> 8, p[3] = rgba;
        }
}

// ASSERT_TRUE returns from the enclosing function, so this one must return void. A failure ends
// only this helper; the calling test carries on.
inline void write_png(const std::string& path, const engine::Image& img) {
    std::string error;
    ASSERT_TRUE(engine::save_png(path, img, error)) << error;
}

// gzip (format 16 + window) or zlib (window only) compression.
inline std::vector<uint8_t> compress(const std::vector<uint8_t>& in, bool gzip) {
    // Zeroed allocator fields make zlib use its own default allocation.
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 16 + 15 : 15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound must follow deflateInit2, as the bound depends on the chosen settings and
    // wrapper. With that much room a single Z_FINISH call can write the whole stream.
    std::vector<uint8_t> out(deflateBound(&z, in.size()) + 32);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // Cuts the buffer from its upper bound to the bytes really written.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

inline std::string base64(const std::vector<uint8_t>& in) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Three bytes make 24 bits, written as four 6-bit indices into abc. The loop stops with zero,
    // one or two bytes left; empty input gives an empty string.
    for (; i + 2 < in.size(); i += 3) {
        const uint32_t v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        out += abc[v >> 18], out += abc[(v >> 12) & 63], out += abc[(v >> 6) & 63],
            out += abc[v & 63];
    }
    // One leftover byte fills two characters: 'j' (0x6a) gives indices 26 and 32, so "ag==".
    if (i + 1 == in.size()) {
        const uint32_t v = in[i] << 16;
        out += abc[v >> 18], out += abc[(v >> 12) & 63], out += "==";
    } else if (i + 2 == in.size()) {
        const uint32_t v = (in[i] << 16) | (in[i + 1] << 8);
        out += abc[v >> 18], out += abc[(v >> 12) & 63], out += abc[(v >> 6) & 63], out += '=';
    }
    return out;
}

// The body is inserted as it stands, so callers must supply well-formed XML with any special
// characters already escaped.
inline std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

}  // namespace fixtures
