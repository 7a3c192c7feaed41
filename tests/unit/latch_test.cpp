// Position latch: the latch words of all four axes, and the latched
// position and status read back.
#include <climits>

#include "support/trace.h"

namespace kmc::test {
namespace {

// Checks the traffic of set_lock_position, get_lock_position and get_lock_status against exact
// port traces. Setting the latch writes one configuration to the named axis and a second one to
// the three other axes with a single command. Reading back issues a command and then reads the
// result registers, in an order the traces fix. The getters store their result through a pointer,
// which is checked before the lock.
class LatchTest : public CardTest {};

TEST_F(LatchTest, NamedAxisFiresAndPassesToTheThreeOthers) {
    struct Case {
        int32_t axis, latch_select, input_event;
        uint16_t own_lo, own_hi, others_hi, others_word;
    };
    // The input event picks own_lo and the latch source picks the low byte of both high words. In
    // others_word the second hex digit is a mask of the axes not named: axis 3 is 0x4, so the
    // others are 0xB. The last two rows show that values outside the named constants act as
    // KMC_LATCH_ACTUAL and KMC_EVENT_IN_RISING.
    const Case cases[] = {
        {1, KMC_LATCH_COMMAND, KMC_EVENT_IN_RISING, 0xE040, 0x8040, 0x0040, 0x0E64},
        {3, KMC_LATCH_ACTUAL, KMC_EVENT_IN_FALLING, 0xE080, 0x8080, 0x0080, 0x0B64},
        {2, KMC_LATCH_COMMAND, KMC_EVENT_IN_FALLING, 0xE080, 0x8040, 0x0040, 0x0D64},
        {4, KMC_LATCH_ACTUAL, KMC_EVENT_IN_RISING, 0xE040, 0x8080, 0x0080, 0x0764},
        {2, -2, -2, 0xE040, 0x8080, 0x0080, 0x0D64},
        {4, INT_MIN, 7, 0xE040, 0x8080, 0x0080, 0x0764},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(runs(
            {WR6 << c.own_lo, WR7 << c.own_hi, WR0 << cmd(c.axis, CMD_SYNC_CONFIG), WR6 << 0x0000,
             WR7 << c.others_hi, WR0 << c.others_word},
            [&] { EXPECT_EQ(set_lock_position(0, c.axis, c.latch_select, c.input_event), 0); }))
            << "axis " << c.axis << ", latch " << c.latch_select << ", event " << c.input_event;
    }
}

// Low word first, unlike every other 32-bit read.
TEST_F(LatchTest, LatchedPositionReadsLowWordFirst) {
    struct Case {
        uint16_t low, high;
        int32_t pos;
    };
    // The last row guards the join of the halves: low word 0x8000 with high word 0 must give
    // 32768, so the low half may not be sign-extended. The first row checks that a set top bit
    // still makes the result negative.
    const Case cases[] = {
        {0xFFFE, 0xFFFF, -2},         {0x0000, 0x8000, INT_MIN}, {0xFFFF, 0x7FFF, INT_MAX},
        {0x5678, 0x1234, 0x12345678}, {0x8000, 0x0000, 32768},
    };
    for (const Case& c : cases) {
        int32_t pos = 0;
        EXPECT_TRUE(runs({WR0 << 0x0214, RR6 >> c.low, RR7 >> c.high},
                         [&] { EXPECT_EQ(get_lock_position(0, 2, &pos), 0); }));
        EXPECT_EQ(pos, c.pos);
    }
}

TEST_F(LatchTest, LatchStatusIsBitNineOfRr3) {
    // 0xFDFF has every bit but bit 9 set and 0x0100 has only its neighbour, so testing the wrong
    // bit or the whole word would fail.
    const std::pair<uint16_t, int32_t> cases[] = {{0x0200, KMC_LATCH_DONE},
                                                  {0xFDFF, KMC_LATCH_NONE},
                                                  {0xFFFF, KMC_LATCH_DONE},
                                                  {0x0000, KMC_LATCH_NONE},
                                                  {0x0100, KMC_LATCH_NONE}};
    for (const auto& [rr3, expected] : cases) {
        // Starting from -7 makes the check depend on the call really storing a status.
        int32_t status = -7;
        EXPECT_TRUE(runs({WR0 << 0x0865, RR3 >> rr3},
                         [&] { EXPECT_EQ(get_lock_status(0, 4, &status), 0); }));
        EXPECT_EQ(status, expected) << "RR3 " << rr3;
    }
}

TEST_F(LatchTest, NullResultPointerIsRefusedWithoutTouchingTheCard) {
    const uint64_t entries = recording::lock_entries();
    // A null pointer gives 1, not the -1 that marks a refused bit number in the I/O calls.
    EXPECT_EQ(get_lock_position(0, 1, nullptr), 1);
    EXPECT_EQ(get_lock_status(0, 1, nullptr), 1);
    EXPECT_TRUE(recording::take().empty());
    EXPECT_EQ(recording::lock_entries(), entries);
}

}  // namespace
}  // namespace kmc::test
