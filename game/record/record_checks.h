// Checks a loaded game record field by field. A saved file may have been edited by hand,
// written by a damaged copy of the game or be plain garbage of the right size: every value the
// game reads is brought into its range (to the nearest value that makes sense) before any
// screen sees it, and each mend is logged. Reserved bytes are left as they are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Game_record;

// The most coins a record holds: far beyond what play or the store can give, and small
// enough that no addition of a reward or a coin pack can wrap around.
inline constexpr uint32_t kMaxCoins = 999999999;
// Lives of the level-based types: five at the start, one lost per lost level, one back by
// the countdown or for coins when none is left.
inline constexpr int32_t kMaxLives = 5;

// Adds coins without going past kMaxCoins.
void add_coins(Game_record& record, uint32_t amount);

// Mends every out-of-range field of `record`; returns one line per mended field (empty when
// the record was sound), each also written to the log.
std::vector<std::string> mend_record(Game_record& record);
