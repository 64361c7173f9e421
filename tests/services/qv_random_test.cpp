#include "services/qv_random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The 4.3BSD initial table, read from the project's shared data file when it is there.
std::vector<uint32_t> bsd_table_from_file() {
    std::vector<uint32_t> words;
    std::ifstream in(RAINFOLD_SOURCE_DIR "/../../shared/data/bsd-random-initial-table.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words_in(line);
        std::string w;
        while (words_in >> w) words.push_back(static_cast<uint32_t>(std::stoul(w, nullptr, 16)));
    }
    return words;
}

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
    const std::vector<uint32_t> file = bsd_table_from_file();
    if (file.size() == 31) {
        EXPECT_EQ(std::memcmp(file.data(), s.table, sizeof s.table), 0);
    }
    const std::vector<uint32_t> expected = reference_outputs(s.table, 200);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(qv_rand(), expected[i]) << "draw " << i;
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

}  // namespace
