// Single-axis drives and stops: the range resent from the axis's shadow,
// the count as a magnitude with the direction in the command, and the stop
// composites as separate locked calls.
#include <climits>

#include "core/frame.h"
#include "support/trace.h"

namespace kmc::test {
namespace {

// Checks single-axis drives and stops by the register writes they make, their return code and how
// often they take the lock. Every test builds a table of cases and hands it to one shared check,
// which runs them in order and compares the lock counter before and after each call. A case
// expects one lock entry unless it says otherwise. In WR0 the high byte selects axes 1 to 4 as
// bits 0x01 to 0x08, and the low byte is the command.
struct Case {
    const char* what;
    std::function<int32_t()> call;
    Trace trace;
    uint64_t locks = 1;
};

class Drives : public CardTest {
protected:
    void expect(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            const uint64_t entries = recording::lock_entries();
            // Starts at -1, so a call that never assigns a result fails the check for 0.
            int32_t result = -1;
            EXPECT_TRUE(runs(c.trace, [&] { result = c.call(); })) << c.what;
            EXPECT_EQ(result, 0) << c.what;
            EXPECT_EQ(recording::lock_entries(), entries + c.locks) << c.what;
        }
    }
};

Trace range(int32_t axis, uint32_t value) {
    return data_command(axis, CMD_RANGE, value);
}

TEST_F(Drives, FixedDrivesSendTheRangeThenTheMagnitude) {
    // Only a positive count picks command 0x20; 0 and negative counts pick 0x21. INT_MIN has no
    // positive int32_t counterpart, so its magnitude goes out unsigned as 0x80000000: WR6 0x0000,
    // WR7 0x8000.
    expect({
        {"10000", [] { return pmove(0, 1, 10000); },
         range(1, 8000000) + data_command(1, CMD_PULSES, 10000) + Trace{WR0 << 0x0120}},
        {"-5", [] { return pmove(0, 2, -5); },
         range(2, 8000000) + data_command(2, CMD_PULSES, 5) + Trace{WR0 << 0x0221}},
        {"0 drives minus", [] { return pmove(0, 3, 0); },
         range(3, 8000000) + data_command(3, CMD_PULSES, 0) + Trace{WR0 << 0x0421}},
        {"INT_MIN", [] { return pmove(0, 4, INT_MIN); },
         range(4, 8000000) + Trace{WR6 << 0x0000, WR7 << 0x8000, WR0 << 0x0806, WR0 << 0x0821}},
        {"INT_MAX", [] { return pmove(0, 1, INT_MAX); },
         range(1, 8000000) + data_command(1, CMD_PULSES, 0x7FFFFFFF) + Trace{WR0 << 0x0120}},
        {"-1", [] { return pmove(0, 1, -1); },
         range(1, 8000000) + data_command(1, CMD_PULSES, 1) + Trace{WR0 << 0x0121}},
    });
}

TEST_F(Drives, ContinuousDrivesGoPlusOnlyForZero) {
    std::vector<Case> cases = {{"0", [] { return continue_move(0, 2, KMC_DIR_PLUS); },
                                range(2, 8000000) + Trace{WR0 << 0x0222}}};
    for (int32_t direction : {1, -1, 7, INT_MIN}) {
        // direction is captured by value because the calls run after the loop has ended, when a
        // reference would dangle.
        cases.push_back({"non-zero", [direction] { return continue_move(0, 2, direction); },
                         range(2, 8000000) + Trace{WR0 << 0x0223}});
    }
    expect(cases);
}

// Each axis drives with its own recorded range, whatever was last written
// to the card's range register.
TEST_F(Drives, EveryDriveRestoresTheAxisOwnRange) {
    set_range(0, 2, 1000);
    set_range(0, 3, 141421);
    const CardIo io(base(0));
    {
        // The inner scope ends this lock before the cases run and count their own entries.
        const CardLock lock;
        io.command_with_data(Axis(3), CMD_RANGE, 200000);  // a scaled range, not recorded
    }
    // The 1000 requested for axis 2 is resent as 16000, while axis 3 resends its 141421 in place
    // of the 200000 sent directly.
    expect({
        {"axis 3", [] { return pmove(0, 3, 1); },
         range(3, 141421) + data_command(3, CMD_PULSES, 1) + Trace{WR0 << 0x0420}},
        {"axis 2", [] { return continue_move(0, 2, KMC_DIR_PLUS); },
         range(2, 16000) + Trace{WR0 << 0x0222}},
        {"axis 1 keeps the default", [] { return pmove(0, 1, 2); },
         range(1, 8000000) + data_command(1, CMD_PULSES, 2) + Trace{WR0 << 0x0120}},
    });
}

TEST_F(Drives, Stops) {
    // stop_all goes through axes 1 to 4 in order with one lock entry each, hence the 4 in its
    // cases.
    expect({
        {"dec_stop", [] { return dec_stop(0, 3); }, {WR0 << 0x0426}},
        {"sudden_stop", [] { return sudden_stop(0, 4); }, {WR0 << 0x0827}},
        {"stop_axis 0 is sudden", [] { return stop_axis(0, 1, KMC_STOP_SUDDEN); }, {WR0 << 0x0127}},
        {"stop_axis non-zero decelerates", [] { return stop_axis(0, 2, -3); }, {WR0 << 0x0226}},
        {"stop_all decelerating",
         [] { return stop_all(0, KMC_STOP_DECEL); },
         {WR0 << 0x0126, WR0 << 0x0226, WR0 << 0x0426, WR0 << 0x0826},
         4},
        {"stop_all sudden",
         [] { return stop_all(0, KMC_STOP_SUDDEN); },
         {WR0 << 0x0127, WR0 << 0x0227, WR0 << 0x0427, WR0 << 0x0827},
         4},
    });
}

}  // namespace
}  // namespace kmc::test
