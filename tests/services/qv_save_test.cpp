#include "services/qv_save.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/io/kv_store.h"
#include "tests/services/fresh_store.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> g_told;

class SaveStatus : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test_store::fresh_data_dir();
        qv_save_reset();
        g_told.clear();
        qv_set_save_notice([](const char* text) { g_told.push_back(text); });
    }
    void TearDown() override {
        qv_set_save_notice(nullptr);
        qv_save_reset();
    }
    fs::path dir_;
};

// A folder that cannot be written (here a file where the folder should be): every save fails,
// the values stay in memory, the player is told once, and the retries go on until a save goes
// through, which the player is told once too.
TEST_F(SaveStatus, FailingSavesAreToldOnceRetriedAndRecover) {
    test_store::write_file(dir_ / "in-the-way", "x");
    engine::KeyValueStore& store = engine::KeyValueStore::shared();
    store.reopen((dir_ / "in-the-way" / "store.json").string());
    store.set_int("coins", 190);
    EXPECT_FALSE(qv_save_now());
    store.set_int("coins", 230);
    EXPECT_FALSE(qv_save_now());
    QvSaveStatus s = qv_save_status();
    EXPECT_FALSE(s.saved);
    EXPECT_TRUE(s.failing);
    EXPECT_EQ(s.failures, 2);
    EXPECT_NE(s.reason.find("Not a directory"), std::string::npos) << s.reason;
    EXPECT_EQ(g_told, std::vector<std::string>{kQvSaveFailingText});

    // Retries come every two seconds, not every frame.
    qv_save_tick(100.0);
    qv_save_tick(101.0);
    EXPECT_EQ(qv_save_status().failures, 2);
    qv_save_tick(102.1);
    EXPECT_EQ(qv_save_status().failures, 3);
    EXPECT_EQ(g_told.size(), 1u);

    fs::remove(dir_ / "in-the-way");  // the folder can be made now
    qv_save_tick(104.2);
    s = qv_save_status();
    EXPECT_TRUE(s.saved);
    EXPECT_FALSE(s.failing);
    EXPECT_TRUE(s.reason.empty());
    EXPECT_EQ(g_told, (std::vector<std::string>{kQvSaveFailingText, kQvSaveRecoveredText}));
    EXPECT_EQ(engine::KeyValueStore((dir_ / "in-the-way" / "store.json").string()).get_int("coins"),
              230);
    qv_save_tick(200.0);
    EXPECT_EQ(g_told.size(), 2u);
}

// The browser's storage can refuse after the store was written: the status says so until the
// platform reports a success.
TEST_F(SaveStatus, APlatformRefusalCountsUntilItReportsASuccess) {
    engine::KeyValueStore::shared().set_int("coins", 1);
    EXPECT_TRUE(qv_save_now());
    qv_save_report(false, "the browser refused its storage");
    QvSaveStatus s = qv_save_status();
    EXPECT_FALSE(s.saved);
    EXPECT_EQ(s.reason, "the browser refused its storage");
    EXPECT_EQ(g_told, std::vector<std::string>{kQvSaveFailingText});
    qv_save_report(true, "");
    EXPECT_TRUE(qv_save_status().saved);
    EXPECT_EQ(g_told.back(), kQvSaveRecoveredText);
}

}  // namespace
