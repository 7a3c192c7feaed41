// The simulated card's trigger and latch unit, homing sequence and manual
// modes, as rules over the words the library loads.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "sim/homing.h"
#include "sim/sync.h"

namespace kmc::sim {
namespace {

// Axis n sits at bit n - 1, so axes({1, 3, 4}) gives 0x01 | 0x04 | 0x08 = 0x0D. A repeated axis
// changes nothing; an axis below 1 would make the shift count negative.
constexpr uint8_t axes(std::initializer_list<int> list) {
    uint8_t m = 0;
    for (int a : list) m = static_cast<uint8_t>(m | (1u << (a - 1)));
    return m;
}

// Every test gets a fresh unit. Both arrays are indexed by axis - 1, and commanded and actual
// positions differ in sign, so a latch taken from the wrong array shows at once. They are handed
// over again at each fire(), so a test can move the axes between two events.
class SyncUnitTest : public ::testing::Test {
protected:
    SyncUnit unit;
    int32_t command[4] = {100, 200, 300, 400};
    int32_t actual[4] = {-1, -2, -3, -4};
    SyncActions fire(int axis, uint32_t events) { return unit.fire(axis, events, command, actual); }
};

// The words of a two-axis input-triggered move: trigger axis 3 passes to
// axes 4 and 1 (one and two places on), which start in their directions.
TEST_F(SyncUnitTest, PassOnStartsTheActingAxes) {
    // Bits 13 and 14 pass the trigger one and two places on, and 0x0080 arms the falling edge. The
    // words of axes 1 and 4 hold an action but no event, so they act only when axis 3 reaches
    // them.
    unit.load(3, 0x00006080);
    unit.load(1, 0x00010000);
    unit.load(4, 0x00020000);
    EXPECT_FALSE(fire(3, SYNC_EV_IN_1).any()) << "a rising edge is not the event armed";
    EXPECT_FALSE(fire(1, SYNC_EV_IN_0).any()) << "an acting axis has no event of its own";
    // The triggering axis counts as reached although its own word starts nothing, hence axis 3 in
    // the first mask and in neither start mask.
    SyncActions a = fire(3, SYNC_EV_IN_0);
    EXPECT_EQ(a.reached, axes({1, 3, 4}));
    EXPECT_EQ(a.start_plus, axes({1}));
    EXPECT_EQ(a.start_minus, axes({4}));
    EXPECT_EQ(a.stop, 0);
    // The setting stays armed.
    EXPECT_EQ(fire(3, SYNC_EV_IN_0).start_plus, axes({1}));
}

// Bits 13, 14 and 15 name the axes one, two and three places on, counted round the four. Axis 2
// with 0x8000 means axis 5, which wraps to axis 1.
TEST_F(SyncUnitTest, PassOnBitsWrapRoundTheAxes) {
    struct Row {
        int axis;
        uint32_t pass;
        uint8_t reached;
    };
    // The unit isn't cleared between rows, so earlier words stay loaded. When axis 2 reaches axis
    // 1 in the third row, axis 1 still holds 0x8000 with the same event, yet axis 4 must not
    // appear: a pass-on goes one step and doesn't chain.
    for (Row r : {Row{1, 0x2000, axes({1, 2})}, Row{1, 0x8000, axes({1, 4})},
                  Row{2, 0x8000, axes({2, 1})}, Row{4, 0x2000, axes({4, 1})},
                  Row{3, 0x4000, axes({3, 1})}, Row{4, 0xE000, axes({1, 2, 3, 4})}}) {
        unit.load(r.axis, SYNC_EV_C1_0 | r.pass);
        EXPECT_EQ(fire(r.axis, SYNC_EV_C1_0).reached, r.reached) << r.axis << " " << r.pass;
    }
}

// A compare-triggered stop of all axes, the trigger axis included.
TEST_F(SyncUnitTest, StopReachesEveryNamedAxis) {
    // 0x0020E008 combines the stop action 0x00200000, all three pass-on bits 0xE000 and the
    // compare event 0x0008. The other axes carry the stop action alone.
    unit.load(4, 0x0020E008);
    for (int a : {1, 2, 3}) unit.load(a, 0x00200000);
    EXPECT_FALSE(fire(4, SYNC_EV_C2_1).any());
    EXPECT_EQ(fire(4, SYNC_EV_C2_0).stop, axes({1, 2, 3, 4}));
    // Only axis 4 is reloaded. Without 0x00200000 it still passes the trigger on, and the other
    // three stop by the words they already hold.
    unit.load(4, 0x0000E008);  // the trigger axis excluded
    EXPECT_EQ(fire(4, SYNC_EV_C2_0).stop, axes({1, 2, 3}));
}

// The polarity differs between the two helpers: true selects the _0 event of a comparator but the
// _1 event of the input.
TEST(SyncEvents, CompareAndInputEvents) {
    EXPECT_EQ(compare_event(1, true), SYNC_EV_C1_0);
    EXPECT_EQ(compare_event(1, false), SYNC_EV_C1_1);
    EXPECT_EQ(compare_event(2, true), SYNC_EV_C2_0);
    EXPECT_EQ(compare_event(2, false), SYNC_EV_C2_1);
    EXPECT_EQ(input_event(true), SYNC_EV_IN_1);
    EXPECT_EQ(input_event(false), SYNC_EV_IN_0);
}

// The latch of all four axes on axis 1's rising edge: one-shot, so the
// first edge's positions are kept through a second; loading a word rearms
// that axis alone and clears its flag.
TEST_F(SyncUnitTest, OneShotLatchKeepsTheFirstCapture) {
    // 0x8040E040 is one-shot (bit 31), latch the commanded position (0x00400000), pass on to all
    // others (0xE000) and the rising edge (0x0040). The other axes are loaded without bit 31 and
    // must still hold their first capture, so the bit in the triggering word is enough for them.
    unit.load(1, 0x8040E040);
    for (int a : {2, 3, 4}) unit.load(a, 0x00400000);
    for (int a = 1; a <= 4; ++a) EXPECT_EQ(unit.rr3(a), 0);
    SyncActions first = fire(1, SYNC_EV_IN_1);
    EXPECT_EQ(first.latched, axes({1, 2, 3, 4}));
    for (int a = 1; a <= 4; ++a) {
        EXPECT_EQ(unit.rr3(a), RR3_LATCHED);
        EXPECT_EQ(unit.latch_position(a), command[a - 1]);
    }
    // Moving every axis makes an unwanted second capture visible: axis 1 must still read 100 while
    // its command is now 1100.
    for (int32_t& c : command) c += 1000;
    EXPECT_EQ(fire(1, SYNC_EV_IN_1).latched, 0);
    for (int a = 1; a <= 4; ++a) EXPECT_EQ(unit.latch_position(a), command[a - 1] - 1000);

    // Reloading axis 2 lets the next edge capture 1200 there, while axis 3 keeps its 300 from the
    // first edge.
    unit.load(2, 0x00400000);
    EXPECT_EQ(unit.rr3(2), 0);
    EXPECT_EQ(unit.rr3(3), RR3_LATCHED);
    EXPECT_EQ(fire(1, SYNC_EV_IN_1).latched, axes({2}));
    EXPECT_EQ(unit.latch_position(2), command[1]);
    EXPECT_EQ(unit.latch_position(3), command[2] - 1000);
}

// Without bit 31 every trigger captures anew; LATCH_1 takes the actual
// position.
TEST_F(SyncUnitTest, RepeatingLatchOfActualPositions) {
    // 0x00802080 latches the actual position (0x00800000) on the falling edge (0x0080) and passes
    // to axis 3 (0x2000).
    unit.load(2, 0x00802080);
    unit.load(3, 0x00800000);
    EXPECT_EQ(fire(2, SYNC_EV_IN_0).latched, axes({2, 3}));
    EXPECT_EQ(unit.latch_position(3), -3);
    actual[2] = 77;
    EXPECT_EQ(fire(2, SYNC_EV_IN_0).latched, axes({2, 3}));
    EXPECT_EQ(unit.latch_position(3), 77);
    // reset() must drop both the latch flags and the loaded words, otherwise an old setting would
    // stay armed.
    unit.reset();
    EXPECT_FALSE(unit.latched(3));
    EXPECT_EQ(unit.word(2), 0u);
}

// ---------------------------------------------------------------------------
// Homing
// ---------------------------------------------------------------------------

// The set-up of set_home_mode(card, 1, 0x1234, 0, 1, -1, 1, 1, 0, 0, 1, 0,
// 500): WR1 0x0014, high word 0x49C7.
TEST(HomingSequence, StepsDirectionsInputsAndClear) {
    // The low byte of the high word holds two bits a step, use and then minus direction. 0xC7
    // gives step 1 minus, step 2 plus, step 3 unused and step 4 minus.
    Homing h;
    ASSERT_TRUE(h.start(0x0014, 0x49C7));
    struct Want {
        int number, dir;
        bool fixed;
        int input;
        bool level, home_speed, decelerate;
    };
    // Step 3 has no row because the sequence must go from 2 straight to 4. Step 4 is a fixed move
    // without an input, marked -1, so its level is not compared.
    const Want want[] = {{1, -1, false, 0, false, false, true},
                         {2, 1, false, 1, true, true, false},
                         {4, -1, true, -1, false, false, false}};
    for (size_t i = 0; i < 3; ++i) {
        const HomeStep& s = h.step();
        const Want& w = want[i];
        EXPECT_EQ(s.number, w.number);
        EXPECT_EQ(s.dir, w.dir) << "step " << w.number;
        EXPECT_EQ(s.fixed, w.fixed) << "step " << w.number;
        EXPECT_EQ(s.input, w.input) << "step " << w.number;
        if (w.input >= 0) {
            EXPECT_EQ(s.level, w.level) << "step " << w.number;
        }
        EXPECT_EQ(s.home_speed, w.home_speed) << "step " << w.number;
        EXPECT_EQ(s.decelerate, w.decelerate) << "step " << w.number;
        // advance() is true while another step follows and changes what step() describes, so it
        // comes after all checks of the current step. After the last step it returns false and the
        // sequence is inactive.
        EXPECT_EQ(h.advance(), i < 2);
    }
    EXPECT_FALSE(h.active());
    EXPECT_TRUE(h.finish(false, false)) << "bit 8 clears the positions";
    EXPECT_FALSE(h.error());
}

// With 0x10 in the low byte only step 3 is used, so the first advance() already ends the run. Bit
// 8 is clear in 0x4810, so a successful finish() asks for no clearing of positions.
TEST(HomingSequence, StepThreeAloneWithoutClear) {
    Homing h;
    ASSERT_TRUE(h.start(0x0010, 0x4810));
    EXPECT_EQ(h.step().number, 3);
    EXPECT_EQ(h.step().dir, 1);
    EXPECT_EQ(h.step().input, 2);
    EXPECT_TRUE(h.step().level);
    EXPECT_FALSE(h.advance());
    EXPECT_FALSE(h.finish(false, false));
    EXPECT_FALSE(h.start(0x0015, 0x4800)) << "no step used";
    EXPECT_FALSE(h.active());
}

TEST(HomingSequence, LimitErrorUntilClearedOrASuccessfulRun) {
    Homing h;
    ASSERT_TRUE(h.start(0, 0x4901));
    // 0x4901 has bit 8 set, so false here comes from the limit stop and not from the set-up.
    EXPECT_FALSE(h.finish(true, false)) << "no clear after an error";
    EXPECT_TRUE(h.error());
    EXPECT_TRUE(h.limit_error());
    h.clear_error();
    EXPECT_FALSE(h.error());
    EXPECT_FALSE(h.limit_error());

    ASSERT_TRUE(h.start(0, 0x4901));
    h.finish(false, true);  // stopped by a command: an error, not a limit
    EXPECT_TRUE(h.error());
    EXPECT_FALSE(h.limit_error());
    // No clear_error() comes between the stopped run and this one: a run that ends well must
    // remove the earlier error by itself.
    ASSERT_TRUE(h.start(0, 0x4901));
    EXPECT_TRUE(h.finish(false, false));
    EXPECT_FALSE(h.error());
}

// ---------------------------------------------------------------------------
// Handwheel
// ---------------------------------------------------------------------------

TEST(Handwheel, ContinuousAndFixedModes) {
    struct Row {
        uint16_t wr3;
        bool idle;
        int32_t loaded, counts;
        HandwheelAction::Kind kind;
        int dir;
        uint32_t count;
    };
    using K = HandwheelAction::Kind;
    // In fixed mode the direction is the sign of the loaded length times the sign of the counts,
    // so -500 with -2 drives plus. The number of counts doesn't matter: 7 counts still give one
    // drive of 500. Continuous mode ignores the loaded length and sends as many pulses as counts.
    // The INT32_MIN rows need an unsigned count, as 0x80000000 doesn't fit an int32_t.
    const Row rows[] = {
        {WR3_MPG_CONTINUOUS, true, 999, 5, K::pulses, 1, 5},
        {WR3_MPG_CONTINUOUS, true, 999, -3, K::pulses, -1, 3},
        {WR3_MPG_CONTINUOUS, false, 999, 3, K::none, 1, 0},
        {WR3_MPG_FIXED_PULSE, true, 500, 1, K::fixed_drive, 1, 500},
        {WR3_MPG_FIXED_PULSE, true, 500, -2, K::fixed_drive, -1, 500},
        {WR3_MPG_FIXED_PULSE, true, -500, -2, K::fixed_drive, 1, 500},
        {WR3_MPG_FIXED_PULSE, true, -500, 7, K::fixed_drive, -1, 500},
        {WR3_MPG_FIXED_PULSE, true, INT32_MIN, 1, K::fixed_drive, -1, 0x80000000u},
        {WR3_MPG_FIXED_PULSE, false, 500, 1, K::none, 1, 0},
        {0x0007, true, 500, 1, K::none, 1, 0},
        {WR3_MPG_CONTINUOUS, true, 0, 0, K::none, 1, 0},
        {WR3_MPG_CONTINUOUS, true, 0, INT32_MIN, K::pulses, -1, 0x80000000u},
    };
    for (const Row& r : rows) {
        HandwheelAction a = handwheel(r.wr3, r.idle, r.loaded, r.counts);
        EXPECT_EQ(a.kind, r.kind) << r.wr3 << " " << r.loaded << " " << r.counts;
        // Rows that expect no action carry filler in dir and count, so only their kind is
        // compared.
        if (r.kind != K::none) {
            EXPECT_EQ(a.dir, r.dir) << r.wr3 << " " << r.loaded << " " << r.counts;
            EXPECT_EQ(a.count, r.count) << r.wr3 << " " << r.loaded << " " << r.counts;
        }
    }
}

}  // namespace
}  // namespace kmc::sim
