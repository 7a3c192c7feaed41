// The simulated card driven through the library: interpolation, stepping,
// triggers, latch, homing, manual mode and speed-profile moves, observed on
// the manual clock through the library's own readback and the simulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "kmc2615.h"
#include "kmc2615sim.h"

namespace {

class SimPaths : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(kmcsim_reset(), 0);
        ASSERT_EQ(kmcsim_add_card(1, 0, 0, 0x0000E001), 0);
        ASSERT_EQ(kmcsim_use_manual_clock(), 0);
        ASSERT_EQ(kmc2615_initial(), 1);
        set_vector_speed(0, 0);
    }

    static kmcsim_axis axis(int a) {
        kmcsim_axis s{};
        EXPECT_EQ(kmcsim_get_axis(0, a, &s), 0);
        return s;
    }
    static int32_t pos(int a) { return axis(a).command_pos; }
    static double now() {
        double t = 0;
        kmcsim_time(&t);
        return t;
    }
    static void advance(double s) { ASSERT_EQ(kmcsim_advance(s), 0); }
    // Constant speed v (pulses/s at range 8,000,000), no ramps.
    static void constant_speed(int a, int32_t v) {
        set_startv(0, a, v);
        set_speed(0, a, v);
    }
    static bool driving(int a) {
        int32_t s = -1;
        get_status(0, a, &s);
        return s != 0;
    }
    static int32_t inp_status() {
        int32_t s = -1;
        get_inp_status(0, &s);
        return s;
    }
    static int32_t inp_waiting() {
        int32_t s = -1;
        get_inp_status2(0, &s);
        return s;
    }
    // Runs until axis a stops (at most `limit` seconds), sampling the
    // group's positions every `dt`.
    struct Sample {
        double t;
        int32_t p[3];
    };
    static std::vector<Sample> run(int a, double dt, double limit,
                                   std::initializer_list<int> group) {
        std::vector<Sample> out;
        for (double t = 0; t < limit; t += dt) {
            Sample s{now(), {0, 0, 0}};
            int i = 0;
            for (int g : group) s.p[i++] = pos(g);
            out.push_back(s);
            if (!driving(a)) break;
            advance(dt);
        }
        return out;
    }
};

// ---------------------------------------------------------------------------
// Lines
// ---------------------------------------------------------------------------

// The perpendicular distance of a point from the line through 0 and e.
double line_distance(const double* p, const double* e, int n) {
    double ee = 0, pe = 0, pp = 0;
    for (int i = 0; i < n; ++i) {
        ee += e[i] * e[i];
        pe += p[i] * e[i];
        pp += p[i] * p[i];
    }
    return std::sqrt(std::max(0.0, pp - pe * pe / ee));
}

TEST_F(SimPaths, LinesReachTheirEndsCloseToTheIdealLine) {
    struct Case {
        int axes;
        int32_t end[3];
    };
    for (const Case& c : {Case{2, {30000, -12000, 0}}, Case{3, {-10000, 7000, 2999}}}) {
        for (int a = 1; a <= 3; ++a) constant_speed(a, 8000);
        for (int a = 1; a <= 3; ++a) set_command_pos(0, a, 0);
        if (c.axes == 2)
            inp_move2(0, 1, 2, c.end[0], c.end[1]);
        else
            inp_move3(0, 1, 2, 3, c.end[0], c.end[1], c.end[2]);
        EXPECT_EQ(inp_status(), 1);
        EXPECT_TRUE(driving(1) && driving(2));
        double worst = 0;
        double e[3] = {double(c.end[0]), double(c.end[1]), double(c.end[2])};
        for (const Sample& s : run(1, 0.0003, 10, {1, 2, 3})) {
            double p[3] = {double(s.p[0]), double(s.p[1]), double(s.p[2])};
            worst = std::max(worst, line_distance(p, e, c.axes));
        }
        EXPECT_LE(worst, 1.0);
        EXPECT_EQ(inp_status(), 0);
        for (int i = 0; i < c.axes; ++i) EXPECT_EQ(pos(i + 1), c.end[i]) << "axis " << i + 1;
        // 30,000 (10,000) steps at 8,000 steps/s.
        EXPECT_FALSE(driving(1));
    }
}

TEST_F(SimPaths, LineTakesItsStepsAtTheLeadAxisSpeed) {
    constant_speed(1, 1000);
    constant_speed(2, 7000);  // not the lead axis: no effect
    inp_move2(0, 2, 1, 500, 2000);
    advance(1.9995);
    EXPECT_TRUE(driving(2));
    EXPECT_EQ(pos(1), 1999);
    advance(0.001);
    EXPECT_EQ(pos(1), 2000);
    EXPECT_EQ(pos(2), 500);
    EXPECT_FALSE(driving(1));
    EXPECT_FALSE(driving(2));
}

// ---------------------------------------------------------------------------
// Arcs
// ---------------------------------------------------------------------------

TEST_F(SimPaths, QuarterArcAndFullCircle) {
    const int32_t r = 5000;
    constant_speed(1, 8000);
    // Counter-clockwise from angle 0 about (-r, 0) to the top of the circle.
    inp_ccw_arc(0, 1, 2, -r, r, -r, 0);
    double worst = 0;
    for (const Sample& s : run(1, 0.0002, 10, {1, 2}))
        worst = std::max(worst, std::fabs(std::hypot(s.p[0] + double(r), double(s.p[1])) - r));
    EXPECT_LE(worst, 1.0);
    EXPECT_LE(std::hypot(pos(1) + r, pos(2) - r), 1.0);

    set_command_pos(0, 1, 0);
    set_command_pos(0, 2, 0);
    inp_cw_arc(0, 1, 2, 0, 0, 0, r);
    worst = 0;
    int32_t lowest = 0;
    for (const Sample& s : run(1, 0.0002, 20, {1, 2})) {
        worst = std::max(worst, std::fabs(std::hypot(double(s.p[0]), s.p[1] - double(r)) - r));
        lowest = std::min(lowest, s.p[0]);
    }
    EXPECT_LE(worst, 1.0);
    EXPECT_EQ(lowest, -r) << "clockwise from the bottom goes left first";
    EXPECT_EQ(pos(1), 0);
    EXPECT_EQ(pos(2), 0);
}

// Vector speed on a circle at constant profile speed, from the positions
// over 20 ms: near 0 degrees the steps move one axis, near 45 degrees both.
// In plain mode every step takes the same time, so the diagonal stretch
// runs 1.414 times as fast; with constant vector speed a two-axis step
// takes 1.414 times as long, and the speed stays that of the axial steps.
TEST_F(SimPaths, VectorSpeedOfACircle) {
    const int32_t r = 20000;
    for (int mode : {0, 1}) {
        set_vector_speed(0, mode);
        set_command_pos(0, 1, 0);
        set_command_pos(0, 2, 0);
        constant_speed(1, 4000);
        inp_ccw_arc(0, 1, 2, 0, 0, -r, 0);  // from angle 0 about (-r, 0)
        auto window = [&] {
            const int32_t x0 = pos(1), y0 = pos(2);
            advance(0.02);
            return std::hypot(double(pos(1) - x0), double(pos(2) - y0)) / 0.02;
        };
        const double axial = window();
        while (pos(2) < pos(1) + r) advance(0.002);  // to 45 degrees
        const double diagonal = window();
        EXPECT_NEAR(axial, 4000, 40) << "mode " << mode;
        EXPECT_NEAR(diagonal, mode == 0 ? 4000 * std::sqrt(2.0) : 4000 * std::sqrt(2.0) / 1.414, 40)
            << "mode " << mode;
        sudden_stop(0, 1);
        EXPECT_EQ(inp_status(), 0);
    }
}

// ---------------------------------------------------------------------------
// Deceleration, stepping, stops
// ---------------------------------------------------------------------------

// With deceleration enabled a path ends at the start speed; without it,
// at the drive speed.
TEST_F(SimPaths, DecelerationAtTheEndOnlyWhileEnabled) {
    for (bool enabled : {false, true}) {
        set_command_pos(0, 1, 0);
        set_command_pos(0, 2, 0);
        set_startv(0, 1, 200);
        set_speed(0, 1, 4000);
        set_acc(0, 1, 200);  // 25,000 pulses/s^2
        if (enabled)
            inp_dec_enable(0);
        else
            inp_dec_disable(0);
        inp_move2(0, 1, 2, 6000, 1000);
        int32_t last = 0;
        while (driving(1)) {
            get_speed(0, 1, &last);
            advance(0.0005);
        }
        EXPECT_EQ(pos(1), 6000);
        if (enabled)
            EXPECT_LE(last, 260) << "ends at SV";
        else
            EXPECT_EQ(last, 4000) << "ends at V";
    }
}

TEST_F(SimPaths, SteppingByCommandAndBySignal) {
    inp_step_command2(0, 1, 2, 5, 3);
    EXPECT_EQ(inp_status(), 1);
    EXPECT_EQ(inp_waiting(), 1);
    advance(1.0);
    EXPECT_EQ(pos(1), 0) << "a stepped path does not run";
    inp_step_move(0);
    EXPECT_EQ(pos(1), 1);
    EXPECT_EQ(pos(2), 1);
    for (int i = 0; i < 4; ++i) inp_step_move(0);
    EXPECT_EQ(pos(1), 5);
    EXPECT_EQ(pos(2), 3);
    EXPECT_EQ(inp_status(), 0);
    EXPECT_EQ(inp_waiting(), 0);
    inp_step_move(0);
    EXPECT_EQ(pos(1), 5) << "no path, no step";

    inp_step_signal3(0, 1, 2, 3, 10, -10, 4);
    inp_step_move(0);
    EXPECT_EQ(pos(1), 5) << "a command does not step a signal-stepped path";
    for (int i = 0; i < 4; ++i) EXPECT_EQ(kmcsim_step_signal(0), 0);
    EXPECT_EQ(pos(1), 5 + 4);
    EXPECT_EQ(pos(2), 3 - 4);
    EXPECT_EQ(inp_waiting(), 1);
    inp_step_stop(0, 1);
    EXPECT_EQ(inp_status(), 0);
    EXPECT_EQ(inp_waiting(), 0);
    kmcsim_step_signal(0);
    EXPECT_EQ(pos(1), 9);
}

TEST_F(SimPaths, AStopOfAnyGroupAxisEndsThePath) {
    constant_speed(1, 1000);
    inp_move3(0, 1, 3, 4, 1000, 1000, -1000);
    advance(0.25);
    sudden_stop(0, 4);
    EXPECT_EQ(inp_status(), 0);
    for (int a : {1, 3, 4}) EXPECT_FALSE(driving(a));
    advance(1.0);
    EXPECT_EQ(pos(1), 250);
    EXPECT_EQ(pos(4), -250);
}

// A stop command to any axis of a running path ends the whole path: a
// decelerating stop once the path is down to its start speed, a sudden stop
// at once; the path then stays where it stopped. SV 100, V 1,000 steps/s,
// A 72 (9,000 steps/s^2): up in 0.1 s over 55 steps; a stop at 1.0005 s
// (step 955) comes down in 0.1 s over 55 steps more.
TEST_F(SimPaths, AStopCommandToAnyAxisEndsThePathWhereItStops) {
    struct Case {
        const char* what;
        int path;  // 2, 3: a line of so many axes; 0: a full circle
        int axis;  // the axis stopped
        bool sudden;
        bool dec_enabled;
        double end;
        int32_t steps;  // of axis 1
    };
    const Case cases[] = {
        {"line, lead axis", 2, 1, false, false, 1.1005, 1010},
        {"line, other axis", 2, 2, false, false, 1.1005, 1010},
        {"line, deceleration enabled", 2, 2, false, true, 1.1005, 1010},
        {"three-axis line, third axis", 3, 3, false, false, 1.1005, 1010},
        {"circle, second axis", 0, 2, false, false, 1.1005, 0},
        {"three-axis line, sudden", 3, 3, true, false, 1.0005, 955},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int a = 1; a <= 3; ++a) set_command_pos(0, a, 0);
        set_startv(0, 1, 100);
        set_speed(0, 1, 1000);
        set_acc(0, 1, 72);
        if (c.dec_enabled) {
            inp_dec_enable(0);
        } else {
            inp_dec_disable(0);
        }
        const double t0 = now();
        if (c.path == 2) inp_move2(0, 1, 2, 10000, 5000);
        if (c.path == 3) inp_move3(0, 1, 2, 3, 10000, 5000, -3000);
        if (c.path == 0) inp_cw_arc(0, 1, 2, 0, 0, 0, 20000);
        advance(1.0005);
        stop_axis(0, c.axis, c.sudden ? 0 : 1);
        if (!c.sudden) {
            advance(c.end - 1e-4 - (now() - t0));
            EXPECT_EQ(inp_status(), 1);
            EXPECT_TRUE(driving(1) && driving(c.axis));
            advance(2e-4);
        }
        EXPECT_EQ(inp_status(), 0);
        EXPECT_FALSE(driving(1) || driving(2) || driving(3));
        const kmcsim_axis a1 = axis(1), a2 = axis(2);
        if (c.path != 0) {
            EXPECT_EQ(a1.command_pos, c.steps);
            EXPECT_EQ(a2.command_pos, (c.steps + 1) / 2);
        }
        advance(30.0);  // long after the unstopped path would have ended
        EXPECT_EQ(pos(1), a1.command_pos);
        EXPECT_EQ(pos(2), a2.command_pos);
        EXPECT_EQ(axis(1).speed, 0.0);
    }
}

// Reversing the actual count of a path axis takes effect at once and holds
// after the path, as on a single-axis drive: 1,000 steps/s, reversed at
// step 250.
TEST_F(SimPaths, ReversingTheActualCountDuringAPath) {
    constant_speed(1, 1000);
    inp_move2(0, 1, 2, 1000, -500);
    advance(0.2505);
    EXPECT_EQ(axis(1).actual_pos, 250);
    EXPECT_EQ(axis(2).actual_pos, -125);
    set_actualcount_mode(0, 1, 1, 0, 0);
    set_actualcount_mode(0, 2, 1, 0, 0);
    advance(0.25);
    EXPECT_EQ(axis(1).actual_pos, 0);
    EXPECT_EQ(axis(2).actual_pos, 0);
    int32_t actual = 1;
    get_actual_pos(0, 1, &actual);
    EXPECT_EQ(actual, 0);
    advance(1.0);
    EXPECT_EQ(inp_status(), 0);
    EXPECT_EQ(pos(1), 1000);
    EXPECT_EQ(axis(1).actual_pos, -500);
    EXPECT_EQ(axis(2).actual_pos, 250);
    // Counting forward again from there.
    set_actualcount_mode(0, 1, 0, 0, 0);
    constant_speed(1, 1000);
    pmove(0, 1, 100);
    advance(0.5);
    EXPECT_EQ(axis(1).actual_pos, -400);
}

// The simulator reports a path axis's speed as the card's speed register
// does, at that instant: SV 1,000, V 4,000, A 100 (12,500 steps/s^2) on a
// line whose first axis is the longest; the second moves half as fast.
TEST_F(SimPaths, PathAxisSpeedIsTheInstantaneousSpeed) {
    set_startv(0, 1, 1000);
    set_speed(0, 1, 4000);
    set_acc(0, 1, 100);
    inp_move2(0, 1, 2, 100000, -50000);
    struct Case {
        double at;  // since the start
        double speed;
    };
    double t = 0;
    for (const Case& c : {Case{0.01, 1125}, Case{0.1, 2250}, Case{0.2399, 3998.75}, Case{0.5, 4000},
                          Case{1.0, 4000}}) {
        advance(c.at - t);
        t = c.at;
        int32_t reg = 0;
        get_speed(0, 1, &reg);
        EXPECT_EQ(reg, std::lround(c.speed)) << "at " << c.at;
        EXPECT_NEAR(axis(1).speed, c.speed, 1e-6) << "at " << c.at;
        EXPECT_NEAR(axis(2).speed, -c.speed / 2, 1e-6) << "at " << c.at;
    }
    dec_stop(0, 2);  // 4,000 down to 1,000 in 0.24 s
    advance(1e-6);
    EXPECT_NEAR(axis(1).speed, 4000 - 12500 * 1e-6, 1e-6);
    advance(0.12 - 1e-6);
    EXPECT_NEAR(axis(1).speed, 2500, 1e-6);
    EXPECT_NEAR(axis(2).speed, -1250, 1e-6);

    // On a circle the speed turns with the path: from angle 0, clockwise
    // about (-r, 0), the first steps move the second axis only.
    advance(1.0);
    set_command_pos(0, 1, 0);
    set_command_pos(0, 2, 0);
    constant_speed(1, 1000);
    inp_cw_arc(0, 1, 2, 0, 0, -20000, 0);
    advance(0.0005);
    EXPECT_NEAR(axis(1).speed, 0, 1e-9);
    EXPECT_NEAR(axis(2).speed, -1000, 1e-9);
}

// ---------------------------------------------------------------------------
// Triggers and latch
// ---------------------------------------------------------------------------

TEST_F(SimPaths, TrigEdgeStartsTwoAxes) {
    constant_speed(2, 1000);
    constant_speed(3, 2000);
    ASSERT_EQ(set_in_move2(0, 1, 2, 3, 0, 1000, -500, KMC_EVENT_IN_FALLING, KMC_OFF), 0);
    kmcsim_set_input_at(0, 1, KMCSIM_IN_TRIG, 0, 0.5);
    kmcsim_set_input_at(0, 1, KMCSIM_IN_TRIG, 1, 0.6);
    advance(0.4999);
    EXPECT_FALSE(driving(2));
    EXPECT_FALSE(driving(3));
    advance(0.0001);
    EXPECT_TRUE(driving(2));
    EXPECT_TRUE(driving(3));
    advance(0.01025);
    EXPECT_EQ(pos(2), 10);
    EXPECT_EQ(pos(3), -20);
    EXPECT_EQ(pos(1), 0);
    advance(2.0);
    EXPECT_EQ(pos(2), 1000);
    EXPECT_EQ(pos(3), -500);
}

TEST_F(SimPaths, CompareStopsAtTheExactCrossing) {
    constant_speed(1, 1000);
    constant_speed(2, 3000);
    ASSERT_EQ(
        set_comp_stop1(0, 1, 2, 500, KMC_COMPARE_REG1, KMC_COMPARE_REACHED, KMC_TRIGGER_AXIS_STOPS),
        0);
    continue_move(0, 1, KMC_DIR_PLUS);
    continue_move(0, 2, KMC_DIR_MINUS);
    advance(0.4995);
    EXPECT_TRUE(driving(1));
    EXPECT_EQ(pos(1), 499);
    advance(0.0005);
    EXPECT_FALSE(driving(1));
    EXPECT_FALSE(driving(2));
    advance(1.0);
    EXPECT_EQ(pos(1), 500);
    EXPECT_EQ(pos(2), -1500);
}

TEST_F(SimPaths, LatchOfFourAxesKeptThroughASecondEdge) {
    const int32_t v[4] = {1000, 2000, 3000, 4000};
    for (int a = 1; a <= 4; ++a) {
        constant_speed(a, v[a - 1]);
        continue_move(0, a, KMC_DIR_PLUS);
    }
    ASSERT_EQ(set_lock_position(0, 1, KMC_LATCH_COMMAND, KMC_EVENT_IN_RISING), 0);
    kmcsim_set_input_at(0, 1, KMCSIM_IN_TRIG, 0, 0.1);
    kmcsim_set_input_at(0, 1, KMCSIM_IN_TRIG, 1, 0.3);  // the rising edge
    kmcsim_set_input_at(0, 1, KMCSIM_IN_TRIG, 0, 0.5);
    kmcsim_set_input_at(0, 1, KMCSIM_IN_TRIG, 1, 0.7);  // a second one
    int32_t status = -1;
    advance(0.2999);
    get_lock_status(0, 2, &status);
    EXPECT_EQ(status, KMC_LATCH_NONE);
    advance(0.6);
    for (int a = 1; a <= 4; ++a) {
        int32_t p = 0;
        get_lock_status(0, a, &status);
        EXPECT_EQ(status, KMC_LATCH_DONE) << "axis " << a;
        get_lock_position(0, a, &p);
        EXPECT_EQ(p, static_cast<int32_t>(0.3 * v[a - 1])) << "axis " << a;
    }
}

// ---------------------------------------------------------------------------
// Homing
// ---------------------------------------------------------------------------

// Step 1 minus at V to STOP0, step 2 plus at the homing speed to STOP1,
// step 4 a fixed 200 pulses plus; positions cleared at the end. The set-up
// turns the input filters on at 32 us, so each sensor takes effect 32 us
// after it changes.
TEST_F(SimPaths, HomingRunsItsStepsAgainstTheSensors) {
    constant_speed(1, 2000);
    set_command_pos(0, 1, 5000);
    ASSERT_EQ(set_home_mode(0, 1, 100, KMC_HOME_LEVEL_LOW, KMC_HOME_LEVEL_LOW, KMC_HOME_STEP_UNUSED,
                            KMC_ON, KMC_HOME_DIR_MINUS, KMC_HOME_DIR_PLUS, 0, KMC_HOME_DIR_PLUS,
                            KMC_HOME_CLEAR_POS, 200),
              0);
    kmcsim_set_input_at(0, 1, KMCSIM_IN_STOP0, 0, 1.0);
    kmcsim_set_input_at(0, 1, KMCSIM_IN_STOP1, 0, 1.5003);
    home(0, 1);
    int32_t driving_now = 0, state = 0;
    advance(0.9995);
    EXPECT_EQ(pos(1), 5000 - 1999);
    advance(0.25);  // step 2 at 100 pulses/s since 1.000032
    get_home_status(0, 1, &driving_now, &state);
    EXPECT_EQ(driving_now, 1);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(pos(1), 3000 + 24);
    advance(0.3008);  // step 4 at 2,000 pulses/s since 1.500332
    EXPECT_EQ(pos(1), 3050 + 99);
    advance(1.0);
    get_home_status(0, 1, &driving_now, &state);
    EXPECT_EQ(driving_now, 0);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(pos(1), 0);
    EXPECT_EQ(axis(1).actual_pos, 0);
}

TEST_F(SimPaths, HomingThatMeetsALimit) {
    constant_speed(2, 1000);
    ASSERT_EQ(
        set_home_mode(0, 2, 50, KMC_HOME_LEVEL_LOW, KMC_HOME_STEP_UNUSED, KMC_HOME_STEP_UNUSED,
                      KMC_OFF, KMC_HOME_DIR_MINUS, 0, 0, 0, KMC_HOME_KEEP_POS, 0),
        0);
    kmcsim_set_input_at(0, 2, KMCSIM_IN_LMT_MINUS, 0, 0.3);
    home(0, 2);
    advance(1.0);
    int32_t driving_now = 1, state = 0, err = 0;
    get_home_status(0, 2, &driving_now, &state);
    EXPECT_EQ(driving_now, 0);
    EXPECT_EQ(state, KMC_HOME_STATE_ERROR);
    get_home_error(0, 2, &err);
    EXPECT_EQ(err & KMC_HOMEERR_LIMIT, KMC_HOMEERR_LIMIT);
    EXPECT_EQ(pos(2), -300);
    clear_home_error(0, 2);
    get_home_status(0, 2, &driving_now, &state);
    EXPECT_EQ(state, KMC_HOME_STATE_OK);
    get_home_error(0, 2, &err);
    EXPECT_EQ(err & KMC_HOMEERR_LIMIT, 0);
}

// A stop command ends the homing even while step 1 is already decelerating
// on its input, with the error but not the limit bit, and the axis stays
// where the stop leaves it. Step 1 minus at up to V 2,000 (SV 100,
// 1,250 pulses/s^2) finds STOP0 at 0.5 s, seen 32 us later through the
// filter set up by set_home_mode, at 725.04 pulses/s: down to SV 0.500032 s
// later.
TEST_F(SimPaths, AStopCommandEndsHomingDuringItsFirstDeceleration) {
    struct Case {
        bool sudden;
        double end;
    };
    for (const Case& c : {Case{false, 1.000064}, Case{true, 0.55}}) {
        SCOPED_TRACE(c.sudden ? "sudden stop" : "decelerating stop");
        kmcsim_reset();
        kmcsim_add_card(1, 0, 0, 0x0000E001);
        ASSERT_EQ(kmc2615_initial(), 1);
        set_startv(0, 1, 100);
        set_speed(0, 1, 2000);
        set_acc(0, 1, 10);
        ASSERT_EQ(set_home_mode(0, 1, 50, 0, 0, -1, 0, 1, 0, 0, 0, 1, 0), 0);
        kmcsim_set_input_at(0, 1, KMCSIM_IN_STOP0, 0, 0.5);
        home(0, 1);
        advance(0.55);
        stop_axis(0, 1, c.sudden ? 0 : 1);
        int32_t driving_now = 0, state = 0, err = -1;
        if (!c.sudden) {
            advance(c.end - 1e-5 - now());
            get_home_status(0, 1, &driving_now, &state);
            EXPECT_EQ(driving_now, 1);
            advance(2e-5);
        }
        get_home_status(0, 1, &driving_now, &state);
        EXPECT_EQ(driving_now, 0);
        EXPECT_EQ(state, 1) << "ended with the error";
        get_home_error(0, 1, &err);
        EXPECT_EQ(err & 0x40, 0) << "not on a limit";
        const int32_t stopped = pos(1);
        advance(2.0);
        EXPECT_EQ(pos(1), stopped) << "no step 2";
        EXPECT_FALSE(driving(1));
    }
}

// The step's own input, set up as a stop condition as well, stops the step
// as it completes it: a homing of step 1 alone ends without the error.
TEST_F(SimPaths, HomingInputThatIsAlsoAStopConditionCompletesItsStep) {
    constant_speed(1, 2000);
    ASSERT_EQ(set_home_mode(0, 1, 50, 0, -1, -1, 0, 1, 0, 0, 0, 1, 0), 0);
    set_stop0_mode(0, 1, 1, 0);  // STOP0 low also stops the axis
    kmcsim_set_input_at(0, 1, KMCSIM_IN_STOP0, 0, 0.5);
    home(0, 1);
    advance(0.6);
    int32_t driving_now = 1, state = 1;
    get_home_status(0, 1, &driving_now, &state);
    EXPECT_EQ(driving_now, 0);
    EXPECT_EQ(state, 0) << "no error";
    EXPECT_EQ(pos(1), -1000);
}

// ---------------------------------------------------------------------------
// Manual modes
// ---------------------------------------------------------------------------

TEST_F(SimPaths, HandwheelInContinuousAndFixedMode) {
    manual_continue(0, 1);
    kmcsim_handwheel(0, 1, 5);
    EXPECT_EQ(pos(1), 5);
    kmcsim_handwheel(0, 1, -3);
    EXPECT_EQ(pos(1), 2);

    constant_speed(1, 1000);
    manual_pmove(0, 1, 300);
    kmcsim_handwheel(0, 1, 1);
    EXPECT_TRUE(driving(1));
    advance(0.1);
    kmcsim_handwheel(0, 1, -1);  // ignored while the drive runs
    advance(0.5);
    EXPECT_EQ(pos(1), 302);
    kmcsim_handwheel(0, 1, -2);
    advance(0.5);
    EXPECT_EQ(pos(1), 2);
    manual_disable(0, 1);
    kmcsim_handwheel(0, 1, 4);
    EXPECT_EQ(pos(1), 2);
}

// ---------------------------------------------------------------------------
// Speed-profile moves
// ---------------------------------------------------------------------------

TEST_F(SimPaths, SymmetryMoveReachesItsSpeedInItsAccelerationTime) {
    symmetry_relative_move(0, 1, 100000, 100, 1100, 0.1, 0, 0);
    int32_t v = 0;
    advance(0.05);
    get_speed(0, 1, &v);
    EXPECT_NEAR(v, 600, 1);
    advance(0.0499);
    get_speed(0, 1, &v);
    EXPECT_LT(v, 1100);
    EXPECT_GT(v, 1095);
    advance(0.0002);
    get_speed(0, 1, &v);
    EXPECT_EQ(v, 1100);
    EXPECT_NEAR(pos(1), 60, 1) << "mean speed 600 over 0.1 s";
}

}  // namespace
