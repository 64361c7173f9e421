#include "services/base64.h"

#include <gtest/gtest.h>

#include <string>

#include "services/scramble.h"

namespace {

std::string encode(const std::string& bytes, bool line_breaks) {
    std::string out(qv_base64_encode_len(bytes.size()), '\x7f');
    size_t n = qv_base64_encode(out.data(), bytes.data(), bytes.size(), line_breaks);
    EXPECT_LE(n, out.size());
    EXPECT_EQ(out[n - 1], '\0');
    out.resize(n - 1);
    return out;
}

std::string decode(const std::string& text) {
    std::string out(qv_base64_decode_len(text.c_str()), '\0');
    out.resize(qv_base64_decode(out.data(), text.c_str()));
    return out;
}

std::string all_bytes(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 37 + 11) & 0xff);
    return s;
}

TEST(Base64, KnownTexts) {
    struct Case {
        std::string bytes, text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\x00", 3), "//4A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encode(c.bytes, false), c.text);
        EXPECT_EQ(decode(c.text), c.bytes) << c.text;
    }
}

TEST(Base64, RecordSizedBlobHasNoPadding) {
    std::string text = encode(all_bytes(6156), false);
    EXPECT_EQ(text.size(), 8208u);
    EXPECT_EQ(text.find('='), std::string::npos);
    EXPECT_EQ(decode(text), all_bytes(6156));
}

TEST(Base64, LineBreaksFollowEveryNineteenthFullGroup) {
    EXPECT_EQ(encode(all_bytes(57), true).size(), 78u);
    EXPECT_EQ(encode(all_bytes(57), true).substr(76), "\r\n");
    EXPECT_EQ(encode(all_bytes(56), true).find('\r'), std::string::npos);
    std::string long_text = encode(all_bytes(200), true);  // 3 full lines, then a partial group
    EXPECT_EQ(long_text.size(), 268u + 6u);
    EXPECT_NE(long_text.back(), '\n');  // the final partial group is never followed by a break
    for (size_t n : {0u, 1u, 57u, 58u, 114u, 200u, 6156u}) {
        EXPECT_LE(encode(all_bytes(n), true).size() + 1, qv_base64_encode_len(n)) << n;
        EXPECT_EQ(decode(encode(all_bytes(n), true)), all_bytes(n)) << n;
    }
}

TEST(Base64, DecodingStopsAtTheFirstForeignCharacter) {
    EXPECT_EQ(decode("Zm9v!Zm9v"), "foo");
    EXPECT_EQ(decode("Zm9vY"), "foo");  // a single leftover character gives nothing
    EXPECT_EQ(decode("Zm 9v\tYg"), "foob");
    EXPECT_EQ(decode("====="), "");
    EXPECT_EQ(qv_base64_decode_len("Zm9v=xxxx"), (4u + 4) / 4 * 3 + 5);
    // Garbage of every byte value decodes within the announced room (ASan checks the writes).
    std::string garbage;
    for (int i = 1; i < 256; ++i) garbage += static_cast<char>(i);
    for (size_t start = 0; start < garbage.size(); start += 7) {
        std::string text = garbage.substr(start) + garbage;
        EXPECT_LE(decode(text).size(), qv_base64_decode_len(text.c_str()));
    }
}

TEST(TextScramble, BothVariantsRestorePrintableText) {
    const std::string texts[] = {"", "com.rainfold.game", "https://example.org/apps?id=42",
                                 std::string(300, '~')};
    for (const std::string& t : texts) {
        EXPECT_EQ(qvBase64Decode(qvBase64Encode(t.data(), t.size())), t);
        EXPECT_EQ(qvBase64DecodeV2(qvBase64EncodeV2(t.data(), t.size())), t);
        if (!t.empty()) {
            EXPECT_NE(qvBase64EncodeV2(t.data(), t.size()), encode(t, false));
        }
    }
}

TEST(TextScramble, SecondVariantRestoresEveryByteTheFirstLosesByte255) {
    std::string bytes;
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    EXPECT_EQ(qvBase64DecodeV2(qvBase64EncodeV2(bytes.data(), bytes.size())), bytes);
    std::string back = qvBase64Decode(qvBase64Encode(bytes.data(), bytes.size()));
    ASSERT_EQ(back.size(), bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (static_cast<uint8_t>(bytes[i]) == 255) {
            EXPECT_EQ(back[i], '\0') << i;  // the lost byte always comes back as 0
        } else {
            EXPECT_EQ(back[i], bytes[i]) << i;
        }
    }
}

// The first variant's decoder takes the whole position amount off and adds 255 until the
// value is not negative, so every byte but 255 comes back, at every position: also where the
// amount is a whole multiple of 255 and a 0 is stored as 255.
TEST(TextScramble, FirstVariantRestoresEveryByteButByte255AtEveryPosition) {
    const size_t n = 256 * 8;  // the amount passes several multiples of 255
    for (int b = 0; b < 256; ++b) {
        std::string bytes(n, static_cast<char>(b));
        std::string back = qvBase64Decode(qvBase64Encode(bytes.data(), n));
        std::string expect = b == 255 ? std::string(n, '\0') : bytes;
        ASSERT_EQ(back.size(), n);
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ(back[i], expect[i]) << "byte " << b << " at position " << i;
    }
}

TEST(ByteScramble, ScramblingTwiceRestoresAndTheKeyRestartsEachCall) {
    std::string original = all_bytes(100);
    std::string buf = original;
    auto* p = reinterpret_cast<uint8_t*>(buf.data());
    __qv_encrypt(p, buf.size());
    EXPECT_NE(buf, original);
    std::string whole = buf;
    __qv_decrypt(p, buf.size());
    EXPECT_EQ(buf, original);
    __qv_encrypt(p, buf.size());
    __qv_encrypt(p, buf.size());
    EXPECT_EQ(buf, original);
    // Scrambling in two calls of 8 and 92 bytes equals one call: 8 is a whole key cycle.
    // Two calls of 3 and 97 bytes differ, since each call starts at key position 0.
    std::string split = original;
    auto* q = reinterpret_cast<uint8_t*>(split.data());
    __qv_encrypt(q, 8);
    __qv_encrypt(q + 8, 92);
    EXPECT_EQ(split, whole);
    split = original;
    __qv_encrypt(q, 3);
    __qv_encrypt(q + 3, 97);
    EXPECT_NE(split, whole);
}

TEST(ByteScramble, MarkerFrontsScrambledCopies) {
    const uint8_t three[] = {'q', 'v', 'q'};
    const uint8_t four[] = {'q', 'v', 'q', '!'};
    const uint8_t other[] = {'q', 'v', 'q', '?', 1};
    EXPECT_FALSE(__qv_is_encrypted(three, 3));
    EXPECT_TRUE(__qv_is_encrypted(four, 4));
    EXPECT_FALSE(__qv_is_encrypted(other, 5));
    EXPECT_FALSE(__qv_is_encrypted(nullptr, 0));

    std::string original = "level settings";
    uint8_t* copy =
        __qv_encrypt_new(reinterpret_cast<const uint8_t*>(original.data()), original.size());
    EXPECT_TRUE(__qv_is_encrypted(copy, original.size() + 4));
    __qv_decrypt(copy + 4, original.size());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(copy + 4), original.size()), original);
    delete[] copy;
}

}  // namespace
