// Manual pulse-generator mode: WR3 written as constants, the wr3 shadow
// left alone, the axis's own range sent before enabling.
#include <climits>
#include <functional>

#include "support/trace.h"

namespace kmc::test {
namespace {

class ManualTest : public CardTest {};

TEST_F(ManualTest, Sequences) {
    const struct {
        const char* name;
        std::function<int32_t()> call;
        Trace expected;
    } cases[] = {
        // No selection before WR3: the pulse count's command word named axis 2.
        {"manual_pmove(0, 2, 500)",
         [] { return manual_pmove(0, 2, 500); },
         {WR6 << 0x1200, WR7 << 0x007A, WR0 << 0x0200, WR6 << 0x01F4, WR7 << 0x0000, WR0 << 0x0206,
          WR3 << 0x0010}},
        {"manual_pmove, -1 unsplit and no direction command", [] { return manual_pmove(0, 1, -1); },
         data_command(1, CMD_RANGE, 8000000) +
             Trace{WR6 << 0xFFFF, WR7 << 0xFFFF, WR0 << 0x0106, WR3 << 0x0010}},
        {"manual_pmove, own range of axis 3",
         [] {
             g_state.cards[0].axis[2].range = 16000;
             return manual_pmove(0, 3, INT_MIN);
         },
         data_command(3, CMD_RANGE, 16000) + data_command(3, CMD_PULSES, 0x80000000u) +
             Trace{WR3 << 0x0010}},
        {"manual_continue(0, 4)",
         [] { return manual_continue(0, 4); },
         {WR6 << 0x1200, WR7 << 0x007A, WR0 << 0x0800, WR0 << 0x080F, WR3 << 0x0008}},
        {"manual_continue, own range of axis 1",
         [] {
             g_state.cards[0].axis[0].range = 54321;
             return manual_continue(0, 1);
         },
         data_command(1, CMD_RANGE, 54321) + Trace{select(1), WR3 << 0x0008}},
        {"manual_disable(0, 3)",
         [] { return manual_disable(0, 3); },
         {WR0 << 0x040F, WR3 << 0x0000}},
        {"manual_disable(0, 1)", [] { return manual_disable(0, 1); }, {select(1), WR3 << 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        int32_t result = -1;
        EXPECT_TRUE(runs(c.expected, [&] { result = c.call(); }));
        EXPECT_EQ(result, 0);
    }
}

// Any axis number is accepted; outside 1..4 the lock is taken once and
// nothing is written.
TEST_F(ManualTest, DisableOutsideTheAxesWritesNothing) {
    for (int32_t axis : {0, 5, 7, -1, INT_MIN, INT_MAX}) {
        const uint64_t entries = recording::lock_entries();
        EXPECT_EQ(manual_disable(0, axis), 0) << axis;
        EXPECT_TRUE(recording::take().empty()) << axis;
        EXPECT_EQ(recording::lock_entries(), entries + 1) << axis;
        EXPECT_FALSE(recording::lock_held());
    }
}

// The shadow keeps the profile and output bits through manual mode; the
// next shadowed WR3 write restores them and ends manual operation.
TEST_F(ManualTest, WR3ShadowIsNeitherReadNorChanged) {
    AxisShadow& s = g_state.cards[0].axis[1];
    ASSERT_EQ(set_ad_mode(0, 2, 1), 0);
    s.wr3 |= 0x0300;  // two output bits
    EXPECT_TRUE(runs(data_command(2, CMD_RANGE, 8000000) + Trace{select(2), WR3 << 0x0008},
                     [] { manual_continue(0, 2); }));
    EXPECT_EQ(manual_pmove(0, 2, 9), 0);
    EXPECT_EQ(manual_disable(0, 2), 0);
    EXPECT_EQ(s.wr3, 0x0304);
    EXPECT_TRUE(runs({select(2), WR3 << 0x0305}, [] { set_dec2_mode(0, 2, 1); }));
}

}  // namespace
}  // namespace kmc::test
