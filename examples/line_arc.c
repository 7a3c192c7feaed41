/*
 * Moves axes 1 (x) and 2 (y) of card 0 together: a straight line, then a
 * half circle, at constant vector speed and slowing down at the end of
 * each path.
 */
#include <stdio.h>

#include "example.h"
#include "kmc2615.h"

static void report(const char* what, int32_t card) {
    int32_t x = 0, y = 0;
    get_command_pos(card, KMC_AXIS_1, &x);
    get_command_pos(card, KMC_AXIS_2, &y);
    printf("%s: x %d, y %d\n", what, (int)x, (int)y);
}

int main(void) {
    const int32_t card = 0;

    if (kmc2615_initial() < 1) {
        fprintf(stderr, "no card found\n");
        return 1;
    }
    /* The path speed comes from the lowest-numbered axis of the group, here
       axis 1: range 800,000, 1,000 to 20,000 steps/s in 0.2 s. */
    set_range(card, KMC_AXIS_1, 800000);
    set_startv(card, KMC_AXIS_1, 100);
    set_speed(card, KMC_AXIS_1, 2000);
    set_acc(card, KMC_AXIS_1, 76);
    /* Constant vector speed: a diagonal step (both axes move) takes 1.414
       times as long as a straight one, so the speed along the path stays the
       same. It holds for every later interpolation, on every card. */
    set_vector_speed(card, KMC_ON);
    /* Decelerate at the end of every path, not only at a stop. */
    inp_dec_enable(card);

    /* End points are relative to where the path starts. */
    inp_move2(card, KMC_AXIS_1, KMC_AXIS_2, 10000, 0);
    wait_idle(card, KMC_AXIS_1, 10000);
    report("after the line", card);

    /* Counter-clockwise half circle: centre 5,000 pulses above the start,
       end 10,000 above it. */
    inp_ccw_arc(card, KMC_AXIS_1, KMC_AXIS_2, 0, 10000, 0, 5000);
    wait_idle(card, KMC_AXIS_1, 10000);
    report("after the arc", card);
    return 0;
}
