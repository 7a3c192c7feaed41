/*
 * Homes axis 1 of card 0 with the card's own homing sequence: fast in the
 * minus direction to the home switch (STOP0), slowly back in the plus
 * direction to the motor's index pulse (STOP1), then 500 pulses further
 * on, where the card clears both position counters.
 */
#include <stdio.h>

#include "example.h"
#include "kmc2615.h"

int main(void) {
    const int32_t card = 0, axis = KMC_AXIS_1;
    int32_t driving = 1, state = 0, errors = 0, position = 0, waited = 0;

    if (kmc2615_initial() < 1) {
        fprintf(stderr, "no card found\n");
        return 1;
    }
    /* Range 800,000: speeds in 10 pulses/s. Steps 1 and 4 run at the drive
       speed (20,000 pulses/s), steps 2 and 3 at the homing speed, the first
       argument of set_home_mode (50: 500 pulses/s). */
    set_range(card, axis, 800000);
    set_startv(card, axis, 50);
    set_speed(card, axis, 2000);
    set_acc(card, axis, 76);

    set_home_mode(card, axis, 50,       /* homing speed of steps 2 and 3 */
                  KMC_HOME_LEVEL_LOW,   /* step 1: until STOP0 is low (the switch) */
                  KMC_HOME_LEVEL_LOW,   /* step 2: until STOP1 is low (the index) */
                  KMC_HOME_STEP_UNUSED, /* step 3 (to STOP2) left out */
                  KMC_ON,               /* step 4: a fixed offset */
                  KMC_HOME_DIR_MINUS,   /* step 1 direction */
                  KMC_HOME_DIR_PLUS,    /* step 2 direction */
                  KMC_HOME_DIR_PLUS,    /* step 3 direction (unused) */
                  KMC_HOME_DIR_PLUS,    /* step 4 direction */
                  KMC_HOME_CLEAR_POS,   /* both counters 0 at the end */
                  500);                 /* the offset of step 4, in pulses */
    home(card, axis);

    while (driving) {          /* the sequence runs on the card */
        if (waited >= 60000) { /* no switch found in a minute */
            dec_stop(card, axis);
            fprintf(stderr, "homing took too long\n");
            return 1;
        }
        pause_ms(10);
        waited += 10;
        get_home_status(card, axis, &driving, &state);
    }
    if (state != KMC_HOME_STATE_OK) {
        /* KMC_HOMEERR_LIMIT: a limit in the direction of travel ended it.
           The other bits tell the axis's state now: its soft limits and the
           raw levels of LMT-, LMT+, ALARM and EMG. */
        get_home_error(card, axis, &errors);
        printf(
            "homing failed (error bits 0x%02X): %s\n", (unsigned)errors,
            (errors & KMC_HOMEERR_LIMIT) ? "a limit before the input" : "stopped before the input");
        clear_home_error(card, axis);
        return 1;
    }
    get_command_pos(card, axis, &position);
    printf("homed: axis %d at %d\n", (int)axis, (int)position);
    return 0;
}
