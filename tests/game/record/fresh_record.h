// Saved data of a test's own for the tests that run the game (ctest runs them side by side):
// an empty folder made the game's data folder, with the store and the game record read afresh
// from it, as at a first start.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/record/page_data.h"
#include "platform/engine/io/kv_store.h"

namespace test_record {

// Reads the store file and the game record back, as the next start would.
inline void reload() {
    engine::KeyValueStore::shared().reopen(engine::user_data_directory() + "/" +
                                           engine::KeyValueStore::kFileName);
    PageData::load();
}

// test-output/<group>/<the running test's name>, emptied and made the data folder.
inline std::filesystem::path fresh_folder(const std::string& group) {
    const std::filesystem::path dir =
        std::filesystem::path(RAINFOLD_TEST_OUTPUT_DIR) / group /
        ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ::setenv("RAINFOLD_DATA_DIR", dir.c_str(), 1);
    reload();
    return dir;
}

}  // namespace test_record
