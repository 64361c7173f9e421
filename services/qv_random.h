// The game's own pseudo-random generator: an additive lagged-Fibonacci generator of degree 31
// and separation 3 (the recurrence of the classic BSD random(3), type 3). Its whole state can be
// saved and restored, so a caller can make a draw that depends only on a seed it chooses without
// disturbing the game's own sequence. One generator for the program, main thread only.
#pragma once

#include <cstdint>

struct QvRandState {
    uint32_t table[31];
    int32_t front;  // the word that receives the sum
    int32_t rear;   // the word that is added
    int32_t type;   // always 3 (degree 31, separation 3)
};

// Seeds the table with a linear congruence from `seed`; no outputs are thrown away.
void qv_srand(uint32_t seed);
// Seeds from the clock: the low 32 bits of qv_now() with the top bit cleared; or, while a seed
// override is set, from that seed, so a replay or a test plays the same game every time.
void qv_srand_now();
// Every later qv_srand_now() seeds from `seed` (the command line's --seed).
void qv_seed_override(uint32_t seed);
void qv_clear_seed_override();
// Next value, 0 to 2^31 - 1.
uint32_t qv_rand();
// A value from a to b, both inclusive (the bounds are swapped when a > b).
int32_t qv_rand_int(int32_t a, int32_t b);
// A value from a to b in steps of 0.001 (the bounds are swapped when a > b).
float qv_rand_float(float a, float b);
// One save slot: a second save overwrites the first.
void qv_save_rand_seed();
void qv_restore_rand_seed();
// A copy of the live state, for diagnostics and tests.
QvRandState qv_rand_state();
