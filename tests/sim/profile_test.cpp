// The motion core of the simulated card against closed-form figures: the
// trapezoid, the triangle, S-curve bounds and ends, stops, and the
// agreement between pulse counts and pulse times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "sim/profile.h"

namespace kmc::sim {
namespace {

constexpr double NS = 1e-9;

Rates linear(double sv, double v, double acc, double dec) {
    Rates r;
    r.start = sv;
    r.speed = v;
    r.acc = acc;
    r.dec = dec;
    return r;
}

Rates s_curve(double sv, double v, double acc, double dec, double jerk) {
    Rates r = linear(sv, v, acc, dec);
    r.jerk = jerk;
    return r;
}

TEST(CardRates, UnitsFollowTheRange) {
    // Range 8,000,000: M = 1. Range 16,000: M = 500.
    const Rates r = card_rates(AxisParams{8000000, 100, 1000, 80, 40, 625, true, true});
    EXPECT_DOUBLE_EQ(r.start, 100);
    EXPECT_DOUBLE_EQ(r.speed, 1000);
    EXPECT_DOUBLE_EQ(r.acc, 80 * 125.0);
    EXPECT_DOUBLE_EQ(r.dec, 40 * 125.0);
    EXPECT_DOUBLE_EQ(r.jerk, 62500000.0 / 625);

    const Rates m = card_rates(AxisParams{16000, 8000, 8000, 8000, 1, 1, false, false});
    EXPECT_DOUBLE_EQ(m.speed, 4000000);
    EXPECT_DOUBLE_EQ(m.acc, 8000 * 125.0 * 500);
    EXPECT_DOUBLE_EQ(m.dec, m.acc);  // symmetric: the deceleration is the acceleration
    EXPECT_EQ(m.jerk, INF);          // linear

    // Zeros after a reset: reached at once. A range out of bounds is held to them.
    const Rates z = card_rates(AxisParams{0, 0, 10, 0, 0, 0, true, true});
    EXPECT_EQ(z.acc, INF);
    EXPECT_EQ(z.dec, INF);
    EXPECT_EQ(z.jerk, INF);
    EXPECT_DOUBLE_EQ(z.speed, 10 * 500.0);
}

// The typical drive: 10,000 pulses, SV 1,000, V 10,000, A = D = 125,000/s^2.
// Each ramp takes 0.072 s over 396 pulses; the cruise takes 9,208 pulses.
TEST(FixedDrive, TrapezoidEndsOnItsLastPulseAtTheAnalyticTime) {
    const Drive d = Drive::fixed(linear(1000, 10000, 125000, 125000), 10000, false, 0);
    const double t_ramp = 9000.0 / 125000;
    const double t_end = 2 * t_ramp + (10000.0 - 2 * 396) / 10000;
    EXPECT_NEAR(d.end_time(), t_end, 1e-12);
    EXPECT_EQ(d.end_pulses(), 10000u);
    EXPECT_EQ(d.pulses(t_end - NS), 9999u);
    EXPECT_FALSE(d.ended(t_end - NS));
    EXPECT_TRUE(d.ended(t_end + NS));
    EXPECT_EQ(d.pulses(t_end + NS), 10000u);

    EXPECT_EQ(d.at(t_ramp / 2).motion, Motion::accelerating);
    EXPECT_DOUBLE_EQ(d.at(t_ramp / 2).v, 1000 + 125000 * t_ramp / 2);
    EXPECT_EQ(d.at(0.5).motion, Motion::constant);
    EXPECT_DOUBLE_EQ(d.at(0.5).v, 10000);
    EXPECT_EQ(d.at(t_end - t_ramp / 2).motion, Motion::decelerating);
    EXPECT_NEAR(d.at(t_end - 1e-7).v, 1000, 0.02);  // reaching SV
    EXPECT_NEAR(d.at(t_ramp).x, 396, 1e-9);
    EXPECT_DOUBLE_EQ(d.at(t_end + 1).v, 0);
}

TEST(FixedDrive, OwnDecelerationShapesTheEnd) {
    // D = A / 4: the deceleration takes 0.288 s over 1,584 pulses.
    const Drive d = Drive::fixed(linear(1000, 10000, 125000, 31250), 10000, false, 0);
    const double t_end = 0.072 + 0.288 + (10000.0 - 396 - 1584) / 10000;
    EXPECT_NEAR(d.end_time(), t_end, 1e-12);
    EXPECT_NEAR(d.at(t_end - 0.1).a, -31250, 1e-6);
}

TEST(FixedDrive, ShortMoveRunsATriangle) {
    // 500 pulses < 2 x 396: the peak lowers to sqrt(SV^2 + 2 N a d / (a + d)).
    const Drive d = Drive::fixed(linear(1000, 10000, 125000, 125000), 500, false, 0);
    const double peak = std::sqrt(1000.0 * 1000 + 500.0 * 125000);
    const double t_up = (peak - 1000) / 125000;
    EXPECT_NEAR(d.end_time(), 2 * t_up, 1e-12);
    EXPECT_NEAR(d.at(t_up).v, peak, 1e-6);
    EXPECT_EQ(d.at(t_up - 1e-6).motion, Motion::accelerating);
    EXPECT_EQ(d.at(t_up + 1e-6).motion, Motion::decelerating);
    EXPECT_EQ(d.pulses(2 * t_up - NS), 499u);
    EXPECT_EQ(d.end_pulses(), 500u);

    // Asymmetric: a = 2 d.
    const Drive e = Drive::fixed(linear(0, 10000, 100000, 50000), 300, false, 0);
    const double vp = std::sqrt(2 * 300.0 * 100000 * 50000 / 150000);
    EXPECT_NEAR(e.end_time(), vp / 100000 + vp / 50000, 1e-12);
}

TEST(FixedDrive, SpecialParameters) {
    // V <= SV: at V throughout, N / V.
    const Drive flat = Drive::fixed(linear(5000, 2000, 125000, 125000), 1000, false, 0);
    EXPECT_DOUBLE_EQ(flat.end_time(), 0.5);
    EXPECT_EQ(flat.at(0.25).motion, Motion::constant);
    // V = 0 and a count of 0: no pulse, ended at once.
    EXPECT_TRUE(Drive::fixed(linear(0, 0, 125000, 125000), 1000, false, 0).ended(0));
    EXPECT_TRUE(Drive::fixed(linear(10, 100, 125000, 125000), 0, false, 0).ended(0));
    EXPECT_EQ(Drive::fixed(linear(0, 0, 125000, 125000), 1000, false, 0).end_pulses(), 0u);
    // Zero acceleration (after a reset): at V from the start.
    const Drive jump = Drive::fixed(linear(0, 4000, INF, INF), 1000, false, 0);
    EXPECT_DOUBLE_EQ(jump.end_time(), 0.25);
    EXPECT_DOUBLE_EQ(jump.at(0).v, 4000);
    // Start speed 0 with ramps: from rest to rest, 2 sqrt(N / a).
    const Drive rest = Drive::fixed(linear(0, 1e9, 1000, 1000), 1000, false, 0);
    EXPECT_NEAR(rest.end_time(), 2 * std::sqrt(1000.0 / 1000), 1e-12);
    EXPECT_EQ(rest.end_pulses(), 1000u);
    // The largest count a drive command carries.
    const Drive big = Drive::fixed(linear(8000, 8000, INF, INF), 0xFFFFFFFFu, false, 0);
    EXPECT_EQ(big.pulses(big.end_time() - 0.0010625), 0xFFFFFFFFu - 9);  // 8.5 pulses before
}

// S-curve checks: the acceleration never beyond its limit, its rate of
// change never beyond the jerk, and the drive ending on its last pulse at
// SV with zero acceleration.
struct SCase {
    double sv, v, acc, dec, jerk;
    uint64_t count;
};

void check_s_curve(const Drive& d, const SCase& c) {
    const Profile& p = d.profile();
    for (int i = 0; i < p.segments(); ++i) {
        const Segment& s = p.segment(i);
        EXPECT_LE(std::fabs(s.j), c.jerk * (1 + 1e-12));
        for (const double f : {0.0, 0.5, 1.0}) {
            const Kinematics k = p.at(s.t0 + f * s.dur);
            EXPECT_LE(k.a, c.acc * (1 + 1e-12)) << "segment " << i;
            EXPECT_GE(k.a, -c.dec * (1 + 1e-12)) << "segment " << i;
            EXPECT_LE(k.v, c.v * (1 + 1e-12));
            EXPECT_GE(k.v, c.sv * (1 - 1e-12));
        }
    }
    // Continuous acceleration: no jumps between segments.
    for (int i = 1; i < p.segments(); ++i) {
        const Segment& s = p.segment(i);
        const Segment& prev = p.segment(i - 1);
        EXPECT_NEAR(prev.a0 + prev.j * prev.dur, s.a0, c.acc * 1e-9);
    }
    const double end = d.end_time();
    EXPECT_NEAR(p.x_at(end), static_cast<double>(c.count),
                1e-9 + 1e-12 * static_cast<double>(c.count));
    EXPECT_NEAR(p.at(end).v, c.sv, c.v * 1e-9);
    EXPECT_NEAR(p.at(end - 1e-12).a, 0, c.acc * 1e-6);
    EXPECT_EQ(d.pulses(end - 1e-7), c.count - 1);
    EXPECT_EQ(d.end_pulses(), c.count);
}

TEST(FixedDrive, SCurveKeepsItsBoundsAndEndsAtStartSpeed) {
    const std::vector<SCase> cases = {
        {1000, 10000, 125000, 125000, 625000, 10000},  // triangular acceleration
        {1000, 10000, 125000, 125000, 6.25e6, 10000},  // with constant acceleration
        {1000, 10000, 125000, 40000, 6.25e6, 10000},   // own deceleration
        {1000, 10000, 125000, 125000, 6.25e6, 500},    // short: lowered peak
        {1000, 10000, 125000, 125000, 625000, 40},     // very short
        {0, 400000, 1e6, 1e6, 1e8, 1},                 // a single pulse from rest
        {500, 4000000, 1e9, 3e8, 3.1e10, 123456789},   // the top range
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " jerk " << c.jerk);
        const Drive d = Drive::fixed(s_curve(c.sv, c.v, c.acc, c.dec, c.jerk), c.count, false, 0);
        check_s_curve(d, c);
    }
}

TEST(FixedDrive, SCurveAnalyticTimes) {
    // dv = 9,000 with a = 125,000 and j = 6.25e6: each ramp takes
    // dv / a + a / j = 0.092 s and covers 0.092 x 5,500 = 506 pulses.
    const Drive d = Drive::fixed(s_curve(1000, 10000, 125000, 125000, 6.25e6), 10000, false, 0);
    EXPECT_NEAR(d.end_time(), 2 * 0.092 + (10000.0 - 2 * 506) / 10000, 1e-12);
    EXPECT_EQ(d.at(0.01).curve, Curve::rising);
    EXPECT_EQ(d.at(0.03).curve, Curve::constant);
    EXPECT_EQ(d.at(0.085).curve, Curve::falling);
    EXPECT_EQ(d.at(0.5).curve, Curve::none);
    EXPECT_NEAR(d.at(0.01).a, 6.25e6 * 0.01, 1e-6);

    // Triangular acceleration: j = 625,000 gives a peak of sqrt(dv j) =
    // 75,000 and ramps of 2 sqrt(dv / j) = 0.24 s over 1,320 pulses.
    const Drive t = Drive::fixed(s_curve(1000, 10000, 125000, 125000, 625000), 10000, false, 0);
    EXPECT_NEAR(t.end_time(), 2 * 0.24 + (10000.0 - 2 * 1320) / 10000, 1e-12);
    EXPECT_NEAR(t.at(0.12).a, 75000, 1e-6);
}

TEST(FixedDrive, ManualDecelerationStartsAtTheDecelerationPoint) {
    // 2,000 pulses before the end the drive decelerates; it reaches SV after
    // 396 of them and runs the remaining 1,604 at SV.
    const Drive d = Drive::fixed(linear(1000, 10000, 125000, 125000), 10000, true, 2000);
    const double t_point = 0.072 + (8000.0 - 396) / 10000;
    EXPECT_EQ(d.at(t_point - 1e-6).motion, Motion::constant);
    EXPECT_EQ(d.at(t_point + 1e-6).motion, Motion::decelerating);
    EXPECT_NEAR(d.end_time(), t_point + 0.072 + 1604.0 / 1000, 1e-9);
    EXPECT_EQ(d.end_pulses(), 10000u);
    EXPECT_DOUBLE_EQ(d.at(d.end_time() - 0.1).v, 1000);

    // A point of 0: no deceleration, the drive ends at V.
    const Drive z = Drive::fixed(linear(1000, 10000, 125000, 125000), 10000, true, 0);
    EXPECT_NEAR(z.end_time(), 0.072 + (10000.0 - 396) / 10000, 1e-9);
    // A point beyond the count: at SV throughout.
    const Drive s = Drive::fixed(linear(1000, 10000, 125000, 125000), 100, true, 500);
    EXPECT_DOUBLE_EQ(s.end_time(), 0.1);
    // S-curve, point during the acceleration: the acceleration is first
    // brought to 0, then the drive decelerates to SV.
    const SCase c{1000, 10000, 125000, 125000, 6.25e6, 1000};
    const Drive sc = Drive::fixed(s_curve(c.sv, c.v, c.acc, c.dec, c.jerk), 1000, true, 900);
    EXPECT_EQ(sc.end_pulses(), 1000u);
    for (double t = 0; t < sc.end_time(); t += 1e-3) {
        EXPECT_LE(sc.at(t).a, c.acc);
        EXPECT_GE(sc.at(t).a, -c.dec);
    }
}

TEST(Stops, DecStopDuringTheCruiseDeceleratesToStartSpeed) {
    Drive d = Drive::continuous(linear(1000, 10000, 125000, 50000));
    EXPECT_EQ(d.end_time(), INF);
    const double ts = 0.50005;  // ends between two pulses
    const double x_stop = 396 + (ts - 0.072) * 10000;
    EXPECT_NEAR(d.at(ts).x, x_stop, 1e-9);
    d.dec_stop(ts);
    const double t_down = 9000.0 / 50000;
    EXPECT_NEAR(d.end_time(), ts + t_down, 1e-12);
    EXPECT_EQ(d.end_pulses(), static_cast<uint64_t>(x_stop + 5500 * t_down));
    EXPECT_EQ(d.at(ts + 0.1).motion, Motion::decelerating);
    // At or below the start speed a decelerating stop ends at once.
    Drive flat = Drive::continuous(linear(1000, 800, 125000, 125000));
    flat.dec_stop(0.25);
    EXPECT_EQ(flat.end_time(), 0.25);
    EXPECT_EQ(flat.end_pulses(), 200u);
}

TEST(Stops, DecStopOfAFixedDriveNeverRunsPastItsCount) {
    // Stopping during the planned deceleration changes nothing.
    const Drive plan = Drive::fixed(linear(1000, 10000, 125000, 125000), 10000, false, 0);
    Drive d = plan;
    d.dec_stop(plan.end_time() - 0.03);
    EXPECT_EQ(d.end_time(), plan.end_time());
    EXPECT_EQ(d.end_pulses(), 10000u);
    // Stopping at full speed just before the decelerating point ends on
    // fewer pulses, after a full ramp.
    Drive e = plan;
    const double ts = plan.end_time() - 0.072 - 0.01;
    e.dec_stop(ts);
    EXPECT_NEAR(e.end_time(), ts + 0.072, 1e-12);
    EXPECT_LT(e.end_pulses(), 10000u);
    // Decelerating from near the end with a gentle rate: the count ends it.
    Drive f = Drive::fixed(linear(1000, 10000, 125000, 1000), 10000, true, 10);
    f.dec_stop(0.5);
    EXPECT_EQ(f.end_pulses(), 10000u);
    EXPECT_NEAR(f.end_time(), f.pulse_time(10000), 0);
}

TEST(Stops, SCurveDecStopBringsTheAccelerationToZeroFirst) {
    const double jerk = 6.25e6;
    const double acc = 125000;
    Drive d = Drive::continuous(s_curve(1000, 10000, acc, acc, jerk));
    const double ts = 0.03;  // in the constant-acceleration part
    const Kinematics k = d.at(ts);
    ASSERT_EQ(k.curve, Curve::constant);
    d.dec_stop(ts);
    const double t_relax = k.a / jerk;
    EXPECT_NEAR(d.at(ts + t_relax / 2).a, k.a / 2, 1e-6);
    EXPECT_EQ(d.at(ts + t_relax / 2).motion, Motion::accelerating);
    EXPECT_EQ(d.at(ts + t_relax / 2).curve, Curve::falling);
    const double v_top = k.v + k.a * k.a / (2 * jerk);
    EXPECT_NEAR(d.at(ts + t_relax).v, v_top, 1e-6);
    // Then the S ramp from v_top down to SV.
    const double t_down = ramp_time(v_top, 1000, acc, jerk);
    EXPECT_NEAR(d.end_time(), ts + t_relax + t_down, 1e-12);
    EXPECT_NEAR(d.profile().at(d.end_time()).v, 1000, 1e-6);
    for (int i = 0; i < d.profile().segments(); ++i) {
        EXPECT_LE(std::fabs(d.profile().segment(i).j), jerk * (1 + 1e-12));
    }
    // A second stop on the way changes nothing.
    Drive again = d;
    again.dec_stop(ts + t_relax + 0.01);
    EXPECT_EQ(again.end_time(), d.end_time());
}

TEST(Stops, SuddenStopKeepsThePulsesOutput) {
    Drive d = Drive::fixed(linear(1000, 10000, 125000, 125000), 10000, false, 0);
    const uint64_t at = d.pulses(0.3);
    d.sudden_stop(0.3);
    EXPECT_EQ(d.end_time(), 0.3);
    EXPECT_EQ(d.end_pulses(), at);
    EXPECT_EQ(d.pulses(5), at);
    EXPECT_EQ(d.at(0.31).v, 0);
    d.dec_stop(0.4);  // ended: no effect
    EXPECT_EQ(d.end_time(), 0.3);
}

TEST(Stops, StopAtPulseEndsOnThatPulse) {
    Drive d = Drive::continuous(linear(1000, 10000, 125000, 125000));
    const double t = d.pulse_time(5000);
    d.stop_at_pulse(5000);
    EXPECT_EQ(d.end_time(), t);
    EXPECT_EQ(d.pulses(t - NS), 4999u);
    EXPECT_EQ(d.pulses(t), 5000u);
    d.stop_at_pulse(6000);  // beyond the end: nothing
    EXPECT_EQ(d.end_pulses(), 5000u);
}

TEST(PulseTimes, AgreeWithPulseCounts) {
    const std::vector<Drive> drives = {
        Drive::fixed(linear(1000, 10000, 125000, 125000), 10000, false, 0),
        Drive::fixed(s_curve(1000, 10000, 125000, 60000, 625000), 10000, false, 0),
        Drive::fixed(s_curve(0, 4000000, 1e9, 1e9, 3.1e10), 2000000, false, 0),
        Drive::fixed(linear(100, 8000, 10000, 10000), 200, true, 150),
    };
    for (const Drive& d : drives) {
        const uint64_t n = d.end_pulses();
        for (uint64_t k = 1; k <= n; k += 1 + n / 997) {
            const double t = d.pulse_time(k);
            SCOPED_TRACE(testing::Message() << "pulse " << k << " of " << n);
            EXPECT_GT(t, d.pulse_time(k - 1));
            // The pulse period is above 0.25 us: look 10 ns on either side.
            EXPECT_EQ(d.pulses(t + 1e-8), k);
            EXPECT_EQ(d.pulses(t - 1e-8), k - 1);
        }
        EXPECT_EQ(d.pulse_time(n + 1), INF);
    }
}

// A sweep over the card's parameter space (fixed seed): every drive ends,
// fixed drives on exactly their count, within the speed and acceleration
// bounds, and stops end at or below where the drive would have gone.
TEST(Sweep, EveryDriveEndsWithinItsBounds) {
    std::mt19937 rng(2615);
    auto pick = [&](uint32_t lo, uint32_t hi) {
        return std::uniform_int_distribution<uint32_t>(lo, hi)(rng);
    };
    for (int i = 0; i < 3000; ++i) {
        const AxisParams p{static_cast<int32_t>(pick(16000, 8000000)),
                           static_cast<uint16_t>(pick(1, 8000)),
                           static_cast<uint16_t>(pick(0, 8000)),
                           static_cast<uint16_t>(pick(1, 8000)),
                           static_cast<uint16_t>(pick(1, 8000)),
                           static_cast<uint16_t>(pick(1, 65535)),
                           pick(0, 1) == 1,
                           pick(0, 1) == 1};
        const Rates r = card_rates(p);
        const uint64_t count = pick(0, 3) == 0 ? pick(1, 50) : pick(1, 2000000);
        const bool manual = pick(0, 3) == 0;
        SCOPED_TRACE(testing::Message() << "case " << i << " count " << count);
        Drive d = Drive::fixed(r, count, manual, pick(0, 3000));
        ASSERT_LT(d.end_time(), INF);
        if (p.speed == 0) {
            EXPECT_EQ(d.end_pulses(), 0u);
            continue;
        }
        EXPECT_EQ(d.end_pulses(), count);
        const double vmax = std::max(r.start, r.speed);
        for (int k = 0; k <= 16; ++k) {
            const Kinematics s = d.at(d.end_time() * k / 16.5);
            EXPECT_LE(s.v, vmax * (1 + 1e-9));
            EXPECT_LE(s.a, r.acc * (1 + 1e-9));
            EXPECT_GE(s.a, -r.dec * (1 + 1e-9));
        }
        EXPECT_EQ(d.pulses(std::nextafter(d.end_time(), 0.0)), count - 1);
        // A decelerating stop somewhere in the drive.
        const double ts = d.end_time() * pick(0, 1000) / 1000.0;
        const uint64_t before = d.pulses(ts);
        d.dec_stop(ts);
        EXPECT_LE(d.end_pulses(), count);
        EXPECT_GE(d.end_pulses(), before);
        EXPECT_GE(d.end_time(), ts);
    }
}

}  // namespace
}  // namespace kmc::sim
