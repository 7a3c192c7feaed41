// The steps of a line that move both of two axes, counted from the lattice,
// against a walk of the steps: every pair of magnitudes of short lines at
// every step, and long lines at steps far apart.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "sim/pair_steps.h"

namespace kmc::sim {
namespace {

// The walk: an axis of magnitude m moves on the steps where its rounded
// offset floor((2 m j + L) / 2L) grows.
bool moves(uint64_t l, uint64_t m, uint64_t j) {
    return (2 * m * j + l) / (2 * l) != (2 * m * (j - 1) + l) / (2 * l);
}

TEST(PairSteps, EveryPairOfShortLinesAtEveryStep) {
    int by_rows = 0, by_steps = 0;
    for (uint64_t l = 2; l <= 48; ++l) {
        for (uint64_t a = 1; a < l; ++a) {
            for (uint64_t b = 1; b < l; ++b) {
                const PairSteps p(l, a, b);
                ++(p.rows() == 0 ? by_steps : by_rows);
                uint64_t both = 0;
                for (uint64_t j = 1; j <= l; ++j) {
                    const bool walked = moves(l, a, j) && moves(l, b, j);
                    both += walked ? 1 : 0;
                    ASSERT_EQ(p.both(j), walked) << l << " " << a << " " << b << " step " << j;
                    ASSERT_EQ(p.count(j), both) << l << " " << a << " " << b << " step " << j;
                }
            }
        }
    }
    EXPECT_GT(by_rows, 0);
    EXPECT_GT(by_steps, 0);
}

// Long lines: the walk's running count against the lattice's at steps
// spread over the line, the line's end and the ends of its periods among
// them. The magnitudes share factors with the line or not, leave a thin
// or a square rectangle, move on most steps or on few.
TEST(PairSteps, LongLinesAtStepsFarApart) {
    struct Case {
        uint64_t l, a, b;
    };
    const Case cases[] = {
        {2000000, 1300000, 700000},
        {1999999, 1300001, 699999},
        {1000000, 500000, 500001},
        {1048576, 3, 1048575},
        {999983, 5, 1},
        {1000000, 250000, 750000},
        {777777, 388889, 7},
        {600000, 200000, 400000},
        {1234567, 617284, 617283},
        {65536, 32768, 16384},
        {1000003, 500001, 17},
        {1000000, 999990, 333333},
    };
    for (const Case& c : cases) {
        const PairSteps p(c.l, c.a, c.b);
        const uint64_t stride = c.l / 997 + 1;
        uint64_t both = 0;
        for (uint64_t j = 1; j <= c.l; ++j) {
            both += moves(c.l, c.a, j) && moves(c.l, c.b, j) ? 1 : 0;
            if (j % stride == 0 || j == c.l || j < 50) {
                ASSERT_EQ(p.count(j), both) << c.l << " " << c.a << " " << c.b << " step " << j;
            }
        }
    }
}

// The longest lines: each count agrees with its neighbour's and with a
// walk of a thousand steps from it, at steps spread over the line; the
// whole line's count with the last step's.
TEST(PairSteps, LongestLinesAgreeWithTheirSteps) {
    struct Case {
        uint64_t l, a, b;
    };
    const Case cases[] = {
        {2147483648u, 1073493117, 1015708786}, {2147483647u, 2147483646u, 1},
        {2147483648u, 1, 2147483647u},         {2147483647u, 1073741824, 1073741823},
        {2147483648u, 858993459, 1717986918},  {2147483647u, 5, 3},
        {2147483647u, 1234567890, 17},         {2147483648u, 1000000000, 1000},
    };
    for (const Case& c : cases) {
        const PairSteps p(c.l, c.a, c.b);
        for (const uint64_t j : {c.l / 3, c.l / 2 + 12345, c.l - 1000}) {
            uint64_t both = p.count(j);
            ASSERT_EQ(p.count(j - 1) + (p.both(j) ? 1 : 0), both)
                << c.l << " " << c.a << " step " << j;
            for (uint64_t k = j + 1; k <= j + 1000; ++k) both += p.both(k) ? 1 : 0;
            ASSERT_EQ(p.count(j + 1000), both) << c.l << " " << c.a << " " << c.b << " step " << j;
        }
        ASSERT_EQ(p.count(c.l), p.count(c.l - 1) + (p.both(c.l) ? 1 : 0)) << c.l << " " << c.a;
    }
}

// Lines of many periods: the count at a whole number of periods (closed
// form, by columns) against the count one step before it (by rows) and
// that step, for periods from 2 to 2^16 and each of the four rectangles
// (each shorter axis moving on fewer or on more than half the steps).
TEST(PairSteps, WholePeriodsAgreeWithTheRowsBeforeThem) {
    struct Case {
        uint64_t l, a, b;  // a line of one period
    };
    const Case periods[] = {
        {1073741824, 536746558, 507854393},
        {1073741823, 268435455, 805306367},
        {715827882, 600000001, 100000003},
        {32767, 16000, 1},
        {99991, 49999, 77777},
        {65536, 32767, 32769},
    };
    for (const Case& c : periods) {
        for (const uint64_t g :
             {uint64_t{1}, uint64_t{2}, uint64_t{3}, uint64_t{64}, uint64_t{65536}}) {
            if (c.l * g > (uint64_t{1} << 31)) continue;
            const PairSteps p(c.l * g, c.a * g, c.b * g);
            for (const uint64_t k : {uint64_t{1}, g / 2, g}) {
                if (k == 0) continue;
                const uint64_t j = k * c.l;
                ASSERT_EQ(p.count(j), p.count(j - 1) + (p.both(j) ? 1 : 0))
                    << c.l << " " << c.a << " " << c.b << " times " << g << " step " << j;
                ASSERT_EQ(p.count(j), k * p.count(c.l)) << c.l << " " << c.a << " times " << g;
            }
        }
    }
}

// Long lines counted plane by plane against the same counts row by row: the
// worst shape for rows, and lines of random magnitudes at random steps.
TEST(PairSteps, PlanesAgreeWithRowsOnLongLines) {
    const PairSteps worst(2147483647u, 1073493117, 1015708786);
    ASSERT_GT(worst.planes(), 0u);
    for (const uint64_t j :
         {uint64_t{1}, uint64_t{12345}, uint64_t{715827882}, uint64_t{2147483646u}}) {
        ASSERT_EQ(worst.count(j), worst.count_by_rows(j)) << j;
    }
    std::mt19937_64 rng(31);
    int by_planes = 0;
    for (int i = 0; i < 120; ++i) {
        const uint64_t l = (uint64_t{1} << 31) - rng() % (uint64_t{1} << (8 + i % 24));
        const uint64_t a = 1 + rng() % (l - 1), b = 1 + rng() % (l - 1);
        const PairSteps p(l, a, b);
        by_planes += p.planes() > 0 ? 1 : 0;
        for (int k = 0; k < 3; ++k) {
            const uint64_t j = 1 + rng() % l;
            ASSERT_EQ(p.count(j), p.count_by_rows(j)) << l << " " << a << " " << b << " step " << j;
        }
    }
    EXPECT_GT(by_planes, 20);
}

// With a pool, a long line whose count the planes would take long builds its
// corner cones at its first count and counts with them, as the planes do; a
// line whose slot later lines have taken counts by planes again, and a line
// the planes count quickly takes no slot.
TEST(PairSteps, CornerConesFromAPoolCountAsThePlanes) {
    static ConePool pool;  // too large for a thread's stack
    const PairSteps first(2147483647u, 1073493117, 1015708786, &pool);
    EXPECT_EQ(first.cone_pieces(), 0);  // nothing built before a count
    EXPECT_EQ(first.count(2147483647u), first.count_without_cones(2147483647u));
    EXPECT_EQ(first.cone_pieces(), 0);  // a whole period needs none
    std::mt19937_64 rng(7);
    for (int i = 0; i < 24; ++i) {
        const uint64_t j =
            i < 4 ? uint64_t{1} + static_cast<uint64_t>(i) * 715827882u : 1 + rng() % 2147483647u;
        ASSERT_EQ(first.count(j), first.count_without_cones(j)) << j;
    }
    for (int i = 0; i < 100000 && first.cone_pieces() == 0; ++i) first.prepare();
    ASSERT_GT(first.cone_pieces(), 0);
    EXPECT_EQ(first.count(1234567), first.count_without_cones(1234567));

    const PairSteps quick(2000000000u, 1300000001u, 700000003u, &pool);
    EXPECT_EQ(quick.count(1234567891u), quick.count_without_cones(1234567891u));
    EXPECT_EQ(quick.cone_pieces(), 0);

    for (uint64_t k = 0; k < 4; ++k) {  // four more lines take every slot
        const PairSteps later(2147483647u - k, 1518500249u, 1239850262u, &pool);
        ASSERT_EQ(later.count(987654321u), later.count_without_cones(987654321u));
        for (int i = 0; i < 100000 && later.cone_pieces() == 0; ++i) later.prepare();
        ASSERT_GT(later.cone_pieces(), 0);
        ASSERT_EQ(later.count(987654321u), later.count_without_cones(987654321u));
    }
    EXPECT_EQ(first.cone_pieces(), 0);
    EXPECT_EQ(first.count(1111111111u), first.count_without_cones(1111111111u));
}

}  // namespace
}  // namespace kmc::sim
