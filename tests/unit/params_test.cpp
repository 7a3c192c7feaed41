// Motion parameters: clamping and the form each value is sent in, the range
// shadow, and the soft-limit composites over the settings and compares.
#include <climits>

#include "support/trace.h"

namespace kmc::test {
namespace {

// Checks which words the parameter setters send and what they leave in the axis shadow.
// Out-of-range values are mostly clamped and still sent, while a negative deceleration point is
// refused. Short values travel in WR6 alone and long ones as a 32-bit pair, each followed by the
// command in WR0. The soft-limit composites are sequences of simpler calls, so their tests also
// count lock entries and follow WR2 from one step to the next.
class ParamsTest : public CardTest {};

Trace word16(int32_t axis, Cmd code, uint16_t value) {
    // Without a WR7 step, the expected trace also demands that no high word is sent for these
    // parameters.
    return {WR6 << value, WR0 << cmd(axis, code)};
}

TEST_F(ParamsTest, ValuesAreClampedAndSentInTheirForm) {
    struct Case {
        const char* what;
        std::function<int32_t()> call;
        Trace trace;
    };
    // The rows probe both ends of each range: 1 to 65535 for acac, 1 to 8000 (0x1F40) for acc, dec
    // and startv, and 0 to 8000 for speed, which alone may be 0. Positions and compares are not
    // clamped but sent as two's complement, so -5000 becomes 0xFFFFEC78.
    const Case cases[] = {
        {"acac 0", [] { return set_acac(0, 3, 0); }, word16(3, CMD_ACAC, 0x0001)},
        {"acac 70000", [] { return set_acac(0, 3, 70000); }, word16(3, CMD_ACAC, 0xFFFF)},
        {"acac 65535", [] { return set_acac(0, 3, 65535); }, word16(3, CMD_ACAC, 0xFFFF)},
        {"acac INT_MIN", [] { return set_acac(0, 3, INT_MIN); }, word16(3, CMD_ACAC, 0x0001)},
        {"acc 0", [] { return set_acc(0, 1, 0); }, word16(1, CMD_ACC, 0x0001)},
        {"acc 8001", [] { return set_acc(0, 1, 8001); }, word16(1, CMD_ACC, 0x1F40)},
        {"acc INT_MAX", [] { return set_acc(0, 1, INT_MAX); }, word16(1, CMD_ACC, 0x1F40)},
        {"dec -1", [] { return set_dec(0, 2, -1); }, word16(2, CMD_DEC, 0x0001)},
        {"dec 9000", [] { return set_dec(0, 2, 9000); }, word16(2, CMD_DEC, 0x1F40)},
        {"dec 1234", [] { return set_dec(0, 2, 1234); }, word16(2, CMD_DEC, 0x04D2)},
        {"startv 0", [] { return set_startv(0, 1, 0); }, word16(1, CMD_STARTV, 0x0001)},
        {"startv 8000", [] { return set_startv(0, 4, 8000); }, word16(4, CMD_STARTV, 0x1F40)},
        {"speed -5", [] { return set_speed(0, 1, -5); }, word16(1, CMD_SPEED, 0x0000)},
        {"speed 0", [] { return set_speed(0, 1, 0); }, word16(1, CMD_SPEED, 0x0000)},
        {"speed 9000", [] { return set_speed(0, 1, 9000); }, word16(1, CMD_SPEED, 0x1F40)},
        {"speed INT_MIN", [] { return set_speed(0, 1, INT_MIN); }, word16(1, CMD_SPEED, 0)},
        {"command pos -1", [] { return set_command_pos(0, 4, -1); },
         data_command(4, CMD_COMMAND_POS, 0xFFFFFFFF)},
        {"actual pos INT_MIN", [] { return set_actual_pos(0, 2, INT_MIN); },
         data_command(2, CMD_ACTUAL_POS, 0x80000000)},
        {"comp1 100000", [] { return set_comp1(0, 1, 100000); },
         data_command(1, CMD_COMP1, 100000)},
        {"comp2 -5000", [] { return set_comp2(0, 3, -5000); },
         data_command(3, CMD_COMP2, 0xFFFFEC78)},
        {"dec pos 0", [] { return set_dec_pos(0, 1, 0); }, data_command(1, CMD_DEC_POS, 0)},
        {"dec pos INT_MAX", [] { return set_dec_pos(0, 1, INT_MAX); },
         data_command(1, CMD_DEC_POS, 0x7FFFFFFF)},
    };
    for (const Case& c : cases) {
        // Starts from a value other than success, so the check depends on the call's own result.
        int32_t result = -1;
        EXPECT_TRUE(runs(c.trace, [&] { result = c.call(); })) << c.what;
        EXPECT_EQ(result, 0) << c.what;
    }
}

TEST_F(ParamsTest, NegativeDecelerationPointIsRefused) {
    for (int32_t value : {-1, INT_MIN}) {
        // The refusal comes before the lock and sends nothing, so the entry count must stay the
        // same. Zero is still a valid deceleration point.
        const uint64_t entries = recording::lock_entries();
        int32_t result = -1;
        EXPECT_TRUE(runs({}, [&] { result = set_dec_pos(0, 1, value); }));
        EXPECT_EQ(result, 1);
        EXPECT_EQ(recording::lock_entries(), entries);
    }
}

TEST_F(ParamsTest, RangeIsClampedAndKeptInTheAxisShadow) {
    struct Case {
        int32_t axis, value, kept;
    };
    // Values are held between 16000 and 8000000, with rows at the bounds and just inside them.
    // Axes recur with new values, so a shadow that kept its first range would fail.
    const Case cases[] = {{1, 20000000, 8000000}, {2, 1000, 16000},      {3, 16000, 16000},
                          {4, 8000000, 8000000},  {1, INT_MIN, 16000},   {2, INT_MAX, 8000000},
                          {3, 100000, 100000},    {4, 7999999, 7999999}, {1, 16001, 16001}};
    for (const Case& c : cases) {
        // The index c.axis % 4 is the next axis, wrapping from axis 4 to axis 1, because the axis
        // itself sits at c.axis - 1. Its range must survive the call.
        const AxisShadow other = g_state.cards[0].axis[c.axis % 4];
        int32_t result = -1;
        EXPECT_TRUE(runs(data_command(c.axis, CMD_RANGE, static_cast<uint32_t>(c.kept)), [&] {
            result = set_range(0, c.axis, c.value);
        })) << c.value;
        EXPECT_EQ(result, 0);
        EXPECT_EQ(g_state.cards[0].axis[c.axis - 1].range, c.kept) << c.value;
        EXPECT_EQ(g_state.cards[0].axis[c.axis % 4].range, other.range);
    }
}

// The composites: each inner call is its own locked call.
TEST_F(ParamsTest, SoftLimitComposites) {
    struct Case {
        const char* what;
        std::function<int32_t()> call;
        Trace trace;
        uint64_t locks;
        uint16_t wr2;  // axis 1's shadow afterwards
    };
    // The cases run in order on one shadow and cannot be rearranged. Setting the limits leaves WR2
    // at 0x0040, so it does not enable them. Enabling adds bits 0 and 1, then writes the compare
    // source in bit 5: 0x0043 for command, 0x0063 for actual. Disabling clears the two enable bits
    // one at a time, through 0x0062 to 0x0060, and bit 5 stays set.
    const Case cases[] = {
        {"set_soft_limit",
         [] { return set_soft_limit(0, 1, 5000, -5000); },
         {WR6 << 0x1388, WR7 << 0x0000, WR0 << 0x010B, WR6 << 0xEC78, WR7 << 0xFFFF, WR0 << 0x010C},
         2,
         0x0040},
        {"enable, command position",
         [] { return enable_soft_limit(0, 1, KMC_COMPARE_COMMAND); },
         {select(1), WR2 << 0x0041, select(1), WR2 << 0x0043, select(1), WR2 << 0x0043},
         3,
         0x0043},
        {"enable, actual position",
         [] { return enable_soft_limit(0, 1, 2); },
         {select(1), WR2 << 0x0043, select(1), WR2 << 0x0043, select(1), WR2 << 0x0063},
         3,
         0x0063},
        {"disable keeps the compare source",
         [] { return disable_soft_limit(0, 1); },
         {select(1), WR2 << 0x0062, select(1), WR2 << 0x0060},
         2,
         0x0060},
    };
    for (const Case& c : cases) {
        const uint64_t entries = recording::lock_entries();
        int32_t result = -1;
        EXPECT_TRUE(runs(c.trace, [&] { result = c.call(); })) << c.what;
        EXPECT_EQ(result, 0) << c.what;
        // One entry per inner call: the composite holds no lock across the sequence, so other
        // callers may get in between its steps.
        EXPECT_EQ(recording::lock_entries(), entries + c.locks) << c.what;
        EXPECT_EQ(g_state.cards[0].axis[0].wr2, c.wr2) << c.what;
    }
}

}  // namespace
}  // namespace kmc::test
