/*
 * Checks that damaged saved records come back usable and that sound ones come back unchanged. A
 * test starts from a reset record, alters a local copy, saves it under the game's own key and
 * reads it again as a new start would, so the checks run through the real load path. PageData's
 * instance and the key-value store are shared by the whole process, which is why the live instance
 * is dropped with qv_atexit_run() before a record is loaded again. The last test calls the coin
 * addition directly, without the store.
 */
#include "game/record/record_checks.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>

#include "framework/qv_atexit.h"
#include "game/record/page_data.h"
#include "platform/engine/io/kv_store.h"
#include "services/qv_data.h"
#include "services/qv_iap.h"
#include "tests/services/fresh_store.h"

namespace {

std::string image_of(const Game_record& r) {
    // The explicit length keeps zero bytes inside the record; without it the string would end at
    // the first one.
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

Game_record reset_record() {
    qv_atexit_run();
    PageData::reset();
    // Copied by value, because the next call drops the instance this pointer leads to.
    Game_record r = *PageData::shareData();
    qv_atexit_run();
    return r;
}

// Saves `r` as the stored record and starts the game's record afresh from the file.
Game_record load_through_store(const Game_record& r) {
    qv_data_save(PageData::kStoreKey, &r, sizeof r);
    EXPECT_TRUE(engine::KeyValueStore::shared().flush());
    // With the old instance still alive, shareData() could hand back the record in memory and the
    // stored one would go untested.
    qv_atexit_run();
    engine::KeyValueStore::shared().reload();
    return *PageData::shareData();
}

struct Hostile {
    const char* name;
    std::function<void(Game_record&)> spoil;
    std::function<void(const Game_record&)> check;
};

class RecordChecksTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_store::fresh_data_dir();
        qv_iap_set_ready(false);  // no price answers: what is loaded stays as loaded
    }
    void TearDown() override { qv_atexit_run(); }
};

TEST_F(RecordChecksTest, HostileRecordsAreMendedFieldByField) {
    // Two kinds of repair appear here. Amounts move to the nearest bound: 1000 lives become
    // kMaxLives and product 9 becomes 4. Codes without a sensible neighbour fall back to a "none"
    // value, as store return 77 and game type 4 do.
    const Hostile cases[] = {
        {"coins at the top of 32 bits", [](Game_record& r) { r.coins = UINT32_MAX; },
         [](const Game_record& r) { EXPECT_EQ(r.coins, kMaxCoins); }},
        {"lives -2^31", [](Game_record& r) { r.lives = INT32_MIN; },
         [](const Game_record& r) { EXPECT_EQ(r.lives, 0); }},
        {"lives far above five", [](Game_record& r) { r.lives = 1000; },
         [](const Game_record& r) { EXPECT_EQ(r.lives, kMaxLives); }},
        {"no level open at all",
         [](Game_record& r) { std::memset(r.level_open, 0, sizeof r.level_open); },
         [](const Game_record& r) {
             // With nothing open the player could not start, so the first level of each group of
             // 18 is opened: 0, 18, 36 and so on.
             for (int i = 0; i < kLevelSlots; ++i)
                 EXPECT_EQ(r.level_open[i], i % 18 == 0 ? 1 : 0) << "level " << i;
         }},
        {"open flag neither 0 nor 1", [](Game_record& r) { r.level_open[5] = 7; },
         [](const Game_record& r) { EXPECT_EQ(r.level_open[5], 1); }},
        {"stars below 0 and above 5",
         [](Game_record& r) {
             r.level_stars[3] = -3;
             r.level_stars[377] = 9;
         },
         [](const Game_record& r) {
             EXPECT_EQ(r.level_stars[3], 0);
             EXPECT_EQ(r.level_stars[377], 5);
         }},
        {"sound switch 2", [](Game_record& r) { r.sound_on = 2; },
         [](const Game_record& r) { EXPECT_EQ(r.sound_on, 1); }},
        {"purchase of product -5", [](Game_record& r) { r.buying_product = -5; },
         [](const Game_record& r) { EXPECT_EQ(r.buying_product, 0); }},
        {"purchase of product 9", [](Game_record& r) { r.buying_product = 9; },
         [](const Game_record& r) { EXPECT_EQ(r.buying_product, 4); }},
        {"prices unended, empty, with a control byte",
         [](Game_record& r) {
             // Fills the whole field, leaving no room for a terminating zero.
             std::memset(r.coin_prices[0], 'A', kCoinPriceSize);
             std::memset(r.coin_prices[1], 0, kCoinPriceSize);
             // A bad text is replaced whole by the default of its slot, not cleaned up character
             // by character.
             std::strcpy(r.coin_prices[2], "$4\n99");
             std::strcpy(r.coin_prices[3], "EUR 9,99");
         },
         [](const Game_record& r) {
             EXPECT_STREQ(r.coin_prices[0], "$0.99");
             EXPECT_STREQ(r.coin_prices[1], "$1.99");
             EXPECT_STREQ(r.coin_prices[2], "$4.99");
             EXPECT_STREQ(r.coin_prices[3], "EUR 9,99");  // a sound text is kept
         }},
        {"store return 77", [](Game_record& r) { r.store_return = 77; },
         [](const Game_record& r) { EXPECT_EQ(r.store_return, kStoreReturnNone); }},
        {"pack -1 and level 18",
         [](Game_record& r) {
             r.pack = -1;
             // Levels run from 0 to 17 within a pack, so 18 is the first value out of range.
             r.level = 18;
         },
         [](const Game_record& r) {
             EXPECT_EQ(r.pack, 0);
             EXPECT_EQ(r.level, 17);
         }},
        {"pack 2^31-1", [](Game_record& r) { r.pack = INT32_MAX; },
         [](const Game_record& r) { EXPECT_EQ(r.pack, 6); }},
        {"game type 4", [](Game_record& r) { r.game_type = 4; },
         [](const Game_record& r) { EXPECT_EQ(r.game_type, kNoGameType); }},
        {"scores out of order",
         [](Game_record& r) {
             // Sorting has to move each date along with its score: 500 goes to the top and takes
             // "2nd May 2026" with it.
             r.top_scores[0] = 10;
             std::strcpy(r.top_dates[0], "1st May 2026");
             r.top_scores[1] = 500;
             std::strcpy(r.top_dates[1], "2nd May 2026");
         },
         [](const Game_record& r) {
             EXPECT_EQ(r.top_scores[0], 500u);
             EXPECT_STREQ(r.top_dates[0], "2nd May 2026");
             EXPECT_EQ(r.top_scores[1], 10u);
             EXPECT_STREQ(r.top_dates[1], "1st May 2026");
         }},
        {"a date without its end", [](Game_record& r) { std::memset(r.top_dates[6], 'x', 50); },
         [](const Game_record& r) { EXPECT_STREQ(r.top_dates[6], " "); }},
    };
    const Game_record fresh = reset_record();
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        // A new copy per case, so that damage from one case cannot leak into the next.
        Game_record hostile = fresh;
        c.spoil(hostile);
        Game_record loaded = load_through_store(hostile);
        c.check(loaded);
        // Mending again changes nothing: what was loaded is sound.
        EXPECT_TRUE(mend_record(loaded).empty());
    }
}

TEST_F(RecordChecksTest, ASoundRecordIsLoadedByteForByte) {
    Game_record r = reset_record();
    r.coins = 4321;
    // Zero lives is the lowest valid count and must not be refilled on loading.
    r.lives = 0;
    r.level_open[19] = 1;
    r.level_stars[19] = 5;
    r.game_type = 0;
    r.store_return = kStoreReturnLevels;
    r.top_scores[0] = 9000;
    std::strcpy(r.top_dates[0], "23rd December 2026");
    r.reserved_4808[3] = 0x5a;
    r.reserved_5028[0] = 0xff;  // reserved bytes are not checked: carried as they are
    EXPECT_EQ(image_of(load_through_store(r)), image_of(r));
}

TEST_F(RecordChecksTest, CoinsNeverWrapAroundWhenAdded) {
    Game_record r = reset_record();
    r.coins = kMaxCoins - 100;
    // Two additions use 80 of the 100 coins left; the third would pass the limit, so it stops
    // there and the rest change nothing.
    for (int i = 0; i < 10; ++i) add_coins(r, 40);
    EXPECT_EQ(r.coins, kMaxCoins);
    // A plain 32-bit sum would wrap to kMaxCoins - 1, which looks valid, so testing the sum
    // afterwards would not catch it.
    add_coins(r, UINT32_MAX);
    EXPECT_EQ(r.coins, kMaxCoins);
    r.coins = 150;
    add_coins(r, 700);
    EXPECT_EQ(r.coins, 850u);
}

}  // namespace
