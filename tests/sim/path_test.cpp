// Interpolation paths of the simulated card: the raster of lines and arcs,
// checked step by step against the ideal geometry, and the direct forms
// (positions, step counts, costs, crossings) against a walk of the steps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <vector>

#include "sim/path.h"

namespace kmc::sim {
namespace {

constexpr uint64_t NONE_AFTER = 1;  // next_* give steps() + NONE_AFTER for none

// Everything a walk of the steps gives, for comparison with the direct forms.
struct Walk {
    std::vector<PathPoint> points;
    std::vector<int> moved;  // moved[j]: axes moved by step j (moved[0] = 0)
};

Walk walk(const Path& p) {
    Walk w;
    w.points.reserve(p.steps() + 1);
    w.moved.reserve(p.steps() + 1);
    w.moved.push_back(0);
    w.points.push_back(p.at(0));
    for (uint64_t j = 1; j <= p.steps(); ++j) {
        PathPoint q = p.at(j);
        int k = 0;
        for (int i = 0; i < p.axes(); ++i) {
            int64_t d = q.v[i] - w.points.back().v[i];
            EXPECT_LE(std::llabs(d), 1) << "axis " << i << " jumps at step " << j;
            k += d != 0 ? 1 : 0;
        }
        EXPECT_GE(k, 1) << "step " << j << " moves nothing";
        w.points.push_back(q);
        w.moved.push_back(k);
    }
    return w;
}

// Counts, costs and steps_within against the walk, in order and at random.
void check_counts(Path& p, const Walk& w) {
    const uint64_t weights[3] = {1000, 1414, 1732};
    std::vector<StepCounts> run(p.steps() + 1);
    uint64_t cost = 0;
    for (uint64_t j = 0; j <= p.steps(); ++j) {
        if (j > 0) {
            run[j] = run[j - 1];
            ++run[j].moved[w.moved[j] - 1];
            cost += weights[w.moved[j] - 1];
            ASSERT_EQ(p.moved(j), w.moved[j]) << "step " << j;
        }
        StepCounts c = p.counts(j);
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(c.moved[k], run[j].moved[k]) << "k " << k + 1 << " j " << j;
        ASSERT_EQ(p.cost(j, weights), cost);
        // The largest j within a budget: exactly at a step's cost, and one below.
        ASSERT_EQ(p.steps_within(cost, weights), j);
        if (j > 0) {
            ASSERT_EQ(p.steps_within(cost - 1, weights), j - 1);
        }
    }
    // Backwards, as a card asked for an earlier step would.
    for (uint64_t j = p.steps() + 1; j-- > 0;) {
        if (j % 7 != 0 && j != p.steps()) continue;
        StepCounts c = p.counts(j);
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(c.moved[k], run[j].moved[k]) << "k " << k + 1 << " j " << j;
    }
}

// next_cross and next_move against the walk, for every start step of a
// sample and every threshold around the path's range.
void check_crossings(const Path& p, const Walk& w) {
    const uint64_t stride = p.steps() / 40 + 1;
    for (int axis = 0; axis < p.axes(); ++axis) {
        int64_t lo = p.min_offset(axis), hi = p.max_offset(axis);
        int64_t seen_lo = 0, seen_hi = 0;
        for (const PathPoint& q : w.points) {
            seen_lo = std::min(seen_lo, q.v[axis]);
            seen_hi = std::max(seen_hi, q.v[axis]);
        }
        ASSERT_EQ(lo, seen_lo);
        ASSERT_EQ(hi, seen_hi);
        for (uint64_t from = 0; from <= p.steps(); from += stride) {
            for (int64_t thr = lo - 1; thr <= hi + 1; thr += (hi - lo) / 16 + 1) {
                uint64_t expect = p.steps() + NONE_AFTER;
                bool above = w.points[from].v[axis] >= thr;
                for (uint64_t j = from + 1; j <= p.steps(); ++j)
                    if ((w.points[j].v[axis] >= thr) != above) {
                        expect = j;
                        break;
                    }
                ASSERT_EQ(p.next_cross(axis, from, thr), expect)
                    << "axis " << axis << " from " << from << " threshold " << thr;
            }
            for (int dir : {-1, 1}) {
                uint64_t expect = p.steps() + NONE_AFTER;
                for (uint64_t j = from + 1; j <= p.steps(); ++j)
                    if (w.points[j].v[axis] - w.points[j - 1].v[axis] == dir) {
                        expect = j;
                        break;
                    }
                ASSERT_EQ(p.next_move(axis, from, dir), expect)
                    << "axis " << axis << " from " << from << " dir " << dir;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Lines
// ---------------------------------------------------------------------------

struct LineCase {
    int axes;
    int32_t end[3];
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.axes << " axes to (" << c.end[0] << ", " << c.end[1] << ", " << c.end[2] << ")";
}

class LineRaster : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineRaster, StepsEndAndDeviation) {
    const LineCase& c = GetParam();
    Path p = Path::line(c.axes, c.end);
    uint64_t longest = 0;
    for (int i = 0; i < c.axes; ++i)
        longest = std::max<uint64_t>(longest, static_cast<uint64_t>(std::llabs(c.end[i])));
    ASSERT_EQ(p.steps(), longest);
    Walk w = walk(p);
    // Every axis ends exactly at its end point.
    for (int i = 0; i < c.axes; ++i) EXPECT_EQ(w.points.back().v[i], c.end[i]);
    // The longest axis moves every step; every point lies within half a
    // pulse, per axis, of the ideal point at the same fraction of the path.
    double worst = 0;
    for (uint64_t j = 0; j <= p.steps(); ++j) {
        double f = static_cast<double>(j) / static_cast<double>(longest);
        double d2 = 0;
        for (int i = 0; i < c.axes; ++i) {
            double d = static_cast<double>(w.points[j].v[i]) - f * c.end[i];
            ASSERT_LE(std::fabs(d), 0.5 + 1e-9) << "axis " << i << " step " << j;
            d2 += d * d;
        }
        worst = std::max(worst, d2);
        if (j > 0) {
            bool longest_moved = false;
            for (int i = 0; i < c.axes; ++i)
                if (static_cast<uint64_t>(std::llabs(c.end[i])) == longest)
                    longest_moved |= w.points[j].v[i] != w.points[j - 1].v[i];
            ASSERT_TRUE(longest_moved) << "step " << j;
        }
    }
    EXPECT_LT(std::sqrt(worst), 1.0);
    check_counts(p, w);
    check_crossings(p, w);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineRaster,
    ::testing::Values(LineCase{2, {1000, 500, 0}}, LineCase{2, {-1000, 333, 0}},
                      LineCase{2, {7, -1000, 0}}, LineCase{2, {500, 500, 0}},
                      LineCase{2, {-640, -641, 0}}, LineCase{2, {0, 37, 0}}, LineCase{2, {1, 1, 0}},
                      LineCase{3, {1000, 700, 300}}, LineCase{3, {-999, 1000, -1}},
                      LineCase{3, {300, -700, 1000}}, LineCase{3, {1000, 1000, 999}},
                      LineCase{3, {500, 500, 1000}}, LineCase{3, {0, 800, -800}},
                      LineCase{3, {0, 0, -5}}, LineCase{3, {997, 991, 983}},
                      LineCase{3, {4093, -2047, 1023}}));

// A long line whose two shorter axes move independently, asked in any
// order: far ahead, back, near, within budgets, against a walk of every
// step.
TEST(LinePath, IndependentShorterAxesInAnyOrder) {
    const int32_t ends[3] = {-100000, 70001, 29999};
    Path p = Path::line(3, ends);
    Walk w = walk(p);
    std::vector<uint64_t> both(p.steps() + 1, 0), cost(p.steps() + 1, 0);
    const uint64_t weights[3] = {500, 707, 866};
    for (uint64_t j = 1; j <= p.steps(); ++j) {
        both[j] = both[j - 1] + (w.moved[j] == 3 ? 1 : 0);
        cost[j] = cost[j - 1] + weights[w.moved[j] - 1];
    }
    uint64_t x = 12345;
    for (int i = 0; i < 3000; ++i) {
        x = x * 6364136223846793005u + 1442695040888963407u;
        const uint64_t j = (i % 3 == 0)
                               ? (x >> 33) % (p.steps() + 1)
                               : std::min<uint64_t>(p.steps(), (i * 37) % 1000 + 99000 * (i % 2));
        ASSERT_EQ(p.counts(j).moved[2], both[j]) << "step " << j << " ask " << i;
        const uint64_t budget = cost[j] + (x >> 60);  // within the next step
        ASSERT_EQ(p.steps_within(budget, weights), j) << "budget " << budget << " ask " << i;
    }
}

TEST(LinePath, ZeroLengthHasNoSteps) {
    const int32_t zero[3] = {0, 0, 0};
    Path p = Path::line(3, zero);
    EXPECT_EQ(p.steps(), 0u);
    EXPECT_EQ(p.at(5).v[0], 0);
    EXPECT_EQ(p.next_cross(0, 0, 1), 1u);
}

// The extremes of a 32-bit end point: exact ends, in-range arithmetic, and
// sampled points within half a pulse (without walking 2^31 steps).
TEST(LinePath, ExtremeEndPoints) {
    const int32_t ends[3] = {std::numeric_limits<int32_t>::min(),
                             std::numeric_limits<int32_t>::max(), -1234567891};
    Path p = Path::line(3, ends);
    ASSERT_EQ(p.steps(), 2147483648u);
    PathPoint e = p.at(p.steps());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(e.v[i], ends[i]);
    for (uint64_t j : {uint64_t{1}, uint64_t{12345}, uint64_t{1} << 30, p.steps() - 1}) {
        PathPoint q = p.at(j);
        for (int i = 0; i < 3; ++i) {
            long double ideal = static_cast<long double>(ends[i]) * j / p.steps();
            EXPECT_LE(std::fabs(static_cast<long double>(q.v[i]) - ideal), 0.5L) << i << " " << j;
        }
    }
    const uint64_t w[3] = {1, 1, 1};
    EXPECT_EQ(p.cost(1000, w), 1000u);
}

// ---------------------------------------------------------------------------
// Arcs
// ---------------------------------------------------------------------------

struct ArcCase {
    bool cw;
    int32_t end_x, end_y, centre_x, centre_y;
};

// The circle point nearest to the end (relative to the start), in start
// coordinates.
void nearest_on_circle(const ArcCase& c, double& x, double& y) {
    double ex = static_cast<double>(c.end_x) - c.centre_x,
           ey = static_cast<double>(c.end_y) - c.centre_y;
    double r = std::hypot(static_cast<double>(c.centre_x), static_cast<double>(c.centre_y));
    double len = std::hypot(ex, ey);
    x = c.centre_x + r * ex / len;
    y = c.centre_y + r * ey / len;
}

void check_arc(const ArcCase& c) {
    SCOPED_TRACE(::testing::Message()
                 << (c.cw ? "cw" : "ccw") << " end (" << c.end_x << ", " << c.end_y << ") centre ("
                 << c.centre_x << ", " << c.centre_y << ")");
    Path p = Path::arc(c.cw, c.end_x, c.end_y, c.centre_x, c.centre_y);
    Walk w = walk(p);
    const double r = std::hypot(static_cast<double>(c.centre_x), static_cast<double>(c.centre_y));
    double worst = 0;
    for (uint64_t j = 0; j <= p.steps(); ++j) {
        double x = static_cast<double>(w.points[j].v[0]) - c.centre_x;
        double y = static_cast<double>(w.points[j].v[1]) - c.centre_y;
        worst = std::max(worst, std::fabs(std::hypot(x, y) - r));
        if (j > 0) {  // the direction of travel, from the cross product
            double px = static_cast<double>(w.points[j - 1].v[0]) - c.centre_x;
            double py = static_cast<double>(w.points[j - 1].v[1]) - c.centre_y;
            double cross = px * y - py * x;
            ASSERT_TRUE(c.cw ? cross <= 0 : cross >= 0) << "step " << j << " goes backwards";
        }
    }
    EXPECT_LE(worst, 0.5) << "a point strays from the circle";
    const bool full = c.end_x == 0 && c.end_y == 0;
    if (full) {
        EXPECT_EQ(p.steps(), p.circle_points());
        EXPECT_EQ(w.points.back().v[0], 0);
        EXPECT_EQ(w.points.back().v[1], 0);
    } else {
        double nx, ny;
        nearest_on_circle(c, nx, ny);
        double dx = static_cast<double>(w.points.back().v[0]) - nx;
        double dy = static_cast<double>(w.points.back().v[1]) - ny;
        EXPECT_LT(std::hypot(dx, dy), 1.0)
            << "ends at (" << w.points.back().v[0] << ", " << w.points.back().v[1] << ")";
        // No raster point of the circle is nearer to that circle point.
        Path circle = Path::arc(c.cw, 0, 0, c.centre_x, c.centre_y);
        double best = std::numeric_limits<double>::max();
        if (circle.steps() <= 100000)
            for (uint64_t j = 0; j < circle.steps(); ++j) {
                PathPoint q = circle.at(j);
                best = std::min(best, std::hypot(q.v[0] - nx, q.v[1] - ny));
            }
        if (best != std::numeric_limits<double>::max()) {
            EXPECT_DOUBLE_EQ(std::hypot(dx, dy), best);
        }
    }
    check_counts(p, w);
    if (p.steps() <= 20000) check_crossings(p, w);
}

void PrintTo(const ArcCase& c, std::ostream* os) {
    *os << (c.cw ? "cw" : "ccw") << " to (" << c.end_x << ", " << c.end_y << ") about ("
        << c.centre_x << ", " << c.centre_y << ")";
}

class ArcRaster : public ::testing::TestWithParam<ArcCase> {};

TEST_P(ArcRaster, OnTheCircleToTheNearestEnd) {
    check_arc(GetParam());
    ArcCase other = GetParam();
    other.cw = !other.cw;
    check_arc(other);
}

INSTANTIATE_TEST_SUITE_P(
    Arcs, ArcRaster,
    ::testing::Values(
        // Quarter arcs from the four half-axes (x right, y up).
        ArcCase{false, -1000, 1000, -1000, 0}, ArcCase{true, -1000, -1000, -1000, 0},
        ArcCase{false, -1000, -1000, 0, -1000}, ArcCase{true, 1000, -1000, 0, -1000},
        // Full circles, among them starts at 45 degrees and odd radii.
        ArcCase{false, 0, 0, -1000, 0}, ArcCase{true, 0, 0, 700, 700}, ArcCase{false, 0, 0, 3, 4},
        ArcCase{true, 0, 0, -1, 0}, ArcCase{false, 0, 0, 1, 1}, ArcCase{false, 0, 0, 2, 1},
        ArcCase{true, 0, 0, 12345, -6789},
        // Ends off the circle, inside and outside, and near the start.
        ArcCase{false, 10, 10, 500, 0}, ArcCase{true, 0, 1900, 0, 1000},
        ArcCase{false, -3000, 50, -700, 300}, ArcCase{true, 1, 0, 0, 100},
        ArcCase{false, 1, 0, 0, 100}, ArcCase{true, 5, -5, 0, -1000}));

// Every circle of small radius, from several starts: closed, on the circle,
// the start on the raster, counts and costs as walked.
TEST(ArcPath, EverySmallCircleIsClosed) {
    for (int32_t cx = -12; cx <= 12; ++cx)
        for (int32_t cy = 0; cy <= 12; ++cy) {
            if (cx == 0 && cy == 0) continue;
            check_arc(ArcCase{(cx + cy) % 2 == 0, 0, 0, cx, cy});
            if (HasFailure()) return;
        }
}

TEST(ArcPath, CentreAtTheStartHasNoSteps) {
    Path p = Path::arc(false, 10, 10, 0, 0);
    EXPECT_EQ(p.steps(), 0u);
    EXPECT_EQ(p.at(0).v[0], 0);
    const uint64_t w[3] = {1, 2, 3};
    EXPECT_EQ(p.cost(0, w), 0u);
    EXPECT_EQ(p.steps_within(100, w), 0u);
    EXPECT_EQ(p.next_cross(0, 0, 1), 1u);
    EXPECT_EQ(p.next_move(1, 0, 1), 1u);
    EXPECT_EQ(p.min_offset(0), 0);
}

TEST(ArcPath, LargeFullCircle) {
    check_arc(ArcCase{false, 0, 0, 100000, 0});
}

// Radii beyond 2^31: offsets beyond the 32-bit range, exact closure.
TEST(ArcPath, ExtremeRadius) {
    const int32_t m = std::numeric_limits<int32_t>::min();
    Path p = Path::arc(true, 0, 0, m, m);
    const uint64_t n = p.steps();
    ASSERT_EQ(n, p.circle_points());
    EXPECT_EQ(p.at(n).v[0], 0);
    EXPECT_EQ(p.at(n).v[1], 0);
    const double r = std::hypot(static_cast<double>(m), static_cast<double>(m));
    for (uint64_t j : {uint64_t{1}, n / 7, n / 3, n / 2 + 11, n - 1}) {
        PathPoint q = p.at(j);
        double x = static_cast<double>(q.v[0]) - m, y = static_cast<double>(q.v[1]) - m;
        EXPECT_LE(std::fabs(std::hypot(x, y) - r), 0.5 + 1e-6) << j;
        EXPECT_LE(p.moved(j), 2);
    }
    // Half way round a circle through the origin: the far side of the centre.
    EXPECT_EQ(p.at(n / 2).v[0], 2 * static_cast<int64_t>(m));
    EXPECT_EQ(p.at(n / 2).v[1], 2 * static_cast<int64_t>(m));
    const uint64_t w[3] = {1, 2, 3};
    EXPECT_EQ(p.cost(n, w), p.counts(n).moved[0] + 2 * p.counts(n).moved[1]);
}

}  // namespace
}  // namespace kmc::sim
