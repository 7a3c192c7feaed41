// What docs/simulator.md tells about positions between two pulses and about
// an input change on the instant of a pulse, through the library on the
// simulated card's manual clock.
#include <gtest/gtest.h>

#include <cstdint>

#include "kmc2615.h"
#include "kmc2615sim.h"

namespace {

// At 8,000 pulses/s from the start (start speed = drive speed, no ramp),
// pulse k of a drive started at 0 is due at k x 125 us.
constexpr double PULSE = 1.0 / 8000;

class Instants : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }
    // One card at rest, axes 1 and 2 at a steady 8,000 pulses/s.
    static void fresh() {
        ASSERT_EQ(kmcsim_reset(), 0);  // manual clock at 0, every input high
        ASSERT_EQ(kmcsim_add_card(1, 0, 0, 0x0000E001), 0);
        ASSERT_EQ(kmc2615_initial(), 1);
        for (int32_t axis = 1; axis <= 2; ++axis) {
            ASSERT_EQ(set_startv(0, axis, 8000), KMC_OK);
            ASSERT_EQ(set_speed(0, axis, 8000), KMC_OK);
        }
    }
    static int32_t position(int32_t axis) {
        int32_t v = -12345;
        EXPECT_EQ(get_command_pos(0, axis, &v), KMC_OK);
        return v;
    }
    static int32_t stopdata() {
        int32_t v = -1;
        EXPECT_EQ(get_stopdata(0, 1, &v), KMC_OK);
        return v;
    }
};

// A position counts the pulses output since the drive's start: it moves by
// one on each pulse, so between two pulses it holds the last one's, on the
// start's side of the continuous position (below it moving plus, above it
// moving minus).
TEST_F(Instants, PositionsCountThePulsesOutSinceTheStart) {
    struct Case {
        int32_t from, pulses;
        double pulses_of_time;  // the continuous distance by the reading
        int32_t expected;
    };
    const Case cases[] = {
        {0, 100, 0.8, 0},      {0, 100, 1.2, 1},     {0, -100, 0.8, 0}, {0, -100, 1.2, -1},
        {100, -100, 0.5, 100}, {100, -100, 99.5, 1}, {-5, 100, 7.9, 2}, {0, -100, 100.5, -100},
    };
    for (const Case& c : cases) {
        fresh();
        ASSERT_EQ(set_command_pos(0, 1, c.from), KMC_OK);
        ASSERT_EQ(pmove(0, 1, c.pulses), KMC_OK);
        ASSERT_EQ(kmcsim_advance(c.pulses_of_time * PULSE), 0);
        EXPECT_EQ(position(1), c.expected)
            << "from " << c.from << ", " << c.pulses << " pulses, after " << c.pulses_of_time;
    }
}

// An input change falls on a whole nanosecond. Between two pulses, the card
// acts on it with the pulses before it out; a pulse due on its very
// nanosecond is normally out first too, unless its computed time rounds to
// just after that nanosecond (pulse 1,009, due at 126.125 ms), when the
// input acts one pulse earlier.
TEST_F(Instants, AnInputOnAPulsesInstantActsAfterThatPulse) {
    struct Case {
        double at;  // in pulse times
        int32_t out;
    };
    const Case cases[] = {{400.5, 400}, {400, 400}, {1, 1}, {2000, 2000}, {1009, 1008}};
    for (const Case& c : cases) {
        // The plus limit: a sudden stop with the pulses out by then.
        fresh();
        ASSERT_EQ(pmove(0, 1, 100000), KMC_OK);
        ASSERT_EQ(kmcsim_set_input_at(0, 1, KMCSIM_IN_LMT_PLUS, 0, c.at * PULSE), 0);
        ASSERT_EQ(kmcsim_advance(c.at * PULSE + 0.01), 0);
        EXPECT_EQ(position(1), c.out) << "limit at pulse time " << c.at;
        EXPECT_EQ(stopdata(), KMC_STOPDATA_LMT_PLUS);

        // STOP0 at a drive speed not above the start speed: also at once.
        fresh();
        ASSERT_EQ(set_stop0_mode(0, 1, KMC_ON, KMC_LOGIC_LOW), KMC_OK);
        ASSERT_EQ(pmove(0, 1, 100000), KMC_OK);
        ASSERT_EQ(kmcsim_set_input_at(0, 1, KMCSIM_IN_STOP0, 0, c.at * PULSE), 0);
        ASSERT_EQ(kmcsim_advance(c.at * PULSE + 0.01), 0);
        EXPECT_EQ(position(1), c.out) << "STOP0 at pulse time " << c.at;

        // The latch: the positions of both moving axes at that instant.
        fresh();
        ASSERT_EQ(set_lock_position(0, 1, KMC_LATCH_COMMAND, KMC_EVENT_IN_FALLING), KMC_OK);
        ASSERT_EQ(pmove(0, 1, 100000), KMC_OK);
        ASSERT_EQ(pmove(0, 2, -100000), KMC_OK);
        ASSERT_EQ(kmcsim_set_input_at(0, 1, KMCSIM_IN_TRIG, 0, c.at * PULSE), 0);
        ASSERT_EQ(kmcsim_advance(c.at * PULSE + 0.01), 0);
        int32_t latched1 = 0, latched2 = 0;
        ASSERT_EQ(get_lock_position(0, 1, &latched1), KMC_OK);
        ASSERT_EQ(get_lock_position(0, 2, &latched2), KMC_OK);
        EXPECT_EQ(latched1, c.out) << "latch at pulse time " << c.at;
        EXPECT_EQ(latched2, -c.out) << "latch at pulse time " << c.at;
    }
}

// On the instant of a fixed drive's last pulse the drive has all its
// pulses, and the limit that became active then is its end cause.
TEST_F(Instants, ALimitOnTheLastPulseEndsAFullDriveWithItsCause) {
    ASSERT_EQ(pmove(0, 1, 800), KMC_OK);
    ASSERT_EQ(kmcsim_set_input_at(0, 1, KMCSIM_IN_LMT_PLUS, 0, 800 * PULSE), 0);
    ASSERT_EQ(kmcsim_advance(0.2), 0);
    EXPECT_EQ(position(1), 800);
    EXPECT_EQ(stopdata(), KMC_STOPDATA_LMT_PLUS);
}

}  // namespace
