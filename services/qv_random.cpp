/*
 * Draws numbers from one live table of 31 words and two indexes. The integer and float ranges are
 * both built on qv_rand(), so each such call uses up exactly one draw. Seeding rewrites the table
 * and the indexes; saving and restoring copy the whole state to and from a single slot.
 */
#include "services/qv_random.h"

#include <utility>

#include "services/qv_time.h"

namespace {

constexpr int kDegree = 31;
constexpr int kSeparation = 3;

// Before any seeding the table holds the initial state of the 4.3BSD generator, so an unseeded
// program draws the same sequence every run.
QvRandState initial_state() {
    return QvRandState{
        {0x9a319039, 0x32d9c024, 0x9b663182, 0x5da1f342, 0xde3b81e0, 0xdf0a6fb5, 0xf103bc02,
         0x48f340fb, 0x7449e56b, 0xbeb1dbb0, 0xab5c5918, 0x946554fd, 0x8c2e680f, 0xeb3d799f,
         0xb11ee0b7, 0x2d436b86, 0xda672e2a, 0x1588ca88, 0xe369735d, 0x904f35f7, 0xd7158fd6,
         0x6fa6f051, 0x616e6b96, 0xac94efdc, 0x36413f93, 0xc622c298, 0xf5a42ab8, 0x8a88d77b,
         0xf5ad9d0e, 0x8999220b, 0x27fb47b9},
        kSeparation,
        0,
        3};
}

QvRandState& live() {
    static QvRandState state = initial_state();
    return state;
}

// Starts as the unseeded state too, so a restore with no save before it brings back that sequence.
QvRandState& saved() {
    static QvRandState state = initial_state();
    return state;
}

}  // namespace

void qv_srand(uint32_t seed) {
    QvRandState& s = live();
    // The arithmetic wraps modulo 2^32; seed 1 gives table[1] = 1103515145 + 12345 = 1103527490.
    s.table[0] = seed;
    // Note the multiplier: 1103515145, not the better-known 1103515245.
    for (int i = 1; i < kDegree; ++i) s.table[i] = s.table[i - 1] * 1103515145u + 12345u;
    s.front = kSeparation;
    s.rear = 0;
}

namespace {
bool g_has_override = false;
uint32_t g_override = 0;
}  // namespace

void qv_srand_now() {
    if (g_has_override) {
        qv_srand(g_override);
        return;
    }
    qv_srand(static_cast<uint32_t>(qv_now()) & 0x7fffffffu);
}

void qv_seed_override(uint32_t seed) {
    g_has_override = true;
    g_override = seed;
}

void qv_clear_seed_override() {
    g_has_override = false;
}

uint32_t qv_rand() {
    QvRandState& s = live();
    s.table[s.front] += s.table[s.rear];
    const uint32_t result = s.table[s.front] >> 1;
    // front stays 3 ahead of rear modulo 31, so the two cannot wrap on the same draw: 30 and 27
    // become 0 and 28.
    if (++s.front >= kDegree) {
        s.front = 0;
        ++s.rear;
    } else if (++s.rear >= kDegree) {
        s.rear = 0;
    }
    return result;
}

int32_t qv_rand_int(int32_t a, int32_t b) {
    if (a > b) std::swap(a, b);
    // Unsigned subtraction keeps wide ranges from overflowing: -5 to 5 gives 11, so offsets run
    // from 0 to 10.
    const uint32_t span = static_cast<uint32_t>(b) - static_cast<uint32_t>(a) + 1u;
    const uint32_t r = qv_rand();
    // The full 32-bit range wraps the span to 0; every draw is then already in range.
    const uint32_t offset = span == 0 ? r : r % span;
    return static_cast<int32_t>(static_cast<uint32_t>(a) + offset);
}

float qv_rand_float(float a, float b) {
    if (a > b) std::swap(a, b);
    const int32_t n = qv_rand_int(static_cast<int32_t>(a * 1000), static_cast<int32_t>(b * 1000));
    const float v = static_cast<float>(n) / 1000.0f;
    // The casts cut toward zero, which can land outside the bounds: 0.0015 becomes 1, then 0.001,
    // and is raised back to a.
    if (v < a) return a;
    if (v > b) return b;
    return v;
}

void qv_save_rand_seed() {
    saved() = live();
}

void qv_restore_rand_seed() {
    live() = saved();
}

QvRandState qv_rand_state() {
    return live();
}
