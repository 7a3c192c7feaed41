// Position latch: an input event of one axis makes all four axes latch a
// position; the latched value and the latch status are read back per axis.
#include "core/frame.h"
#include "kmc2615.h"
#include "trigger/sync.h"

using namespace kmc;

// The named axis fires on its input and passes the trigger to the three
// others; all four latch. Rewrites the sync words of every axis of the card.
extern "C" int32_t KMC_API set_lock_position(int32_t card, int32_t axis, int32_t latch_select,
                                             int32_t input_event) {
    return axis_call(card, axis, [&](LockedCard& c, Axis a) {
        const uint32_t latch = latch_select != 0 ? SYNC_ACT_LATCH_1 : SYNC_ACT_LATCH_0;
        const AxisMask rest = sync::others(a);
        c.io.command_with_data(
            a, CMD_SYNC_CONFIG,
            sync::word(sync::input_event(input_event), a, rest, latch | SYNC_ACT_LATCH_SELF));
        c.io.command_with_data(rest, CMD_SYNC_CONFIG, sync::acting(latch));
        return RESULT_OK;
    });
}

// The latched position: unlike read_data, the low word is read first.
extern "C" int32_t KMC_API get_lock_position(int32_t card, int32_t axis, int32_t* pos) {
    return axis_call(card, axis, pos != nullptr, [&](LockedCard& c, Axis a) {
        c.io.issue_command(a, CMD_READ_LOCK_POS);
        const uint32_t low = c.io.read(RR6);
        const uint32_t high = c.io.read(RR7);
        *pos = static_cast<int32_t>((high << 16) | low);
        return RESULT_OK;
    });
}

// CMD_READ_SYNC_STATUS also names the axis whose RR3 is read next.
extern "C" int32_t KMC_API get_lock_status(int32_t card, int32_t axis, int32_t* status) {
    return axis_call(card, axis, status != nullptr, [&](LockedCard& c, Axis a) {
        c.io.issue_command(a, CMD_READ_SYNC_STATUS);
        *status = (c.io.read(RR3) & RR3_LATCHED) != 0 ? 1 : 0;
        return RESULT_OK;
    });
}
