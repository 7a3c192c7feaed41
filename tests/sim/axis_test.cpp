// One axis on the card's clock: counters with 32-bit wrap, the actual
// position counting against the command direction, loads during a drive,
// and the times at which a counter crosses a compare value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "sim/axis.h"

namespace kmc::sim {
namespace {

Rates flat(double v) {
    Rates r;
    r.start = v;
    r.speed = v;
    return r;
}

// An axis's own drive with the counters it moves: each drive takes the
// counters over where they stand, as the card does.
struct Axis : AxisMotion {
    Counters k;

    void start(double t, int direction, const Drive& drive) {
        k.follow(moved(t), 0);
        AxisMotion::start(t, direction, drive);
    }
    int32_t command_pos(double t) const { return k.value(Counter::command, moved(t)); }
    int32_t actual_pos(double t) const { return k.value(Counter::actual, moved(t)); }
    void load(Counter c, double t, int32_t value) { k.load(c, moved(t), value); }
    void set_actual_reversed(double t, bool reversed) { k.set_reversed(moved(t), reversed); }
    double time_until(Counter c, double t, int32_t value, bool want, uint64_t* pulse) const {
        return AxisMotion::time_until(k, c, t, value, want, pulse);
    }
};

TEST(StepsUntil, CountsToTheFlipIncludingTheWrap) {
    struct Row {
        int32_t p;
        int step;
        int32_t c;
        bool want;
        uint64_t steps;
    };
    const std::vector<Row> rows = {
        {0, +1, 10, true, 10},
        {10, +1, 10, true, 0},
        {-3, +1, 2, true, 5},
        {INT32_MAX - 1, +1, 0, false, 2},  // past INT32_MAX to INT32_MIN
        {5, -1, 0, false, 6},
        {INT32_MIN, -1, 0, true, 1},  // INT32_MIN - 1 wraps to INT32_MAX
        {-5, -1, 0, true, (uint64_t{1} << 31) - 4},
        {0, +1, INT32_MIN, false, UINT64_MAX},  // everything is >= INT32_MIN
        {INT32_MIN, -1, INT32_MIN, false, 1},
        {INT32_MAX, +1, INT32_MIN, true, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(steps_until_at_least(static_cast<uint32_t>(r.p), r.step, r.c, r.want), r.steps)
            << r.p << " step " << r.step << " against " << r.c;
    }
}

TEST(AxisMotion, PositionsWrapInBothDirections) {
    Axis a;
    a.load(Counter::command, 0, INT32_MAX - 5);
    a.load(Counter::actual, 0, INT32_MIN + 2);
    a.start(1, +1, Drive::fixed(flat(1000), 10, false, 0));
    EXPECT_EQ(a.command_pos(1.0055), INT32_MAX);
    EXPECT_EQ(a.command_pos(1.0065), INT32_MIN);
    EXPECT_EQ(a.command_pos(2), INT32_MIN + 4);
    EXPECT_EQ(a.actual_pos(2), INT32_MIN + 12);

    a.start(2, -1, Drive::fixed(flat(1000), 20, false, 0));
    EXPECT_EQ(a.command_pos(3), INT32_MAX - 15);
    EXPECT_EQ(a.actual_pos(3), INT32_MAX - 7);  // INT32_MIN + 12 - 20
}

TEST(AxisMotion, ReversedActualAndLoadsDuringADrive) {
    Axis a;
    a.start(0, +1, Drive::continuous(flat(1000)));
    a.set_actual_reversed(0.1005, true);  // after 100 pulses
    EXPECT_EQ(a.actual_pos(0.2005), 0);   // +100, then -100
    EXPECT_EQ(a.command_pos(0.2005), 200);
    a.load(Counter::command, 0.2005, -7);
    a.load(Counter::actual, 0.2005, 50);
    EXPECT_EQ(a.command_pos(0.3005), 93);
    EXPECT_EQ(a.actual_pos(0.3005), -50);
    EXPECT_EQ(a.pulses(0.3005), 300u);
    a.sudden_stop(0.3005);
    EXPECT_FALSE(a.pulsing(0.3005));
    EXPECT_EQ(a.command_pos(100), 93);
    // Loads when idle.
    a.load(Counter::command, 200, 1);
    EXPECT_EQ(a.command_pos(201), 1);
}

TEST(AxisMotion, CompareCrossingTimes) {
    Axis a;
    a.load(Counter::command, 0, 1000);
    a.load(Counter::actual, 0, 1000);
    a.set_actual_reversed(0, true);
    a.start(2, +1, Drive::continuous(flat(1000)));
    uint64_t pulse = 0;
    // Command position reaches 5000 after 4,000 pulses, at 2 + 4 s.
    EXPECT_DOUBLE_EQ(a.time_until(Counter::command, 2, 5000, true, &pulse), 6);
    EXPECT_EQ(pulse, 4000u);
    // The actual position falls: below 900 after 101 pulses.
    EXPECT_DOUBLE_EQ(a.time_until(Counter::actual, 2, 900, false, &pulse), 2.101);
    // A fixed drive that ends before never gets there.
    a.sudden_stop(3);
    EXPECT_EQ(a.time_until(Counter::command, 3, 5000, true, nullptr), INF);

    // Stopping on a pulse: the end is that pulse's time, to the bit.
    Axis b;
    b.start(0.5, -1, Drive::continuous(flat(3000)));
    const double t = b.time_until(Counter::command, 0.6, -299, false, &pulse);
    b.stop_at_pulse(pulse);
    EXPECT_EQ(b.end_time(), t);
    EXPECT_TRUE(b.pulsing(std::nextafter(t, 0.0)));
    EXPECT_FALSE(b.pulsing(t));
    EXPECT_EQ(b.command_pos(t), -300);
    EXPECT_EQ(b.command_pos(std::nextafter(t, 0.0)), -299);
}

TEST(AxisMotion, EndTimesAreConsistentWithPulsing) {
    // Drive starts at awkward times: the end the axis reports is the one it
    // obeys, and the last pulse arrives exactly there.
    for (const double t0 : {0.1, 0.3, 1.0 / 3, 12345.678901}) {
        Axis a;
        Rates r;
        r.start = 700;
        r.speed = 9100;
        r.acc = 130000;
        r.dec = 70000;
        r.jerk = 3e6;
        a.start(t0, +1, Drive::fixed(r, 7777, false, 0));
        const double end = a.end_time();
        EXPECT_TRUE(a.pulsing(std::nextafter(end, 0.0)));
        EXPECT_EQ(a.command_pos(std::nextafter(end, 0.0)), 7776);
        EXPECT_FALSE(a.pulsing(end));
        EXPECT_EQ(a.command_pos(end), 7777);
        EXPECT_EQ(a.pulse_time(7777), end);
        a.dec_stop(end);  // too late: nothing changes
        EXPECT_EQ(a.end_time(), end);
    }
}

}  // namespace
}  // namespace kmc::sim
