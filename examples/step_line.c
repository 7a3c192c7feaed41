/*
 * A two-axis line of card 0 advanced one step at a time by the host: each
 * inp_step_move makes one step of the path, in which the longer axis moves
 * one pulse and the other at most one. A program can wait for a sensor or
 * an operator between steps.
 */
#include <stdio.h>

#include "kmc2615.h"

int main(void) {
    const int32_t card = 0;
    int32_t step, waiting = 0, x = 0, y = 0;

    if (kmc2615_initial() < 1) {
        fprintf(stderr, "no card found\n");
        return 1;
    }
    /* The path needs a speed, even though the host sets its pace. */
    set_startv(card, KMC_AXIS_1, 1000);
    set_speed(card, KMC_AXIS_1, 1000);

    /* Axes 1 (x) and 2 (y) to (10, 4), relative to where they stand. */
    inp_step_command2(card, KMC_AXIS_1, KMC_AXIS_2, 10, 4);
    for (step = 1; step <= 10; ++step) {
        get_inp_status2(card, &waiting); /* 1: the path waits for a step */
        if (waiting != KMC_INP_BUSY) break;
        inp_step_move(card);
        get_command_pos(card, KMC_AXIS_1, &x);
        get_command_pos(card, KMC_AXIS_2, &y);
        printf("step %2d: x %2d, y %d\n", (int)step, (int)x, (int)y);
    }
    /* Ends the stepped path (a no-op once it is complete) and clears the
       card's interpolation setting. */
    inp_step_stop(card, KMC_AXIS_1);
    return 0;
}
