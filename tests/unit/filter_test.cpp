// The input filters: their bits of the extended configuration low word,
// the group and time checks made under the lock, and their coexistence with
// the mode settings' bits of the same word.
#include <climits>

#include "support/trace.h"

namespace kmc::test {
namespace {

// Checks that each filter setting changes its own field of the axis's shadowed low word, sends the
// whole word to the card and stores the same value back in the shadow. The tests seed that shadow
// directly or let calls build on each other, then compare the recorded writes with the expected
// word. Refused arguments must leave both card and shadow as they were. Axis numbers count from 1
// while the shadow array counts from 0, so axis 2 is axis[1].
class FilterTest : public CardTest {};

// The command is written last, after both data words. The high word is 0 in all of these traces
// because the filter and mode settings used here touch only the low word.
Trace ext_config(int32_t axis, uint16_t lo) {
    return {WR6 << lo, WR7 << 0x0000, WR0 << cmd(axis, CMD_EXT_CONFIG)};
}

TEST_F(FilterTest, GroupAndTimeBitsOnAnyBackground) {
    struct Case {
        uint16_t before;
        std::function<int32_t()> call;
        uint16_t after;
    };
    // Groups 1 to 3 use bits 8 to 10, and the time is a three-bit field in bits 13 to 15. Starting
    // from 0xFFFF shows that the field is replaced, not merged: 8 ms needs field value 6, so
    // 0xFFFF becomes 0xDFFF, where a plain OR would leave it unchanged.
    const Case cases[] = {
        {0x0001, [] { return set_input_filter(0, 2, KMC_FILTER_LIMITS, KMC_ON); }, 0x0101},
        {0x0001, [] { return set_input_filter(0, 2, KMC_FILTER_STOPS, -1); }, 0x0201},
        {0x0001, [] { return set_input_filter(0, 2, KMC_FILTER_INPUTS, 9); }, 0x0401},
        // Group 4 is bit 12, not bit 11.
        {0x0001, [] { return set_input_filter(0, 2, KMC_FILTER_TRIG, KMC_ON); }, 0x1001},
        {0xFFFF, [] { return set_input_filter(0, 2, KMC_FILTER_LIMITS, KMC_OFF); }, 0xFEFF},
        {0xFFFF, [] { return set_input_filter(0, 2, KMC_FILTER_TRIG, KMC_OFF); }, 0xEFFF},
        {0x0001, [] { return set_filter_time(0, 2, KMC_FILTER_TIME_2US); }, 0x0001},
        {0x0001, [] { return set_filter_time(0, 2, KMC_FILTER_TIME_8US); }, 0x2001},
        {0x0001, [] { return set_filter_time(0, 2, KMC_FILTER_TIME_512US); }, 0x8001},
        {0x0001, [] { return set_filter_time(0, 2, KMC_FILTER_TIME_32MS); }, 0xE001},
        {0xFFFF, [] { return set_filter_time(0, 2, KMC_FILTER_TIME_2US); }, 0x1FFF},
        {0xFFFF, [] { return set_filter_time(0, 2, KMC_FILTER_TIME_8MS); }, 0xDFFF},
    };
    for (const Case& c : cases) {
        AxisShadow& s = g_state.cards[0].axis[1];
        s.ext_lo = c.before;
        // A copy, not a reference, so that a write to the wrong axis's shadow shows up in the
        // comparison after the call.
        const AxisShadow axis1 = g_state.cards[0].axis[0];
        int32_t result = -1;
        EXPECT_TRUE(runs(ext_config(2, c.after), [&] { result = c.call(); }))
            << "from 0x" << std::hex << c.before;
        EXPECT_EQ(result, 0);
        EXPECT_EQ(s.ext_lo, c.after);
        EXPECT_EQ(g_state.cards[0].axis[0].ext_lo, axis1.ext_lo);
    }
}

TEST_F(FilterTest, InvalidGroupOrTimeIsRefusedUnderTheLockWithoutWriting) {
    // Values just outside the range, 0 and 5 for groups and 0 and 9 for times, pin the limits; the
    // int extremes cover the far ends.
    const std::function<int32_t()> calls[] = {
        [] { return set_input_filter(0, 1, 0, 1); },
        [] { return set_input_filter(0, 1, 5, 1); },
        [] { return set_input_filter(0, 1, -1, 1); },
        [] { return set_input_filter(0, 1, INT_MIN, 0); },
        [] { return set_filter_time(0, 1, 0); },
        [] { return set_filter_time(0, 1, 9); },
        [] { return set_filter_time(0, 1, INT_MIN); },
        [] { return set_filter_time(0, 1, INT_MAX); },
    };
    // A mix of set and clear bits, so a stray set or clear in the group or time bits would be
    // noticed.
    g_state.cards[0].axis[0].ext_lo = 0x5A5B;
    for (const auto& call : calls) {
        const uint64_t entries = recording::lock_entries();
        int32_t result = -1;
        EXPECT_TRUE(runs({}, [&] { result = call(); }));
        EXPECT_EQ(result, 1);
        EXPECT_EQ(recording::lock_entries(), entries + 1);
        EXPECT_EQ(g_state.cards[0].axis[0].ext_lo, 0x5A5B);
    }
}

// The extended configuration low word is shared with the count input and
// circle settings: each function changes its own bits and sends the rest.
TEST_F(FilterTest, FiltersAndModeSettingsKeepEachOthersBits) {
    struct Step {
        std::function<int32_t()> call;
        Trace trace;
    };
    // The steps build on one shadow, so their order matters and each expected word carries all
    // earlier settings. The last one, 0x1003, still holds the trigger filter's bit 12, the count
    // input's bit 1 and the initial bit 0, after the limit filter, circle mode and time field have
    // been cleared again.
    const Step steps[] = {
        {[] { return set_input_filter(0, 1, KMC_FILTER_LIMITS, KMC_ON); }, ext_config(1, 0x0101)},
        {[] { return set_filter_time(0, 1, KMC_FILTER_TIME_32US); }, ext_config(1, 0x4101)},
        {[] { return set_circle_mode(0, 1, 1); }, ext_config(1, 0x4111)},
        {[] { return set_actualcount_mode(0, 1, 0, 1, 0); },
         Trace{select(1), WR2 << 0x0040} + ext_config(1, 0x4113)},
        {[] { return set_input_filter(0, 1, KMC_FILTER_TRIG, KMC_ON); }, ext_config(1, 0x5113)},
        {[] { return set_filter_time(0, 1, KMC_FILTER_TIME_32MS); }, ext_config(1, 0xF113)},
        {[] { return set_circle_mode(0, 1, 0); }, ext_config(1, 0xF103)},
        {[] { return set_input_filter(0, 1, KMC_FILTER_LIMITS, KMC_OFF); }, ext_config(1, 0xF003)},
        {[] { return set_filter_time(0, 1, KMC_FILTER_TIME_2US); }, ext_config(1, 0x1003)},
    };
    int n = 0;
    for (const Step& s : steps) {
        ++n;
        int32_t result = -1;
        EXPECT_TRUE(runs(s.trace, [&] { result = s.call(); })) << "step " << n;
        EXPECT_EQ(result, 0);
    }
}

}  // namespace
}  // namespace kmc::test
