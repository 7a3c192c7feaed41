// Single-axis drives and stops. A drive resends the axis's range, loads
// what the drive needs and issues the start; nothing waits for the motion.
#include "motion/drive.h"
#include "core/frame.h"
#include "kmc2615.h"

using namespace kmc;

// The count is the magnitude, the direction travels in the command: a
// positive count drives plus, zero and below drive minus. Negation is done
// unsigned, so -2147483648 gives the count 0x80000000.
extern "C" int32_t KMC_API pmove(int32_t card, int32_t axis, int32_t pulses) {
    const bool plus = pulses > 0;
    const auto raw = static_cast<uint32_t>(pulses);
    const uint32_t count = plus ? raw : 0u - raw;
    return axis_call(card, axis, [&](LockedCard& c, Axis a) {
        resend_range(c, a);
        c.io.command_with_data(a, CMD_PULSES, count);
        c.io.issue_command(a, plus ? CMD_PMOVE_PLUS : CMD_PMOVE_MINUS);
        return RESULT_OK;
    });
}

extern "C" int32_t KMC_API continue_move(int32_t card, int32_t axis, int32_t direction) {
    return axis_call(card, axis, [&](LockedCard& c, Axis a) {
        resend_range(c, a);
        c.io.issue_command(a, direction == 0 ? CMD_CONTINUE_PLUS : CMD_CONTINUE_MINUS);
        return RESULT_OK;
    });
}

extern "C" int32_t KMC_API dec_stop(int32_t card, int32_t axis) {
    return axis_call(card, axis, [&](LockedCard& c, Axis a) {
        c.io.issue_command(a, CMD_DEC_STOP);
        return RESULT_OK;
    });
}

extern "C" int32_t KMC_API sudden_stop(int32_t card, int32_t axis) {
    return axis_call(card, axis, [&](LockedCard& c, Axis a) {
        c.io.issue_command(a, CMD_SUDDEN_STOP);
        return RESULT_OK;
    });
}

// The two composites hold no lock: every stop is its own locked call, so
// other calls may fall between the four stops of stop_all.

extern "C" int32_t KMC_API stop_axis(int32_t card, int32_t axis, int32_t stop_mode) {
    if (!valid_card_axis(card, axis)) return RESULT_INVALID;
    if (stop_mode != 0) {
        dec_stop(card, axis);
    } else {
        sudden_stop(card, axis);
    }
    return RESULT_OK;
}

extern "C" int32_t KMC_API stop_all(int32_t card, int32_t stop_mode) {
    if (!valid_card(card)) return RESULT_INVALID;
    for (int32_t axis = 1; axis <= AXES; ++axis) {
        if (stop_mode != 0) {
            dec_stop(card, axis);
        } else {
            sudden_stop(card, axis);
        }
    }
    return RESULT_OK;
}
