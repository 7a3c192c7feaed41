// Manual pulse-generator operation of one axis. WR3 is written as a whole
// constant and the wr3 shadow is left alone, so the next shadowed WR3 write
// (profile modes, outputs) ends manual operation and restores those bits.
#include "core/frame.h"
#include "kmc2615.h"
#include "motion/drive.h"

using namespace kmc;

extern "C" int32_t KMC_API manual_pmove(int32_t card, int32_t axis, int32_t pulses) {
    return axis_call(card, axis, [pulses](LockedCard& c, Axis a) {
        resend_range(c, a);
        c.io.command_with_data(a, CMD_PULSES, pulses);  // two's complement, no direction
        // The pulse count's command word named the axis: WR3 needs no selection.
        c.io.write(WR3, WR3_MPG_FIXED_PULSE);
        return RESULT_OK;
    });
}

extern "C" int32_t KMC_API manual_continue(int32_t card, int32_t axis) {
    return axis_call(card, axis, [](LockedCard& c, Axis a) {
        resend_range(c, a);
        c.io.write_mode(a, WR3, WR3_MPG_CONTINUOUS);
        return RESULT_OK;
    });
}

// Any axis number is accepted; one outside 1..4 writes nothing.
extern "C" int32_t KMC_API manual_disable(int32_t card, int32_t axis) {
    return card_call(card, [axis](LockedCard& c) {
        if (valid_axis(axis)) c.io.write_mode(Axis(axis), WR3, WR3_MPG_OFF);
        return RESULT_OK;
    });
}
