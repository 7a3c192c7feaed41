// Points of Z^3 in a box of three linear forms, counted plane by plane,
// against every point of the box that is an image of one.
#include "sim/lattice_box.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

namespace kmc::sim {
namespace {

// The points t of the box that W maps a z of Z^3 to: adj(W) t a multiple
// of det(W) in each coordinate.
uint64_t by_points(const int64_t w[3][3], const int64_t* lo, const int64_t* hi) {
    int64_t adj[3][3];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
            adj[r][c] = w[r1][c1] * w[r2][c2] - w[r1][c2] * w[r2][c1];
        }
    }
    const int64_t det = w[0][0] * adj[0][0] + w[0][1] * adj[1][0] + w[0][2] * adj[2][0];
    uint64_t n = 0;
    for (int64_t t0 = lo[0]; t0 < hi[0]; ++t0) {
        for (int64_t t1 = lo[1]; t1 < hi[1]; ++t1) {
            for (int64_t t2 = lo[2]; t2 < hi[2]; ++t2) {
                bool in = true;
                for (int r = 0; r < 3 && in; ++r) {
                    in = (adj[r][0] * t0 + adj[r][1] * t1 + adj[r][2] * t2) % det == 0;
                }
                n += in ? 1 : 0;
            }
        }
    }
    return n;
}

// Small forms of every kind (sheared, nearly parallel, with zeros) and
// boxes with and without points, thin and wide.
TEST(LatticeBox, SmallFormsAgainstEveryPoint) {
    std::mt19937_64 rng(2615);
    auto pick = [&](int64_t lo, int64_t hi) {
        return lo + static_cast<int64_t>(rng() % static_cast<uint64_t>(hi - lo + 1));
    };
    int counted = 0;
    for (int i = 0; i < 3000; ++i) {
        int64_t w[3][3];
        for (auto& row : w) {
            for (int64_t& e : row) e = pick(-5, 5);
        }
        const int64_t det = w[0][0] * (w[1][1] * w[2][2] - w[1][2] * w[2][1]) -
                            w[0][1] * (w[1][0] * w[2][2] - w[1][2] * w[2][0]) +
                            w[0][2] * (w[1][0] * w[2][1] - w[1][1] * w[2][0]);
        if (det == 0) continue;
        int64_t lo[3], hi[3];
        double sides[3];
        for (int r = 0; r < 3; ++r) {
            lo[r] = pick(-12, 12);
            hi[r] = lo[r] + pick(0, 18);
            sides[r] = std::max<double>(1, static_cast<double>(hi[r] - lo[r]));
        }
        LatticeBox box;
        ASSERT_TRUE(box.init(w, sides)) << i;
        ASSERT_EQ(box.count(lo, hi), by_points(w, lo, hi)) << i;
        ++counted;
    }
    EXPECT_GT(counted, 2000);
}

// The forms of two axes' phases along a line (a step k and the two axes'
// wraps, as PairSteps counts them): every short line, every rectangle side
// and every step, against the walk.
TEST(LatticeBox, EveryShortLineAgainstItsSteps) {
    for (int64_t l = 2; l <= 22; ++l) {
        for (int64_t a = 1; a < l; ++a) {
            for (int64_t b = 1; b < l; ++b) {
                const int64_t w[3][3] = {{1, 0, 0}, {2 * a, -2 * l, 0}, {2 * b, 0, -2 * l}};
                const double sides[3] = {static_cast<double>(l), static_cast<double>(2 * a),
                                         static_cast<double>(2 * b)};
                LatticeBox box;
                ASSERT_TRUE(box.init(w, sides)) << l << " " << a << " " << b;
                uint64_t both = 0;
                for (int64_t j = 1; j <= l; ++j) {
                    // Step j moves an axis of magnitude m when (2 m j + L) mod 2L < 2m.
                    both += (2 * a * j + l) % (2 * l) < 2 * a && (2 * b * j + l) % (2 * l) < 2 * b;
                    const int64_t lo[3] = {1, -l, -l}, hi[3] = {j + 1, 2 * a - l, 2 * b - l};
                    ASSERT_EQ(box.count(lo, hi), both) << l << " " << a << " " << b << " " << j;
                }
            }
        }
    }
}

}  // namespace
}  // namespace kmc::sim
