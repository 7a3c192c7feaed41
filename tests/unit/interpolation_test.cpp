// Linear, circular and stepped interpolation starts: mode word, ranges (own
// or scaled), end points, centres and the bare start command, in order.
#include <climits>
#include <cmath>
#include <functional>

#include "motion/interpolation.h"
#include "support/trace.h"

namespace kmc::test {
namespace {

// Distinct range shadows, so a trace shows whose range an axis received.
constexpr int32_t RANGE1 = 8000000;
// Scaling this value gives fractions, 17455.83 and 21381.54, so the traces that use it also show
// that the result is truncated, not rounded.
constexpr int32_t RANGE2 = 12345;
constexpr int32_t RANGE3 = 16000;
constexpr int32_t RANGE4 = 1000000;

// Gives every interpolation test the same four ranges on card 0 and plain mode. The constant
// vector speed flag lives in the global state, so it is cleared on both sides of a test.
class InterpolationTest : public CardTest {
protected:
    void SetUp() override {
        CardTest::SetUp();
        g_state.vector_mode = 0;
        const int32_t ranges[] = {RANGE1, RANGE2, RANGE3, RANGE4};
        // Written straight to the shadows, so no range command is sent and the values are in place
        // before a start reads them.
        for (int32_t i = 0; i < AXES; ++i) g_state.cards[0].axis[i].range = ranges[i];
    }
    void TearDown() override { g_state.vector_mode = 0; }
};

// WR5 holds the axes in argument order, two bits each and counted from 0: axes 4, 1, 3 give 3 + (0
// << 2) + (2 << 4) = 0x23. Bit 0x0100 marks constant vector speed, 0x0800 stepping by signal and
// 0x1000 stepping by command.
Trace mode(uint16_t word) {
    return {WR5 << word};
}
Trace range(int32_t axis, uint32_t value) {
    return data_command(axis, CMD_RANGE, value);
}
// End points keep their sign, unlike the pulse count of a fixed drive, which is sent as a
// magnitude. The cast yields two's complement, so -7 goes out as 0xFFFFFFF9.
Trace end(int32_t axis, int32_t value) {
    return data_command(axis, CMD_PULSES, static_cast<uint32_t>(value));
}
Trace centre(int32_t axis, int32_t value) {
    return data_command(axis, CMD_CENTER, static_cast<uint32_t>(value));
}
// The high byte of WR0 stays 0 here: the axes taking part are named by the mode word in WR5, not
// by the start command.
Trace start(Cmd code) {
    return {WR0 << code};
}

struct PathCase {
    const char* name;
    int32_t vector_mode;
    // Runs after the fixture has been reset for its case, so it may first adjust a range shadow
    // and still have that change seen by the start.
    std::function<int32_t()> call;
    Trace expected;
};

TEST_F(InterpolationTest, StartSequences) {
    // Each expected trace has the same order: mode word, ranges, end points, centres for arcs
    // only, start command. In plain mode every axis sends its own range in argument order. With
    // constant vector speed the lowest-numbered axis sends its range first and the others send
    // scaled copies of it, so axes 4 and 3 use axis 3's 16000 and axis 4 gets 22624, not its own
    // 1000000. End points and centres follow argument order in both modes.
    const PathCase cases[] = {
        {"line2, own ranges, both at the default",
         0,
         [] {
             // Both axes now share one range, and the trace shows 0x007A1200 for each, unscaled
             // because the vector speed flag is off. The change lasts for this case only.
             g_state.cards[0].axis[1].range = 8000000;
             return inp_move2(0, 1, 2, 1000, 500);
         },
         {WR5 << 0x0004, WR6 << 0x1200, WR7 << 0x007A, WR0 << 0x0100, WR6 << 0x1200, WR7 << 0x007A,
          WR0 << 0x0200, WR6 << 0x03E8, WR7 << 0x0000, WR0 << 0x0106, WR6 << 0x01F4, WR7 << 0x0000,
          WR0 << 0x0206, WR0 << 0x0030}},
        {"line2, vector speed: 8000000 and 11312000",
         1,
         [] { return inp_move2(0, 1, 2, 1000, 500); },
         {WR5 << 0x0104, WR6 << 0x1200, WR7 << 0x007A, WR0 << 0x0100, WR6 << 0x9B80, WR7 << 0x00AC,
          WR0 << 0x0200, WR6 << 0x03E8, WR7 << 0x0000, WR0 << 0x0106, WR6 << 0x01F4, WR7 << 0x0000,
          WR0 << 0x0206, WR0 << 0x0030}},
        {"line2 2,1, vector speed: the lower axis sends first, ends in argument order", 1,
         [] { return inp_move2(0, 2, 1, 7, -7); },
         mode(0x0101) + range(1, 8000000) + range(2, 11312000) + end(2, 7) + end(1, -7) +
             start(CMD_LINE2)},
        {"line2 3,1, vector speed", 1, [] { return inp_move2(0, 3, 1, 300, 100); },
         mode(0x0102) + range(1, 8000000) + range(3, 11312000) + end(3, 300) + end(1, 100) +
             start(CMD_LINE2)},
        {"line2 4,3, vector speed, R = 16000", 1, [] { return inp_move2(0, 4, 3, 1, 2); },
         mode(0x010B) + range(3, 16000) + range(4, 22624) + end(4, 1) + end(3, 2) +
             start(CMD_LINE2)},
        {"line2 own ranges, negative end point in two's complement", 0,
         [] { return inp_move2(0, 4, 2, -1, INT_MIN); },
         mode(0x0007) + range(4, RANGE4) + range(2, RANGE2) +
             Trace{WR6 << 0xFFFF, WR7 << 0xFFFF, WR0 << 0x0806} + end(2, INT_MIN) +
             start(CMD_LINE2)},
        {"line3 2,3,4, own ranges in argument order", 0,
         [] { return inp_move3(0, 2, 3, 4, 1, 2, 3); },
         mode(0x0039) + range(2, RANGE2) + range(3, RANGE3) + range(4, RANGE4) + end(2, 1) +
             end(3, 2) + end(4, 3) + start(CMD_LINE3)},
        {"line3 with only the last end point set", 0,
         [] { return inp_move3(0, 3, 1, 2, 0, 0, -5); },
         mode(0x0012) + range(3, RANGE3) + range(1, RANGE1) + range(2, RANGE2) + end(3, 0) +
             end(1, 0) + end(2, -5) + start(CMD_LINE3)},
        {"line3 1,2,3, vector speed: 8000000, 11312000, 13856000", 1,
         [] { return inp_move3(0, 1, 2, 3, 10, 20, 30); },
         mode(0x0124) + range(1, 8000000) + range(2, 11312000) + range(3, 13856000) + end(1, 10) +
             end(2, 20) + end(3, 30) + start(CMD_LINE3)},
        {"line3 4,1,3, vector speed, R = 8000000 from axis 1", 1,
         [] { return inp_move3(0, 4, 1, 3, 1, 2, 3); },
         mode(0x0123) + range(1, 8000000) + range(4, 11312000) + range(3, 13856000) + end(4, 1) +
             end(1, 2) + end(3, 3) + start(CMD_LINE3)},
        {"cw arc with centre", 0, [] { return inp_cw_arc(0, 1, 2, 100, -100, 50, -50); },
         mode(0x0004) + range(1, RANGE1) + range(2, RANGE2) + end(1, 100) + end(2, -100) +
             centre(1, 50) + centre(2, -50) + start(CMD_CW_ARC)},
        {"ccw arc, full circle: zero end points write the whole sequence", 0,
         [] { return inp_ccw_arc(0, 3, 4, 0, 0, -1000, 0); },
         mode(0x000E) + range(3, RANGE3) + range(4, RANGE4) + end(3, 0) + end(4, 0) +
             centre(3, -1000) + centre(4, 0) + start(CMD_CCW_ARC)},
        {"cw arc 4,1, vector speed, R = 8000000", 1, [] { return inp_cw_arc(0, 4, 1, 0, 0, 9, 8); },
         mode(0x0103) + range(1, 8000000) + range(4, 11312000) + end(4, 0) + end(1, 0) +
             centre(4, 9) + centre(1, 8) + start(CMD_CW_ARC)},
        {"ccw arc 2,4, vector speed, R = 12345 to 17455", 1,
         [] { return inp_ccw_arc(0, 2, 4, 1, 1, 1, 1); },
         mode(0x010D) + range(2, 12345) + range(4, 17455) + end(2, 1) + end(4, 1) + centre(2, 1) +
             centre(4, 1) + start(CMD_CCW_ARC)},
        {"step by command, two axes: the line2 sequence with 0x1000", 0,
         [] {
             g_state.cards[0].axis[1].range = 8000000;
             return inp_step_command2(0, 1, 2, 100, 50);
         },
         mode(0x1004) + range(1, 8000000) + range(2, 8000000) + end(1, 100) + end(2, 50) +
             start(CMD_LINE2)},
        {"step by command, three axes, vector speed", 1,
         [] { return inp_step_command3(0, 3, 4, 2, 1, 2, 3); },
         mode(0x1100 | 0x001E) + range(2, 12345) + range(3, 17455) + range(4, 21381) + end(3, 1) +
             end(4, 2) + end(2, 3) + start(CMD_LINE3)},
        {"step by signal, two axes, vector speed", 1,
         [] { return inp_step_signal2(0, 2, 3, 5, 6); },
         mode(0x0909) + range(2, 12345) + range(3, 17455) + end(2, 5) + end(3, 6) +
             start(CMD_LINE2)},
        {"step by signal, three axes 1,2,3, vector speed", 1,
         [] { return inp_step_signal3(0, 1, 2, 3, 4, 5, 6); },
         mode(0x0924) + range(1, 8000000) + range(2, 11312000) + range(3, 13856000) + end(1, 4) +
             end(2, 5) + end(3, 6) + start(CMD_LINE3)},
        {"step by signal, three axes, own ranges", 0,
         [] { return inp_step_signal3(0, 4, 1, 2, 0, 1, 0); },
         mode(0x0813) + range(4, RANGE4) + range(1, RANGE1) + range(2, RANGE2) + end(4, 0) +
             end(1, 1) + end(2, 0) + start(CMD_LINE3)},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Called again for every case because some calls overwrite axis 2's range; without it the
        // next case would start from that value.
        SetUp();
        // Must follow SetUp, which sets the flag back to 0.
        g_state.vector_mode = c.vector_mode;
        int32_t result = -1;
        EXPECT_TRUE(runs(c.expected, [&] { result = c.call(); }));
        EXPECT_EQ(result, 0);
    }
}

// Constant vector speed, every order of the group 2, 3, 4: axis 2 (the
// lowest) sends its own range first, the earlier of the other two in
// argument order R x 1.414, the later R x 1.732. End points follow argument
// order. The three start functions of three axes share the sequence.
TEST_F(InterpolationTest, VectorSpeedRangesForEveryOrderOfThreeAxes) {
    // fields holds the low six bits of the mode word. For the order 4, 2, 3 that is 3 + (1 << 2) +
    // (2 << 4) = 0x27.
    struct Order {
        int32_t axis[3];
        uint16_t fields;
        int32_t second;  // receives 12345 x 1.414 = 17455
        int32_t third;   // receives 12345 x 1.732 = 21381
    };
    const Order orders[] = {
        {{2, 3, 4}, 0x39, 3, 4}, {{2, 4, 3}, 0x2D, 4, 3}, {{3, 2, 4}, 0x36, 3, 4},
        {{3, 4, 2}, 0x1E, 3, 4}, {{4, 2, 3}, 0x27, 4, 3}, {{4, 3, 2}, 0x1B, 4, 3},
    };
    struct Starter {
        const char* name;
        // The pointer type carries KMC_API so that its calling convention matches the three
        // library functions it points to.
        int32_t(KMC_API* call)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
        uint16_t step_bit;
    };
    const Starter starters[] = {
        {"inp_move3", inp_move3, 0},
        {"inp_step_command3", inp_step_command3, 0x1000},
        {"inp_step_signal3", inp_step_signal3, 0x0800},
    };
    // Set once for all 18 combinations, since the start calls only read the flag. The base range
    // of 12345 is axis 2's from the fixture.
    g_state.vector_mode = 1;
    for (const Starter& s : starters) {
        for (const Order& o : orders) {
            SCOPED_TRACE(testing::Message() << s.name << "(" << o.axis[0] << ", " << o.axis[1]
                                            << ", " << o.axis[2] << ")");
            // The step bit, the vector speed bit and the axis fields don't overlap, so OR combines
            // them: inp_step_command3 with axes 3, 4, 2 gives 0x1000 | 0x0100 | 0x1E = 0x111E.
            const Trace expected = mode(static_cast<uint16_t>(s.step_bit | 0x0100 | o.fields)) +
                                   range(2, 12345) + range(o.second, 17455) +
                                   range(o.third, 21381) + end(o.axis[0], 111) +
                                   end(o.axis[1], -222) + end(o.axis[2], 333) + start(CMD_LINE3);
            int32_t result = -1;
            // The end points differ in value and one is negative, so an end point sent to the
            // wrong axis changes the trace.
            EXPECT_TRUE(runs(expected, [&] {
                result = s.call(0, o.axis[0], o.axis[1], o.axis[2], 111, -222, 333);
            }));
            EXPECT_EQ(result, 0);
        }
    }
}

// Plain-mode ranges come from the shadows; constant-vector-speed ranges
// exist only on the card.
TEST_F(InterpolationTest, ScaledRangesLeaveTheShadowsAlone) {
    g_state.vector_mode = 1;
    // Between them the two calls cover all four axes. This one sends scaled ranges to axes 2 and
    // 3, and the arc below takes axis 3's 16000 as its base and scales it for axis 4. Storing any
    // of these would break the checks that follow.
    EXPECT_EQ(inp_move3(0, 1, 2, 3, 1, 1, 1), 0);
    EXPECT_EQ(inp_cw_arc(0, 4, 3, 0, 0, 1, 1), 0);
    EXPECT_EQ(g_state.cards[0].axis[0].range, RANGE1);
    EXPECT_EQ(g_state.cards[0].axis[1].range, RANGE2);
    EXPECT_EQ(g_state.cards[0].axis[2].range, RANGE3);
    EXPECT_EQ(g_state.cards[0].axis[3].range, RANGE4);
}

// Each linear start with all end points 0 is a success that takes no lock
// and writes nothing, in either mode; an arc is never skipped.
TEST_F(InterpolationTest, AllZeroEndPointsSkipLinesButNotArcs) {
    // One call for each linear start function, with the axes in varying order, so the shortcut is
    // checked in all six.
    const std::function<int32_t()> lines[] = {
        [] { return inp_move2(0, 1, 2, 0, 0); },
        [] { return inp_move3(0, 4, 2, 1, 0, 0, 0); },
        [] { return inp_step_command2(0, 3, 4, 0, 0); },
        [] { return inp_step_command3(0, 1, 2, 3, 0, 0, 0); },
        [] { return inp_step_signal2(0, 2, 1, 0, 0); },
        [] { return inp_step_signal3(0, 2, 3, 4, 0, 0, 0); },
    };
    for (int32_t vector : {0, 1}) {
        g_state.vector_mode = vector;
        for (const auto& line : lines) {
            // Read before each call because the counter keeps growing; an unchanged value shows
            // that the shortcut is taken before the lock.
            const uint64_t entries = recording::lock_entries();
            EXPECT_EQ(line(), 0);
            EXPECT_TRUE(recording::take().empty());
            EXPECT_EQ(recording::lock_entries(), entries);
        }
        EXPECT_EQ(inp_cw_arc(0, 1, 2, 0, 0, 0, 0), 0);
        // 20 writes are one mode word, three for each of the two ranges, two end points and two
        // centres, and one start command: 1 + 6 + 6 + 6 + 1. take() also empties the recording, so
        // the second arc is counted from zero.
        EXPECT_EQ(recording::take().size(), 20u);
        EXPECT_EQ(inp_ccw_arc(0, 1, 2, 0, 0, 0, 0), 0);
        EXPECT_EQ(recording::take().size(), 20u);
    }
}

// A group with a repeated axis is refused before anything else, also when
// its end points are all 0.
TEST_F(InterpolationTest, RepeatedAxesAreRefused) {
    // The three-axis groups repeat each possible pair of positions as well as all three. The group
    // 3, 3 with end points 0 must return 1, so the axis check comes before the zero shortcut. The
    // last two groups have no repeat but name axes 5 and 0, which are refused in the same way.
    const std::function<int32_t()> calls[] = {
        [] { return inp_move2(0, 2, 2, 1, 1); },
        [] { return inp_move2(0, 3, 3, 0, 0); },
        [] { return inp_cw_arc(0, 1, 1, 0, 0, 1, 1); },
        [] { return inp_ccw_arc(0, 4, 4, 1, 1, 1, 1); },
        [] { return inp_step_command2(0, 1, 1, 1, 1); },
        [] { return inp_step_signal2(0, 4, 4, 1, 1); },
        [] { return inp_move3(0, 1, 2, 1, 1, 1, 1); },
        [] { return inp_move3(0, 1, 2, 2, 1, 1, 1); },
        [] { return inp_move3(0, 3, 3, 2, 1, 1, 1); },
        [] { return inp_move3(0, 4, 4, 4, 0, 0, 0); },
        [] { return inp_step_command3(0, 2, 1, 2, 1, 1, 1); },
        [] { return inp_step_signal3(0, 1, 3, 3, 1, 1, 1); },
        [] { return inp_move3(0, 1, 2, 5, 1, 1, 1); },
        [] { return inp_move3(0, 0, 2, 3, 1, 1, 1); },
    };
    for (const auto& call : calls) {
        const uint64_t entries = recording::lock_entries();
        EXPECT_EQ(call(), 1);
        EXPECT_TRUE(recording::take().empty());
        // No lock entry is allowed, so a refusal happens before the card is claimed.
        EXPECT_EQ(recording::lock_entries(), entries);
    }
}

TEST_F(InterpolationTest, VectorSpeedFlagIsOneForAllCardsAndWritesNothing) {
    // Two cards make index 2 the first invalid one. The call for it below must return 1 and leave
    // the flag at 0.
    init_cards({0xE001, 0xD001});
    g_state.vector_mode = 0;
    EXPECT_EQ(set_vector_speed(2, 1), 1);
    EXPECT_EQ(g_state.vector_mode, 0);
    // Any non-zero argument is stored as 1, so 5 and -1 leave the same flag value.
    EXPECT_EQ(set_vector_speed(0, 5), 0);
    EXPECT_EQ(g_state.vector_mode, 1);
    EXPECT_EQ(set_vector_speed(1, -1), 0);
    EXPECT_EQ(g_state.vector_mode, 1);
    EXPECT_TRUE(recording::take().empty());
    // Set through card 0, it holds for card 1.
    EXPECT_TRUE(runs(
        {on(1, WR5 << 0x0104), on(1, WR6 << 0x1200), on(1, WR7 << 0x007A), on(1, WR0 << 0x0100),
         on(1, WR6 << 0x9B80), on(1, WR7 << 0x00AC), on(1, WR0 << 0x0200), on(1, WR6 << 0x0001),
         on(1, WR7 << 0x0000), on(1, WR0 << 0x0106), on(1, WR6 << 0x0001), on(1, WR7 << 0x0000),
         on(1, WR0 << 0x0206), on(1, WR0 << 0x0030)},
        [] { inp_move2(1, 1, 2, 1, 1); }));
    // Clearing the flag through card 0 also ends it for card 1, since there is just the one.
    EXPECT_EQ(set_vector_speed(0, KMC_OFF), 0);
    EXPECT_EQ(g_state.vector_mode, 0);
}

TEST_F(InterpolationTest, CardCommandsAndStepStop) {
    // The first three commands address no axis, so the high byte of WR0 is 0. inp_step_stop first
    // stops the given axis with the sudden stop command, 0x27, and then writes 0 to WR5, which
    // clears the interpolation mode.
    const struct {
        const char* name;
        std::function<int32_t()> call;
        Trace expected;
    } cases[] = {
        {"inp_dec_enable", [] { return inp_dec_enable(0); }, {WR0 << 0x003B}},
        {"inp_dec_disable", [] { return inp_dec_disable(0); }, {WR0 << 0x003C}},
        {"inp_step_move", [] { return inp_step_move(0); }, {WR0 << 0x003A}},
        {"inp_step_stop axis 2",
         [] { return inp_step_stop(0, 2); },
         {WR0 << 0x0227, WR5 << 0x0000}},
        {"inp_step_stop axis 4",
         [] { return inp_step_stop(0, 4); },
         {WR0 << 0x0827, WR5 << 0x0000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t result = -1;
        EXPECT_TRUE(runs(c.expected, [&] { result = c.call(); }));
        EXPECT_EQ(result, 0);
    }
}

// The truncated product R x 1.414 or R x 1.732 in IEEE double, for
// comparison with the integer computation the library uses.
int32_t double_product(int32_t r, double factor) {
    // The cast drops the fraction: 12345 x 1.414 is 17455.83 and becomes 17455. For ranges up to
    // 8000000 the product is at most 13856000, well within int32_t.
    return static_cast<int32_t>(static_cast<double>(r) * factor);
}

TEST(ScaledRange, ExamplesAndTheMultiplesThatExtendedPrecisionGetsWrong) {
    // These are the values the traces above rely on, at both ends of the range interval and at one
    // point where the product is not a whole number.
    EXPECT_EQ(scaled_range(8000000, RANGE_SCALE_SECOND), 11312000);
    EXPECT_EQ(scaled_range(8000000, RANGE_SCALE_THIRD), 13856000);
    EXPECT_EQ(scaled_range(16000, RANGE_SCALE_SECOND), 22624);
    EXPECT_EQ(scaled_range(16000, RANGE_SCALE_THIRD), 27712);
    EXPECT_EQ(scaled_range(12345, RANGE_SCALE_SECOND), 17455);
    EXPECT_EQ(scaled_range(12345, RANGE_SCALE_THIRD), 21381);
    // R x 1.414 is exact at multiples of 500, R x 1.732 at multiples of 250.
    for (int32_t r = 16000; r <= 8000000; r += 500) {
        // 1.414 is 707/500, and r is a multiple of 500, so dividing first loses nothing: 16000 /
        // 500 * 707 = 22624. Whole-number products are the delicate ones, since a result even
        // slightly too low would be truncated to one less.
        ASSERT_EQ(scaled_range(r, RANGE_SCALE_SECOND), r / 500 * 707) << r;
        ASSERT_EQ(double_product(r, 1.414), r / 500 * 707) << r;
    }
    for (int32_t r = 16000; r <= 8000000; r += 250) {
        // The same check with 1.732 = 433/250: 16000 / 250 * 433 = 27712.
        ASSERT_EQ(scaled_range(r, RANGE_SCALE_THIRD), r / 250 * 433) << r;
        ASSERT_EQ(double_product(r, 1.732), r / 250 * 433) << r;
    }
}

// Over every range the shadow can hold, the integer quotient is the
// truncated double product.
TEST(ScaledRange, IntegerQuotientEqualsTheDoubleProductOverTheWholeInterval) {
    for (int32_t r = 16000; r <= 8000000; ++r) {
        // ASSERT stops at the first mismatch and prints its r. With almost eight million values,
        // carrying on after a failure could flood the output.
        ASSERT_EQ(scaled_range(r, RANGE_SCALE_SECOND), double_product(r, 1.414)) << r;
        ASSERT_EQ(scaled_range(r, RANGE_SCALE_THIRD), double_product(r, 1.732)) << r;
    }
}

}  // namespace
}  // namespace kmc::test
