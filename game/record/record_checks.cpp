/*
 * Brings a loaded game record into range in place and gathers a line of text about what was
 * changed. mend_record goes through the record once; Mender holds a reference to its list of
 * notes, so a clamp mends and reports in one step, while text slots are judged by sound_text and
 * rewritten by set_text. The lines reach the log together at the end, in the order the fields were
 * checked. add_coins keeps to the same kMaxCoins ceiling while the game runs, so a sum it writes
 * is one mend_record would accept.
 */
#include "game/record/record_checks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "game/record/page_data.h"
#include "platform/engine/core/log.h"

namespace {

class Mender {
public:
    explicit Mender(std::vector<std::string>& notes) : notes_(notes) {}

    // Callers name T themselves, as in clamp<int8_t>, because plain int bounds would not deduce to
    // the field's type. The note is taken before the field is overwritten. With bounds 0 and 5, a
    // stored 9 becomes 5 and a stored -3 becomes 0.
    template <typename T>
    void clamp(T& field, T low, T high, const char* name) {
        if (field >= low && field <= high) return;
        const T mended = field < low ? low : high;
        note(name, static_cast<long long>(field), static_cast<long long>(mended));
        field = mended;
    }

    void note(const std::string& name, long long was, long long now) {
        char line[160];
        std::snprintf(line, sizeof line, "%s was %lld, mended to %lld", name.c_str(), was, now);
        notes_.push_back(line);
    }

    void note_text(const std::string& name, const std::string& now) {
        notes_.push_back(name + " was not a text of its own, mended to \"" + now + "\"");
    }

private:
    std::vector<std::string>& notes_;
};

// A text slot the screens can draw: ended inside its slot, not empty, and only printable ASCII
// (the bitmap fonts have nothing else).
bool sound_text(const char* slot, size_t size) {
    // The search stops at `size`, so a slot without a terminator is refused without reading past
    // it. A terminator in the first byte means an empty text, which is refused too.
    const void* end = std::memchr(slot, 0, size);
    if (!end || end == slot) return false;
    for (const char* c = slot; c != end; ++c)
        if (static_cast<unsigned char>(*c) < 0x20 || static_cast<unsigned char>(*c) > 0x7e)
            return false;
    return true;
}

// Clears the slot and copies at most size - 1 characters, so the last byte stays 0 and a longer
// text is cut. `text` must not point into the slot itself: the memset would wipe it before the
// copy.
void set_text(char* slot, size_t size, const char* text) {
    std::memset(slot, 0, size);
    std::strncpy(slot, text, size - 1);
}

constexpr const char* kFirstPrices[kCoinProducts] = {"$0.99", "$1.99", "$4.99", "$9.99"};

}  // namespace

// Compares against the room left instead of adding first, so the sum cannot wrap. Capping `amount`
// keeps that subtraction from going below zero. With 999999990 coins, adding 20 finds more than
// 999999979 and gives kMaxCoins, while adding 5 gives 999999995.
void add_coins(Game_record& record, uint32_t amount) {
    record.coins = record.coins > kMaxCoins - std::min(amount, kMaxCoins)
                       ? kMaxCoins
                       : record.coins + std::min(amount, kMaxCoins);
}

std::vector<std::string> mend_record(Game_record& r) {
    std::vector<std::string> notes;
    Mender m(notes);
    char name[64];

    // Levels: open is 0 or 1, and the first level of every pack is always open (as the
    // first start leaves it), so no record can lock a player out of a whole game type.
    for (int i = 0; i < kLevelSlots; ++i) {
        const bool first = i % kLevelsPerPack == 0;
        // A value above 1 is read as open, not locked. A plain 0 is mended just for the first
        // level of a pack: with 18 levels to a pack, that is slots 0, 18, 36 and so on.
        if (r.level_open[i] > 1 || (first && r.level_open[i] != 1)) {
            std::snprintf(name, sizeof name, "level_open[%d]", i);
            m.note(name, r.level_open[i], 1);
            r.level_open[i] = 1;
        }
        std::snprintf(name, sizeof name, "level_stars[%d]", i);
        m.clamp<int8_t>(r.level_stars[i], 0, 5, name);
    }
    if (r.sound_on > 1) {
        m.note("sound_on", r.sound_on, 1);
        r.sound_on = 1;
    }
    if (r.coins > kMaxCoins) {
        m.note("coins", r.coins, kMaxCoins);
        r.coins = kMaxCoins;
    }
    m.clamp<int32_t>(r.lives, 0, kMaxLives, "lives");
    // The upper bound is the count itself, so kCoinProducts is an accepted value here, unlike pack
    // and level below, which stop one short of their counts.
    m.clamp<int32_t>(r.buying_product, 0, kCoinProducts, "buying_product");
    for (int n = 0; n < kCoinProducts; ++n) {
        if (sound_text(r.coin_prices[n], kCoinPriceSize)) continue;
        set_text(r.coin_prices[n], kCoinPriceSize, kFirstPrices[n]);
        m.note_text("coin_prices[" + std::to_string(n) + "]", kFirstPrices[n]);
    }
    // The accepted values are listed by name, not by range. A new store_return constant has to be
    // added here, or mend_record resets it to kStoreReturnNone.
    switch (r.store_return) {
        case kStoreReturnUnset:
        case kStoreReturnNone:
        case kStoreReturnPlay:
        case kStoreReturnPacks:
        case kStoreReturnLevels:
            break;
        default:
            m.note("store_return", r.store_return, kStoreReturnNone);
            r.store_return = kStoreReturnNone;
    }
    m.clamp<int32_t>(r.pack, 0, kPacksPerType - 1, "pack");
    m.clamp<int32_t>(r.level, 0, kLevelsPerPack - 1, "level");
    if (r.game_type > 3 && r.game_type != kNoGameType) {
        m.note("game_type", r.game_type, kNoGameType);
        r.game_type = kNoGameType;
    }

    // The best scores, highest first, each with a date the top-score screen can show.
    for (int i = 0; i < kTopScoreCount; ++i) {
        // This pass must come before the sort, which builds strings from the date slots and relies
        // on their terminators. The replacement is one space because an empty text would fail
        // sound_text again at the next check.
        if (sound_text(r.top_dates[i], kTopDateSize)) continue;
        set_text(r.top_dates[i], kTopDateSize, " ");
        m.note_text("top_dates[" + std::to_string(i) + "]", " ");
    }
    // Looks for the first score above its predecessor; equal neighbours count as in order. One
    // sort puts the whole table right, hence the break after it and a single note for the table.
    for (int i = 1; i < kTopScoreCount; ++i) {
        if (r.top_scores[i] <= r.top_scores[i - 1]) continue;
        // Out of order: sorted again, each score keeping its date.
        std::vector<std::pair<uint32_t, std::string>> entries;
        entries.reserve(kTopScoreCount);
        for (int k = 0; k < kTopScoreCount; ++k)
            entries.emplace_back(r.top_scores[k], r.top_dates[k]);
        // Stable, so equal scores keep their places: 50 "a", 80 "b", 50 "c" becomes 80 "b", 50
        // "a", 50 "c". The entries hold copies of the dates, which lets set_text clear the slots
        // while writing them back.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (int k = 0; k < kTopScoreCount; ++k) {
            r.top_scores[k] = entries[k].first;
            set_text(r.top_dates[k], kTopDateSize, entries[k].second.c_str());
        }
        notes.push_back("top_scores were out of order, sorted highest first");
        break;
    }
    for (const std::string& line : notes)
        engine::log_warning("saved game record: %s", line.c_str());
    return notes;
}
