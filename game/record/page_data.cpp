/*
 * Keeps the player's record in one object, made on first use, and moves it to and from the
 * key-value store as a raw memory image. Loading either mends a record of the right size or resets
 * it, then asks for the coin prices. The answers come back through iapcb_product_info, which
 * writes them into the record and saves it.
 */
#include "game/record/page_data.h"

#include <cstdio>
#include <cstring>

#include "framework/qv_atexit.h"
#include "game/record/record_checks.h"
#include "platform/engine/core/log.h"
#include "platform/engine/io/kv_store.h"
#include "services/qv_data.h"
#include "services/qv_save.h"

namespace {

PageData* g_instance = nullptr;

void release_instance(void*) {
    if (g_instance) g_instance->release();
    g_instance = nullptr;
}

constexpr const char* kResetPrices[kCoinProducts] = {"$0.99", "$1.99", "$4.99", "$9.99"};

// The whole slot is zeroed first, so no rest of a longer old text stays in the saved image and the
// terminator is always there. A 40-byte slot keeps at most 39 characters.
void copy_text(char* slot, size_t size, const std::string& text) {
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memset(slot, 0, size);
    std::memcpy(slot, text.data(), n);
}

}  // namespace

std::string coin_product_id(int n) {
    char id[16];
    std::snprintf(id, sizeof id, "5261_%02d", n);
    return id;
}

PageData* PageData::shareInstance() {
    if (!g_instance) {
        // The pointer is set before loading, so a call to shareInstance during load_record finds
        // this object instead of making a second one.
        g_instance = new PageData();
        g_instance->load_record();
        qv_atexit(release_instance, nullptr);
    }
    return g_instance;
}

Game_record* PageData::shareData() {
    return &shareInstance()->record_;
}

namespace {
unsigned saves = 0;
}  // namespace

void PageData::save() {
    // Counts calls of save() only; the save after a price answer goes straight to save_record.
    ++saves;
    shareInstance()->save_record();
}
unsigned PageData::save_count() {
    return saves;
}
void PageData::load() {
    shareInstance()->load_record();
}
void PageData::reset() {
    shareInstance()->reset_record();
}

void PageData::save_record() {
    qv_data_save(kStoreKey, &record_, sizeof record_);
    qv_save_now();  // a failure is retried and told by the save status
}

void PageData::load_record() {
    // Anything but a blob of exactly the record's size is a first start. A value that is
    // there but unusable is copied aside first, so the next save does not lose it for good.
    if (qv_data_load(kStoreKey, &record_, sizeof record_) != static_cast<int>(sizeof record_)) {
        engine::KeyValueStore& store = engine::KeyValueStore::shared();
        // An empty value means nothing was saved; a value of another type reads as "?".
        if (store.contains(kStoreKey) && !store.get_string(kStoreKey, "?").empty()) {
            std::string copy = store.keep_copy_aside();
            engine::log_warning("the saved game record cannot be used%s%s; starting afresh",
                                copy.empty() ? "" : ", kept a copy as ", copy.c_str());
        }
        reset_record();
    } else {
        mend_record(record_);
    }
    std::set<std::string> ids;
    for (int n = 1; n <= kCoinProducts; ++n) ids.insert(coin_product_id(n));
    qv_iap_getinfo(ids, this);
}

void PageData::reset_record() {
    Game_record& r = record_;
    // Clears every field, the reserved ones too; the lines below set only what does not start at
    // zero.
    std::memset(&r, 0, sizeof r);
    // Opens slots 0, 18, 36 and so on up to 792, the first level of each pack.
    for (int i = 0; i < kLevelSlots; i += kLevelsPerPack) r.level_open[i] = 1;
    for (int32_t& word : r.reserved_1604) word = 3599;
    r.sound_on = 1;
    r.coins = 150;
    r.lives = 5;
    for (int n = 0; n < kCoinProducts; ++n)
        copy_text(r.coin_prices[n], kCoinPriceSize, kResetPrices[n]);
    r.reserved_5748 = 123;
    r.store_return = kStoreReturnUnset;
    r.game_type = kNoGameType;
    for (auto& date : r.top_dates) copy_text(date, kTopDateSize, " ");
    for (uint8_t& b : r.reserved_6150) b = 1;
}

void PageData::iapcb_product_info(const std::string& product_id, const std::string& /*title*/,
                                  const std::string& price,
                                  const std::set<std::string>& /*product_ids*/) {
    for (int n = 1; n <= kCoinProducts; ++n) {
        if (product_id == coin_product_id(n)) {
            copy_text(record_.coin_prices[n - 1], kCoinPriceSize, price);
            break;
        }
    }
    // Runs for an unknown product id too, which leaves the prices as they were.
    save_record();
}
