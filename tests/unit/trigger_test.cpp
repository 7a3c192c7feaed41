// Input- and compare-triggered moves and stops: the ranges, compare values,
// counts and sync words they load, in order, as register traces.
#include <climits>
#include <functional>
#include <initializer_list>

#include "support/trace.h"

namespace kmc::test {
namespace {

// 8000000 is 0x007A1200, hence the words 0x1200 and 0x007A in the written-out traces. It is the
// range expected for an axis whose shadow the test has not changed.
constexpr uint32_t RANGE = 8000000;

// The written-out traces show the shape of one load: low word to WR6, high word to WR7, then WR0
// with the axis bit in the high byte and the command in the low byte. WR0 comes last because it
// names the axis and command that the two data words belong to.
Trace range(int32_t axis, uint32_t value = RANGE) {
    return data_command(axis, CMD_RANGE, value);
}
// Takes the magnitude only. A count of -500 is expected here as 500, and its sign appears later as
// PLUS or MINUS in a sync word.
Trace count(int32_t axis, uint32_t value) {
    return data_command(axis, CMD_PULSES, value);
}
// Unlike a count, a compare value keeps its sign. The cast preserves the two's complement bits, so
// -1000 becomes 0xFFFFFC18 and is loaded as 0xFC18 and 0xFFFF.
Trace compare(int32_t axis, Cmd code, int32_t value) {
    return data_command(axis, code, static_cast<uint32_t>(value));
}
// A sync word loaded into the axes named, with one command word.
Trace sync_to(std::initializer_list<int32_t> axes, uint32_t word) {
    uint16_t mask = 0;
    // Axis a sets bit a - 1, so axes 1 and 3 give the mask 0x05 and the command word 0x0564. The
    // order in the list makes no difference to the result, whereas the order of separate sync_to()
    // calls does matter in a trace.
    for (int32_t a : axes) mask = static_cast<uint16_t>(mask | 1u << (a - 1));
    return {WR6 << (word & 0xFFFFu), WR7 << (word >> 16),
            WR0 << static_cast<uint16_t>(mask << 8 | CMD_SYNC_CONFIG)};
}

// These are bits of the upper half of a sync word, so they show up in WR7 as 0x0001, 0x0002 and
// 0x0020. A count of zero is expected with PLUS.
constexpr uint32_t PLUS = 0x00010000;
constexpr uint32_t MINUS = 0x00020000;
constexpr uint32_t STOP = 0x00200000;

struct Example {
    const char* name;
    std::function<int32_t()> call;
    Trace trace;
};

class TriggerTest : public CardTest {
protected:
    // The call runs inside runs() so that its register steps can be compared with the trace, while
    // the inner check requires it to return 0. Both messages carry the name, since many examples
    // share one test.
    void expect_examples(const std::vector<Example>& examples) {
        for (const Example& e : examples) {
            EXPECT_TRUE(runs(e.trace, [&] { EXPECT_EQ(e.call(), 0) << e.name; })) << e.name;
        }
    }

    // Refused before the lock: result 1, no port, no lock entry.
    void expect_refused(const char* name, const std::function<int32_t()>& call) {
        // Drains steps left from earlier calls; otherwise the emptiness check below could fail for
        // a port access that this call did not make.
        recording::take();
        const uint64_t entries = recording::lock_entries();
        EXPECT_EQ(call(), 1) << name;
        EXPECT_TRUE(recording::take().empty()) << name << ": port touched";
        EXPECT_EQ(recording::lock_entries(), entries) << name << ": lock taken";
    }
};

// Ranges go first, then counts, then sync words, with the trigger axis's word ahead of those of
// the acting axes. In the first example 0x2040 joins the rising-edge bit 0x0040 with 0x2000, which
// passes the event from axis 1 to axis 2. The trigger axis gets a range and count only when its
// drive flag is on; its word then also holds its own direction, as in 0x00018080. Loads follow the
// argument order, not the axis number.
TEST_F(TriggerTest, InputTriggeredMovesLoadRangesCountsThenWords) {
    expect_examples({
        {"set_in_move1(0, 1, 2, 0, -500, KMC_EVENT_IN_RISING, KMC_OFF)",
         [] { return set_in_move1(0, 1, 2, 0, -500, KMC_EVENT_IN_RISING, KMC_OFF); },
         {WR6 << 0x1200, WR7 << 0x007A, WR0 << 0x0200,  //
          WR6 << 0x01F4, WR7 << 0x0000, WR0 << 0x0206,  //
          WR6 << 0x2040, WR7 << 0x0000, WR0 << 0x0164,  //
          WR6 << 0x0000, WR7 << 0x0002, WR0 << 0x0264}},
        {"set_in_move1(0, 2, 1, 300, 1000, KMC_EVENT_IN_FALLING, KMC_ON): the trigger axis drives "
         "first",
         [] { return set_in_move1(0, 2, 1, 300, 1000, KMC_EVENT_IN_FALLING, KMC_ON); },
         range(2) + range(1) + count(2, 300) + count(1, 1000) + sync_to({2}, 0x00018080) +
             sync_to({1}, PLUS)},
        {"set_in_move2(0, 3, 1, 4, 0, 100, -200, KMC_EVENT_IN_FALLING, KMC_OFF)",
         [] { return set_in_move2(0, 3, 1, 4, 0, 100, -200, KMC_EVENT_IN_FALLING, KMC_OFF); },
         range(1) + range(4) + count(1, 100) + count(4, 200) + sync_to({3}, 0x00006080) +
             sync_to({1}, PLUS) + sync_to({4}, MINUS)},
        {"set_in_move3(0, 4, 1, 2, 3, 10, 20, 30, 40, KMC_EVENT_IN_RISING, KMC_ON)",
         [] { return set_in_move3(0, 4, 1, 2, 3, 10, 20, 30, 40, KMC_EVENT_IN_RISING, KMC_ON); },
         range(4) + range(1) + range(2) + range(3) + count(4, 10) + count(1, 20) + count(2, 30) +
             count(3, 40) + sync_to({4}, 0x0001E040) + sync_to({1}, PLUS) + sync_to({2}, PLUS) +
             sync_to({3}, PLUS)},
        {"set_in_move3 in another argument order keeps it",
         [] { return set_in_move3(0, 2, 4, 1, 3, 0, -1, 0, 2, KMC_EVENT_IN_FALLING, KMC_OFF); },
         range(4) + range(1) + range(3) + count(4, 1) + count(1, 0) + count(3, 2) +
             sync_to({2}, 0x0000E080) + sync_to({4}, MINUS) + sync_to({1}, PLUS) +
             sync_to({3}, PLUS)},
    });
}

// Stops need no range or count, so two sync words are enough: one arms the trigger axis, the other
// puts STOP on the acting axes together. Axes 2 and 4 give the mask 0x0A and so 0x0A64.
// KMC_TRIGGER_AXIS_STOPS adds STOP to the trigger word as well. The last example fixes the
// handling of unlisted flags: event -1 acts as rising, and 7 leaves the trigger axis running.
TEST_F(TriggerTest, InputTriggeredStopsNameAllActingAxesInOneWord) {
    expect_examples({
        {"set_in_stop1(0, 3, 1, KMC_EVENT_IN_FALLING, KMC_TRIGGER_AXIS_STOPS)",
         [] { return set_in_stop1(0, 3, 1, KMC_EVENT_IN_FALLING, KMC_TRIGGER_AXIS_STOPS); },
         {WR6 << 0x4080, WR7 << 0x0020, WR0 << 0x0464,  //
          WR6 << 0x0000, WR7 << 0x0020, WR0 << 0x0164}},
        {"set_in_stop2(0, 1, 2, 4, KMC_EVENT_IN_RISING, KMC_TRIGGER_AXIS_RUNS)",
         [] { return set_in_stop2(0, 1, 2, 4, KMC_EVENT_IN_RISING, KMC_TRIGGER_AXIS_RUNS); },
         {WR6 << 0xA040, WR7 << 0x0000, WR0 << 0x0164,  //
          WR6 << 0x0000, WR7 << 0x0020, WR0 << 0x0A64}},
        {"set_in_stop3(0, 2, KMC_EVENT_IN_FALLING, KMC_TRIGGER_AXIS_STOPS)",
         [] { return set_in_stop3(0, 2, KMC_EVENT_IN_FALLING, KMC_TRIGGER_AXIS_STOPS); },
         {WR6 << 0xE080, WR7 << 0x0020, WR0 << 0x0264,  //
          WR6 << 0x0000, WR7 << 0x0020, WR0 << 0x0D64}},
        {"set_in_stop2 with flags -1 and 7", [] { return set_in_stop2(0, 4, 3, 1, -1, 7); },
         sync_to({4}, 0x0000A040) + sync_to({1, 3}, STOP)},
    });
}

// The compare value belongs to the trigger axis, so it is loaded there even though that axis gets
// no range or count. It goes in before the sync word that arms the comparison. In the first
// example 0x2001 joins the event bit 0x0001 with the pass bit for axis 2.
TEST_F(TriggerTest, CompareTriggeredMovesLoadTheCompareValueBetweenRangesAndCounts) {
    expect_examples({
        {"set_comp_pmove1(0, 1, 2, 1000, -200, KMC_COMPARE_REG1, KMC_COMPARE_REACHED)",
         [] { return set_comp_pmove1(0, 1, 2, 1000, -200, KMC_COMPARE_REG1, KMC_COMPARE_REACHED); },
         {WR6 << 0x1200, WR7 << 0x007A, WR0 << 0x0200,  //
          WR6 << 0x03E8, WR7 << 0x0000, WR0 << 0x010B,  //
          WR6 << 0x00C8, WR7 << 0x0000, WR0 << 0x0206,  //
          WR6 << 0x2001, WR7 << 0x0000, WR0 << 0x0164,  //
          WR6 << 0x0000, WR7 << 0x0002, WR0 << 0x0264}},
        {"set_comp_pmove2(0, 2, 1, 3, -1000, 5, 6, KMC_COMPARE_REG2, KMC_COMPARE_REACHED)",
         [] {
             return set_comp_pmove2(0, 2, 1, 3, -1000, 5, 6, KMC_COMPARE_REG2, KMC_COMPARE_REACHED);
         },
         range(1) + range(3) + Trace{WR6 << 0xFC18, WR7 << 0xFFFF, WR0 << 0x020C} + count(1, 5) +
             count(3, 6) + sync_to({2}, 0x0000A008) + sync_to({1}, PLUS) + sync_to({3}, PLUS)},
        {"set_comp_pmove3(0, 3, 4, 2, 1, 0, 7, -8, 0, KMC_COMPARE_REG1, KMC_COMPARE_BELOW)",
         [] {
             // The count of 0 for axis 1 is still loaded and still gets a PLUS word, because its
             // neighbours 7 and -8 make the call valid.
             return set_comp_pmove3(0, 3, 4, 2, 1, 0, 7, -8, 0, KMC_COMPARE_REG1,
                                    KMC_COMPARE_BELOW);
         },
         range(4) + range(2) + range(1) + compare(3, CMD_COMP1, 0) + count(4, 7) + count(2, 8) +
             count(1, 0) + sync_to({3}, 0x0000E002) + sync_to({4}, PLUS) + sync_to({2}, MINUS) +
             sync_to({1}, PLUS)},
    });
}

// With two acting axes the compare stop writes a separate STOP word for each, in argument order,
// where the input stop combines them into one. Merging them here would shorten the trace by three
// writes and fail the test. The three-axis form does share one word: for trigger 4 the mask is
// 0x07, giving 0x0764.
TEST_F(TriggerTest, CompareTriggeredStopsGiveNamedAxesAWordEach) {
    expect_examples({
        {"set_comp_stop1(0, 2, 4, 5000, KMC_COMPARE_REG2, KMC_COMPARE_BELOW, "
         "KMC_TRIGGER_AXIS_STOPS)",
         [] {
             return set_comp_stop1(0, 2, 4, 5000, KMC_COMPARE_REG2, KMC_COMPARE_BELOW,
                                   KMC_TRIGGER_AXIS_STOPS);
         },
         {WR6 << 0x1388, WR7 << 0x0000, WR0 << 0x020C,  //
          WR6 << 0x4004, WR7 << 0x0020, WR0 << 0x0264,  //
          WR6 << 0x0000, WR7 << 0x0020, WR0 << 0x0864}},
        {"set_comp_stop2(0, 1, 3, 2, 5000, KMC_COMPARE_REG1, KMC_COMPARE_BELOW, "
         "KMC_TRIGGER_AXIS_RUNS)",
         [] {
             return set_comp_stop2(0, 1, 3, 2, 5000, KMC_COMPARE_REG1, KMC_COMPARE_BELOW,
                                   KMC_TRIGGER_AXIS_RUNS);
         },
         compare(1, CMD_COMP1, 5000) + sync_to({1}, 0x00006002) + sync_to({3}, STOP) +
             sync_to({2}, STOP)},
        {"set_comp_stop2(0, 3, 1, 4, 5000, KMC_COMPARE_REG1, KMC_COMPARE_REACHED, "
         "KMC_TRIGGER_AXIS_STOPS)",
         [] {
             return set_comp_stop2(0, 3, 1, 4, 5000, KMC_COMPARE_REG1, KMC_COMPARE_REACHED,
                                   KMC_TRIGGER_AXIS_STOPS);
         },
         compare(3, CMD_COMP1, 5000) + sync_to({3}, 0x00206001) + sync_to({1}, STOP) +
             sync_to({4}, STOP)},
        {"set_comp_stop3(0, 4, -5000, KMC_COMPARE_REG2, KMC_COMPARE_REACHED, "
         "KMC_TRIGGER_AXIS_STOPS)",
         [] {
             // 5000 is 0x1388, so -5000 loads as 0xEC78 and 0xFFFF. The trigger word 0xE008
             // combines the three pass bits with the event bit for register 2 reached.
             return set_comp_stop3(0, 4, -5000, KMC_COMPARE_REG2, KMC_COMPARE_REACHED,
                                   KMC_TRIGGER_AXIS_STOPS);
         },
         {WR6 << 0xEC78, WR7 << 0xFFFF, WR0 << 0x080C,  //
          WR6 << 0xE008, WR7 << 0x0020, WR0 << 0x0864,  //
          WR6 << 0x0000, WR7 << 0x0020, WR0 << 0x0764}},
    });
}

// pass_bit(t, a) for every trigger axis and every acting axis.
TEST_F(TriggerTest, PassOnBitsFollowTheAxisCycle) {
    // Rows are trigger axes and columns acting axes. The bit depends on how many steps the acting
    // axis lies after the trigger, wrapping from 4 to 1: one step is 0x2000, two 0x4000, three
    // 0x8000. From trigger 3, axis 1 is two steps on, so the entry is 0x4000.
    const uint16_t pass[4][4] = {
        {0, 0x2000, 0x4000, 0x8000},
        {0x8000, 0, 0x2000, 0x4000},
        {0x4000, 0x8000, 0, 0x2000},
        {0x2000, 0x4000, 0x8000, 0},
    };
    for (int32_t t = 1; t <= 4; ++t) {
        for (int32_t a = 1; a <= 4; ++a) {
            // An axis cannot act on its own trigger; such calls are refused, so the zeros on the
            // diagonal are never used.
            if (a == t) continue;
            const uint32_t bit = pass[t - 1][a - 1];
            EXPECT_TRUE(
                runs(sync_to({t}, 0x0080 | bit) + sync_to({a}, STOP),
                     [&] {
                         EXPECT_EQ(
                             set_in_stop1(0, t, a, KMC_EVENT_IN_FALLING, KMC_TRIGGER_AXIS_RUNS), 0);
                     }))
                << "input trigger " << t << ", acting " << a;
            // The same pass bit must appear beside the compare event bit, which shows that the
            // routing does not depend on the kind of trigger.
            EXPECT_TRUE(runs(range(a) + compare(t, CMD_COMP1, 1) + count(a, 1) +
                                 sync_to({t}, 0x0001 | bit) + sync_to({a}, PLUS),
                             [&] {
                                 EXPECT_EQ(set_comp_pmove1(0, t, a, 1, 1, KMC_COMPARE_REG1,
                                                           KMC_COMPARE_REACHED),
                                           0);
                             }))
                << "compare trigger " << t << ", acting " << a;
        }
    }
}

// The three-axis stops and the latch name the three other axes in one word.
TEST_F(TriggerTest, StopsOfTheOtherThreeAxesShareOneCommandWord) {
    // The high byte is 0x0F without the trigger's own bit. Trigger 2 leaves axes 1, 3 and 4, which
    // is 0x0D, so the word is 0x0D64.
    const uint16_t others[4] = {0x0E64, 0x0D64, 0x0B64, 0x0764};
    for (int32_t t = 1; t <= 4; ++t) {
        const Step stop_word = WR0 << others[t - 1];
        // With three acting axes, each of the three steps round the cycle is used once, so the
        // pass bits are 0xE000 for any trigger. The STOP bit in this word is for the trigger axis
        // itself; the compare case below leaves it out because the trigger axis keeps running.
        EXPECT_TRUE(
            runs(sync_to({t}, 0x0020E080) + Trace{WR6 << 0, WR7 << 0x0020, stop_word},
                 [&] {
                     EXPECT_EQ(set_in_stop3(0, t, KMC_EVENT_IN_FALLING, KMC_TRIGGER_AXIS_STOPS), 0);
                 }))
            << "set_in_stop3, trigger " << t;
        EXPECT_TRUE(runs(compare(t, CMD_COMP2, -1) + sync_to({t}, 0x0000E004) +
                             Trace{WR6 << 0, WR7 << 0x0020, stop_word},
                         [&] {
                             EXPECT_EQ(set_comp_stop3(0, t, -1, KMC_COMPARE_REG2, KMC_COMPARE_BELOW,
                                                      KMC_TRIGGER_AXIS_RUNS),
                                       0);
                         }))
            << "set_comp_stop3, trigger " << t;
    }
}

// The rows with values such as 0, 9, -2 and INT_MIN pin down how unlisted arguments are read.
// Register 0 selects CMD_COMP1 and the negative ones CMD_COMP2. Event 0 means reached, while 9 and
// INT_MIN count as below. The event bit depends on both choices: reached is 0x0001 for the first
// register but 0x0008 for the second.
TEST_F(TriggerTest, CompareRegisterAndEventChooseTheLoadAndTheEventBit) {
    struct Case {
        int32_t compare_register, compare_event;
        Cmd load;
        uint16_t event;
    };
    const Case cases[] = {
        {KMC_COMPARE_REG1, KMC_COMPARE_REACHED, CMD_COMP1, 0x0001},
        {KMC_COMPARE_REG1, KMC_COMPARE_BELOW, CMD_COMP1, 0x0002},
        {0, 9, CMD_COMP1, 0x0002},
        {KMC_COMPARE_REG2, KMC_COMPARE_REACHED, CMD_COMP2, 0x0008},
        {KMC_COMPARE_REG2, KMC_COMPARE_BELOW, CMD_COMP2, 0x0004},
        {-2, 0, CMD_COMP2, 0x0008},
        {-2, 9, CMD_COMP2, 0x0004},
        {INT_MIN, INT_MIN, CMD_COMP2, 0x0004},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(
            runs(compare(1, c.load, -1000) + sync_to({1}, 0x2000u | c.event) + sync_to({2}, STOP),
                 [&] {
                     EXPECT_EQ(set_comp_stop1(0, 1, 2, -1000, c.compare_register, c.compare_event,
                                              KMC_TRIGGER_AXIS_RUNS),
                               0);
                 }))
            << "register " << c.compare_register << ", event " << c.compare_event;
    }
}

// Magnitudes with the direction in the sync word, for the trigger axis's own
// count and for the acting axes' counts.
TEST_F(TriggerTest, CountsAreMagnitudesWithTheirDirection) {
    struct Case {
        int32_t count;
        // Unsigned because the magnitude of INT_MIN, 0x80000000, does not fit in an int32_t;
        // negating the count as a signed value would overflow.
        uint32_t magnitude;
        uint32_t direction;
    };
    const Case cases[] = {
        {0, 0, PLUS},
        {1, 1, PLUS},
        {-1, 1, MINUS},
        {INT_MAX, 0x7FFFFFFF, PLUS},
        {INT_MIN, 0x80000000u, MINUS},
        {-65536, 0x00010000, MINUS},
    };
    for (const Case& c : cases) {
        // The trigger axis drives here, so the same count is checked on both paths: its direction
        // sits beside the event bits for axis 1 and alone in the word for axis 2. The fixed 7 on
        // axis 3 keeps the row with count 0 from being refused as all zero.
        EXPECT_TRUE(runs(
            range(1) + range(2) + range(3) + count(1, c.magnitude) + count(2, c.magnitude) +
                count(3, 7) + sync_to({1}, 0x00006080 | c.direction) + sync_to({2}, c.direction) +
                sync_to({3}, PLUS),
            [&] {
                EXPECT_EQ(
                    set_in_move2(0, 1, 2, 3, c.count, c.count, 7, KMC_EVENT_IN_FALLING, KMC_ON), 0);
            }))
            << "input, count " << c.count;
        // INT_MIN as the compare value must arrive unchanged as 0x80000000 with no direction bit,
        // while the count in the same call is split into magnitude and sign.
        EXPECT_TRUE(runs(range(1) + range(2) + compare(4, CMD_COMP1, INT_MIN) +
                             count(1, c.magnitude) + count(2, 7) + sync_to({4}, 0x00006001) +
                             sync_to({1}, c.direction) + sync_to({2}, PLUS),
                         [&] {
                             EXPECT_EQ(set_comp_pmove2(0, 4, 1, 2, INT_MIN, c.count, 7,
                                                       KMC_COMPARE_REG1, KMC_COMPARE_REACHED),
                                       0);
                         }))
            << "compare, count " << c.count;
    }
}

// Each drive's range comes from its own axis's shadow.
TEST_F(TriggerTest, EachDrivingAxisGetsItsOwnRange) {
    // Four different values, 16000 to 64000, make a range taken from the wrong axis visible in the
    // trace.
    for (int32_t i = 0; i < 4; ++i) {
        g_state.cards[0].axis[i].range = 16000 * (i + 1);
    }
    // Trigger 3 drives as well, since a drive flag of -1 counts as on, so all four ranges are
    // loaded in argument order: 3, 4, 1, 2.
    EXPECT_TRUE(runs(
        range(3, 48000) + range(4, 64000) + range(1, 16000) + range(2, 32000) + count(3, 1) +
            count(4, 2) + count(1, 3) + count(2, 4) + sync_to({3}, 0x0001E080) +
            sync_to({4}, PLUS) + sync_to({1}, PLUS) + sync_to({2}, PLUS),
        [] { EXPECT_EQ(set_in_move3(0, 3, 4, 1, 2, 1, 2, 3, 4, KMC_EVENT_IN_FALLING, -1), 0); }));
    // Axis 1 only compares and does not move, so its range of 16000 must not be loaded.
    EXPECT_TRUE(runs(
        range(2, 32000) + compare(1, CMD_COMP2, 5) + count(2, 9) + sync_to({1}, 0x00002004) +
            sync_to({2}, PLUS),
        [] { EXPECT_EQ(set_comp_pmove1(0, 1, 2, 5, 9, KMC_COMPARE_REG2, KMC_COMPARE_BELOW), 0); }));
}

// How many registers each of the twelve writes, with and without a driving
// trigger axis.
TEST_F(TriggerTest, EveryActionWritesItsFixedNumberOfRegisters) {
    struct Case {
        const char* name;
        std::function<int32_t()> call;
        // A multiple of three, as each load or sync word takes WR6, WR7 and WR0. set_in_move1 has
        // one range, one count and two sync words, so 12; a driving trigger axis adds its own
        // range and count, so 18.
        size_t writes;
    };
    const Case cases[] = {
        {"set_in_move1", [] { return set_in_move1(0, 1, 2, 1, 1, 0, 0); }, 12},
        {"set_in_move1 driving", [] { return set_in_move1(0, 1, 2, 1, 1, 0, 1); }, 18},
        {"set_in_move2", [] { return set_in_move2(0, 1, 2, 3, 1, 1, 1, 0, 0); }, 21},
        {"set_in_move2 driving", [] { return set_in_move2(0, 1, 2, 3, 1, 1, 1, 0, 1); }, 27},
        {"set_in_move3", [] { return set_in_move3(0, 1, 2, 3, 4, 1, 1, 1, 1, 0, 0); }, 30},
        {"set_in_move3 driving", [] { return set_in_move3(0, 1, 2, 3, 4, 1, 1, 1, 1, 0, 1); }, 36},
        {"set_in_stop1", [] { return set_in_stop1(0, 1, 2, 0, 0); }, 6},
        {"set_in_stop2", [] { return set_in_stop2(0, 1, 2, 3, 0, 0); }, 6},
        {"set_in_stop3", [] { return set_in_stop3(0, 1, 0, 0); }, 6},
        {"set_comp_pmove1", [] { return set_comp_pmove1(0, 1, 2, 0, 1, 0, 0); }, 15},
        {"set_comp_pmove2", [] { return set_comp_pmove2(0, 1, 2, 3, 0, 1, 1, 0, 0); }, 24},
        {"set_comp_pmove3", [] { return set_comp_pmove3(0, 1, 2, 3, 4, 0, 1, 1, 1, 0, 0); }, 33},
        {"set_comp_stop1", [] { return set_comp_stop1(0, 1, 2, 0, 0, 0, 0); }, 9},
        {"set_comp_stop2", [] { return set_comp_stop2(0, 1, 2, 3, 0, 0, 0, 0); }, 12},
        {"set_comp_stop3", [] { return set_comp_stop3(0, 1, 0, 0, 0, 0); }, 9},
    };
    for (const Case& c : cases) {
        int32_t result = -1;
        const Trace t = record([&] { result = c.call(); });
        EXPECT_EQ(result, 0) << c.name;
        EXPECT_EQ(t.size(), c.writes) << c.name;
        // The size alone would also count reads, so each step is checked to be a write.
        for (const Step& s : t) EXPECT_TRUE(s.write) << c.name << ": reads nothing";
    }
}

// A call needs a valid card, axes from 1 to 4 that all differ, and for moves at least one non-zero
// count. The compare value does not help: set_comp_pmove1 with 100 and a count of 0 is still
// refused. In the other cases the counts are non-zero or absent, so the axis or card is the sole
// cause of the refusal.
TEST_F(TriggerTest, InvalidAxesAndAllZeroCountsAreRefused) {
    const std::pair<const char*, std::function<int32_t()>> cases[] = {
        {"in_move1 same axes", [] { return set_in_move1(0, 2, 2, 1, 1, 0, 0); }},
        {"in_move1 acting axis 0", [] { return set_in_move1(0, 1, 0, 1, 1, 0, 0); }},
        {"in_move1 acting axis 5", [] { return set_in_move1(0, 1, 5, 1, 1, 0, 0); }},
        {"in_move1 counts 0", [] { return set_in_move1(0, 1, 2, 0, 0, 0, 1); }},
        {"in_move1 counts 0, not driving", [] { return set_in_move1(0, 1, 2, 0, 0, 0, 0); }},
        {"in_move2 acting axes equal", [] { return set_in_move2(0, 1, 3, 3, 1, 1, 1, 0, 0); }},
        {"in_move2 trigger = second", [] { return set_in_move2(0, 1, 3, 1, 1, 1, 1, 0, 0); }},
        {"in_move2 second axis 5", [] { return set_in_move2(0, 1, 3, 5, 1, 1, 1, 0, 0); }},
        {"in_move2 counts 0", [] { return set_in_move2(0, 1, 2, 3, 0, 0, 0, 0, 1); }},
        {"in_move3 third = first", [] { return set_in_move3(0, 1, 2, 3, 2, 1, 1, 1, 1, 0, 0); }},
        {"in_move3 third axis 0", [] { return set_in_move3(0, 1, 2, 3, 0, 1, 1, 1, 1, 0, 0); }},
        {"in_move3 counts 0", [] { return set_in_move3(0, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0); }},
        {"in_stop1 same axes", [] { return set_in_stop1(0, 4, 4, 0, 0); }},
        {"in_stop2 acting axes equal", [] { return set_in_stop2(0, 1, 2, 2, 0, 0); }},
        {"in_stop2 acting axis -1", [] { return set_in_stop2(0, 1, 2, -1, 0, 0); }},
        {"in_stop3 trigger 5", [] { return set_in_stop3(0, 5, 0, 0); }},
        {"comp_pmove1 count 0", [] { return set_comp_pmove1(0, 1, 2, 100, 0, 0, 0); }},
        {"comp_pmove1 same axes", [] { return set_comp_pmove1(0, 3, 3, 100, 1, 0, 0); }},
        {"comp_pmove2 counts 0", [] { return set_comp_pmove2(0, 1, 2, 3, 100, 0, 0, 0, 0); }},
        {"comp_pmove2 trigger = first",
         [] { return set_comp_pmove2(0, 2, 2, 3, 100, 1, 1, 0, 0); }},
        {"comp_pmove3 counts 0", [] { return set_comp_pmove3(0, 1, 2, 3, 4, 9, 0, 0, 0, 0, 0); }},
        {"comp_pmove3 fourth equal",
         [] { return set_comp_pmove3(0, 1, 2, 3, 3, 9, 1, 1, 1, 0, 0); }},
        {"comp_stop1 acting axis 5", [] { return set_comp_stop1(0, 1, 5, 0, 0, 0, 0); }},
        {"comp_stop2 acting axes equal", [] { return set_comp_stop2(0, 1, 4, 4, 0, 0, 0, 0); }},
        {"comp_stop3 trigger 0", [] { return set_comp_stop3(0, 0, 0, 0, 0, 0); }},
        {"card = card_count", [] { return set_in_stop3(1, 1, 0, 0); }},
    };
    for (const auto& [name, call] : cases) expect_refused(name, call);
}

// The 5 given for trigger axis 1 satisfies the check but appears nowhere in the first trace,
// because its drive flag is 0. Axis 2 still gets its range, a count of 0 and a PLUS word.
TEST_F(TriggerTest, ACountOfZeroIsAcceptedBesideANonZeroOne) {
    // The trigger axis's count counts in the check even when it does not drive.
    EXPECT_TRUE(runs(range(2) + count(2, 0) + sync_to({1}, 0x00002080) + sync_to({2}, PLUS),
                     [] { EXPECT_EQ(set_in_move1(0, 1, 2, 5, 0, 0, 0), 0); }));
    // Compare value and first count are both 0 here; the 7 for axis 3 alone makes the call
    // acceptable, and axis 1 is loaded like any other acting axis.
    EXPECT_TRUE(runs(range(1) + range(3) + compare(2, CMD_COMP1, 0) + count(1, 0) + count(3, 7) +
                         sync_to({2}, 0x0000A001) + sync_to({1}, PLUS) + sync_to({3}, PLUS),
                     [] { EXPECT_EQ(set_comp_pmove2(0, 2, 1, 3, 0, 0, 7, 0, 0), 0); }));
}

}  // namespace
}  // namespace kmc::test
