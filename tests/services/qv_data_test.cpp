/*
 * Checks that binary blobs survive the trip through the key-value store as base64 text, and that
 * whole files can be read into memory. Each test starts with a fresh data directory and looks into
 * the shared store between saving and loading. Buffers are filled with marker bytes beforehand,
 * which shows exactly what a load wrote.
 */
#include "services/qv_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine/io/kv_store.h"
#include "services/base64.h"
#include "tests/services/fresh_store.h"

namespace {

class QvData : public ::testing::Test {
protected:
    void SetUp() override { dir_ = test_store::fresh_data_dir(); }
    engine::KeyValueStore& store() { return engine::KeyValueStore::shared(); }
    std::filesystem::path dir_;
};

TEST_F(QvData, SaveStoresBase64AndLoadReturnsTheBytes) {
    std::string blob(6156, '\0');
    // Multiplying by 7 modulo 256 runs through all byte values, zeros included, so code that
    // stopped at a 0 byte would fail.
    for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<char>(i * 7);
    qv_data_save("data", blob.data(), 6156);
    // 6156 bytes are 2052 groups of three, each stored as four characters: 8208, with no padding.
    EXPECT_EQ(store().get_string("data").size(), 8208u);

    // Exactly the capacity: no terminator is written after it.
    std::string buffer(6157, '\x55');
    EXPECT_EQ(qv_data_load("data", buffer.data(), 6156), 6156);
    EXPECT_EQ(buffer.substr(0, 6156), blob);
    EXPECT_EQ(buffer[6156], '\x55');

    // Shorter than the capacity: a 0 byte follows.
    qv_data_save("one", "A", 1);
    EXPECT_EQ(store().get_string("one"), "QQ==");
    char small[4] = {9, 9, 9, 9};
    EXPECT_EQ(qv_data_load("one", small, 4), 1);
    EXPECT_EQ(small[0], 'A');
    EXPECT_EQ(small[1], 0);
    EXPECT_EQ(small[2], 9);
}

TEST_F(QvData, FailuresReadAsZeroBytes) {
    char buffer[8];
    std::memset(buffer, 9, sizeof buffer);
    EXPECT_EQ(qv_data_load("absent", buffer, 8), 0);
    EXPECT_EQ(buffer[0], 0);  // empty: a 0 byte at the start
    EXPECT_EQ(buffer[1], 9);

    qv_data_save("gone", buffer, 0);
    EXPECT_TRUE(store().contains("gone"));
    EXPECT_EQ(store().get_string("gone"), "");
    // A negative size acts like zero and leaves an empty value under the key.
    qv_data_save("gone", buffer, -3);
    EXPECT_EQ(store().get_string("gone"), "");

    // Too long for the buffer: untouched.
    std::string nine(9, 'x');
    qv_data_save("long", nine.data(), 9);
    std::memset(buffer, 9, sizeof buffer);
    EXPECT_EQ(qv_data_load("long", buffer, 8), 0);
    for (char c : buffer) EXPECT_EQ(c, 9);

    // A value of another type reads as absent.
    store().set_int("number", 5);
    EXPECT_EQ(qv_data_load("number", buffer, 8), 0);
}

TEST_F(QvData, SaveDoesNotWriteTheFile) {
    qv_data_save("data", "abc", 3);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "store.json"));
    // The save changed memory only; flush writes it out, and after the reload the three bytes come
    // from disk.
    ASSERT_TRUE(store().flush());
    store().reload();
    char buffer[4];
    EXPECT_EQ(qv_data_load("data", buffer, 4), 3);
}

TEST_F(QvData, BinLoadReadsWholeFilesOrReportsNothing) {
    // The length is explicit because the data starts with a 0 byte, where a C string would end.
    std::string bytes("\x00\x01qvq!\xff", 7);
    test_store::write_file(dir_ / "blob.bin", bytes);
    size_t size = 99;
    // The caller owns the returned array and must free it with delete[], as this pointer type
    // does.
    std::unique_ptr<uint8_t[]> data(qv_bin_load((dir_ / "blob.bin").string(), &size));
    ASSERT_TRUE(data);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.get()), size), bytes);

    // Relative names are found among the writable files too.
    data.reset(qv_bin_load("blob.bin", &size));
    ASSERT_TRUE(data);
    EXPECT_EQ(size, bytes.size());

    for (std::string missing : {std::string("no-such-file.bin"), (dir_ / "nope").string(),
                                dir_.string(), std::string()}) {
        // Reset to a wrong value each time, so the zero below proves that a failed load sets the
        // size.
        size = 99;
        data.reset(qv_bin_load(missing, &size));
        EXPECT_FALSE(data) << missing;
        EXPECT_EQ(size, 0u) << missing;
    }
}

}  // namespace
