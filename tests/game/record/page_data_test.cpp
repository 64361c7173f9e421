#include "game/record/page_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/qv_atexit.h"
#include "platform/engine/io/kv_store.h"
#include "services/base64.h"
#include "services/qv_iap.h"
#include "tests/services/fresh_store.h"

namespace fs = std::filesystem;

namespace {

// Reads the little-endian word at an offset of a raw record image, independent of the struct.
int32_t word_at(const std::string& image, size_t offset) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(image[offset + i]);
    return static_cast<int32_t>(v);
}

// Checks a raw 6156-byte image against the first-start values, offset by offset.
void expect_reset_image(const std::string& image) {
    ASSERT_EQ(image.size(), 6156u);
    std::vector<bool> checked(image.size(), false);
    auto byte = [&](size_t off, int value) {
        EXPECT_EQ(static_cast<uint8_t>(image[off]), value) << "offset " << off;
        checked[off] = true;
    };
    auto word = [&](size_t off, int32_t value) {
        EXPECT_EQ(word_at(image, off), value) << "offset " << off;
        for (size_t i = 0; i < 4; ++i) checked[off + i] = true;
    };
    auto text = [&](size_t off, size_t width, const std::string& value) {
        EXPECT_EQ(std::string(image.c_str() + off), value) << "offset " << off;
        for (size_t i = 0; i < width; ++i) {
            if (i >= value.size()) {
                EXPECT_EQ(image[off + i], '\0') << "offset " << off + i;
            }
            checked[off + i] = true;
        }
    };
    for (size_t i = 0; i < 801; ++i) byte(i, i % 18 == 0 ? 1 : 0);  // first level of each pack
    for (size_t i = 0; i < 801; ++i) word(1604 + 4 * i, 3599);
    byte(4840, 1);    // sound on
    word(4844, 150);  // coins
    word(4848, 5);    // lives
    const char* prices[] = {"$0.99", "$1.99", "$4.99", "$9.99"};
    for (size_t n = 0; n < 4; ++n) text(4868 + 40 * n, 40, prices[n]);
    word(5748, 123);
    word(5752, -1);  // store_return
    byte(5764, 99);  // no game type chosen yet
    for (size_t n = 0; n < 7; ++n) text(5800 + 50 * n, 50, " ");
    for (size_t i = 6150; i < 6154; ++i) byte(i, 1);
    // Every byte not named above is zero.
    for (size_t i = 0; i < image.size(); ++i)
        if (!checked[i]) {
            EXPECT_EQ(image[i], '\0') << "offset " << i;
        }
}

std::string image_of(const Game_record* record) {
    return std::string(reinterpret_cast<const char*>(record), sizeof *record);
}

class PageDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test_store::fresh_data_dir();
        qv_iap_set_ready(true);
    }
    void TearDown() override {
        qv_atexit_run();  // releases the instance
        qv_iap_set_ready(false);
    }
    // As the next start of the game: a new instance loading from the file on disk.
    Game_record* restart() {
        qv_atexit_run();
        engine::KeyValueStore::shared().reload();
        return PageData::shareData();
    }
    fs::path store_file() const { return dir_ / "store.json"; }

    fs::path dir_;
};

TEST_F(PageDataTest, FirstStartHoldsTheResetValuesAndPricesFromTheService) {
    Game_record* r = PageData::shareData();
    std::string image = image_of(r);
    // The purchase service answered at load with "FREE" for all four coin products.
    for (int n = 0; n < 4; ++n) {
        EXPECT_STREQ(r->coin_prices[n], "FREE");
        std::memset(image.data() + 4868 + 40 * n, 0, 40);
        const char* reset_prices[] = {"$0.99", "$1.99", "$4.99", "$9.99"};
        std::memcpy(image.data() + 4868 + 40 * n, reset_prices[n], 5);
    }
    expect_reset_image(image);
    EXPECT_EQ(PageData::shareInstance(), PageData::shareInstance());
}

TEST_F(PageDataTest, ResetRecordMatchesTheTableWithoutSaving) {
    qv_iap_set_ready(false);  // no price answers: the record stays exactly as reset left it
    Game_record* r = PageData::shareData();
    r->coins = 7;
    PageData::reset();
    expect_reset_image(image_of(r));
    EXPECT_FALSE(engine::KeyValueStore::shared().contains("data"));  // reset and load never save
}

TEST_F(PageDataTest, SavedChangesSurviveARestart) {
    Game_record* r = PageData::shareData();
    r->coins = 4321;
    r->lives = 2;
    r->level_stars[level_index(3, 6, 17)] = 5;
    r->level_open[378] = 1;
    r->game_type = 2;
    r->top_scores[0] = 99999;
    std::strcpy(r->top_dates[0], "2026-12-23");
    r->reserved_4808[3] = 0x5a;  // reserved bytes are carried as they are
    PageData::save();
    std::string saved = image_of(r);

    Game_record* again = restart();
    EXPECT_EQ(image_of(again), saved);
}

TEST_F(PageDataTest, LevelIndexCountsTypesPacksAndLevels) {
    struct Case {
        int type, pack, level, index;
    } cases[] = {{1, 0, 0, 0}, {1, 0, 17, 17}, {1, 1, 0, 18}, {2, 0, 0, 126}, {3, 6, 17, 377}};
    for (const Case& c : cases)
        EXPECT_EQ(level_index(c.type, c.pack, c.level), c.index)
            << c.type << "/" << c.pack << "/" << c.level;
}

TEST_F(PageDataTest, StoredValueIsBase64OfTheExactImage) {
    PageData::shareData();
    PageData::save();
    // Pull the "data" value out of the file by hand and decode it with the system's base64.
    std::string file = test_store::read_file(store_file());
    std::string marker = "\"data\": \"";
    size_t start = file.find(marker);
    ASSERT_NE(start, std::string::npos) << file;
    start += marker.size();
    size_t end = file.find('"', start);
    ASSERT_NE(end, std::string::npos);
    std::string value = file.substr(start, end - start);
    EXPECT_EQ(value.size(), 8208u);  // 2052 groups, no padding
    test_store::write_file(dir_ / "data.b64", value);
    std::string command =
        "base64 -d '" + (dir_ / "data.b64").string() + "' > '" + (dir_ / "data.bin").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string image = test_store::read_file(dir_ / "data.bin");
    for (int n = 0; n < 4; ++n) {  // the service's "FREE" answers were saved over the prices
        EXPECT_STREQ(image.c_str() + 4868 + 40 * n, "FREE");
        const char* reset_prices[] = {"$0.99", "$1.99", "$4.99", "$9.99"};
        std::memset(image.data() + 4868 + 40 * n, 0, 40);
        std::memcpy(image.data() + 4868 + 40 * n, reset_prices[n], 5);
    }
    expect_reset_image(image);
}

// Values that must not be taken as a record: each gives a clean reset, and a value that was
// there is kept in a copy of the store file.
TEST_F(PageDataTest, AnythingButAnExactBlobGivesAResetRecord) {
    std::string good(6156, '\x07');
    struct Case {
        const char* what;
        std::string value;
    } cases[] = {
        {"one byte short", qv_base64_encode_string(good.data(), 6155)},
        {"one byte long", qv_base64_encode_string(std::string(6157, '\x07').data(), 6157)},
        {"empty", ""},
        {"not Base64", "@@@@ this is not base64 @@@@"},
        {"cut in the middle", qv_base64_encode_string(good.data(), 6156).substr(0, 4000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qv_iap_set_ready(false);
        engine::KeyValueStore::shared().set_string("data", c.value);
        ASSERT_TRUE(engine::KeyValueStore::shared().flush());
        expect_reset_image(image_of(restart()));
        std::string copy = engine::KeyValueStore::shared().set_aside_path();
        if (c.value.empty()) {
            EXPECT_EQ(copy, "");
        } else {
            ASSERT_NE(copy, "");
            EXPECT_NE(test_store::read_file(copy).find(c.value), std::string::npos);
        }
    }
    // A value of the wrong type is unusable too.
    engine::KeyValueStore::shared().set_int("data", 6156);
    ASSERT_TRUE(engine::KeyValueStore::shared().flush());
    expect_reset_image(image_of(restart()));
    EXPECT_NE(engine::KeyValueStore::shared().set_aside_path(), "");
}

TEST_F(PageDataTest, DamagedStoreFileIsKeptAsideAndTheRecordReset) {
    const std::string garbage = "{\"data\": \"QUJD";  // a store file cut short
    test_store::write_file(store_file(), garbage);
    qv_iap_set_ready(false);
    Game_record* r = restart();
    expect_reset_image(image_of(r));
    const std::string aside = engine::KeyValueStore::shared().set_aside_path();
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(test_store::read_file(aside), garbage);
    // Playing on saves a fresh store beside the kept one.
    r->coins = 151;
    PageData::save();
    EXPECT_EQ(restart()->coins, 151u);
    EXPECT_EQ(test_store::read_file(aside), garbage);
}

TEST_F(PageDataTest, PriceAnswersFillTheirSlotCutTo39Characters) {
    qv_iap_set_ready(false);
    PageData* data = PageData::shareInstance();
    Game_record* r = PageData::shareData();
    data->iapcb_product_info("5261_03", "300 coins", std::string(60, '7'), {});
    EXPECT_EQ(std::string(r->coin_prices[2]), std::string(39, '7'));
    EXPECT_STREQ(r->coin_prices[1], "$1.99");
    EXPECT_EQ(restart()->coin_prices[2], std::string(39, '7'));  // saved
}

TEST_F(PageDataTest, PriceAnswerForAnotherProductChangesNothingButSaves) {
    qv_iap_set_ready(false);
    PageData* data = PageData::shareInstance();
    std::string before = image_of(PageData::shareData());
    ASSERT_FALSE(engine::KeyValueStore::shared().contains("data"));
    data->iapcb_product_info("5261_05", "", "$0.01", {});
    data->iapcb_product_info("com.other", "", "$0.01", {});
    EXPECT_EQ(image_of(PageData::shareData()), before);
    EXPECT_TRUE(fs::exists(store_file()));
    EXPECT_EQ(image_of(restart()), before);
}

}  // namespace
