#include "services/qv_random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// The additive recurrence in its textbook form, x[n] = x[n - 31] + x[n - 3], starting from the
// 31 words in the order the front and rear positions first visit them.
std::vector<uint32_t> reference_outputs(const uint32_t table[31], int count) {
    std::vector<uint32_t> x;
    for (int i = 3; i < 31; ++i) x.push_back(table[i]);
    for (int i = 0; i < 3; ++i) x.push_back(table[i]);
    std::vector<uint32_t> out;
    for (int n = 0; n < count; ++n) {
        const size_t k = x.size();
        x.push_back(x[k - 31] + x[k - 3]);
        out.push_back(x.back() >> 1);
    }
    return out;
}

// Must see the generator unseeded: CTest runs every test in its own process, and this is the
// first test of its file for runs of the whole executable.
TEST(QvRandom, UnseededStartsFromTheBsdTable) {
    const QvRandState s = qv_rand_state();
    EXPECT_EQ(s.table[0], 0x9a319039u);
    EXPECT_EQ(s.table[30], 0x27fb47b9u);
    EXPECT_EQ(s.front, 3);
    EXPECT_EQ(s.rear, 0);
    // Known answers, worked out separately from the published 31-word table: draws 0, 1, 2,
    // 27 and 28 (the front position wraps), 30, 31, 100 and 1000.
    const std::vector<uint32_t> expected = reference_outputs(s.table, 1001);
    const struct {
        int draw;
        uint32_t value;
    } known[] = {{0, 0x7be9c1bd},  {1, 0x088aa102},   {2, 0x3d38509b},
                 {27, 0x4e68589b}, {28, 0x09648aa6},  {30, 0x1c1b715c},
                 {31, 0x054e4c63}, {100, 0x0857ca73}, {1000, 0x7fbcfa59}};
    for (const auto& k : known) EXPECT_EQ(expected[k.draw], k.value) << "draw " << k.draw;
    for (int i = 0; i <= 1000; ++i) ASSERT_EQ(qv_rand(), expected[i]) << "draw " << i;
}

TEST(QvRandom, SeedingFillsTheTableByTheCongruence) {
    qv_srand(0);
    QvRandState s = qv_rand_state();
    EXPECT_EQ(s.table[0], 0u);
    EXPECT_EQ(s.table[1], 12345u);
    EXPECT_EQ(s.table[2], static_cast<uint32_t>(12345ull * 1103515145ull + 12345ull));
    EXPECT_EQ(s.front, 3);
    EXPECT_EQ(s.rear, 0);

    qv_srand(0xdeadbeef);
    s = qv_rand_state();
    uint32_t table[31];
    table[0] = 0xdeadbeef;
    for (int i = 1; i < 31; ++i)
        table[i] = static_cast<uint32_t>((uint64_t{table[i - 1]} * 1103515145ull + 12345ull));
    EXPECT_EQ(std::memcmp(table, s.table, sizeof table), 0);
    // No outputs are thrown away after seeding; 400 draws cover many wraps of both positions.
    const std::vector<uint32_t> expected = reference_outputs(table, 400);
    for (int i = 0; i < 400; ++i) {
        const uint32_t v = qv_rand();
        ASSERT_EQ(v, expected[i]) << "draw " << i;
        ASSERT_EQ(v & 0x80000000u, 0u);
    }
}

TEST(QvRandom, SameSeedSameSequence) {
    auto run = [] {
        qv_srand(777);
        std::vector<double> v;
        for (int i = 0; i < 50; ++i) {
            v.push_back(qv_rand());
            v.push_back(qv_rand_int(-20, 20));
            v.push_back(qv_rand_float(0.25f, 9.5f));
        }
        return v;
    };
    EXPECT_EQ(run(), run());
}

TEST(QvRandom, IntegerRanges) {
    // Swapped bounds behave exactly like ordered ones.
    qv_srand(31);
    std::vector<int> swapped, ordered;
    std::set<int> seen;
    for (int i = 0; i < 500; ++i) swapped.push_back(qv_rand_int(6, 0));
    qv_srand(31);
    for (int i = 0; i < 500; ++i) ordered.push_back(qv_rand_int(0, 6));
    EXPECT_EQ(swapped, ordered);
    seen.insert(ordered.begin(), ordered.end());
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));

    // One value still advances the generator by one step.
    qv_srand(4);
    EXPECT_EQ(qv_rand_int(5, 5), 5);
    const uint32_t second = qv_rand();
    qv_srand(4);
    qv_rand();
    EXPECT_EQ(qv_rand(), second);

    // Negative bounds and the modulo on unsigned values.
    qv_srand(9);
    const uint32_t r = qv_rand();
    qv_srand(9);
    EXPECT_EQ(qv_rand_int(-10, -1), -10 + static_cast<int>(r % 10));

    // The whole 32-bit range: the span wraps to zero and must not divide by it.
    qv_srand(9);
    EXPECT_EQ(qv_rand_int(INT32_MIN, INT32_MAX), static_cast<int32_t>(0x80000000u + r));
}

TEST(QvRandom, FloatRanges) {
    EXPECT_EQ(qv_rand_float(0.5f, 0.5f), 0.5f);
    qv_srand(12);
    std::set<int> steps;
    for (int i = 0; i < 20000; ++i) {
        const float v = qv_rand_float(1.0f, 0.0f);
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        const float thousandths = v * 1000.0f;
        ASSERT_NEAR(thousandths, std::round(thousandths), 1e-3f) << v;
        steps.insert(static_cast<int>(std::lround(thousandths)));
    }
    EXPECT_EQ(steps.size(), 1001u);  // every value 0, 0.001, ..., 1 occurs
    // Steps are clamped into the asked range even when the bounds are not multiples of 0.001.
    for (int i = 0; i < 1000; ++i) {
        const float v = qv_rand_float(0.1234f, 0.1256f);
        ASSERT_GE(v, 0.1234f);
        ASSERT_LE(v, 0.1256f);
    }
}

TEST(QvRandom, SaveAndRestore) {
    qv_srand(55);
    qv_rand();
    qv_save_rand_seed();
    const uint32_t a[3] = {qv_rand(), qv_rand(), qv_rand()};
    qv_restore_rand_seed();
    const uint32_t b[3] = {qv_rand(), qv_rand(), qv_rand()};
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);

    // One slot only: a second save replaces the first.
    qv_save_rand_seed();
    const uint32_t c = qv_rand();
    qv_restore_rand_seed();
    EXPECT_EQ(qv_rand(), c);
}

TEST(QvRandom, SeedFromTheClock) {
    qv_srand_now();
    const QvRandState s = qv_rand_state();
    EXPECT_EQ(s.table[0] & 0x80000000u, 0u);
    EXPECT_EQ(s.table[1], s.table[0] * 1103515145u + 12345u);
}

TEST(QvRandom, SeedOverrideReplacesTheClockUntilCleared) {
    qv_seed_override(4242);
    qv_srand_now();
    const uint32_t first = qv_rand();
    qv_srand(1);
    qv_srand_now();
    EXPECT_EQ(qv_rand(), first);
    qv_srand(4242);
    EXPECT_EQ(qv_rand(), first);
    qv_clear_seed_override();
    qv_srand_now();
    EXPECT_EQ(qv_rand_state().table[1], qv_rand_state().table[0] * 1103515145u + 12345u);
}

}  // namespace
