/*
 * Jogs axis 1 of card 0 as a jog button would: a continuous drive in the
 * plus direction ended by a decelerating stop, then one in the minus
 * direction ended by a sudden stop.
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
    /* Range 800,000 (speeds in units of 10 pulses/s): 1,000 pulses/s at the
       start, 20,000 pulses/s jogging, reached in 0.2 s. */
    set_range(card, axis, 800000);
    set_startv(card, axis, 100);
    set_speed(card, axis, 2000);
    set_acc(card, axis, 76);

    /* Button "plus" pressed: drive until told to stop. */
    continue_move(card, axis, KMC_DIR_PLUS);
    pause_ms(500);
    report("plus button released", card, axis);
    /* Released: slow down to the start speed, then stop (0.2 s here). */
    dec_stop(card, axis);
    wait_idle(card, axis, 5000);
    report("stopped with deceleration", card, axis);

    /* Button "minus": the same the other way, stopped at once this time,
       as an emergency button would (no deceleration: the motor may lose
       steps at speed). */
    continue_move(card, axis, KMC_DIR_MINUS);
    pause_ms(300);
    sudden_stop(card, axis);
    wait_idle(card, axis, 5000);
    report("stopped at once", card, axis);
    return 0;
}
