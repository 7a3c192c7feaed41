// The steps of a line that move both of two axes, counted from the corners
// of the prism of steps and phases: every pair of magnitudes of short lines
// at every step against a walk, and long lines against the lattice count.
#include "sim/cone_count.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>

#include "sim/pair_steps.h"

namespace kmc::sim {
namespace {

// The walk: an axis of magnitude m moves on step j when (2 m j + L) mod 2L
// < 2m.
bool moves(uint64_t l, uint64_t m, uint64_t j) {
    return (2 * m * j + l) % (2 * l) < 2 * m;
}

// Against the walk's running count at every step of the line, step 0 too.
void expect_walk(ConeCount& cones, uint64_t l, uint64_t a, uint64_t b) {
    ASSERT_TRUE(cones.init(l, a, b)) << l << " " << a << " " << b;
    uint64_t both = 0;
    ASSERT_EQ(cones.count(0), 0u) << l << " " << a << " " << b;
    for (uint64_t j = 1; j <= l; ++j) {
        both += moves(l, a, j) && moves(l, b, j) ? 1 : 0;
        ASSERT_EQ(cones.count(j), both) << l << " " << a << " " << b << " step " << j;
    }
}

TEST(ConeCount, EveryPairOfShortLinesAtEveryStep) {
    const auto cones = std::make_unique<ConeCount>();
    for (uint64_t l = 3; l <= 24; ++l) {
        for (uint64_t a = 1; a < l; ++a) {
            for (uint64_t b = 1; b < l; ++b) {
                if (a != b) expect_walk(*cones, l, a, b);
            }
        }
    }
}

// Lines of a few thousand steps, random magnitudes and magnitudes sharing
// factors with the line, at every step.
TEST(ConeCount, MediumLinesAtEveryStep) {
    const auto cones = std::make_unique<ConeCount>();
    std::mt19937_64 rng(2615);
    for (int i = 0; i < 60; ++i) {
        const uint64_t g = i % 3 == 0 ? 1 + rng() % 12 : 1;
        const uint64_t l = g * (25 + rng() % 3000);
        const uint64_t a = g * (1 + rng() % (l / g - 1));
        const uint64_t b = i % 5 == 0 ? l - 1 - rng() % 3 : 1 + rng() % (l - 1);
        if (a != b && b > 0) expect_walk(*cones, l, a, b);
    }
}

// The longest lines: the shapes that cost the lattice count most, axes
// nearly equal, one axis one step short of the line or of one step, the
// longest line with its longest axis, magnitudes sharing factors with the
// line; at the ends and at steps spread over the line.
TEST(ConeCount, LongLinesAgreeWithTheLatticeCount) {
    struct Case {
        uint64_t l, a, b;
    };
    const Case cases[] = {
        {2147483647u, 1073493117, 1015708786}, {2147483647u, 1518500249, 1239850262},
        {2147483647u, 1327217884, 820265763},  {2000000000, 1300000001, 700000003},
        {2147483647u, 1352662845, 1318466551}, {2147483647u, 1809098487, 419449462},
        {2147483647u, 1073741824, 1073741823}, {2147483647u, 2147483646u, 2147483645u},
        {2147483647u, 2147483646u, 1},         {2147483647u, 1, 2},
        {2147483648u, 2147483647u, 1},         {2147483648u, 2147483647u, 1073741824},
        {2147483648u, 1073741824, 536870912},  {2147483648u, 858993459, 1717986918},
        {2147483647u, 3, 1073741825},          {2147483648u, 1000000000, 1000},
    };
    const auto cones = std::make_unique<ConeCount>();
    std::mt19937_64 rng(31);
    for (const Case& c : cases) {
        ASSERT_TRUE(cones->init(c.l, c.a, c.b)) << c.l << " " << c.a << " " << c.b;
        const PairSteps p(c.l, c.a, c.b);
        uint64_t steps[24] = {0, 1, 2, c.l / 2, c.l - 1, c.l};
        for (int i = 6; i < 24; ++i) steps[i] = rng() % (c.l + 1);
        for (const uint64_t j : steps) {
            ASSERT_EQ(cones->count(j), j == 0 ? 0 : p.count(j))
                << c.l << " " << c.a << " " << c.b << " step " << j;
        }
    }
}

// Random long lines, of lengths from a few thousand steps to 2^31.
TEST(ConeCount, RandomLongLinesAgreeWithTheLatticeCount) {
    const auto cones = std::make_unique<ConeCount>();
    std::mt19937_64 rng(7);
    for (int i = 0; i < 60; ++i) {
        const uint64_t l = (uint64_t{1} << 31) - rng() % (uint64_t{1} << (12 + i % 20));
        const uint64_t a = 1 + rng() % (l - 1), b = 1 + rng() % (l - 1);
        if (a == b) continue;
        ASSERT_TRUE(cones->init(l, a, b)) << l << " " << a << " " << b;
        const PairSteps p(l, a, b);
        for (int k = 0; k < 3; ++k) {
            const uint64_t j = 1 + rng() % l;
            ASSERT_EQ(cones->count(j), p.count(j)) << l << " " << a << " " << b << " step " << j;
        }
    }
}

// No pair, or magnitudes out of the line: nothing to count with.
TEST(ConeCount, RefusesWhatIsNoPair) {
    const auto cones = std::make_unique<ConeCount>();
    struct Case {
        uint64_t l, a, b;
    };
    for (const Case& c : {Case{10, 3, 3}, Case{10, 0, 3}, Case{10, 10, 3}, Case{2, 1, 1},
                          Case{(uint64_t{1} << 31) + 1, 5, 3}}) {
        EXPECT_FALSE(cones->init(c.l, c.a, c.b)) << c.l << " " << c.a << " " << c.b;
        EXPECT_FALSE(cones->ready());
        EXPECT_EQ(cones->count(1), 0u);
    }
}

}  // namespace
}  // namespace kmc::sim
