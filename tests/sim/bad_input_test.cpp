// Every kmcsim_* call refuses a bad argument with -1 and changes nothing:
// an unknown card or axis, an unknown input, a null pointer, a negative or
// past time, a bad clock rate, a place already taken.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

#include "kmc2615.h"
#include "kmc2615sim.h"
#include "support/ports.h"

namespace {

// Runs tables of labelled calls against a simulated bus with one card and virtual time at 1 s.
// Each bad call is run between two snapshots of the bus, which have to agree, and the outputs it
// was handed have to keep their preset value. The whole table runs first on the manual clock and
// then on a real clock slowed until it barely moves. Separate tests cover what a single call
// cannot show: a sum of advances that leaves the clock's range, and a record that survives refused
// reads. A last table holds values at the edge of what is allowed, so that refusing everything
// would not pass.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
// Preset in the output variables, so a refused call that still stores something is noticed.
constexpr int32_t SENTINEL = 0x5A5A5A5A;

struct Row {
    const char* call;
    // Returns the call's own result. Rows with outputs capture the test's variables by reference,
    // so these have to outlive the table.
    std::function<int()> run;
};

// What a call could change on the bus: its cards, virtual time, the record.
struct Snapshot {
    std::vector<uint32_t> config;
    double time;
    int dropped;
};

using kmc::test::config_read;

// Reads the identity and BAR3 at a few chosen places instead of walking the whole bus, so a card
// that appears, vanishes or changes at one of them shows up as a difference.
Snapshot snapshot() {
    Snapshot s{};
    // Stops recording first, so that the configuration reads below cannot add to the record or to
    // its dropped count.
    kmcsim_trace_enable(0);
    // Each place packs bus, device and function into 8, 5 and 3 bits: 0x0108 is bus 1, device 1,
    // function 0. The list holds the fixture's card at 0x0100, two close neighbours and both ends
    // of the range. A bus of 256 cut to eight bits would land on 0x0000 and be seen there.
    for (uint32_t place : {0x0100u, 0x0000u, 0xFFFFu, 0x0101u, 0x0108u}) {
        s.config.push_back(config_read(place >> 8, (place >> 3) & 0x1F, place & 7, 0x00));
        s.config.push_back(config_read(place >> 8, (place >> 3) & 0x1F, place & 7, 0x1C));
    }
    kmcsim_time(&s.time);
    s.dropped = kmcsim_trace_dropped();
    return s;
}

class SimBadInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(kmcsim_reset(), 0);
        ASSERT_EQ(kmcsim_add_card(1, 0, 0, 0x0000E001), 0);  // card 0
        // Time has to be past zero for the table to have a moment that is in the past without
        // being negative: 0.5 is refused because the clock stands at 1.0.
        ASSERT_EQ(kmcsim_advance(1.0), 0);
    }
};

TEST_F(SimBadInputTest, BadArgumentsAreRefusedAndChangeNothing) {
    int32_t out = SENTINEL;
    int32_t out2 = SENTINEL;
    kmcsim_axis axis{};
    axis.command_pos = SENTINEL;
    const std::vector<Row> rows = {
        // places
        {"add_card(-1, 0, 0)", [] { return kmcsim_add_card(-1, 0, 0, 0xD001); }},
        {"add_card(256, 0, 0)", [] { return kmcsim_add_card(256, 0, 0, 0xD001); }},
        {"add_card(0, -1, 0)", [] { return kmcsim_add_card(0, -1, 0, 0xD001); }},
        {"add_card(0, 32, 0)", [] { return kmcsim_add_card(0, 32, 0, 0xD001); }},
        {"add_card(0, 0, -1)", [] { return kmcsim_add_card(0, 0, -1, 0xD001); }},
        {"add_card(0, 0, 8)", [] { return kmcsim_add_card(0, 0, 8, 0xD001); }},
        {"add_card at a taken place", [] { return kmcsim_add_card(1, 0, 0, 0xD001); }},
        // clock
        {"use_real_clock(0)", [] { return kmcsim_use_real_clock(0.0); }},
        {"use_real_clock(-1)", [] { return kmcsim_use_real_clock(-1.0); }},
        {"use_real_clock(NaN)", [] { return kmcsim_use_real_clock(NaN); }},
        {"use_real_clock(inf)", [] { return kmcsim_use_real_clock(INF); }},
        {"advance(-1e-9)", [] { return kmcsim_advance(-1e-9); }},
        {"advance(-1)", [] { return kmcsim_advance(-1.0); }},
        {"advance(NaN)", [] { return kmcsim_advance(NaN); }},
        {"advance(inf)", [] { return kmcsim_advance(INF); }},
        {"advance(1e300)", [] { return kmcsim_advance(1e300); }},
        {"advance(9.3e9), beyond the clock's 292 years", [] { return kmcsim_advance(9.3e9); }},
        {"time(null)", [] { return kmcsim_time(nullptr); }},
        // inputs
        {"set_input card -1", [] { return kmcsim_set_input(-1, 1, KMCSIM_IN_STOP0, 0); }},
        {"set_input card 1", [] { return kmcsim_set_input(1, 1, KMCSIM_IN_STOP0, 0); }},
        {"set_input axis 0", [] { return kmcsim_set_input(0, 0, KMCSIM_IN_STOP0, 0); }},
        {"set_input axis 5", [] { return kmcsim_set_input(0, 5, KMCSIM_IN_STOP0, 0); }},
        {"set_input input -1", [] { return kmcsim_set_input(0, 1, -1, 0); }},
        {"set_input input 13", [] { return kmcsim_set_input(0, 1, 13, 0); }},
        {"set_input EMG card 1", [] { return kmcsim_set_input(1, 1, KMCSIM_IN_EMG, 0); }},
        {"set_input_at card 1", [] { return kmcsim_set_input_at(1, 1, KMCSIM_IN_TRIG, 0, 2.0); }},
        {"set_input_at axis 5", [] { return kmcsim_set_input_at(0, 5, KMCSIM_IN_TRIG, 0, 2.0); }},
        {"set_input_at input 13", [] { return kmcsim_set_input_at(0, 1, 13, 0, 2.0); }},
        {"set_input_at at -1", [] { return kmcsim_set_input_at(0, 1, KMCSIM_IN_TRIG, 0, -1.0); }},
        {"set_input_at at NaN", [] { return kmcsim_set_input_at(0, 1, KMCSIM_IN_TRIG, 0, NaN); }},
        {"set_input_at in the past",
         [] { return kmcsim_set_input_at(0, 1, KMCSIM_IN_TRIG, 0, 0.5); }},
        {"set_actual_pos card 1", [] { return kmcsim_set_actual_pos(1, 1, 5); }},
        {"set_actual_pos axis 0", [] { return kmcsim_set_actual_pos(0, 0, 5); }},
        {"handwheel card -1", [] { return kmcsim_handwheel(-1, 1, 1); }},
        {"handwheel axis 5", [] { return kmcsim_handwheel(0, 5, 1); }},
        {"step_signal card 1", [] { return kmcsim_step_signal(1); }},
        {"step_signal card -1", [] { return kmcsim_step_signal(-1); }},
        // state
        {"get_axis null", [] { return kmcsim_get_axis(0, 1, nullptr); }},
        {"get_axis card 1", [&] { return kmcsim_get_axis(1, 1, &axis); }},
        {"get_axis axis 0", [&] { return kmcsim_get_axis(0, 0, &axis); }},
        {"get_axis axis 5", [&] { return kmcsim_get_axis(0, 5, &axis); }},
        {"get_outputs null wr4", [&] { return kmcsim_get_outputs(0, nullptr, &out2); }},
        {"get_outputs null bits", [&] { return kmcsim_get_outputs(0, &out, nullptr); }},
        {"get_outputs card 1", [&] { return kmcsim_get_outputs(1, &out, &out2); }},
        // record
        {"trace_read null", [] { return kmcsim_trace_read(nullptr, 1); }},
        {"trace_read max -1",
         [] {
             // The buffer is good, so the negative count alone has to cause the refusal.
             kmcsim_access a[1];
             return kmcsim_trace_read(a, -1);
         }},
    };
    for (const bool real : {false, true}) {
        // On the real clock, at a rate at which time barely moves.
        if (real) {
            // At this rate a second of host time is a nanosecond of virtual time, so the clock
            // runs but moves far less than the tolerance used below.
            ASSERT_EQ(kmcsim_use_real_clock(1e-9), 0);
        }
        for (const Row& row : rows) {
            const Snapshot before = snapshot();
            EXPECT_EQ(row.run(), -1) << row.call;
            const Snapshot after = snapshot();
            EXPECT_EQ(after.config, before.config) << row.call;
            // A bound instead of equality, because the real clock may move a little between the
            // snapshots. A refused `advance(9.3e9)` that still took effect would exceed it by far,
            // and a time turned into NaN fails the comparison too.
            EXPECT_LT(after.time - before.time, 1e-6) << row.call;
            EXPECT_EQ(after.dropped, before.dropped) << row.call;
        }
    }
    // Checked once after both passes. In the `get_outputs` rows one pointer is null and the other
    // good, so this also shows that the good one is not filled before the refusal.
    EXPECT_EQ(out, SENTINEL);
    EXPECT_EQ(out2, SENTINEL);
    EXPECT_EQ(axis.command_pos, SENTINEL);
}

// The limit is on the time reached, not on a single step. 0.3e9 s would be fine from zero, but on
// top of 9.0e9 it makes 9.3e9, beyond the roughly 9.2e9 s that 292 years come to.
TEST_F(SimBadInputTest, AdvancePastTheClocksRangeIsRefused) {
    ASSERT_EQ(kmcsim_advance(9.0e9), 0);
    double before = 0;
    double after = 0;
    kmcsim_time(&before);
    EXPECT_EQ(kmcsim_advance(0.3e9), -1);
    kmcsim_time(&after);
    // Exact equality holds because the manual clock moves only when advanced.
    EXPECT_EQ(after, before);
}

// Reading takes entries out of the record, so a refused read must not use any up: both writes are
// still there for the good read, which asks for 4 and gets 2.
TEST_F(SimBadInputTest, RefusedRecordReadKeepsTheRecord) {
    ASSERT_EQ(kmcsim_trace_enable(1), 0);
    SetPortVal(0x0300, 1, 1);
    SetPortVal(0x0300, 2, 1);
    kmcsim_access a[4];
    EXPECT_EQ(kmcsim_trace_read(nullptr, 4), -1);
    EXPECT_EQ(kmcsim_trace_read(a, -5), -1);
    EXPECT_EQ(kmcsim_trace_read(a, 4), 2);
}

TEST_F(SimBadInputTest, ValidArgumentsAreAccepted) {
    int32_t wr4 = 0;
    int32_t bits = 0;
    kmcsim_axis axis{};
    // The rows share one bus and run in order. The fixture's card is number 0, so `add_card`
    // returns 1 and its row subtracts 1 to fit the common check for 0. The manual clock is set
    // again after the real one, and the last row then advances it by nothing.
    const std::vector<Row> rows = {
        {"set_input", [] { return kmcsim_set_input(0, 4, KMCSIM_IN_IN6, 7); }},
        {"set_input EMG, any axis", [] { return kmcsim_set_input(0, 0, KMCSIM_IN_EMG, 0); }},
        {"set_input_at now", [] { return kmcsim_set_input_at(0, 1, KMCSIM_IN_TRIG, 0, 1.0); }},
        {"set_input_at later", [] { return kmcsim_set_input_at(0, 1, KMCSIM_IN_TRIG, 1, 9.0); }},
        {"set_actual_pos", [] { return kmcsim_set_actual_pos(0, 2, INT32_MIN); }},
        {"handwheel", [] { return kmcsim_handwheel(0, 3, -5); }},
        {"step_signal", [] { return kmcsim_step_signal(0); }},
        {"get_axis", [&] { return kmcsim_get_axis(0, 4, &axis); }},
        {"get_outputs", [&] { return kmcsim_get_outputs(0, &wr4, &bits); }},
        {"add_card at a free place", [] { return kmcsim_add_card(255, 31, 7, 0) - 1; }},
        {"use_real_clock", [] { return kmcsim_use_real_clock(2.5); }},
        {"use_manual_clock", [] { return kmcsim_use_manual_clock(); }},
        {"advance", [] { return kmcsim_advance(0.0); }},
    };
    for (const Row& row : rows) EXPECT_EQ(row.run(), 0) << row.call;
}

}  // namespace
