// Gives the running test a data folder of its own (ctest runs tests in parallel processes)
// and points the shared key-value store at an empty store file there.
#pragma once

#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/engine/io/kv_store.h"

namespace test_store {

inline std::filesystem::path fresh_data_dir() {
    // The base is remembered in the environment too: a death test's child process starts
    // again from main() with RAINFOLD_DATA_DIR already pointing at its parent's test folder,
    // and must land in that same folder rather than one nested inside it.
    static const std::string base = [] {
        if (const char* kept = std::getenv("RAINFOLD_TEST_DATA_BASE"); kept && *kept)
            return std::string(kept);
        const char* dir = std::getenv("RAINFOLD_DATA_DIR");
        std::string chosen(dir && *dir ? dir : RAINFOLD_TEST_OUTPUT_DIR "/test-data");
        ::setenv("RAINFOLD_TEST_DATA_BASE", chosen.c_str(), 1);
        return chosen;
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

using test_files::read_file;

using test_files::write_file;

}  // namespace test_store
