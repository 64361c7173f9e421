#include "services/base64.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "services/scramble_constants.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kSpace = 64;  // tab, line feed, carriage return, blank
constexpr uint8_t kEnd = 65;    // anything else, "=" and NUL included

constexpr std::array<uint8_t, 256> make_table() {
    std::array<uint8_t, 256> t{};
    for (auto& v : t) v = kEnd;
    for (uint8_t i = 0; i < 64; ++i) t[static_cast<uint8_t>(kAlphabet[i])] = i;
    t['\t'] = t['\n'] = t['\r'] = t[' '] = kSpace;
    return t;
}
constexpr std::array<uint8_t, 256> kTable = make_table();

uint8_t code(char c) {
    return kTable[static_cast<uint8_t>(c)];
}

uint64_t text_amount(size_t i) {
    return static_cast<uint64_t>(scramble::kTextStep) * i + scramble::kTextOffset;
}

}  // namespace

size_t qv_base64_encode_len(size_t n) {
    return (n + 2) / 3 * 4 + (n / 57) * 2 + 8;
}

size_t qv_base64_encode(char* dest, const void* src, size_t n, bool line_breaks) {
    const auto* in = static_cast<const uint8_t*>(src);
    char* out = dest;
    size_t groups = 0;
    size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        uint32_t v = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
        *out++ = kAlphabet[(v >> 18) & 63];
        *out++ = kAlphabet[(v >> 12) & 63];
        *out++ = kAlphabet[(v >> 6) & 63];
        *out++ = kAlphabet[v & 63];
        if (line_breaks && ++groups == 19) {
            *out++ = '\r';
            *out++ = '\n';
            groups = 0;
        }
    }
    size_t rest = n - i;
    if (rest > 0) {
        uint32_t v = uint32_t{in[i]} << 16;
        if (rest == 2) v |= uint32_t{in[i + 1]} << 8;
        *out++ = kAlphabet[(v >> 18) & 63];
        *out++ = kAlphabet[(v >> 12) & 63];
        *out++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        *out++ = '=';
    }
    *out = '\0';
    return static_cast<size_t>(out - dest) + 1;
}

size_t qv_base64_decode_len(const char* text) {
    size_t k = 0;
    while (code(text[k]) != kEnd) ++k;
    return (k + 4) / 4 * 3 + 5;
}

// Whitespace is skipped wherever it stands, inside a group as well as between groups, so
// text broken into lines decodes to the bytes that were encoded.
size_t qv_base64_decode(void* dest, const char* text) {
    auto* out = static_cast<uint8_t*>(dest);
    uint32_t acc = 0;
    int have = 0;
    size_t written = 0;
    for (const char* p = text;; ++p) {
        uint8_t c = code(*p);
        if (c == kEnd) break;
        if (c == kSpace) continue;
        acc = (acc << 6) | c;
        if (++have == 4) {
            out[written++] = static_cast<uint8_t>(acc >> 16);
            out[written++] = static_cast<uint8_t>(acc >> 8);
            out[written++] = static_cast<uint8_t>(acc);
            acc = 0;
            have = 0;
        }
    }
    // A final group of two characters gives one byte, of three gives two; one gives nothing.
    if (have == 2) {
        out[written++] = static_cast<uint8_t>(acc >> 4);
    } else if (have == 3) {
        out[written++] = static_cast<uint8_t>(acc >> 10);
        out[written++] = static_cast<uint8_t>(acc >> 2);
    }
    return written;
}

std::string qv_base64_encode_string(const void* src, size_t n) {
    std::string text(qv_base64_encode_len(n), '\0');
    size_t len = qv_base64_encode(text.data(), src, n, false);
    text.resize(len - 1);
    return text;
}

std::string qv_base64_decode_string(std::string_view text) {
    std::string terminated(text);  // the decoder reads up to a NUL
    std::string bytes(qv_base64_decode_len(terminated.c_str()), '\0');
    bytes.resize(qv_base64_decode(bytes.data(), terminated.c_str()));
    return bytes;
}

std::string qvBase64Encode(const void* src, size_t n) {
    const auto* in = static_cast<const uint8_t*>(src);
    std::string mixed(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        uint64_t v = in[i] + text_amount(i);
        // Repeatedly taking 255 off until the value is below 256, in one step.
        if (v >= 256) v = (v - 1) % 255 + 1;
        mixed[i] = static_cast<char>(v);
    }
    return qv_base64_encode_string(mixed.data(), n);
}

std::string qvBase64EncodeV2(const void* src, size_t n) {
    const auto* in = static_cast<const uint8_t*>(src);
    std::string mixed(n, '\0');
    for (size_t i = 0; i < n; ++i) mixed[i] = static_cast<char>((in[i] + text_amount(i)) & 0xff);
    return qv_base64_encode_string(mixed.data(), n);
}

std::string qvBase64Decode(std::string_view text) {
    std::string bytes = qv_base64_decode_string(text);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Taking the whole amount off, then adding 255 until the value is not negative, in
        // one step. (Reducing the amount first would turn a stored 255 at a position whose
        // amount is a multiple of 255 into 255 instead of 0.)
        int64_t v = static_cast<uint8_t>(bytes[i]) - static_cast<int64_t>(text_amount(i));
        if (v < 0) v = (v % 255 + 255) % 255;
        bytes[i] = static_cast<char>(v);
    }
    return bytes;
}

std::string qvBase64DecodeV2(std::string_view text) {
    std::string bytes = qv_base64_decode_string(text);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((static_cast<uint8_t>(bytes[i]) - text_amount(i)) & 0xff);
    return bytes;
}
