// The simulated card at its register window: commands and addressing, the
// stop conditions and their end causes, soft limits, the in-position wait,
// input filters and split invariance, each against its analytic figure.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/registers.h"
#include "sim/card.h"
#include "sim/card_rig.h"

namespace kmc::sim {
namespace {

// A card at rest is all zeros: it can sit in a constant-initialised bus.
[[maybe_unused]] constinit Card g_at_rest;

class Rig : public CardRig {
public:
    void input(int axis, Input in, bool level) {
        card.set_input(axis, static_cast<int>(in), level, now(), now());
    }
    bool input_at(int axis, Input in, bool level, double at) {
        Time ns = 0;
        EXPECT_TRUE(seconds_to_time(at, ns));
        return card.set_input(axis, static_cast<int>(in), level, ns, now());
    }
    Outputs outputs() { return card.outputs(now()); }

    // SV 1,000, V 10,000, A 1,000 (125,000 pulses/s^2) at range 8,000,000.
    void typical(int axis) {
        data(axis, CMD_RANGE, 8000000);
        param(axis, CMD_STARTV, 1000);
        param(axis, CMD_SPEED, 10000);
        param(axis, CMD_ACC, 1000);
        param(axis, CMD_DEC, 1000);
        param(axis, CMD_ACAC, 100);
    }
};

// The trapezoid of 10,000 pulses of the typical parameters.
constexpr double T_RAMP = 0.072;
constexpr double T_TYPICAL = 2 * T_RAMP + (10000.0 - 2 * 396) / 10000;

TEST(CardRegisters, TypicalDriveEndsAtTheAnalyticTime) {
    Rig g;
    g.typical(1);
    g.data(1, CMD_PULSES, 10000);
    g.cmd(1, CMD_PMOVE_PLUS);
    EXPECT_TRUE(g.driving(1));
    g.t = T_RAMP / 2;
    EXPECT_EQ(g.rr1(1) & 0x1C, RR1_ACCELERATING);
    EXPECT_EQ(g.read16(1, CMD_READ_SPEED), 1000 + 125000 * T_RAMP / 2);
    EXPECT_EQ(g.read16(1, CMD_READ_AD), 1000);
    g.t = 0.5;
    EXPECT_EQ(g.rr1(1) & 0x1C, RR1_CONSTANT);
    EXPECT_EQ(g.read16(1, CMD_READ_SPEED), 10000);
    EXPECT_EQ(g.read16(1, CMD_READ_AD), 0);
    g.t = T_TYPICAL - 0.01;
    EXPECT_EQ(g.rr1(1) & 0x1C, RR1_DECELERATING);
    g.t = T_TYPICAL - 1e-9;
    EXPECT_TRUE(g.driving(1));
    EXPECT_EQ(g.pos(1), 9999);
    g.t = T_TYPICAL + 1e-9;
    EXPECT_FALSE(g.driving(1));
    EXPECT_EQ(g.pos(1), 10000);
    EXPECT_EQ(g.read32(1, CMD_READ_ACTUAL_POS), 10000);
    EXPECT_EQ(g.read16(1, CMD_READ_SPEED), 0);
    EXPECT_EQ(g.rr1(1) & 0xFF1C, 0);  // no phase, no end cause
    // Minus, with the actual position counting reversed.
    g.mode(1, WR2, WR2_COUNT_REVERSE);
    g.data(1, CMD_PULSES, 500);
    g.cmd(1, CMD_PMOVE_MINUS);
    g.t += 1;
    EXPECT_EQ(g.pos(1), 9500);
    EXPECT_EQ(g.read32(1, CMD_READ_ACTUAL_POS), 10500);
}

TEST(CardRegisters, ReadCommandsLatchAtTheCommandWord) {
    Rig g;
    g.typical(2);
    g.cmd(2, CMD_CONTINUE_PLUS);
    g.t = 0.50005;
    g.cmd(2, CMD_READ_COMMAND_POS);
    g.t = 0.70005;  // 2,000 pulses later the latched words are still the earlier ones
    const uint32_t hi = g.r(RR7);
    const int32_t latched = static_cast<int32_t>(hi << 16 | g.r(RR6));
    EXPECT_EQ(latched, 4676);
    EXPECT_EQ(g.pos(2), 6676);
    // A read naming no axis latches nothing.
    g.cmd(0, CMD_READ_COMMAND_POS);
    EXPECT_EQ(g.r(RR6), 6676);
}

TEST(CardRegisters, CommandWordsActOnEveryAxisOfTheirMask) {
    Rig g;
    g.w(WR6, 4000);
    g.w(WR0, 0x0F05);  // speed, all axes
    g.w(WR6, 4000);
    g.w(WR0, 0x0F04);  // start speed
    g.w(WR6, 100);
    g.w(WR7, 0);
    g.w(WR0, 0x0F06);  // 100 pulses
    g.w(WR0, 0x0520);  // axes 1 and 3
    EXPECT_EQ(g.r(RR0) & 0xF, 0x5);
    g.t = 0.0251;
    EXPECT_EQ(g.r(RR0) & 0xF, 0);
    EXPECT_EQ(g.pos(1), 100);
    EXPECT_EQ(g.pos(2), 0);
    EXPECT_EQ(g.pos(3), 100);
    // The addressing rule: WR1-WR3 and RR1-RR3 follow the last command word.
    g.w(WR0, 0x0A0F);  // axes 2 and 4
    g.w(WR3, 0x0500);
    g.w(WR4, 0xBEEF);
    EXPECT_EQ(g.outputs().axis_bits, 0x5050);
    EXPECT_EQ(g.outputs().wr4, 0xBEEF);
}

TEST(CardRegisters, UndefinedAccessesChangeNothing) {
    Rig g;
    g.cmd(2, CMD_SELECT);
    g.w(WR0, Rig::word(1, static_cast<Cmd>(0x70)));  // no such code
    g.w(WR0, 0x8105);                                // bit 15 with a code
    g.w(WR0, 0x01A0);                                // bit 7
    g.w(WR3, 0x0300);                                // still axis 2
    EXPECT_EQ(g.outputs().axis_bits, 0x0030);
    EXPECT_EQ(g.card.read(1, g.now()), 0xFFFF);  // odd offsets are no register
    g.card.write(3, 0x1234, g.now());
    EXPECT_EQ(g.outputs().axis_bits, 0x0030);
    // Interpolation words name no axis: RR1-RR3 then report nothing.
    g.w(WR0, 0x0030);
    EXPECT_EQ(g.r(RR1), 0);
}

TEST(CardRegisters, ResetWordStopsAndClearsEverythingButTheInputs) {
    Rig g;
    g.typical(1);
    g.data(1, CMD_RANGE, 16000);  // M = 500
    g.data(1, CMD_COMMAND_POS, 77);
    g.mode(1, WR3, 0x0F00);
    g.w(WR4, 0xFFFF);
    g.cmd(1, CMD_CONTINUE_MINUS);
    g.input(3, Input::stop1, false);
    g.t = 0.2;
    ASSERT_TRUE(g.driving(1));
    g.w(WR0, WR0_RESET);
    EXPECT_EQ(g.r(RR0), 0);
    EXPECT_EQ(g.pos(1), 0);
    EXPECT_EQ(g.outputs().axis_bits, 0);
    EXPECT_EQ(g.outputs().wr4, 0);
    EXPECT_EQ(g.r(RR6), 0);
    EXPECT_EQ(g.r(RR5) & 0x02, 0);  // STOP1 of axis 3 still low
    // Parameters are 0 (V = 0: no pulse), the range is 8,000,000 again.
    g.cmd(1, CMD_CONTINUE_PLUS);
    EXPECT_FALSE(g.driving(1));
    g.param(1, CMD_SPEED, 1000);
    g.cmd(1, CMD_CONTINUE_PLUS);  // zero acceleration: at V at once
    g.t += 0.1005;
    EXPECT_EQ(g.read16(1, CMD_READ_SPEED), 1000);
    EXPECT_EQ(g.pos(1), 100);
}

// Each stop condition: its set-up, the input and the level that makes it
// active, the drive's direction, its end cause, and whether it stops at
// once or decelerates (over 0.072 s from V to SV).
struct Condition {
    const char* name;
    WrReg reg;
    uint16_t setup;
    Input input;
    bool active;
    int direction;  // +1 plus, -1 minus
    uint16_t cause;
    bool sudden;
};

const std::vector<Condition> CONDITIONS = {
    {"STOP0 high", WR1, WR1_STOP0_ENABLE | WR1_STOP0_LEVEL, Input::stop0, true, +1, RR1_END_STOP0,
     false},
    {"STOP1 low", WR1, WR1_STOP1_ENABLE, Input::stop1, false, -1, RR1_END_STOP1, false},
    {"STOP2 high", WR1, WR1_STOP2_ENABLE | WR1_STOP2_LEVEL, Input::stop2, true, +1, RR1_END_STOP2,
     false},
    {"LMT+ low", WR2, 0, Input::lmt_plus, false, +1, RR1_END_LMT_PLUS, true},
    {"LMT+ high, decelerating", WR2, WR2_LMT_PLUS_LEVEL | WR2_LMT_DEC_STOP, Input::lmt_plus, true,
     +1, RR1_END_LMT_PLUS, false},
    {"LMT- high", WR2, WR2_LMT_MINUS_LEVEL, Input::lmt_minus, true, -1, RR1_END_LMT_MINUS, true},
    {"ALARM low", WR2, WR2_ALARM_ENABLE, Input::alarm, false, +1, RR1_END_ALARM, true},
    {"ALARM high", WR2, WR2_ALARM_ENABLE | WR2_ALARM_LEVEL, Input::alarm, true, -1, RR1_END_ALARM,
     true},
    {"EMG low", WR2, 0, Input::emg, false, +1, RR1_END_EMG, true},
};

TEST(StopConditions, EachStopsTheDriveWithItsCause) {
    for (const Condition& c : CONDITIONS) {
        SCOPED_TRACE(c.name);
        Rig g;
        g.typical(2);
        g.input(2, c.input, !c.active);
        g.mode(2, c.reg, c.setup);
        g.cmd(2, c.direction > 0 ? CMD_CONTINUE_PLUS : CMD_CONTINUE_MINUS);
        g.t = 0.50005;  // between two pulses
        const int32_t at_stop = g.pos(2);
        g.input(2, c.input, c.active);
        if (c.sudden) {
            EXPECT_FALSE(g.driving(2));
            EXPECT_EQ(g.pos(2), at_stop);
        } else {
            EXPECT_TRUE(g.driving(2));
            EXPECT_EQ(g.rr1(2) & 0x1C, RR1_DECELERATING);
            g.t = 0.50005 + T_RAMP - 1e-9;
            EXPECT_TRUE(g.driving(2));
            g.t = 0.50005 + T_RAMP + 1e-9;
            EXPECT_FALSE(g.driving(2));
            EXPECT_EQ(std::abs(g.pos(2) - at_stop), 396);
        }
        EXPECT_EQ(g.rr1(2) & 0xFF00, c.cause);
        // Starting into the active condition ends the drive at once.
        g.t = 2;
        g.cmd(2, c.direction > 0 ? CMD_CONTINUE_PLUS : CMD_CONTINUE_MINUS);
        EXPECT_FALSE(g.driving(2));
        EXPECT_EQ(g.rr1(2) & 0xFF00, c.cause);
        EXPECT_EQ(g.pos(2), at_stop + (c.sudden ? 0 : 396 * c.direction));
        // Released, the next drive clears the cause.
        g.input(2, c.input, !c.active);
        g.cmd(2, c.direction > 0 ? CMD_CONTINUE_PLUS : CMD_CONTINUE_MINUS);
        EXPECT_TRUE(g.driving(2));
        EXPECT_EQ(g.rr1(2) & 0xFF00, 0);
    }
}

TEST(StopConditions, LimitsActOnlyInTheirDirectionAndStopCommandsSetTheirCause) {
    Rig g;
    g.typical(1);
    g.input(1, Input::lmt_minus, false);  // active (low) but the drive goes plus
    g.cmd(1, CMD_CONTINUE_PLUS);
    g.t = 0.3;
    EXPECT_TRUE(g.driving(1));
    EXPECT_EQ(g.rr2(1) & (RR2_LMT_MINUS | RR2_LMT_PLUS), RR2_LMT_PLUS);
    g.cmd(1, CMD_DEC_STOP);
    g.t = 0.3 + T_RAMP + 1e-9;
    EXPECT_FALSE(g.driving(1));
    EXPECT_EQ(g.rr1(1) & 0xFF00, RR1_END_COMMAND);
    // A stop command to an idle axis sets nothing.
    g.cmd(1, CMD_SUDDEN_STOP);
    g.input(1, Input::lmt_minus, true);
    g.data(1, CMD_PULSES, 10);
    g.cmd(1, CMD_PMOVE_PLUS);
    g.t = 1;
    EXPECT_EQ(g.rr1(1) & 0xFF00, 0);
}

TEST(SoftLimits, StopOnTheCompareValue) {
    Rig g;
    g.typical(3);
    g.data(3, CMD_COMP1, 5000);
    g.data(3, CMD_COMP2, static_cast<uint32_t>(-300));
    g.mode(3, WR2, WR2_SLMT_PLUS | WR2_SLMT_MINUS);
    g.cmd(3, CMD_CONTINUE_PLUS);
    const double t_limit = T_RAMP + (5000.0 - 396) / 10000;
    g.t = t_limit - 1e-9;
    EXPECT_TRUE(g.driving(3));
    EXPECT_EQ(g.pos(3), 4999);
    EXPECT_EQ(g.rr2(3) & 3, 0);
    EXPECT_EQ(g.rr1(3) & (RR1_COMP1 | RR1_COMP2), 0);
    g.t = t_limit + 1e-9;
    EXPECT_FALSE(g.driving(3));
    EXPECT_EQ(g.pos(3), 5000);
    EXPECT_EQ(g.rr2(3) & 3, RR2_SLMT_PLUS);
    EXPECT_EQ(g.rr1(3) & (RR1_COMP1 | RR1_COMP2 | 0xFF00), RR1_COMP1);
    // Further plus: ends at once. Minus: runs to COMP2.
    g.cmd(3, CMD_CONTINUE_PLUS);
    EXPECT_FALSE(g.driving(3));
    g.cmd(3, CMD_CONTINUE_MINUS);
    g.t = 10;
    EXPECT_EQ(g.pos(3), -300);
    EXPECT_EQ(g.rr2(3) & 3, RR2_SLMT_MINUS);
    // Against the actual position, here 1,000 ahead of the command position.
    g.data(3, CMD_COMMAND_POS, 0);
    g.data(3, CMD_ACTUAL_POS, 1000);
    g.mode(3, WR2, WR2_SLMT_PLUS | WR2_COMP_ACTUAL);
    g.cmd(3, CMD_CONTINUE_PLUS);
    g.t += 10;
    EXPECT_FALSE(g.driving(3));
    EXPECT_EQ(g.read32(3, CMD_READ_ACTUAL_POS), 5000);
    EXPECT_EQ(g.pos(3), 4000);
}

TEST(InPosition, TheDriveEndsWhenInposReachesItsLevel) {
    Rig g;
    g.typical(4);
    g.mode(4, WR2, WR2_INPOS_ENABLE);  // active low; the input is high
    g.data(4, CMD_PULSES, 10000);
    g.cmd(4, CMD_PMOVE_PLUS);
    g.t = T_TYPICAL + 0.5;
    EXPECT_TRUE(g.driving(4));
    EXPECT_EQ(g.pos(4), 10000);
    EXPECT_EQ(g.rr1(4) & 0x1C, RR1_CONSTANT);
    EXPECT_EQ(g.read16(4, CMD_READ_SPEED), 0);
    g.input(4, Input::inpos, false);
    EXPECT_FALSE(g.driving(4));
    // At its level already: no wait. A sudden stop never waits.
    g.cmd(4, CMD_PMOVE_MINUS);
    g.t += 2;
    EXPECT_FALSE(g.driving(4));
    g.input(4, Input::inpos, true);
    g.cmd(4, CMD_CONTINUE_PLUS);
    g.t += 0.5;
    g.cmd(4, CMD_SUDDEN_STOP);
    EXPECT_FALSE(g.driving(4));
    // A stop command ends a wait.
    g.cmd(4, CMD_PMOVE_PLUS);
    g.t += 2;
    ASSERT_TRUE(g.driving(4));
    g.cmd(4, CMD_DEC_STOP);
    EXPECT_FALSE(g.driving(4));
    EXPECT_EQ(g.rr1(4) & 0xFF00, RR1_END_COMMAND);
    // A stop condition still active when the pulses are done: no wait.
    g.mode(4, WR1, WR1_STOP0_ENABLE);  // active low
    g.cmd(4, CMD_CONTINUE_PLUS);
    g.t += 0.5;
    g.input(4, Input::stop0, false);
    EXPECT_TRUE(g.driving(4));
    g.t += T_RAMP + 1e-6;
    EXPECT_FALSE(g.driving(4));
    EXPECT_EQ(g.rr1(4) & 0xFF00, RR1_END_STOP0);
}

TEST(Filters, AFlickerShorterThanTheFilterTimeIsIgnored) {
    Rig g;
    g.typical(1);
    g.mode(1, WR1, WR1_STOP0_ENABLE);  // STOP0 active low, decelerating
    // Group 2 (STOP0-STOP2) filtered with code 3: 2 us x 4^3 = 128 us.
    g.data(1, CMD_EXT_CONFIG, EXT_LO_FILTER_GROUP2 | 3u << EXT_LO_FILTER_TIME_SHIFT);
    g.cmd(1, CMD_CONTINUE_PLUS);
    g.t = 0.5;
    g.input(1, Input::stop0, false);
    g.t = 0.5 + 127e-6;
    EXPECT_EQ(g.r(RR4) & 1, 1);      // the card still sees it high
    g.input(1, Input::stop0, true);  // back before the filter time
    g.t = 0.6;
    EXPECT_TRUE(g.driving(1));
    EXPECT_EQ(g.rr1(1) & 0xFF1C, RR1_CONSTANT);
    // Held: it takes effect 128 us after the edge, exactly.
    g.input(1, Input::stop0, false);
    g.t = 0.6 + 128e-6 - 1e-9;
    EXPECT_EQ(g.rr1(1) & 0xFF1C, RR1_CONSTANT);
    g.t = 0.6 + 128e-6 + 1e-9;
    EXPECT_EQ(g.rr1(1) & 0xFF1C, RR1_END_STOP0 | RR1_DECELERATING);
    EXPECT_EQ(g.r(RR4) & 1, 0);
    // Unfiltered groups are not delayed: a limit acts at once.
    Rig h;
    h.typical(1);
    h.data(1, CMD_EXT_CONFIG, EXT_LO_FILTER_GROUP2 | 7u << EXT_LO_FILTER_TIME_SHIFT);
    h.cmd(1, CMD_CONTINUE_PLUS);
    h.t = 0.5;
    h.input(1, Input::lmt_plus, false);
    EXPECT_FALSE(h.driving(1));
}

TEST(Filters, ScheduledInputsTakeEffectAtTheirTime) {
    Rig g;
    g.typical(1);
    g.data(1, CMD_EXT_CONFIG, EXT_LO_FILTER_GROUP1 | 2u << EXT_LO_FILTER_TIME_SHIFT);  // 32 us
    g.cmd(1, CMD_CONTINUE_PLUS);
    ASSERT_TRUE(g.input_at(1, Input::lmt_plus, false, 0.3));
    g.t = 0.3 + 32e-6 - 1e-9;
    EXPECT_TRUE(g.driving(1));
    g.t = 0.3 + 32e-6 + 1e-9;
    EXPECT_FALSE(g.driving(1));
    EXPECT_EQ(g.pos(1), static_cast<int32_t>(396 + (0.3 + 32e-6 - T_RAMP) * 10000));
}

// The same script on two cards, one looked at once at the end, the other
// read between many small steps: the same state at the end.
TEST(SplitInvariance, ManySmallStepsGiveTheSameStateAsOne) {
    auto script = [](Rig& g) {
        for (int a = 1; a <= 4; ++a) {
            g.typical(a);
            g.mode(a, WR3, a % 2 == 0 ? WR3_S_CURVE : 0);
        }
        g.mode(3, WR2, WR2_SLMT_PLUS);
        g.data(3, CMD_COMP1, 7001);
        g.mode(2, WR1, WR1_STOP1_ENABLE);
        g.data(2, CMD_EXT_CONFIG, EXT_LO_FILTER_GROUP2 | 4u << EXT_LO_FILTER_TIME_SHIFT);
        g.data(1, CMD_PULSES, 10000);
        g.cmd(1, CMD_PMOVE_PLUS);
        g.data(2, CMD_PULSES, 30000);
        g.cmd(2, CMD_PMOVE_MINUS);
        g.cmd(3, CMD_CONTINUE_PLUS);
        g.cmd(4, CMD_CONTINUE_MINUS);
        g.input_at(2, Input::stop1, false, 0.123456789);
        g.input_at(2, Input::stop1, true, 0.123457);  // a flicker
        g.input_at(2, Input::stop1, false, 0.9);
        g.input_at(4, Input::alarm, false, 1.2);  // alarm not enabled
        g.input_at(1, Input::emg, false, 1.5);
    };
    auto state = [](Rig& g) {
        std::vector<int64_t> s;
        s.push_back(g.r(RR0));
        for (int a = 1; a <= 4; ++a) {
            s.push_back(g.pos(a));
            s.push_back(g.rr1(a));
            s.push_back(g.rr2(a));
            s.push_back(g.read16(a, CMD_READ_SPEED));
        }
        return s;
    };
    for (const double end : {0.05, 0.5, 0.9005, 1.3, 2.0}) {
        Rig once;
        Rig steps;
        script(once);
        script(steps);
        std::mt19937 rng(static_cast<unsigned>(end * 1000));
        std::uniform_real_distribution<double> step(0, 0.01);
        while (steps.t < end) {
            steps.t = std::min(end, steps.t + step(rng));
            (void)state(steps);  // reads on the way
        }
        once.t = end;
        EXPECT_EQ(state(once), state(steps)) << "at " << end;
    }
}

// Whatever a caller sends through the ports, the card neither crashes nor
// misbehaves (the sanitizer builds check for undefined behaviour): random
// words to every offset, commands with random masks and data, inputs now
// and to come, and time moving on by anything from nothing to an hour.
TEST(CardRegisters, RandomAccessesNeverBreakTheCard) {
    Rig g;
    std::mt19937 rng(2615);
    auto any = [&](uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng); };
    const std::vector<uint8_t> codes = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x09,
                                        0x0A, 0x0B, 0x0C, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x20,
                                        0x21, 0x22, 0x23, 0x26, 0x27, 0x60, 0x64, 0x7F};
    for (int i = 0; i < 200000; ++i) {
        switch (any(8)) {
        case 0:
            g.w(WR0, static_cast<uint16_t>(any(16) << 8 | codes[any(codes.size())]));
            break;
        case 1:
            g.w(WR6, static_cast<uint16_t>(any(4) == 0 ? any(65536) : any(9000)));
            g.w(WR7, static_cast<uint16_t>(any(4) == 0 ? any(65536) : 0));
            break;
        case 2:
            g.card.write(static_cast<uint16_t>(any(16)), static_cast<uint16_t>(any(65536)),
                         g.now());
            break;
        case 3:
            (void)g.card.read(static_cast<uint16_t>(any(16)), g.now());
            break;
        case 4:
            g.input(static_cast<int>(1 + any(4)), static_cast<Input>(any(INPUTS)), any(2) == 1);
            break;
        case 5:
            (void)g.input_at(static_cast<int>(1 + any(4)), static_cast<Input>(any(INPUTS)),
                             any(2) == 1, g.t + any(1000) * 1e-5);
            break;
        case 6:
            g.t += any(50) == 0 ? any(3600) : any(1000) * 1e-6;
            break;
        default: {
            const kmcsim_axis a = g.card.axis_state(static_cast<int>(1 + any(4)), g.now());
            EXPECT_TRUE(std::isfinite(a.speed));
            break;
        }
        }
        if (any(20000) == 0) {
            g.w(WR0, WR0_RESET);
            EXPECT_EQ(g.r(RR0), 0);
        }
    }
}

}  // namespace
}  // namespace kmc::sim
