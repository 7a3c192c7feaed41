// The simulated card as an application sees it: only the library's exported
// functions and the simulator's interface, on the manual clock. Each test
// checks a figure against its analytic value, looking just before and just
// after the edge where it changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "kmc2615.h"
#include "kmc2615sim.h"

namespace {

// The typical parameters: range 8,000,000 (1 pulse/s per speed unit), SV
// 1,000, V 8,000, A 1,000 (125,000 pulses/s^2). A ramp from SV to V takes
// 0.056 s over 252 pulses.
constexpr int32_t SV = 1000;
constexpr int32_t V = 8000;
constexpr int32_t A = 1000;
constexpr double ACC = 125.0 * A;
constexpr double T_RAMP = (V - SV) / ACC;
constexpr double X_RAMP = (SV + V) / 2.0 * T_RAMP;
constexpr double EDGE = 1e-6;  // looking just before and just after an edge

class SimCard : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(kmcsim_reset(), 0);  // manual clock at 0
        ASSERT_EQ(kmcsim_add_card(1, 0, 0, 0x0000E001), 0);
        ASSERT_EQ(kmc2615_initial(), 1);
    }

    static double now() {
        double t = -1;
        EXPECT_EQ(kmcsim_time(&t), 0);
        return t;
    }
    static void advance(double seconds) { ASSERT_EQ(kmcsim_advance(seconds), 0); }
    static void until(double t) { advance(t - now()); }

    static void typical(int32_t axis) {
        ASSERT_EQ(set_startv(0, axis, SV), 0);
        ASSERT_EQ(set_speed(0, axis, V), 0);
        ASSERT_EQ(set_acc(0, axis, A), 0);
    }
    static int32_t status(int32_t axis) {
        int32_t s = -1;
        EXPECT_EQ(get_status(0, axis, &s), 0);
        return s;
    }
    static int32_t stopdata(int32_t axis) {
        int32_t s = -1;
        EXPECT_EQ(get_stopdata(0, axis, &s), 0);
        return s;
    }
    static int32_t position(int32_t axis) {
        int32_t p = 0;
        EXPECT_EQ(get_command_pos(0, axis, &p), 0);
        return p;
    }
    static int32_t speed(int32_t axis) {
        int32_t v = -1;
        EXPECT_EQ(get_speed(0, axis, &v), 0);
        return v;
    }
    static int32_t ad(int32_t axis) {
        int32_t a = -1;
        EXPECT_EQ(get_ad(0, axis, &a), 0);
        return a;
    }
    static kmcsim_axis state(int32_t axis) {
        kmcsim_axis s{};
        EXPECT_EQ(kmcsim_get_axis(0, axis, &s), 0);
        return s;
    }
    static void input(int32_t axis, int in, int level) {
        ASSERT_EQ(kmcsim_set_input(0, axis, in, level), 0);
    }
};

// The trapezoid of the typical request, 10,000 pulses.
constexpr double T_TYPICAL = 2 * T_RAMP + (10000 - 2 * X_RAMP) / V;

TEST_F(SimCard, TypicalRequestTakesTheTrapezoidsTime) {
    ASSERT_EQ(set_pulse_mode(0, 1, 1, 0, 0), 0);
    ASSERT_EQ(set_limit_mode(0, 1, 0, 0), 0);
    typical(1);
    ASSERT_EQ(pmove(0, 1, 10000), 0);
    int polls = 0;
    while (status(1) != 0 && polls < 10000) {
        advance(0.001);
        ++polls;
    }
    EXPECT_EQ(position(1), 10000);
    EXPECT_EQ(polls, static_cast<int>(std::ceil(T_TYPICAL / 0.001)));

    // Again, looking at the edge itself.
    const double t0 = now();
    ASSERT_EQ(pmove(0, 1, -10000), 0);
    until(t0 + T_TYPICAL - EDGE);
    EXPECT_NE(status(1), 0);
    EXPECT_EQ(position(1), 1);  // the last pulse is still to come
    until(t0 + T_TYPICAL + EDGE);
    EXPECT_EQ(status(1), 0);
    EXPECT_EQ(position(1), 0);
    EXPECT_EQ(stopdata(1), 0);
}

TEST_F(SimCard, ShortMoveRunsATriangle) {
    typical(2);
    ASSERT_EQ(set_dec1_mode(0, 2, 1), 0);  // own deceleration, D = A / 2
    ASSERT_EQ(set_dec(0, 2, A / 2), 0);
    const int32_t n = 300;
    // Peak: (vp^2 - SV^2) (1 / 2a + 1 / 2d) = n.
    const double d = ACC / 2;
    const double vp = std::sqrt(SV * SV + 2.0 * n * ACC * d / (ACC + d));
    const double t_up = (vp - SV) / ACC;
    const double t_end = t_up + (vp - SV) / d;
    ASSERT_EQ(pmove(0, 2, n), 0);
    until(t_up);
    EXPECT_NEAR(speed(2), vp, 1);
    EXPECT_LT(speed(2), V);
    until(t_end - EDGE);
    EXPECT_NE(status(2), 0);
    EXPECT_EQ(position(2), n - 1);
    EXPECT_NEAR(speed(2), SV, 1);
    until(t_end + EDGE);
    EXPECT_EQ(status(2), 0);
    EXPECT_EQ(position(2), n);
}

TEST_F(SimCard, SCurveKeepsItsBoundsAndEndsAtStartSpeed) {
    typical(3);
    ASSERT_EQ(set_ad_mode(0, 3, 1), 0);
    const int32_t k = 500;  // jerk 62,500,000 / 500 = 125,000 pulses/s^3
    ASSERT_EQ(set_acac(0, 3, k), 0);
    const double jerk = 62500000.0 / k;
    // dv = 7,000 < A^2 / jerk: triangular acceleration, peak sqrt(dv jerk),
    // each ramp 2 sqrt(dv / jerk) long, covering its mean speed times that.
    const double dv = V - SV;
    ASSERT_LT(dv, ACC * ACC / jerk);
    const double t_ramp = 2 * std::sqrt(dv / jerk);
    const double x_ramp = (SV + V) / 2.0 * t_ramp;
    const int32_t n = 40000;
    const double t_end = 2 * t_ramp + (n - 2 * x_ramp) / V;
    ASSERT_EQ(pmove(0, 3, n), 0);

    const double dt = 0.0005;
    int32_t peak_ad = 0;
    int32_t last_ad = 0;
    while (now() + dt < t_end) {
        advance(dt);
        const int32_t a = ad(3);
        peak_ad = std::max(peak_ad, a);
        EXPECT_LE(a, A);
        EXPECT_LE(speed(3), V);
        // Jerk bound, in acceleration units per sample, plus the rounding.
        EXPECT_LE(std::abs(a - last_ad), jerk * dt / 125.0 + 1) << "at " << now();
        last_ad = a;
    }
    EXPECT_NEAR(peak_ad, std::sqrt(dv * jerk) / 125.0, 1);
    until(t_end - EDGE);
    EXPECT_NE(status(3), 0);
    EXPECT_EQ(position(3), n - 1);
    EXPECT_NEAR(speed(3), SV, 1);
    EXPECT_EQ(ad(3), 0);
    until(t_end + EDGE);
    EXPECT_EQ(status(3), 0);
    EXPECT_EQ(position(3), n);
}

TEST_F(SimCard, DecStopAndSuddenStopMidDrive) {
    typical(1);
    typical(2);
    ASSERT_EQ(continue_move(0, 1, 0), 0);
    ASSERT_EQ(continue_move(0, 2, 1), 0);
    const double ts = 0.50005;  // at V, between two pulses
    const double x_stop = X_RAMP + (ts - T_RAMP) * V;
    until(ts);
    ASSERT_EQ(dec_stop(0, 1), 0);
    ASSERT_EQ(sudden_stop(0, 2), 0);
    EXPECT_EQ(status(2), 0);
    EXPECT_EQ(position(2), -static_cast<int32_t>(x_stop));
    EXPECT_NE(status(1), 0);
    until(ts + T_RAMP - EDGE);
    EXPECT_NE(status(1), 0);
    EXPECT_NEAR(speed(1), SV, 1);
    until(ts + T_RAMP + EDGE);
    EXPECT_EQ(status(1), 0);
    EXPECT_EQ(position(1), static_cast<int32_t>(x_stop + X_RAMP));
    EXPECT_EQ(position(2), -static_cast<int32_t>(x_stop));
    // A stop command's cause has no bit in the stop data; the card shows it.
    EXPECT_EQ(stopdata(1), 0);
    EXPECT_EQ(state(1).rr1 & 0x0800, 0x0800);
    EXPECT_EQ(state(2).rr1 & 0x0800, 0x0800);
}

// Each stop condition, made active half a second into a continuous drive:
// the end cause in get_stopdata, a sudden stop at once or a decelerating
// stop after one ramp.
struct ConditionCase {
    const char* name;
    int input;
    int active;
    int direction;  // continue_move: 0 plus, 1 minus
    int32_t stop_bit;
    bool sudden;
    void (*setup)(int32_t axis);
};

const std::vector<ConditionCase> CONDITION_CASES = {
    {"STOP0 active high", KMCSIM_IN_STOP0, 1, KMC_DIR_PLUS, KMC_STOPDATA_STOP0, false,
     [](int32_t a) { set_stop0_mode(0, a, KMC_ON, KMC_LOGIC_HIGH); }},
    {"STOP1 active low", KMCSIM_IN_STOP1, 0, KMC_DIR_MINUS, KMC_STOPDATA_STOP1, false,
     [](int32_t a) { set_stop1_mode(0, a, KMC_ON, KMC_LOGIC_LOW); }},
    {"STOP2 active high", KMCSIM_IN_STOP2, 1, KMC_DIR_PLUS, KMC_STOPDATA_STOP2, false,
     [](int32_t a) { set_stop2_mode(0, a, KMC_ON, KMC_LOGIC_HIGH); }},
    {"LMT+ active low, sudden", KMCSIM_IN_LMT_PLUS, 0, KMC_DIR_PLUS, KMC_STOPDATA_LMT_PLUS, true,
     [](int32_t a) { set_limit_mode(0, a, KMC_LIMIT_SUDDEN, KMC_LOGIC_LOW); }},
    {"LMT+ active high, decelerating", KMCSIM_IN_LMT_PLUS, 1, KMC_DIR_PLUS, KMC_STOPDATA_LMT_PLUS,
     false, [](int32_t a) { set_limit_mode(0, a, KMC_LIMIT_DECEL, KMC_LOGIC_HIGH); }},
    {"LMT- active low", KMCSIM_IN_LMT_MINUS, 0, KMC_DIR_MINUS, KMC_STOPDATA_LMT_MINUS, true,
     [](int32_t a) { set_limit_mode(0, a, KMC_LIMIT_SUDDEN, KMC_LOGIC_LOW); }},
    {"ALARM active low", KMCSIM_IN_ALARM, 0, KMC_DIR_PLUS, KMC_STOPDATA_ALARM, true,
     [](int32_t a) { set_alarm_mode(0, a, KMC_ON, KMC_LOGIC_LOW); }},
    {"ALARM active high", KMCSIM_IN_ALARM, 1, KMC_DIR_MINUS, KMC_STOPDATA_ALARM, true,
     [](int32_t a) { set_alarm_mode(0, a, KMC_ON, KMC_LOGIC_HIGH); }},
};

TEST_F(SimCard, EachStopConditionEndsTheDriveWithItsCause) {
    for (const ConditionCase& c : CONDITION_CASES) {
        SCOPED_TRACE(c.name);
        SetUp();
        typical(4);
        input(4, c.input, 1 - c.active);
        c.setup(4);
        ASSERT_EQ(continue_move(0, 4, c.direction), 0);
        until(0.50005);
        const int32_t at = position(4);
        input(4, c.input, c.active);
        if (c.sudden) {
            EXPECT_EQ(status(4), 0);
            EXPECT_EQ(position(4), at);
        } else {
            EXPECT_NE(status(4), 0);
            until(0.50005 + T_RAMP - EDGE);
            EXPECT_NE(status(4), 0);
            until(0.50005 + T_RAMP + EDGE);
            EXPECT_EQ(status(4), 0);
            EXPECT_EQ(std::abs(position(4) - at), static_cast<int32_t>(X_RAMP));
        }
        EXPECT_EQ(stopdata(4), c.stop_bit);
        // The cause stays until the next drive starts.
        input(4, c.input, 1 - c.active);
        EXPECT_EQ(stopdata(4), c.stop_bit);
        ASSERT_EQ(continue_move(0, 4, c.direction), 0);
        EXPECT_EQ(stopdata(4), 0);
    }
}

TEST_F(SimCard, EmergencyStopsEveryAxis) {
    for (int32_t axis = 1; axis <= 4; ++axis) {
        typical(axis);
        ASSERT_EQ(continue_move(0, axis, axis % 2), 0);
    }
    until(0.3);
    input(1, KMCSIM_IN_EMG, 0);
    for (int32_t axis = 1; axis <= 4; ++axis) {
        EXPECT_EQ(status(axis), 0);
        EXPECT_EQ(state(axis).rr1 & 0x8000, 0x8000);  // no bit of its own in the stop data
        EXPECT_EQ(read_bit(0, KMC_IN_EMG), 1);        // the emergency input, active
    }
    // Starting into it ends at once, with no pulse.
    const int32_t at = position(1);
    ASSERT_EQ(pmove(0, 1, 100), 0);
    advance(1);
    EXPECT_EQ(status(1), 0);
    EXPECT_EQ(position(1), at);
}

TEST_F(SimCard, SoftLimitsStopOnTheirCompareValues) {
    typical(1);
    ASSERT_EQ(set_soft_limit(0, 1, 5000, -300), 0);
    ASSERT_EQ(enable_soft_limit(0, 1, 0), 0);
    ASSERT_EQ(continue_move(0, 1, 0), 0);
    const double t_limit = T_RAMP + (5000 - X_RAMP) / V;
    until(t_limit - EDGE);
    EXPECT_NE(status(1), 0);
    EXPECT_EQ(stopdata(1), 0);
    until(t_limit + EDGE);
    EXPECT_EQ(status(1), 0);
    EXPECT_EQ(position(1), 5000);
    EXPECT_EQ(stopdata(1), KMC_STOPDATA_SLMT_PLUS);
    ASSERT_EQ(pmove(0, 1, 10), 0);  // further plus: ends at once
    EXPECT_EQ(position(1), 5000);
    ASSERT_EQ(continue_move(0, 1, 1), 0);
    advance(10);
    EXPECT_EQ(position(1), -300);
    EXPECT_EQ(stopdata(1), KMC_STOPDATA_SLMT_MINUS);
    // On the actual position, 1,000 ahead of the command position.
    ASSERT_EQ(set_command_pos(0, 1, 0), 0);
    ASSERT_EQ(set_actual_pos(0, 1, 1000), 0);
    ASSERT_EQ(enable_soft_limit(0, 1, 1), 0);
    ASSERT_EQ(continue_move(0, 1, 0), 0);
    advance(10);
    EXPECT_EQ(position(1), 4000);
    EXPECT_EQ(state(1).actual_pos, 5000);
}

TEST_F(SimCard, LimitInputsThroughReadBitWithBothLogicLevels) {
    // Axis 1's plus and minus limits read 1 when active.
    for (const int logic : {0, 1}) {
        SCOPED_TRACE(logic);
        SetUp();
        ASSERT_EQ(set_limit_mode(0, 1, KMC_LIMIT_SUDDEN, logic), 0);
        input(1, KMCSIM_IN_LMT_PLUS, 1 - logic);
        input(1, KMCSIM_IN_LMT_MINUS, 1 - logic);
        EXPECT_EQ(read_bit(0, KMC_IN_LMT_PLUS_1), 0);
        EXPECT_EQ(read_bit(0, KMC_IN_LMT_MINUS_1), 0);
        typical(1);
        ASSERT_EQ(continue_move(0, 1, KMC_DIR_PLUS), 0);
        until(0.2);
        input(1, KMCSIM_IN_LMT_MINUS, logic);  // behind the axis: no stop
        EXPECT_EQ(read_bit(0, KMC_IN_LMT_MINUS_1), 1);
        EXPECT_NE(status(1), 0);
        input(1, KMCSIM_IN_LMT_PLUS, logic);
        EXPECT_EQ(read_bit(0, KMC_IN_LMT_PLUS_1), 1);
        EXPECT_EQ(status(1), 0);
        EXPECT_EQ(stopdata(1), KMC_STOPDATA_LMT_PLUS);
        // Into the minus limit the other way.
        ASSERT_EQ(continue_move(0, 1, KMC_DIR_MINUS), 0);
        EXPECT_EQ(status(1), 0);
        EXPECT_EQ(stopdata(1), KMC_STOPDATA_LMT_MINUS);
    }
}

TEST_F(SimCard, FilteredInputFlickerShorterThanItsFilterTimeIsIgnored) {
    typical(1);
    ASSERT_EQ(set_stop0_mode(0, 1, KMC_ON, KMC_LOGIC_LOW), 0);
    ASSERT_EQ(set_input_filter(0, 1, KMC_FILTER_STOPS, KMC_ON), 0);
    ASSERT_EQ(set_filter_time(0, 1, KMC_FILTER_TIME_128US), 0);
    const double filter = 128e-6;
    ASSERT_EQ(continue_move(0, 1, 0), 0);
    ASSERT_EQ(kmcsim_set_input_at(0, 1, KMCSIM_IN_STOP0, 0, 0.3), 0);
    ASSERT_EQ(kmcsim_set_input_at(0, 1, KMCSIM_IN_STOP0, 1, 0.3 + filter - 1e-6), 0);
    until(0.4);
    EXPECT_NE(status(1), 0);
    EXPECT_EQ(stopdata(1), 0);
    EXPECT_EQ(read_bit(0, KMC_IN_STOP0_1), 1);  // STOP0 as the card sees it: high
    // Held for the filter time it takes effect, exactly then.
    ASSERT_EQ(kmcsim_set_input_at(0, 1, KMCSIM_IN_STOP0, 0, 0.5), 0);
    until(0.5 + filter - EDGE / 10);
    EXPECT_EQ(stopdata(1), 0);
    EXPECT_EQ(read_bit(0, KMC_IN_STOP0_1), 1);
    until(0.5 + filter + EDGE / 10);
    EXPECT_EQ(stopdata(1), KMC_STOPDATA_STOP0);
    EXPECT_EQ(read_bit(0, KMC_IN_STOP0_1), 0);
    EXPECT_EQ(status(1) & KMC_STATUS_DECEL, KMC_STATUS_DECEL);
}

TEST_F(SimCard, InPositionWaitHoldsTheDriveUntilInpos) {
    typical(2);
    ASSERT_EQ(set_inpos_mode(0, 2, 1, 0), 0);  // wait for INPOS low; it is high
    ASSERT_EQ(pmove(0, 2, 10000), 0);
    until(T_TYPICAL + 0.5);
    EXPECT_NE(status(2), 0);
    EXPECT_EQ(position(2), 10000);
    EXPECT_EQ(speed(2), 0);
    ASSERT_EQ(kmcsim_set_input_at(0, 2, KMCSIM_IN_INPOS, 0, T_TYPICAL + 0.6), 0);
    until(T_TYPICAL + 0.6 - EDGE);
    EXPECT_NE(status(2), 0);
    until(T_TYPICAL + 0.6 + EDGE);
    EXPECT_EQ(status(2), 0);
}

// On the real clock the same drive runs as time goes by (here 100 virtual
// seconds per second), and ends where the manual clock says it ends.
TEST_F(SimCard, RealClockRunsTheDrive) {
    typical(1);
    ASSERT_EQ(kmcsim_use_real_clock(100.0), 0);
    const double t0 = now();
    ASSERT_EQ(pmove(0, 1, 10000), 0);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (status(1) != 0 && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(status(1), 0);
    EXPECT_EQ(position(1), 10000);
    EXPECT_GE(now() - t0, T_TYPICAL - 1e-9);
    ASSERT_EQ(kmcsim_use_manual_clock(), 0);
}

// A script with events of every kind on four axes, advanced in one step and
// in many uneven steps that add up to the same time: the same state.
TEST_F(SimCard, AdvancingInStepsGivesTheSameStateAsAtOnce) {
    auto script = [] {
        for (int32_t axis = 1; axis <= 4; ++axis) {
            set_startv(0, axis, 500 * axis);
            set_speed(0, axis, 3000 * axis);
            set_acc(0, axis, 300 * axis);
            set_ad_mode(0, axis, axis % 2);
            set_acac(0, axis, 2000);
        }
        set_stop1_mode(0, 2, 1, 0);
        set_input_filter(0, 2, 2, 1);
        set_filter_time(0, 2, 5);
        set_soft_limit(0, 3, 7001, -7001);
        enable_soft_limit(0, 3, 0);
        pmove(0, 1, 12345);
        pmove(0, 2, -30000);
        continue_move(0, 3, 0);
        continue_move(0, 4, 1);
        kmcsim_set_input_at(0, 2, KMCSIM_IN_STOP1, 0, 0.123456789);
        kmcsim_set_input_at(0, 2, KMCSIM_IN_STOP1, 1, 0.1235);  // a flicker
        kmcsim_set_input_at(0, 2, KMCSIM_IN_STOP1, 0, 0.9);
        kmcsim_set_input_at(0, 1, KMCSIM_IN_EMG, 0, 1.7);
    };
    auto snapshot = [] {
        std::vector<int64_t> s;
        for (int32_t axis = 1; axis <= 4; ++axis) {
            const kmcsim_axis a = state(axis);
            s.insert(s.end(), {a.command_pos, a.actual_pos, a.driving, a.rr1, a.rr2,
                               static_cast<int64_t>(std::llround(a.speed * 1000)), status(axis),
                               stopdata(axis), speed(axis), ad(axis)});
        }
        return s;
    };
    for (const int64_t end_ns : {50'000'000LL, 900'000'123LL, 1'300'000'000LL, 2'000'000'000LL}) {
        SCOPED_TRACE(end_ns);
        SetUp();
        script();
        ASSERT_EQ(kmcsim_advance(static_cast<double>(end_ns) * 1e-9), 0);
        const std::vector<int64_t> once = snapshot();

        SetUp();
        script();
        std::mt19937_64 rng(static_cast<uint64_t>(end_ns));
        int64_t done = 0;
        while (done < end_ns) {
            const int64_t step = std::min<int64_t>(end_ns - done, 1 + rng() % 7'000'000);
            ASSERT_EQ(kmcsim_advance(static_cast<double>(step) * 1e-9), 0);
            done += step;
            (void)snapshot();  // looking on the way changes nothing
        }
        EXPECT_EQ(snapshot(), once);
    }
}

}  // namespace
