#include "platform/engine/io/image.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Kept apart from the decoding and encoding in image.cpp, so that the asset compiler can build
// this file into itself and prepare the sheets exactly as loading would.

namespace engine {

TexelWords::TexelWords(size_t count)
    : words_(count ? static_cast<uint32_t*>(std::malloc(count * sizeof(uint32_t))) : nullptr),
      count_(count) {}

void TexelWords::Free::operator()(uint32_t* p) const {
    std::free(p);
}

void premultiply(const uint8_t* from, size_t count, uint32_t* to) {
    size_t i = 0;
#if defined(__SSE2__)
    // Four pixels a step, in 16-bit lanes: the same rounding as below, alpha kept by
    // multiplying it by 255 (which the rounding gives back exactly), red and blue swapped.
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    const __m128i alpha_lane = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i full = _mm_set1_epi16(255);
    auto pre = [&](__m128i c) {
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xFF), 0xFF);
        a = _mm_or_si128(_mm_andnot_si128(alpha_lane, a), _mm_and_si128(alpha_lane, full));
        __m128i t = _mm_add_epi16(_mm_mullo_epi16(c, a), half);
        t = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
        // r, g, b, a to b, g, r, a in each pixel
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(t, 0xC6), 0xC6);
    };
    for (; i + 4 <= count; i += 4, from += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i out =
            _mm_packus_epi16(pre(_mm_unpacklo_epi8(v, zero)), pre(_mm_unpackhi_epi8(v, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), out);
    }
#endif
    for (; i < count; ++i, from += 4) {
        const uint32_t a = from[3];
        // Red and blue side by side in one word, each c * a + 128 in its own 16 bits (at most
        // 65153), then (t + (t >> 8)) >> 8 in each half: c * a / 255 rounded, as for green.
        const uint32_t rb = (uint32_t{from[0]} << 16 | from[2]) * a + 0x00800080u;
        const uint32_t g = uint32_t{from[1]} * a + 0x80u;
        const uint32_t pre_rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        const uint32_t pre_g = ((g + (g >> 8)) >> 8) & 0xFFu;
        to[i] = a << 24 | pre_rb | pre_g << 8;  // read before written: `to` may be `from`
    }
}

void Image::resize(int w, int h) {
    width = w > 0 ? w : 0;
    height = h > 0 ? h : 0;
    pixels.assign(static_cast<size_t>(width) * height * 4, 0);
}

namespace {
// 4x4 Bayer matrix: thresholds 0..15 spread evenly over every 2x2 and 4x4 tile.
constexpr uint8_t kBayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Quantises an 8-bit value to `levels` steps (levels - 1 = top code) with a threshold in (0, 1)
// taken from the dither cell, and expands the code back to 8 bits.
inline uint8_t dither_channel(uint8_t value, int top, int cell) {
    // threshold = (cell + 0.5) / 16 scaled to 0..255, so 0 stays 0 and 255 stays 255.
    const int threshold = ((cell * 2 + 1) * 255) / 32;
    const int code = (value * top + threshold) / 255;
    return static_cast<uint8_t>((code * 255 + top / 2) / top);
}

void dither(Image& image, int top_r, int top_g, int top_b, int top_a) {
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            uint8_t* p = image.pixel(x, y);
            const int cell = kBayer4[y & 3][x & 3];
            p[0] = dither_channel(p[0], top_r, cell);
            p[1] = dither_channel(p[1], top_g, cell);
            p[2] = dither_channel(p[2], top_b, cell);
            p[3] = top_a ? dither_channel(p[3], top_a, cell) : 255;
        }
    }
}
}  // namespace

void bleed_transparent_edges(Image& image) {
    const int w = image.width, h = image.height;
    if (w <= 0 || h <= 0) return;
    std::vector<uint8_t> out = image.pixels;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (image.pixel(x, y)[3] != 0) continue;
            int r = 0, g = 0, b = 0, n = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                const int yy = y + dy;
                if (yy < 0 || yy >= h) continue;
                for (int dx = -1; dx <= 1; ++dx) {
                    const int xx = x + dx;
                    if (xx < 0 || xx >= w) continue;
                    const uint8_t* q = image.pixel(xx, yy);
                    if (q[3] == 0) continue;
                    r += q[0], g += q[1], b += q[2], ++n;
                }
            }
            if (!n) continue;
            uint8_t* o = &out[(static_cast<size_t>(y) * w + x) * 4];
            o[0] = static_cast<uint8_t>(r / n), o[1] = static_cast<uint8_t>(g / n),
            o[2] = static_cast<uint8_t>(b / n);
        }
    }
    image.pixels.swap(out);
}

void quantize_rgba4444(Image& image) {
    dither(image, 15, 15, 15, 15);
}
void quantize_rgb565(Image& image) {
    dither(image, 31, 63, 31, 0);
}

namespace {
uint32_t crc32_of(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}
}  // namespace

bool mark_png_prepared(std::vector<uint8_t>& png) {
    // The signature (8 bytes), then the header chunk (4 + 4 + 13 + 4).
    constexpr size_t kAfterHeader = 8 + 25;
    if (png.size() < kAfterHeader || std::memcmp(png.data() + 12, "IHDR", 4) != 0) return false;
    const size_t n = sizeof kPreparedText - 1;
    std::vector<uint8_t> chunk = {0, 0, 0, static_cast<uint8_t>(n)};
    chunk.insert(chunk.end(), kPreparedChunk, kPreparedChunk + 4);
    chunk.insert(chunk.end(), kPreparedText, kPreparedText + n);
    const uint32_t crc = crc32_of(chunk.data() + 4, 4 + n);
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.push_back(static_cast<uint8_t>(crc >> shift));
    png.insert(png.begin() + kAfterHeader, chunk.begin(), chunk.end());
    return true;
}

}  // namespace engine
