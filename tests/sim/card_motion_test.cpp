// The simulated card at its register window: interpolation, stepping,
// triggers and latch, homing and the handwheel, each event at its step or
// pulse, against the figures of the raster and of the drive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/registers.h"
#include "sim/card.h"
#include "sim/card_rig.h"

namespace kmc::sim {
namespace {

class Rig : public CardRig {
public:
    uint16_t rr0() { return r(RR0); }
    void input_at(int axis, Input in, bool level, double when) {
        ASSERT_TRUE(card.set_input(axis, static_cast<int>(in), level, ns(when), now()));
    }
    void wheel(int axis, int counts) { card.handwheel(axis, counts, now()); }
    void step_signal() { card.step_signal(now()); }
    // Constant speed v pulses/s at range 8,000,000.
    void constant(int axis, uint16_t v) {
        param(axis, CMD_STARTV, v);
        param(axis, CMD_SPEED, v);
    }
    // WR5 for a group, the end points and the start command.
    void path(Cmd code, uint16_t wr5, std::initializer_list<int32_t> ends) {
        w(WR5, wr5);
        int i = 0;
        for (int32_t e : ends) data(group_axis(wr5, i++), CMD_PULSES, static_cast<uint32_t>(e));
        w(WR0, code);
    }
    static int group_axis(uint16_t wr5, int i) { return ((wr5 >> (2 * i)) & 3) + 1; }
};

// A card at rest, paths, sync unit and homing included, is all zero bytes:
// the bus's cards take no space in the library file.
constinit Card g_rest;
TEST(CardPaths, AtRestIsAllZeroBytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(&g_rest);
    EXPECT_TRUE(std::all_of(b, b + sizeof g_rest, [](unsigned char x) { return x == 0; }));
}

// ---------------------------------------------------------------------------
// Interpolation
// ---------------------------------------------------------------------------

TEST(CardPaths, LineRunsAtTheLeadAxisSpeedToItsEnd) {
    Rig g;
    g.constant(1, 1000);
    g.constant(3, 8000);                              // not the lead: no effect
    g.path(CMD_LINE2, 0x0002 | 0 << 2, {300, 2000});  // axis 3 to 300, axis 1 to 2000
    EXPECT_EQ(g.rr0() & (RR0_INP_BUSY | 0x5), RR0_INP_BUSY | 0x5);
    g.at(1.0005);
    EXPECT_EQ(g.pos(1), 1000);
    EXPECT_EQ(g.pos(3), 150);
    EXPECT_EQ(g.speed(1), 1000);
    EXPECT_NE(g.rr1(3) & RR1_CONSTANT, 0);
    g.at(1.9995);
    EXPECT_TRUE(g.driving(3));
    g.at(2.0);
    EXPECT_FALSE(g.driving(1));
    EXPECT_FALSE(g.driving(3));
    EXPECT_EQ(g.rr0() & RR0_INP_BUSY, 0);
    EXPECT_EQ(g.pos(1), 2000);
    EXPECT_EQ(g.pos(3), 300);
    EXPECT_EQ(g.actual(3), 300);
    // The axes drive on their own again.
    g.data(3, CMD_PULSES, 10);
    g.cmd(3, CMD_PMOVE_MINUS);
    g.at(3.0);
    EXPECT_EQ(g.pos(3), 290);
}

// With constant vector speed a two-axis step takes 1.414 single steps.
TEST(CardPaths, ConstantVectorSpeedWeighsDiagonalSteps) {
    Rig g;
    g.constant(1, 1000);
    g.data(2, CMD_RANGE, 11312000);
    g.path(CMD_LINE2, 0x0104, {1000, 1000});
    g.at(1.4135);
    EXPECT_TRUE(g.driving(1));
    g.at(1.4145);
    EXPECT_FALSE(g.driving(1));
    EXPECT_EQ(g.pos(2), 1000);
}

TEST(CardPaths, DecelerationOnlyWhileEnabled) {
    for (bool enabled : {false, true}) {
        Rig g;
        g.param(1, CMD_STARTV, 100);
        g.param(1, CMD_SPEED, 2000);
        g.param(1, CMD_ACC, 80);  // 10,000 pulses/s^2
        if (enabled) g.w(WR0, CMD_INP_DEC_ENABLE);
        g.path(CMD_LINE2, 0x0004, {3000, -700});
        double last = 0;
        int32_t v = 0;
        for (double t = 0; g.driving(1); t += 0.0002) {
            v = g.speed(1);
            last = t;
            g.at(t);
        }
        EXPECT_EQ(g.pos(1), 3000);
        EXPECT_EQ(g.pos(2), -700);
        if (enabled) {
            EXPECT_LE(v, 110);
            // 0.19 s up, 0.19 s down, 1.31 s at speed: 3,000 pulses in all.
            EXPECT_NEAR(last, 1.69, 0.01);
        } else {
            EXPECT_EQ(v, 2000);
            EXPECT_NEAR(last, 0.19 + (3000 - 199.5) / 2000.0, 0.01);
        }
    }
}

TEST(CardPaths, QuarterArcEndsNearItsEnd) {
    Rig g;
    g.constant(1, 8000);
    g.data(1, CMD_CENTER, static_cast<uint32_t>(-1000));
    g.data(2, CMD_CENTER, 0);
    g.path(CMD_CCW_ARC, 0x0004, {-1000, 1000});
    double worst = 0;
    for (double t = 0; t < 1.0; t += 0.0001) {
        g.at(t);
        worst = std::max(worst, std::fabs(std::hypot(g.pos(1) + 1000.0, double(g.pos(2))) - 1000));
    }
    EXPECT_LE(worst, 0.5);
    EXPECT_EQ(g.pos(1), -1000);
    EXPECT_EQ(g.pos(2), 1000);
    EXPECT_FALSE(g.driving(1));
}

TEST(CardPaths, StepsByCommandAndBySignal) {
    Rig g;
    g.path(CMD_LINE2, 0x1004, {5, 3});
    EXPECT_EQ(g.rr0() & (RR0_INP_BUSY | RR0_INP_STEP_WAIT), RR0_INP_BUSY | RR0_INP_STEP_WAIT);
    g.at(1.0);
    EXPECT_EQ(g.pos(1), 0);
    g.w(WR0, CMD_STEP);
    EXPECT_EQ(g.pos(1), 1);
    EXPECT_EQ(g.pos(2), 1);
    for (int i = 0; i < 4; ++i) g.w(WR0, CMD_STEP);
    EXPECT_EQ(g.pos(1), 5);
    EXPECT_EQ(g.pos(2), 3);
    EXPECT_EQ(g.rr0() & (RR0_INP_BUSY | RR0_INP_STEP_WAIT | 0x3), 0);

    g.path(CMD_LINE2, 0x0804, {10, -10});
    g.w(WR0, CMD_STEP);  // not this path's way of stepping
    EXPECT_EQ(g.pos(1), 5);
    g.step_signal();
    g.step_signal();
    EXPECT_EQ(g.pos(1), 7);
    EXPECT_EQ(g.pos(2), 1);
    g.cmd(1, CMD_SUDDEN_STOP);
    g.w(WR5, 0);
    EXPECT_EQ(g.rr0() & (RR0_INP_BUSY | RR0_INP_STEP_WAIT | 0x3), 0);
    EXPECT_NE(g.rr1(1) & RR1_END_COMMAND, 0);
    g.step_signal();
    EXPECT_EQ(g.pos(1), 7);

    // WR5 <- 0 alone ends a stepped path.
    g.path(CMD_LINE2, 0x1004, {2, 2});
    g.w(WR0, CMD_STEP);
    g.w(WR5, 0);
    EXPECT_EQ(g.rr0() & RR0_INP_BUSY, 0);
    EXPECT_EQ(g.pos(1), 8);
}

TEST(CardPaths, AStopOfAnyGroupAxisEndsThePath) {
    Rig g;
    g.constant(1, 1000);
    g.path(CMD_LINE3, 0x0000 | 2 << 2 | 3 << 4, {1000, 1000, -1000});
    g.at(0.2505);
    g.cmd(4, CMD_SUDDEN_STOP);
    EXPECT_EQ(g.rr0() & 0xD, 0);
    g.at(2.0);
    EXPECT_EQ(g.pos(1), 250);
    EXPECT_EQ(g.pos(3), 250);
    EXPECT_EQ(g.pos(4), -250);
    EXPECT_NE(g.rr1(4) & RR1_END_COMMAND, 0);
}

TEST(CardPaths, LimitAndSoftLimitStopThePath) {
    Rig g;
    g.constant(1, 1000);
    g.path(CMD_LINE2, 0x0004, {1000, -500});
    g.input_at(2, Input::lmt_minus, false, 0.3005);  // active low
    g.at(1.0);
    EXPECT_FALSE(g.driving(1));
    EXPECT_EQ(g.pos(1), 300);
    EXPECT_NE(g.rr1(2) & RR1_END_LMT_MINUS, 0);

    Rig s;
    s.constant(1, 1000);
    s.data(1, CMD_COMP1, 400);
    s.mode(1, WR2, WR2_SLMT_PLUS);
    s.path(CMD_LINE2, 0x0004, {1000, 100});
    s.at(2.0);
    EXPECT_EQ(s.pos(1), 400);
    EXPECT_EQ(s.pos(2), 40);
    EXPECT_NE(s.rr2(1) & RR2_SLMT_PLUS, 0);
}

// ---------------------------------------------------------------------------
// Triggers and latch
// ---------------------------------------------------------------------------

TEST(CardTriggers, TrigEdgeStartsTheActingAxes) {
    Rig g;
    g.constant(2, 1000);
    g.constant(3, 2000);
    g.data(2, CMD_PULSES, 1000);
    g.data(3, CMD_PULSES, 500);
    g.data(1, CMD_SYNC_CONFIG, 0x00006080);  // falling edge, to axes 2 and 3
    g.data(2, CMD_SYNC_CONFIG, 0x00010000);
    g.data(3, CMD_SYNC_CONFIG, 0x00020000);
    g.input_at(1, Input::trig, false, 0.5);
    g.input_at(1, Input::trig, true, 0.6);
    g.at(0.4999);
    EXPECT_FALSE(g.driving(2));
    g.at(0.51025);
    EXPECT_EQ(g.pos(2), 10);
    EXPECT_EQ(g.pos(3), -20);
    g.at(3.0);
    EXPECT_EQ(g.pos(2), 1000);
    EXPECT_EQ(g.pos(3), -500);
}

TEST(CardTriggers, CompareStopAtTheCrossingPulse) {
    Rig g;
    g.constant(1, 1000);
    g.constant(2, 3000);
    g.data(1, CMD_COMP1, 500);
    g.data(1, CMD_SYNC_CONFIG, 0x00202001);  // >= COMP1: stop itself and axis 2
    g.data(2, CMD_SYNC_CONFIG, 0x00200000);
    g.cmd(1, CMD_CONTINUE_PLUS);
    g.cmd(2, CMD_CONTINUE_MINUS);
    g.at(0.4995);
    EXPECT_EQ(g.pos(1), 499);
    g.at(0.5);
    EXPECT_FALSE(g.driving(1));
    EXPECT_FALSE(g.driving(2));
    g.at(1.0);
    EXPECT_EQ(g.pos(1), 500);
    EXPECT_EQ(g.pos(2), -1500);
}

// A compare trigger on an axis of a path: the crossing step.
TEST(CardTriggers, CompareMoveFromAPathAxis) {
    Rig g;
    g.constant(1, 1000);
    g.constant(3, 4000);
    g.data(3, CMD_PULSES, 100);
    g.data(2, CMD_COMP2, static_cast<uint32_t>(-50));
    g.data(2, CMD_SYNC_CONFIG, 0x00002004);  // < COMP2: start axis 3
    g.data(3, CMD_SYNC_CONFIG, 0x00010000);
    g.path(CMD_LINE2, 0x0004, {1000, -200});
    // y = -round(200 j / 1000) leaves -50 on step 253, at 0.253 s.
    g.at(0.2529);
    EXPECT_EQ(g.pos(2), -50);
    EXPECT_FALSE(g.driving(3));
    g.at(0.2539);
    EXPECT_EQ(g.pos(2), -51);
    EXPECT_EQ(g.pos(3), 3);
}

// A latch on a compare event holds the position of the crossing pulse
// itself, whatever the speed (the time of a pulse may round to the one
// before it), on a drive and on a path.
TEST(CardTriggers, CompareLatchTakesTheCrossingPosition) {
    for (uint16_t v : {999, 1000, 3001, 7777}) {
        for (int32_t comp : {1, 250, 4093}) {
            Rig g;
            g.constant(1, v);
            g.data(1, CMD_COMP1, static_cast<uint32_t>(comp));
            g.data(1, CMD_SYNC_CONFIG, 0x00400001);  // >= COMP1: latch the command position
            g.data(2, CMD_COMP2, static_cast<uint32_t>(-comp));
            g.data(2, CMD_SYNC_CONFIG, 0x00800004);  // < COMP2: latch the actual position
            g.cmd(1, CMD_CONTINUE_PLUS);
            g.at(10.0);
            g.cmd(1, CMD_SUDDEN_STOP);
            EXPECT_EQ(g.read32(1, CMD_READ_LOCK_POS), comp) << v << " " << comp;

            g.data(3, CMD_PULSES, 10000);
            g.data(2, CMD_PULSES, static_cast<uint32_t>(-10000));
            g.w(WR5, 0x0001 | 2 << 2);  // axes 2, 3
            g.constant(2, v);
            g.w(WR0, CMD_LINE2);
            g.at(30.0);
            EXPECT_EQ(g.read32(2, CMD_READ_LOCK_POS), -comp - 1) << v << " " << comp;
        }
    }
}

TEST(CardTriggers, OneShotLatchOfFourAxes) {
    Rig g;
    const uint16_t v[4] = {1000, 2000, 3000, 4000};
    for (int a = 1; a <= 4; ++a) {
        g.constant(a, v[a - 1]);
        g.cmd(a, CMD_CONTINUE_PLUS);
    }
    g.data(1, CMD_SYNC_CONFIG, 0x8040E040);
    g.w(WR6, 0);
    g.w(WR7, 0x0040);
    g.w(WR0, 0x0E64);
    g.input_at(1, Input::trig, false, 0.1);
    g.input_at(1, Input::trig, true, 0.3);
    g.input_at(1, Input::trig, false, 0.5);
    g.input_at(1, Input::trig, true, 0.7);
    g.at(0.2999);
    g.cmd(2, CMD_READ_SYNC_STATUS);
    EXPECT_EQ(g.r(RR3), 0);
    g.at(1.0);
    for (int a = 1; a <= 4; ++a) {
        g.cmd(a, CMD_READ_SYNC_STATUS);
        EXPECT_EQ(g.r(RR3), RR3_LATCHED) << a;
        EXPECT_NEAR(g.read32(a, CMD_READ_LOCK_POS), 0.3 * v[a - 1], 1) << a;
    }
}

// ---------------------------------------------------------------------------
// Homing
// ---------------------------------------------------------------------------

TEST(CardHoming, StepsAgainstTheSensors) {
    Rig g;
    g.constant(1, 2000);
    g.data(1, CMD_COMMAND_POS, 5000);
    g.mode(1, WR1, 0x0000);                 // STOP0, STOP1 active low
    g.data(1, CMD_EXT_CONFIG, 0x49475F00);  // steps 1 (minus), 2 (plus), 4 (plus), clear
    g.data(1, CMD_PULSES, 200);
    g.param(1, CMD_HOME_CONFIG, 100);
    g.input_at(1, Input::stop0, false, 1.0);
    g.input_at(1, Input::stop1, false, 1.5003);
    g.cmd(1, CMD_HOME);
    g.at(0.9995);
    EXPECT_EQ(g.pos(1), 5000 - 1999);
    g.at(1.2495);
    EXPECT_TRUE(g.driving(1));
    EXPECT_NEAR(g.pos(1), 3024, 1);
    g.at(1.5503);
    EXPECT_NEAR(g.pos(1), 3150, 1);
    g.at(2.0);
    EXPECT_FALSE(g.driving(1));
    EXPECT_EQ(g.rr0() & 0x10, 0);
    EXPECT_EQ(g.pos(1), 0);
    EXPECT_EQ(g.actual(1), 0);
}

TEST(CardHoming, ALimitEndsItWithTheError) {
    Rig g;
    g.constant(2, 1000);
    g.data(2, CMD_EXT_CONFIG, 0x48035F00);  // step 1, minus
    g.input_at(2, Input::lmt_minus, false, 0.3);
    g.cmd(2, CMD_HOME);
    g.at(1.0);
    EXPECT_FALSE(g.driving(2));
    EXPECT_NE(g.rr0() & 0x20, 0);
    EXPECT_NE(g.rr2(2) & RR2_HOME_LIMIT_ERROR, 0);
    EXPECT_NEAR(g.pos(2), -300, 1);
    g.cmd(2, CMD_CLEAR_HOME_ERROR);
    EXPECT_EQ(g.rr0() & 0x20, 0);
    EXPECT_EQ(g.rr2(2) & RR2_HOME_LIMIT_ERROR, 0);
}

// ---------------------------------------------------------------------------
// Handwheel
// ---------------------------------------------------------------------------

TEST(CardHandwheel, ContinuousAndFixedModes) {
    Rig g;
    g.mode(1, WR3, WR3_MPG_CONTINUOUS);
    g.wheel(1, 5);
    EXPECT_EQ(g.pos(1), 5);
    g.wheel(1, -3);
    EXPECT_EQ(g.pos(1), 2);
    g.data(1, CMD_COMP1, 4);
    g.mode(1, WR2, WR2_SLMT_PLUS);
    g.mode(1, WR3, WR3_MPG_CONTINUOUS);
    g.wheel(1, 10);
    EXPECT_EQ(g.pos(1), 4) << "stops on the soft limit";

    g.constant(1, 1000);
    g.data(1, CMD_PULSES, static_cast<uint32_t>(-300));
    g.mode(1, WR2, 0);
    g.mode(1, WR3, WR3_MPG_FIXED_PULSE);
    g.wheel(1, -1);  // minus the count times minus the wheel
    EXPECT_TRUE(g.driving(1));
    g.at(0.1);
    g.wheel(1, -1);  // ignored while it drives
    g.at(1.0);
    EXPECT_EQ(g.pos(1), 304);
}

}  // namespace
}  // namespace kmc::sim

namespace kmc::sim {
namespace {

// Random accesses among the interpolation, stepping, homing, trigger and
// manual-mode commands, inputs and handwheel counts: the card never hangs
// or breaks, and a path or drive it reports as running ends when stopped.
TEST(CardMotionFuzz, RandomPathsTriggersAndHoming) {
    Rig g;
    uint64_t x = 2615;
    auto any = [&](uint32_t n) {
        x = x * 6364136223846793005u + 1442695040888963407u;
        return static_cast<uint32_t>((x >> 33) % n);
    };
    uint16_t seen = 0;
    const uint8_t codes[] = {0x00, 0x04, 0x05, 0x02, 0x06, 0x07, 0x08, 0x09, 0x0B, 0x0C,
                             0x20, 0x21, 0x22, 0x26, 0x27, 0x25, 0x30, 0x31, 0x32, 0x33,
                             0x3A, 0x3B, 0x3C, 0x60, 0x61, 0x62, 0x64, 0x65};
    for (int i = 0; i < 100000; ++i) {
        switch (any(9)) {
        case 0: {
            const uint8_t code = codes[any(sizeof codes)];
            const bool bare = code >= 0x30 && code <= 0x3C;
            g.w(WR0, static_cast<uint16_t>((bare ? 0 : any(16) << 8) | code));
            break;
        }
        case 1:  // mostly short paths; now and then one of the longest
            g.w(WR6, static_cast<uint16_t>(any(4) == 0 ? any(65536) : any(3000)));
            g.w(WR7, static_cast<uint16_t>(any(2000) == 0 ? any(65536) : any(8) == 0 ? 0xFFFF : 0));
            break;
        case 2:
            g.w(WR5, static_cast<uint16_t>(any(64) | (any(2) << 8) |
                                           (any(4) == 0 ? 1u << (11 + any(2)) : 0)));
            break;
        case 3:
            g.mode(1 + static_cast<int>(any(4)), WR3, static_cast<uint16_t>(any(32)));
            break;
        case 4:
            g.input_at(1 + static_cast<int>(any(4)), static_cast<Input>(any(INPUTS)), any(2) == 1,
                       g.t + any(1000) * 1e-5);
            break;
        case 5:
            g.t += any(100) == 0 ? any(100) : any(1000) * 1e-5;
            break;
        case 6:
            g.wheel(1 + static_cast<int>(any(4)), static_cast<int>(any(21)) - 10);
            break;
        case 7:
            g.step_signal();
            break;
        default:
            (void)g.pos(1 + static_cast<int>(any(4)));
            seen |= g.rr0();
            break;
        }
    }
    EXPECT_EQ(seen & (RR0_INP_BUSY | RR0_INP_STEP_WAIT | 0xF0),
              RR0_INP_BUSY | RR0_INP_STEP_WAIT | 0xF0)
        << "paths, stepped paths and homing errors came up";
    for (int a = 1; a <= 4; ++a) g.cmd(a, CMD_SUDDEN_STOP);
    g.w(WR5, 0);
    for (int a = 1; a <= 4; ++a) g.input_at(a, Input::inpos, true, g.t);
    g.t += 1;
    EXPECT_EQ(g.rr0() & 0x30F, 0);
}

}  // namespace
}  // namespace kmc::sim
