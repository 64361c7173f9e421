// Gives the running test a data folder of its own (ctest runs tests in parallel processes)
// and points the shared key-value store at an empty store file there.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/engine/kv_store.h"

namespace test_store {

inline std::filesystem::path fresh_data_dir() {
    static const std::string base = [] {
        const char* dir = std::getenv("RAINFOLD_DATA_DIR");
        return std::string(dir && *dir ? dir : RAINFOLD_TEST_OUTPUT_DIR "/test-data");
    }();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path dir =
        std::filesystem::path(base) / info->test_suite_name() / info->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ::setenv("RAINFOLD_DATA_DIR", dir.c_str(), 1);
    engine::KeyValueStore::shared().reopen((dir / engine::KeyValueStore::kFileName).string());
    return dir;
}

inline std::string read_file(const std::filesystem::path& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

inline void write_file(const std::filesystem::path& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

}  // namespace test_store
