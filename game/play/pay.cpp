// What a game earns: the stars of a level-based game and the coins each better star result
// pays, and the classic score's place in the best scores with its date.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/play/block_play.h"
#include "game/record/page_data.h"
#include "game/record/record_checks.h"
#include "services/qv_time.h"

namespace {
// Turns the outcome of a game into entries of the player's record. In level-based play the cleared
// rows become a star count, and a count above the one stored for the level pays the difference and
// replaces it. In classic play the score is inserted into a descending list, its date text moving
// in step with it, and the record is saved.
const char* const kMonths[12] = {"January",   "February", "March",    "April",
                                 "May",       "June",     "July",     "August",
                                 "September", "October",  "November", "December"};
}  // namespace

int Block_play::getStar_level() const {
    if (lines_cleared >= 100) return 5;
    if (lines_cleared >= 50) return 4;
    if (lines_cleared >= 30) return 3;
    if (lines_cleared >= 20) return 2;
    if (lines_cleared >= 15) return 1;
    return 0;
}

bool Block_play::pay_star_improvement(int n) {
    Game_record& r = record();
    const int o = std::clamp<int>(r.level_stars[level_index], 0, 5);
    if (n <= o) return false;
    // Paid as a difference, so going from 2 to 4 stars earns kStarCoins[4] - kStarCoins[2]. Only
    // the stored count is clamped; n indexes the table as given and must stay within 0 to 5, as
    // getStar_level does.
    const int32_t reward = kStarCoins[n] - kStarCoins[o];
    reward_step = reward / 5;
    add_coins(r, static_cast<uint32_t>(reward));
    r.level_stars[level_index] = static_cast<int8_t>(n);
    reward_coins = reward;
    return true;
}

void Block_play::refresh_max_score() {
    Game_record& r = record();
    const Qv_DATETIME now;
    char date[kTopDateSize] = {};
    const std::string text = top_score_date(now.day, now.month, now.year);
    // One byte less than the buffer, so the zero fill always leaves a terminator.
    std::memcpy(date, text.data(), std::min(text.size(), sizeof date - 1));
    int i = 0;
    while (i < 6 && !(score > r.top_scores[i])) ++i;
    // An equal score does not count as beaten: 70 against 90, 70, 40 goes to index 2. When none of
    // the first six is beaten, i is 6 and the score overwrites the seventh entry without a shift.
    if (i < 6) {
        // From the bottom up, so each entry is copied down before it is overwritten.
        for (int k = 6; k > i; --k) {
            r.top_scores[k] = r.top_scores[k - 1];
            std::memcpy(r.top_dates[k], r.top_dates[k - 1], kTopDateSize);
        }
    }
    r.top_scores[i] = score;
    std::memcpy(r.top_dates[i], date, kTopDateSize);
    PageData::save();
}

std::string Block_play::top_score_date(int day, int month, int year) {
    char text[kTopDateSize] = {};
    // English ordinals: 1st, 2nd, 3rd, 4th ... 11th, 12th, 13th ... 21st, 22nd, 23rd ... 31st.
    const int last_two = ((day % 100) + 100) % 100;
    const int last = last_two % 10;
    // The teens are tested before the last digit: 12 gives "th", 22 gives "nd".
    const char* suffix = (last_two >= 11 && last_two <= 13) ? "th"
                         : last == 1                        ? "st"
                         : last == 2                        ? "nd"
                         : last == 3                        ? "rd"
                                                            : "th";
    std::snprintf(text, sizeof text, "%d%s %s %d", day, suffix,
                  kMonths[((month - 1) % 12 + 12) % 12], year);
    return text;
}
