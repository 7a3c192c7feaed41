/*
 * Moves axis 1 of card 0 with the speed-profile functions, which take times
 * in seconds instead of the card's acceleration units: out by 20,000 pulses,
 * accelerating in 0.2 s and slowing down in 0.4 s, then back to position 0
 * as an S-curve.
 */
#include <stdio.h>

#include "example.h"
#include "kmc2615.h"

static void report(const char* what, int32_t card, int32_t axis) {
    int32_t position = 0;
    get_command_pos(card, axis, &position);
    printf("%s: axis %d at %d\n", what, (int)axis, (int)position);
}

int main(void) {
    const int32_t card = 0, axis = KMC_AXIS_1;

    if (kmc2615_initial() < 1) {
        fprintf(stderr, "no card found\n");
        return 1;
    }
    /* The functions take the speeds in card units, so the range still
       matters: 800,000 makes a unit 10 pulses/s. */
    set_range(card, axis, 800000);

    /* 1,000 to 20,000 pulses/s in 0.2 s, back down in 0.4 s: the function
       sets the acceleration to (2000 - 100) / 0.2 x 0.008 = 76 and the
       deceleration to 38, then starts pmove(card, axis, 20000). */
    unsymmetry_relative_move(card, axis, 20000, 100, 2000, 0.2, 0.4, 1, KMC_PROFILE_LINEAR);
    wait_idle(card, axis, 10000);
    report("out", card, axis);

    /* Back to command position 0 (an absolute target), as an S-curve with
       the acceleration rate 329. In S-curve mode the ramp takes longer than
       the time given: 0.2 s plus the acceleration divided by the jerk. */
    symmetry_absolute_move(card, axis, 0, 100, 2000, 0.2, 329, KMC_PROFILE_SCURVE);
    wait_idle(card, axis, 10000);
    report("back", card, axis);
    return 0;
}
