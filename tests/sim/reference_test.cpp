// What the reference in kmc2615.h tells a user about the card, shown on the
// simulated card through the library's functions: the figures of its
// examples, and the behaviours kept on purpose where a function writes a
// register past the library's copy of it.
#include <gtest/gtest.h>

#include <cstdint>

#include "kmc2615.h"
#include "kmc2615sim.h"

namespace {

class Reference : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(kmcsim_reset(), 0);  // manual clock at 0, every input high
        ASSERT_EQ(kmcsim_add_card(1, 0, 0, 0x0000E001), 0);
        ASSERT_EQ(kmc2615_initial(), 1);
        set_vector_speed(0, KMC_OFF);
    }
    static void advance(double s) { ASSERT_EQ(kmcsim_advance(s), 0); }
    static int32_t read(int32_t(KMC_API* get)(int32_t, int32_t, int32_t*), int32_t axis) {
        int32_t v = -12345;
        EXPECT_EQ(get(0, axis, &v), KMC_OK);
        return v;
    }
    static void constant_speed(int32_t axis, int32_t v) {
        ASSERT_EQ(set_startv(0, axis, v), KMC_OK);
        ASSERT_EQ(set_speed(0, axis, v), KMC_OK);
    }
    static void input(int32_t axis, int in, int level) {
        ASSERT_EQ(kmcsim_set_input(0, axis, in, level), 0);
    }
    static int32_t axis_lines() {
        int32_t wr4 = -1, axis_bits = -1;
        EXPECT_EQ(kmcsim_get_outputs(0, &wr4, &axis_bits), 0);
        return axis_bits;
    }
    // Drives axis 1 plus for 0.1 s at 1,000 pulses/s: the pulses it output.
    static int32_t short_plus_drive() {
        const int32_t from = read(get_command_pos, 1);
        EXPECT_EQ(pmove(0, 1, 100), KMC_OK);
        advance(0.2);
        return read(get_command_pos, 1) - from;
    }
};

// The main page's first program: 10,000 pulses, then an idle axis with no
// end cause.
TEST_F(Reference, FirstProgramEndsOnItsTarget) {
    set_startv(0, KMC_AXIS_1, 100);
    set_speed(0, KMC_AXIS_1, 4000);
    set_acc(0, KMC_AXIS_1, 40);
    ASSERT_EQ(pmove(0, KMC_AXIS_1, 10000), KMC_OK);
    advance(1.0);
    EXPECT_NE(read(get_status, 1), KMC_STATUS_IDLE);
    advance(3.0);
    EXPECT_EQ(read(get_status, 1), KMC_STATUS_IDLE);
    EXPECT_EQ(read(get_command_pos, 1), 10000);
    EXPECT_EQ(read(get_stopdata, 1), 0);
}

// The speed-profile example: range 2,000,000 (multiplier 4), 20,000 pulses/s
// reached in 0.2 s with the acceleration value 199.
TEST_F(Reference, ProfileExampleReachesItsSpeedInItsTime) {
    ASSERT_EQ(set_range(0, KMC_AXIS_1, 2000000), KMC_OK);
    ASSERT_EQ(symmetry_relative_move(0, KMC_AXIS_1, 100000, 25, 5000, 0.2, 1, KMC_PROFILE_LINEAR),
              KMC_OK);
    advance(0.1);
    EXPECT_EQ(read(get_ad, 1), 199);
    kmcsim_axis a{};
    ASSERT_EQ(kmcsim_get_axis(0, 1, &a), 0);
    EXPECT_LT(a.speed, 20000.0);
    advance(0.1);
    ASSERT_EQ(kmcsim_get_axis(0, 1, &a), 0);
    EXPECT_DOUBLE_EQ(a.speed, 20000.0);
    EXPECT_EQ(read(get_speed, 1), 5000);
}

// Inputs at rest (all high): limits inactive at the default level, STOP0
// high, the emergency input released; get_home_error shows the raw levels.
TEST_F(Reference, InputsAtRest) {
    EXPECT_EQ(read_bit(0, KMC_IN_LMT_PLUS_1), 0);
    EXPECT_EQ(read_bit(0, KMC_IN_LMT_MINUS_4), 0);
    EXPECT_EQ(read_bit(0, KMC_IN_STOP0_1), 1);
    EXPECT_EQ(read_bit(0, KMC_IN_EMG), 0);
    EXPECT_EQ(read(get_home_error, 1), 0x3C);
    input(1, KMCSIM_IN_EMG, 0);
    EXPECT_EQ(read_bit(0, KMC_IN_EMG), 1);
    EXPECT_EQ(read(get_home_error, 1), 0x1C);
}

// Stop commands and the emergency input have no bit in get_stopdata.
TEST_F(Reference, StopDataDoesNotReportCommandsOrEmergency) {
    constant_speed(1, 1000);
    ASSERT_EQ(continue_move(0, 1, KMC_DIR_PLUS), KMC_OK);
    advance(0.1);
    ASSERT_EQ(sudden_stop(0, 1), KMC_OK);
    EXPECT_EQ(read(get_status, 1), KMC_STATUS_IDLE);
    EXPECT_EQ(read(get_stopdata, 1), 0);

    ASSERT_EQ(continue_move(0, 1, KMC_DIR_PLUS), KMC_OK);
    advance(0.1);
    input(1, KMCSIM_IN_EMG, 0);
    EXPECT_EQ(read(get_status, 1), KMC_STATUS_IDLE);
    EXPECT_EQ(read(get_stopdata, 1), 0);
}

// clear_home_error zeroes mode register 2 on the card: limits made active
// high (and so active, the inputs being high) stop nothing until the next
// mode register 2 setting writes the library's copy back.
TEST_F(Reference, ClearHomeErrorClearsModeRegister2UntilTheNextSetting) {
    constant_speed(1, 1000);
    ASSERT_EQ(set_limit_mode(0, 1, KMC_LIMIT_SUDDEN, KMC_LOGIC_HIGH), KMC_OK);
    EXPECT_EQ(short_plus_drive(), 0);
    EXPECT_EQ(read(get_stopdata, 1), KMC_STOPDATA_LMT_PLUS);

    ASSERT_EQ(clear_home_error(0, 1), KMC_OK);
    EXPECT_EQ(short_plus_drive(), 100);

    ASSERT_EQ(set_pulse_mode(0, 1, KMC_PULSE_MODE_DEFAULT, KMC_PULSE_LOGIC_DEFAULT,
                             KMC_DIR_LOGIC_DEFAULT),
              KMC_OK);
    EXPECT_EQ(short_plus_drive(), 0);
}

// set_home_mode rewrites mode register 1: an enabled stop input stops no
// drive until a stop-input setting writes the library's copy back.
TEST_F(Reference, HomeModeTurnsTheStopInputsOffUntilTheNextStopSetting) {
    constant_speed(1, 1000);
    ASSERT_EQ(set_stop0_mode(0, 1, KMC_ON, KMC_LOGIC_HIGH), KMC_OK);  // STOP0 is high
    EXPECT_EQ(short_plus_drive(), 0);
    EXPECT_EQ(read(get_stopdata, 1), KMC_STOPDATA_STOP0);

    ASSERT_EQ(
        set_home_mode(0, 1, 100, KMC_HOME_LEVEL_LOW, KMC_HOME_STEP_UNUSED, KMC_HOME_STEP_UNUSED,
                      KMC_OFF, KMC_HOME_DIR_MINUS, 0, 0, 0, KMC_HOME_KEEP_POS, 0),
        KMC_OK);
    EXPECT_EQ(short_plus_drive(), 100);

    ASSERT_EQ(set_stop1_mode(0, 1, KMC_OFF, KMC_LOGIC_LOW), KMC_OK);
    EXPECT_EQ(short_plus_drive(), 0);
}

// Homing step 4 drives the magnitude of its count; a negative count turns
// the step's direction. Step 1 finds STOP0 already at its level.
TEST_F(Reference, HomingOffsetSignTurnsItsDirection) {
    constant_speed(1, 1000);
    for (const int32_t dir : {KMC_HOME_DIR_PLUS, KMC_HOME_DIR_MINUS}) {
        ASSERT_EQ(set_command_pos(0, 1, 0), KMC_OK);
        ASSERT_EQ(
            set_home_mode(0, 1, 100, KMC_HOME_LEVEL_HIGH, KMC_HOME_STEP_UNUSED,
                          KMC_HOME_STEP_UNUSED, KMC_ON, 0, 0, 0, dir, KMC_HOME_KEEP_POS, -300),
            KMC_OK);
        ASSERT_EQ(home(0, 1), KMC_OK);
        advance(1.0);
        EXPECT_EQ(read(get_command_pos, 1), dir == KMC_HOME_DIR_PLUS ? -300 : 300);
    }
}

// Manual mode writes mode register 3 past the copy: the axis's output lines
// go off on the card while get_out reports them on; a write_bit of the axis
// brings them back and ends manual mode.
TEST_F(Reference, ManualModeTurnsTheAxisOutputsOffUntilTheNextWrite) {
    ASSERT_EQ(write_bit(0, KMC_OUT0_1, KMC_ON), KMC_OK);
    EXPECT_EQ(axis_lines(), 0x1);
    ASSERT_EQ(manual_continue(0, 1), KMC_OK);
    EXPECT_EQ(axis_lines(), 0);
    EXPECT_EQ(get_out(0, KMC_OUT0_1), KMC_ON);
    kmcsim_handwheel(0, 1, 3);
    EXPECT_EQ(read(get_command_pos, 1), 3);

    ASSERT_EQ(write_bit(0, KMC_OUT1_1, KMC_ON), KMC_OK);
    EXPECT_EQ(axis_lines(), 0x3);
    kmcsim_handwheel(0, 1, 3);
    EXPECT_EQ(read(get_command_pos, 1), 3) << "manual mode ended";
}

// A triggered move runs the pulse count last loaded into its acting axis:
// a pmove after the arming call replaces it.
TEST_F(Reference, TriggeredMoveRunsTheCountLastLoaded) {
    constant_speed(2, 1000);
    ASSERT_EQ(set_in_move1(0, 1, 2, 0, 100, KMC_EVENT_IN_FALLING, KMC_OFF), KMC_OK);
    ASSERT_EQ(pmove(0, 2, 300), KMC_OK);
    advance(1.0);
    ASSERT_EQ(read(get_command_pos, 2), 300);
    input(1, KMCSIM_IN_TRIG, 0);
    advance(1.0);
    EXPECT_EQ(read(get_command_pos, 2), 600);
}

// set_softlimit_mode3 chooses the compared position for the compare
// triggers too: here the actual position, 1,000 ahead of the command one.
TEST_F(Reference, CompareTriggersFollowTheComparedPosition) {
    constant_speed(1, 1000);
    constant_speed(2, 1000);
    ASSERT_EQ(set_softlimit_mode3(0, 1, KMC_COMPARE_ACTUAL), KMC_OK);
    ASSERT_EQ(set_actual_pos(0, 1, 1000), KMC_OK);
    ASSERT_EQ(set_comp_pmove1(0, 1, 2, 1500, 50, KMC_COMPARE_REG1, KMC_COMPARE_REACHED), KMC_OK);
    ASSERT_EQ(continue_move(0, 1, KMC_DIR_PLUS), KMC_OK);
    advance(0.4995);
    EXPECT_EQ(read(get_command_pos, 2), 0);
    advance(0.001);
    EXPECT_NE(read(get_status, 2), KMC_STATUS_IDLE) << "fired at command position 500";
}

// The card ignores a drive command to an axis that still drives, and an
// interpolation start while a path runs or an axis of the group drives; the
// calls return 0 all the same.
TEST_F(Reference, StartsWhileDrivingAreIgnored) {
    constant_speed(1, 1000);
    constant_speed(3, 1000);
    ASSERT_EQ(pmove(0, 1, 1000), KMC_OK);
    advance(0.1);
    ASSERT_EQ(pmove(0, 1, -5000), KMC_OK);
    ASSERT_EQ(inp_move2(0, 1, 2, 500, 500), KMC_OK);
    advance(2.0);
    EXPECT_EQ(read(get_command_pos, 1), 1000);
    EXPECT_EQ(read(get_command_pos, 2), 0);

    ASSERT_EQ(inp_move2(0, 1, 2, 1000, 0), KMC_OK);
    advance(0.1);
    ASSERT_EQ(inp_move2(0, 3, 4, 500, 500), KMC_OK);  // other axes, same card
    advance(2.0);
    EXPECT_EQ(read(get_command_pos, 1), 2000);
    EXPECT_EQ(read(get_command_pos, 3), 0);
}

// get_speed of any axis of a running path delivers the path speed in the
// lowest-numbered axis's units; the simulator reports each axis's own rate.
TEST_F(Reference, PathSpeedIsReadOnEveryAxisOfThePath) {
    constant_speed(1, 1000);
    ASSERT_EQ(set_range(0, KMC_AXIS_2, 4000000), KMC_OK);  // multiplier 2
    ASSERT_EQ(inp_move2(0, 2, 1, -5000, 10000), KMC_OK);
    advance(0.5);
    EXPECT_EQ(read(get_speed, 1), 1000);
    EXPECT_EQ(read(get_speed, 2), 1000);
    kmcsim_axis a{};
    ASSERT_EQ(kmcsim_get_axis(0, 2, &a), 0);
    EXPECT_DOUBLE_EQ(a.speed, -500.0);
}

// kmc2615_end stops nothing: the drive goes on.
TEST_F(Reference, EndLeavesTheCardsRunning) {
    constant_speed(1, 1000);
    ASSERT_EQ(continue_move(0, 1, KMC_DIR_PLUS), KMC_OK);
    EXPECT_EQ(kmc2615_end(), KMC_OK);
    advance(0.5);
    EXPECT_NE(read(get_status, 1), KMC_STATUS_IDLE);
    EXPECT_EQ(read(get_command_pos, 1), 500);
}

}  // namespace
