/*
 * Latches positions on card 0: a falling edge of axis 1's trigger input
 * (TRIG) makes the card capture the command positions of all four axes at
 * once, while axes 1 and 2 drive; the host reads them afterwards.
 */
#include <stdio.h>

#include "example.h"
#include "kmc2615.h"

int main(void) {
    const int32_t card = 0;
    int32_t axis, latched = 0;

    if (kmc2615_initial() < 1) {
        fprintf(stderr, "no card found\n");
        return 1;
    }
    for (axis = KMC_AXIS_1; axis <= KMC_AXIS_2; ++axis) { /* a steady 5,000 pulses/s, no ramp */
        set_startv(card, axis, 5000);
        set_speed(card, axis, 5000);
    }
    /* Arm the latch: axis 1's input event, the command positions, the
       falling edge. This replaces every trigger armed on the card. */
    set_lock_position(card, KMC_AXIS_1, KMC_LATCH_COMMAND, KMC_EVENT_IN_FALLING);

    pmove(card, KMC_AXIS_1, 5000);
    pmove(card, KMC_AXIS_2, -2500);
    wait_idle(card, KMC_AXIS_1, 5000);
    wait_idle(card, KMC_AXIS_2, 5000);

    get_lock_status(card, KMC_AXIS_1, &latched);
    if (latched != KMC_LATCH_DONE) {
        printf("no trigger edge seen\n");
        return 1;
    }
    for (axis = KMC_AXIS_1; axis <= KMC_AXIS_2; ++axis) {
        int32_t at = 0, now = 0;
        get_lock_position(card, axis, &at);
        get_command_pos(card, axis, &now);
        printf("axis %d latched at %d, now at %d\n", (int)axis, (int)at, (int)now);
    }
    return 0;
}
