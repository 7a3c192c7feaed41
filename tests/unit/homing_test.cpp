// Hardware homing: the set-up words, the start, the status and error reads,
// and the writes that bypass the mode-register shadows.
#include <climits>

#include "core/frame.h"
#include "support/trace.h"

namespace kmc::test {
namespace {

// Checks homing by comparing the recorded register traffic, return codes and output values of each
// call. Set-up is a fixed sequence: WR1 input levels, the extended configuration, a pulse count
// only when step 4 is on, then the homing value. The start is a separate command, and the status
// and error calls turn register bits into plain integers. The last test changes the shadows by
// hand and proves that homing neither reads nor updates them.
class HomingTest : public CardTest {};

TEST_F(HomingTest, SetUpWritesWr1ExtendedConfigurationCountAndHomingValue) {
    struct Case {
        const char* name;
        std::function<int32_t()> call;
        Trace trace;
    };
    // In WR1, bits 0, 2 and 4 hold the levels of steps 1 to 3, set for any non-zero argument. In
    // WR7, bits 0, 2, 4 and 6 enable steps 1 to 4, the bit above each is set for the minus
    // direction, and bit 8 is set when home_option is 0. The last case enables only step 2, minus,
    // with option 7: 0x4800 plus 0x000C gives 0x480C, so the direction arguments of unused steps
    // leave no bits.
    const Case cases[] = {
        {"step 3 left out still sets its WR1 bit",
         [] {
             return set_home_mode(0, 1, 0x1234, KMC_HOME_LEVEL_LOW, KMC_HOME_LEVEL_HIGH,
                                  KMC_HOME_STEP_UNUSED, KMC_ON, KMC_HOME_DIR_MINUS,
                                  KMC_HOME_DIR_PLUS, KMC_HOME_DIR_PLUS, KMC_HOME_DIR_MINUS,
                                  KMC_HOME_CLEAR_POS, 500);
         },
         {WR0 << 0x010F, WR1 << 0x0014, WR6 << 0x5F00, WR7 << 0x49C7, WR0 << 0x0160, WR6 << 0x01F4,
          WR7 << 0x0000, WR0 << 0x0106, WR6 << 0x1234, WR0 << 0x0161}},
        {"step 3 used",
         [] { return set_home_mode(0, 1, 0x1234, 0, 1, 2, 1, 1, 0, 0, 1, 0, 500); },
         {WR0 << 0x010F, WR1 << 0x0014, WR6 << 0x5F00, WR7 << 0x49D7, WR0 << 0x0160, WR6 << 0x01F4,
          WR7 << 0x0000, WR0 << 0x0106, WR6 << 0x1234, WR0 << 0x0161}},
        {"no step 4, home_option non-zero",
         [] {
             return set_home_mode(0, 2, 0x10, KMC_HOME_LEVEL_HIGH, KMC_HOME_STEP_UNUSED,
                                  KMC_HOME_STEP_UNUSED, KMC_OFF, KMC_HOME_DIR_PLUS,
                                  KMC_HOME_DIR_PLUS, KMC_HOME_DIR_PLUS, KMC_HOME_DIR_PLUS,
                                  KMC_HOME_KEEP_POS, 500);
         },
         {WR0 << 0x020F, WR1 << 0x0015, WR6 << 0x5F00, WR7 << 0x4801, WR0 << 0x0260, WR6 << 0x0010,
          WR0 << 0x0261}},
        {"every step, every direction; high bits of home_value dropped",
         [] { return set_home_mode(0, 4, 0x7FFFABCD, -5, 3, 0, -1, 2, 3, 4, 5, 0, -2); },
         {WR0 << 0x080F, WR1 << 0x0005, WR6 << 0x5F00, WR7 << 0x49FF, WR0 << 0x0860, WR6 << 0xFFFE,
          WR7 << 0xFFFF, WR0 << 0x0806, WR6 << 0xABCD, WR0 << 0x0861}},
        {"only step 2, minus",
         [] { return set_home_mode(0, 3, -1, -1, 0, -1, 0, 1, 1, 1, 1, 7, INT_MIN); },
         {WR0 << 0x040F, WR1 << 0x0011, WR6 << 0x5F00, WR7 << 0x480C, WR0 << 0x0460, WR6 << 0xFFFF,
          WR0 << 0x0461}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(runs(c.trace, [&] { EXPECT_EQ(c.call(), 0) << c.name; })) << c.name;
    }
}

TEST_F(HomingTest, SetUpNeedsOneOfTheFirstThreeSteps) {
    // Step 4 alone is not enough: the call returns 1 and writes nothing.
    EXPECT_EQ(set_home_mode(0, 1, 0, KMC_HOME_STEP_UNUSED, KMC_HOME_STEP_UNUSED,
                            KMC_HOME_STEP_UNUSED, KMC_ON, 0, 0, 0, 0, 0, 100),
              1);
    EXPECT_TRUE(recording::take().empty());
    for (int32_t step = 0; step < 3; ++step) {
        // One step at a time is enabled with the low level, which shows that a low level still
        // counts as a used step.
        int32_t inputs[3] = {KMC_HOME_STEP_UNUSED, KMC_HOME_STEP_UNUSED, KMC_HOME_STEP_UNUSED};
        inputs[step] = KMC_HOME_LEVEL_LOW;
        EXPECT_EQ(set_home_mode(0, 1, 0, inputs[0], inputs[1], inputs[2], 0, 0, 0, 0, 0, 0, 0), 0);
        EXPECT_FALSE(recording::take().empty()) << "step " << step + 1;
    }
}

TEST_F(HomingTest, HomeAndClearErrorAreSingleCommands) {
    EXPECT_TRUE(runs({WR0 << 0x0462}, [] { EXPECT_EQ(home(0, 3), 0); }));
    // WR2 <- 0 goes to the axis the clear command names; no selection.
    EXPECT_TRUE(runs({WR0 << 0x0825, WR2 << 0x0000}, [] { EXPECT_EQ(clear_home_error(0, 4), 0); }));
}

TEST_F(HomingTest, StatusReportsDrivingOrTheHomingStateBit) {
    struct Case {
        int32_t axis;
        uint16_t rr0;
        int32_t driving, state;
    };
    // Driving is bit axis - 1 of RR0 and the homing state is bit axis + 3. For axis 2 these are
    // 0x0002 and 0x0020. A driving axis reports state 1 even when its state bit is clear, as with
    // RR0 = 0x0002. Words such as 0xFF77 for axis 4 prove that other axes' bits are ignored.
    const Case cases[] = {
        {2, 0x0002, 1, 1}, {2, 0x0020, 0, 1}, {2, 0x0010, 0, 0}, {2, 0xFFFD, 0, 1},
        {1, 0x0001, 1, 1}, {1, 0x0010, 0, 1}, {4, 0x0080, 0, 1}, {4, 0xFF77, 0, 0},
        {3, 0x0004, 1, 1}, {3, 0xFFBB, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t driving = -7;
        int32_t state = -7;
        EXPECT_TRUE(runs({RR0 >> c.rr0},
                         [&] { EXPECT_EQ(get_home_status(0, c.axis, &driving, &state), 0); }));
        EXPECT_EQ(driving, c.driving) << "axis " << c.axis << ", RR0 " << c.rr0;
        EXPECT_EQ(state, c.state) << "axis " << c.axis << ", RR0 " << c.rr0;
    }
}

TEST_F(HomingTest, ErrorReportsRr2BitsZeroToFiveAndSevenAsSix) {
    // Bit 6 of RR2 is dropped and bit 7 moves down into its place, so 0x00FF becomes 0x7F, 0x0040
    // becomes 0 and 0x0080 becomes 0x40. The upper byte has no effect.
    const std::pair<uint16_t, int32_t> cases[] = {
        {0x00FF, 0x7F}, {0x0040, 0x00}, {0x0080, KMC_HOMEERR_LIMIT},
        {0xFF3F, 0x3F}, {0xFF00, 0x00}, {0x0015, 0x15},
    };
    for (const auto& [rr2, expected] : cases) {
        int32_t bits = -7;
        EXPECT_TRUE(
            runs({WR0 << 0x020F, RR2 >> rr2}, [&] { EXPECT_EQ(get_home_error(0, 2, &bits), 0); }));
        EXPECT_EQ(bits, expected) << "RR2 " << rr2;
    }
}

TEST_F(HomingTest, NullResultPointersAreRefusedWithoutTouchingTheCard) {
    // Passed as the valid pointer beside each null one, so 5 must survive: a refused call may not
    // fill in half of its results.
    int32_t value = 5;
    const uint64_t entries = recording::lock_entries();
    EXPECT_EQ(get_home_status(0, 1, nullptr, &value), 1);
    EXPECT_EQ(get_home_status(0, 1, &value, nullptr), 1);
    EXPECT_EQ(get_home_error(0, 1, nullptr), 1);
    EXPECT_EQ(value, 5);
    EXPECT_TRUE(recording::take().empty());
    EXPECT_EQ(recording::lock_entries(), entries);
}

// A shadowed write of a mode register, as the mode settings make it.
void resend_shadows(int32_t axis) {
    // Reads the shadows without changing them, so what reaches the card is exactly what they held
    // after homing.
    axis_call(0, axis, [](LockedCard& c, Axis a) {
        const AxisShadow& s = c.axis_shadow(a);
        c.io.write_mode(a, WR1, s.wr1);
        c.io.write_mode(a, WR2, s.wr2);
        c.io.write_ext_config(a, s.ext_lo, s.ext_hi);
        return RESULT_OK;
    });
}

// Homing set-up and error clearing leave the shadows alone, so the next
// shadowed write puts the axis's own settings back on the card.
TEST_F(HomingTest, ShadowedWritesRestoreTheSettingsAfterHoming) {
    AxisShadow& s = g_state.cards[0].axis[1];
    // Set only in the shadow, not on the card, and different from anything homing writes, so the
    // two sources can't be confused in a trace.
    s.wr1 = 0x002A;
    s.wr2 = 0x8143;
    s.ext_lo = 0x0713;
    const AxisShadow before = s;

    EXPECT_TRUE(runs({WR0 << 0x020F, WR1 << 0x0015, WR6 << 0x5F00, WR7 << 0x4901, WR0 << 0x0260,
                      WR6 << 0x0000, WR0 << 0x0261},
                     [] { EXPECT_EQ(set_home_mode(0, 2, 0, 1, -1, -1, 0, 0, 0, 0, 0, 0, 0), 0); }));
    EXPECT_TRUE(runs({WR0 << 0x0225, WR2 << 0x0000}, [] { EXPECT_EQ(clear_home_error(0, 2), 0); }));
    EXPECT_EQ(s.wr1, before.wr1);
    EXPECT_EQ(s.wr2, before.wr2);
    EXPECT_EQ(s.ext_lo, before.ext_lo);
    EXPECT_EQ(s.ext_hi, before.ext_hi);

    // Each mode register write is preceded by its own axis selection, 0x020F. WR7 goes back to
    // 0x0000 because the 0x4901 that homing sent was never recorded in ext_hi.
    EXPECT_TRUE(runs({WR0 << 0x020F, WR1 << 0x002A, WR0 << 0x020F, WR2 << 0x8143, WR6 << 0x0713,
                      WR7 << 0x0000, WR0 << 0x0260},
                     [] { resend_shadows(2); }));
}

}  // namespace
}  // namespace kmc::test
