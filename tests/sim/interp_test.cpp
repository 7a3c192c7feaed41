// A running interpolation of the simulated card: step times from the drive
// and the step weights, counters, crossings at their exact step, stops and
// stepping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "sim/interp.h"

namespace kmc::sim {
namespace {

Rates constant(double speed) {
    Rates r;
    r.start = r.speed = speed;
    return r;
}

// A path with the counters of its axes, which it takes over at its start.
struct Group {
    PathRun run;
    Path path;
    uint64_t w[3] = {1, 1, 1};
    Counters k[3];

    Group(const Path& p, const Drive& d, bool stepped = false, const uint64_t* weights = nullptr,
          int32_t x0 = 0, int32_t y0 = 0) {
        path = p;
        if (weights != nullptr)
            for (int i = 0; i < 3; ++i) w[i] = weights[i];
        PathGroup g;
        g.axes = p.axes();
        for (int i = 0; i < g.axes; ++i) g.axis[i] = i;
        const int32_t start[3] = {x0, y0, 0};
        for (int i = 0; i < 3; ++i) {
            k[i].load(Counter::command, 0, start[i]);
            k[i].load(Counter::actual, 0, start[i]);
        }
        k[1].set_reversed(0, true);
        run.start(1.0, p, g, w, d, stepped);
    }

    int32_t position(int gi, Counter c, double t) const { return k[gi].value(c, run.moved(gi, t)); }
    double time_until(int gi, Counter c, int32_t value, bool want, uint64_t from,
                      uint64_t* step) const {
        return run.time_until(gi, k[gi], c, value, want, from, step);
    }
};

Path line2(int32_t a, int32_t b) {
    const int32_t e[3] = {a, b, 0};
    return Path::line(2, e);
}

// Plain mode: every step takes the same time at constant speed; the counters
// follow the path, the actual one reversed where asked.
TEST(PathRun, PlainStepsAtTheDriveRate) {
    Group r(line2(1000, -400), Drive::continuous(constant(1000)));
    r.run.stop_at_step(r.path.steps());
    EXPECT_DOUBLE_EQ(r.run.end_time(), 2.0);
    EXPECT_EQ(r.run.steps(1.5), 500u);
    EXPECT_EQ(r.run.steps(1.4995), 499u);
    EXPECT_EQ(r.position(0, Counter::command, 1.5), 500);
    EXPECT_EQ(r.position(1, Counter::command, 1.5), -200);
    EXPECT_EQ(r.position(1, Counter::actual, 1.5), 200);
    EXPECT_EQ(r.position(0, Counter::command, 5.0), 1000);
    EXPECT_EQ(r.position(1, Counter::command, 5.0), -400);
    EXPECT_FALSE(r.run.running(2.0));
    EXPECT_TRUE(r.run.running(1.999));
    EXPECT_NEAR(r.run.axis_speed(1, 1.5), -400.0, 20.0);
}

// Constant vector speed: a diagonal step weighs 1.414 single steps, so a
// 45-degree line takes 1.414 times as long as an axis-parallel one.
TEST(PathRun, ConstantVectorSpeedWeighsDiagonalSteps) {
    const int32_t ranges[2] = {8000000, 11312000};
    uint64_t w[3], unit;
    path_weights(true, 2, ranges, w, &unit);
    EXPECT_EQ(w[0], 500u);
    EXPECT_EQ(w[1], 707u);
    Rates r = constant(1000.0 * static_cast<double>(unit));  // 1000 single steps/s
    Group diag(line2(1000, 1000), Drive::continuous(r), false, w);
    diag.run.stop_at_step(1000);
    EXPECT_NEAR(diag.run.end_time() - 1.0, 1.414, 1e-9);
    Group axial(line2(0, 1000), Drive::continuous(r), false, w);
    axial.run.stop_at_step(1000);
    EXPECT_NEAR(axial.run.end_time() - 1.0, 1.0, 1e-9);
    // Vector speed along the diagonal: sqrt(2) pulses per 1.414 ms.
    const double t = diag.run.step_time(600) - diag.run.step_time(100);
    EXPECT_NEAR(std::sqrt(2.0) * 500 / t, 1000.0 * std::sqrt(2.0) / 1.414, 1e-6);
}

// A compare crossing is found at the exact step where the counter passes
// the value, including the reversed actual counter and the 32-bit wrap.
TEST(PathRun, CrossingsAtTheirStep) {
    Group r(line2(1000, -400), Drive::continuous(constant(1000)), false, nullptr, 2147483000, 0);
    r.run.stop_at_step(r.path.steps());
    // Axis x: from 2147483000 up; >= 2147483100 after 100 steps.
    EXPECT_DOUBLE_EQ(r.time_until(0, Counter::command, 2147483100, true, 0, nullptr), 1.1);
    // It wraps to INT32_MIN after 648 steps: >= 2147483100 turns false.
    EXPECT_DOUBLE_EQ(r.time_until(0, Counter::command, 2147483100, false, 100, nullptr), 1.648);
    EXPECT_EQ(r.time_until(0, Counter::command, INT32_MIN, false, 0, nullptr), INF);
    // Axis y goes minus: command < -100 from step 252 (y = -101 there).
    const uint64_t at = r.path.next_cross(1, 0, -100);
    EXPECT_EQ(r.path.offset(1, at), -101);
    EXPECT_DOUBLE_EQ(r.time_until(1, Counter::command, -100, false, 0, nullptr),
                     r.run.step_time(at));
    // Its actual counter runs plus: >= 101 at the same step.
    EXPECT_DOUBLE_EQ(r.time_until(1, Counter::actual, 101, true, 0, nullptr), r.run.step_time(at));
}

TEST(PathRun, StopsEndThePathOnAWholeStep) {
    Rates acc;
    acc.start = 100;
    acc.speed = 10000;
    acc.acc = acc.dec = 20000;
    Group r(line2(100000, 3), Drive::continuous(acc));
    r.run.dec_stop(1.3);
    const double end = r.run.end_time();
    EXPECT_GT(end, 1.3);
    const uint64_t n = r.run.steps(end);
    EXPECT_EQ(r.run.steps(end + 10), n);
    EXPECT_LE(r.run.step_time(n), end);
    EXPECT_EQ(r.run.step_time(n + 1), INF);

    Group s(line2(100000, 3), Drive::continuous(acc));
    const uint64_t before = s.run.steps(1.2);
    s.run.sudden_stop(1.2);
    EXPECT_EQ(s.run.end_time(), 1.2);
    EXPECT_EQ(s.run.steps(9.0), before);
}

TEST(PathRun, SteppedPathWaitsForEachStep) {
    Group r(line2(3, 2), Drive{}, true);
    EXPECT_TRUE(r.run.running(100.0));
    EXPECT_EQ(r.run.steps(100.0), 0u);
    r.run.step_now(2.0);
    r.run.step_now(2.0);
    EXPECT_EQ(r.position(0, Counter::command, 2.0), 2);
    EXPECT_TRUE(r.run.running(2.0));
    r.run.step_now(3.0);
    EXPECT_EQ(r.position(0, Counter::command, 3.0), 3);
    EXPECT_EQ(r.position(1, Counter::command, 3.0), 2);
    EXPECT_FALSE(r.run.running(3.0));

    Group e(line2(3, 2), Drive{}, true);
    e.run.step_now(2.0);
    e.run.sudden_stop(2.5);  // WR5 <- 0, or a stop
    EXPECT_FALSE(e.run.running(2.5));
    EXPECT_EQ(e.run.steps(3.0), 1u);
}

}  // namespace
}  // namespace kmc::sim
