/*
 * Latches positions on card 0: a falling edge of axis 1's trigger input
 * (TRIG) makes the card capture the command positions of all four axes at
 * once, while axes 1 and 2 drive; the host reads them afterwards.
 *
 * On a real card a sensor on that input gives the edge; on the simulated
 * card the example plays it itself.
 */
#include <stdio.h>

#include "example.h"
#include "kmc2615.h"
#include "kmc2615sim.h"

int main(void) {
    const int32_t card = 0;
    int32_t axis, latched = 0;
    int simulated;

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

    /* The simulated card's TRIG input of axis 1 falls 0.3001 s after the
       start: after 1,500 pulses of each axis, before the 1,501st. */
    simulated = simulate_input(card, KMC_AXIS_1, KMCSIM_IN_TRIG, 0, 0.3001);
    pmove(card, KMC_AXIS_1, 5000); /* 1 s */
    pmove(card, KMC_AXIS_2, -2500);
    if (simulated) {
        printf("simulated card: axis 1's TRIG input falls after 0.3 s\n");
    } else {
        printf("waiting for a falling edge of axis 1's TRIG input during the moves (1 s)\n");
    }
    wait_idle(card, KMC_AXIS_1, 5000);
    wait_idle(card, KMC_AXIS_2, 5000);

    get_lock_status(card, KMC_AXIS_1, &latched);
    if (latched != KMC_LATCH_DONE) {
        printf("no trigger edge seen: axis 1's TRIG input did not fall during the moves\n");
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
