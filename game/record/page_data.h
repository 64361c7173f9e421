// The player's whole progress: one fixed 6156-byte image held by the PageData singleton.
// Screens read and write its fields in place and call PageData::save() after every change.
// The image is stored as it is in memory, so the layout below is the saved file format:
// do not reorder, resize or pad anything.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <type_traits>

#include "platform/engine/core/ref.h"
#include "services/qv_iap.h"

inline constexpr int kLevelSlots = 801;
inline constexpr int kLevelsPerPack = 18;
inline constexpr int kPacksPerType = 7;
inline constexpr int kLevelsPerType = kLevelsPerPack * kPacksPerType;  // 126
inline constexpr int kCoinProducts = 4;
inline constexpr int kCoinPriceSize = 40;  // 39 characters and the terminator
inline constexpr int kTopScoreCount = 7;
inline constexpr int kTopDateSize = 50;
inline constexpr uint8_t kNoGameType = 99;

// Values of Game_record::store_return.
inline constexpr int32_t kStoreReturnUnset = -1;
inline constexpr int32_t kStoreReturnNone = 123;
inline constexpr int32_t kStoreReturnPlay = 1;
inline constexpr int32_t kStoreReturnPacks = 2;
inline constexpr int32_t kStoreReturnLevels = 3;

struct Game_record {
    uint8_t level_open[kLevelSlots];  // 1 = playable, indexed by level_index
    int8_t level_stars[kLevelSlots];  // best stars 0 to 5, indexed by level_index
    uint8_t reserved_1602[2];
    int32_t reserved_1604[kLevelSlots];
    uint8_t reserved_4808[32];
    uint8_t sound_on;  // 1 = effects play
    uint8_t reserved_4841[3];
    uint32_t coins;
    int32_t lives;
    uint8_t reserved_4852[12];
    int32_t buying_product;  // coin product 1 to 4 whose purchase was last started
    char coin_prices[kCoinProducts][kCoinPriceSize];
    uint8_t reserved_5028[720];
    int32_t reserved_5748;
    int32_t store_return;  // kStoreReturn*
    int32_t pack;          // 0 to 6
    int32_t level;         // 0 to 17
    uint8_t game_type;     // 0 classic, 1 to 3 level-based, 99 none chosen yet
    uint8_t reserved_5765[7];
    uint32_t top_scores[kTopScoreCount];  // highest first, 0 = empty
    char top_dates[kTopScoreCount][kTopDateSize];
    uint8_t reserved_6150[4];
    uint8_t reserved_6154[2];
};

static_assert(std::endian::native == std::endian::little,
              "the saved record is a little-endian memory image");
static_assert(std::is_standard_layout_v<Game_record> && std::is_trivially_copyable_v<Game_record>);
static_assert(sizeof(Game_record) == 6156);
static_assert(offsetof(Game_record, level_open) == 0);
static_assert(offsetof(Game_record, level_stars) == 801);
static_assert(offsetof(Game_record, reserved_1602) == 1602);
static_assert(offsetof(Game_record, reserved_1604) == 1604);
static_assert(offsetof(Game_record, reserved_4808) == 4808);
static_assert(offsetof(Game_record, sound_on) == 4840);
static_assert(offsetof(Game_record, reserved_4841) == 4841);
static_assert(offsetof(Game_record, coins) == 4844);
static_assert(offsetof(Game_record, lives) == 4848);
static_assert(offsetof(Game_record, reserved_4852) == 4852);
static_assert(offsetof(Game_record, buying_product) == 4864);
static_assert(offsetof(Game_record, coin_prices) == 4868);
static_assert(offsetof(Game_record, reserved_5028) == 5028);
static_assert(offsetof(Game_record, reserved_5748) == 5748);
static_assert(offsetof(Game_record, store_return) == 5752);
static_assert(offsetof(Game_record, pack) == 5756);
static_assert(offsetof(Game_record, level) == 5760);
static_assert(offsetof(Game_record, game_type) == 5764);
static_assert(offsetof(Game_record, reserved_5765) == 5765);
static_assert(offsetof(Game_record, top_scores) == 5772);
static_assert(offsetof(Game_record, top_dates) == 5800);
static_assert(offsetof(Game_record, reserved_6150) == 6150);
static_assert(offsetof(Game_record, reserved_6154) == 6154);

// The global number of a level of a level-based type (game_type 1 to 3).
constexpr int level_index(int game_type, int pack, int level) {
    return (game_type - 1) * kLevelsPerType + pack * kLevelsPerPack + level;
}

// Product id of coin product n (1 to 4): "5261_01" to "5261_04".
std::string coin_product_id(int n);

class PageData : public engine::Ref, public QvIAPDelegate {
public:
    static constexpr const char* kStoreKey = "data";

    // The single instance, created and loaded on first use; released by an exit hook.
    static PageData* shareInstance();
    // The record inside the single instance.
    static Game_record* shareData();

    // Stores the whole record under "data" and writes the key-value store to disk.
    static void save();
    // How many times save() ran in this process (screens' tests count their saves).
    static unsigned save_count();
    // Fills the record from the store (a reset record when it cannot), then asks the
    // purchase service for the coin products' prices. Never saves.
    static void load();
    // Sets every field to its first-start value. Does not save.
    static void reset();

    // A price answer for coin product n goes into coin_prices[n - 1]; then saves.
    void iapcb_product_info(const std::string& product_id, const std::string& title,
                            const std::string& price,
                            const std::set<std::string>& product_ids) override;

    Game_record& record() { return record_; }

private:
    PageData() = default;
    void load_record();
    void reset_record();
    void save_record();

    Game_record record_{};
};
