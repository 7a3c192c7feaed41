// Hardware homing: the set-up of an axis's homing sequence, its start, its
// status and error bits. Set-up writes WR1 and the extended configuration
// register, and clearing an error writes WR2, with fixed values and without
// their shadows: the next shadowed write of the register restores the
// axis's settings on the card.
#include "core/frame.h"
#include "kmc2615.h"

namespace kmc {
namespace {

constexpr int32_t STEP_LEFT_OUT = KMC_HOME_STEP_UNUSED;  // step1_input..step3_input
constexpr int32_t HOME_STEPS = 4;

// Per homing step: the WR1 stop-input level bit that its input argument
// sets (none for step 4), and its bits in the extended high word.
struct HomeStep {
    uint16_t wr1_level;
    uint16_t used;
    uint16_t minus;
};
constexpr HomeStep HOME_STEP_BITS[HOME_STEPS] = {
    {WR1_STOP0_LEVEL, EXT_HI_HOME_STEP1, EXT_HI_HOME_STEP1_DIR},
    {WR1_STOP1_LEVEL, EXT_HI_HOME_STEP2, EXT_HI_HOME_STEP2_DIR},
    {WR1_STOP2_LEVEL, EXT_HI_HOME_STEP3, EXT_HI_HOME_STEP3_DIR},
    {0, EXT_HI_HOME_STEP4, EXT_HI_HOME_STEP4_DIR},
};

// One step as the caller chose it.
struct StepChoice {
    bool used;
    bool level;  // sets the step's WR1 bit, whether or not the step is used
    bool minus;
};

constexpr StepChoice input_step(int32_t input, int32_t dir) {
    return StepChoice{input != STEP_LEFT_OUT, input != 0, dir != 0};
}

struct HomeWords {
    uint16_t wr1;
    uint16_t ext_hi;
};

constexpr HomeWords home_words(const StepChoice (&steps)[HOME_STEPS], int32_t home_option) {
    HomeWords w{0, EXT_HI_HOME_FIXED};
    for (int32_t i = 0; i < HOME_STEPS; ++i) {
        const HomeStep& bits = HOME_STEP_BITS[i];
        if (steps[i].level) w.wr1 |= bits.wr1_level;
        if (steps[i].used) w.ext_hi |= bits.used | (steps[i].minus ? bits.minus : 0);
    }
    if (home_option == 0) w.ext_hi |= EXT_HI_HOME_CLEAR_POS;
    return w;
}

// get_home_error: RR2 bits 0-5 as they are, the homing limit error as bit 6.
constexpr uint16_t HOME_ERROR_DIRECT =
    RR2_SLMT_PLUS | RR2_SLMT_MINUS | RR2_LMT_MINUS | RR2_LMT_PLUS | RR2_ALARM | RR2_EMG;
constexpr int32_t HOME_ERROR_LIMIT = KMC_HOMEERR_LIMIT;
static_assert(RR2_SLMT_PLUS == KMC_HOMEERR_SLMT_PLUS && RR2_SLMT_MINUS == KMC_HOMEERR_SLMT_MINUS &&
              RR2_LMT_MINUS == KMC_HOMEERR_LMT_MINUS && RR2_LMT_PLUS == KMC_HOMEERR_LMT_PLUS &&
              RR2_ALARM == KMC_HOMEERR_ALARM && RR2_EMG == KMC_HOMEERR_EMG);

}  // namespace
}  // namespace kmc

using namespace kmc;

extern "C" int32_t KMC_API set_home_mode(int32_t card, int32_t axis, int32_t home_value,
                                         int32_t step1_input, int32_t step2_input,
                                         int32_t step3_input, int32_t step4_enable,
                                         int32_t step1_dir, int32_t step2_dir, int32_t step3_dir,
                                         int32_t step4_dir, int32_t home_option,
                                         int32_t step4_pulses) {
    const bool any_step = step1_input != STEP_LEFT_OUT || step2_input != STEP_LEFT_OUT ||
                          step3_input != STEP_LEFT_OUT;
    return axis_call(card, axis, any_step, [&](LockedCard& c, Axis a) {
        const StepChoice steps[HOME_STEPS] = {
            input_step(step1_input, step1_dir),
            input_step(step2_input, step2_dir),
            input_step(step3_input, step3_dir),
            StepChoice{step4_enable != 0, false, step4_dir != 0},
        };
        const HomeWords w = home_words(steps, home_option);
        c.io.write_mode(a, WR1, w.wr1);
        c.io.write_ext_config(a, EXT_LO_HOME, w.ext_hi);
        if (step4_enable != 0) c.io.command_with_data(a, CMD_PULSES, step4_pulses);
        c.io.command_with_data16(a, CMD_HOME_CONFIG, static_cast<uint16_t>(home_value & 0xFFFF));
        return RESULT_OK;
    });
}

extern "C" int32_t KMC_API home(int32_t card, int32_t axis) {
    return axis_call(card, axis, [](LockedCard& c, Axis a) {
        c.io.issue_command(a, CMD_HOME);
        return RESULT_OK;
    });
}

// While the axis drives both results are 1; once stopped, the homing state bit.
extern "C" int32_t KMC_API get_home_status(int32_t card, int32_t axis, int32_t* driving,
                                           int32_t* home_state) {
    const bool ok = driving != nullptr && home_state != nullptr;
    return axis_call(card, axis, ok, [&](LockedCard& c, Axis a) {
        const uint16_t rr0 = c.io.read(RR0);
        const bool drives = (rr0 >> (RR0_DRIVE_SHIFT + a.index()) & 1u) != 0;
        const bool state = (rr0 >> (RR0_HOME_SHIFT + a.index()) & 1u) != 0;
        *driving = drives ? 1 : 0;
        *home_state = drives || state ? 1 : 0;
        return RESULT_OK;
    });
}

extern "C" int32_t KMC_API get_home_error(int32_t card, int32_t axis, int32_t* error_bits) {
    return axis_call(card, axis, error_bits != nullptr, [&](LockedCard& c, Axis a) {
        c.io.select_axis(a);
        const uint16_t rr2 = c.io.read(RR2);
        *error_bits =
            (rr2 & HOME_ERROR_DIRECT) | ((rr2 & RR2_HOME_LIMIT_ERROR) != 0 ? HOME_ERROR_LIMIT : 0);
        return RESULT_OK;
    });
}

// The clear command names the axis, so WR2 <- 0 goes to it without a selection.
extern "C" int32_t KMC_API clear_home_error(int32_t card, int32_t axis) {
    return axis_call(card, axis, [](LockedCard& c, Axis a) {
        c.io.issue_command(a, CMD_CLEAR_HOME_ERROR);
        c.io.write(WR2, 0x0000);
        return RESULT_OK;
    });
}
