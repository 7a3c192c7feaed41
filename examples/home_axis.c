/*
 * Homes axis 1 of card 0 with the card's own homing sequence: fast in the
 * minus direction to the home switch (STOP0), slowly back in the plus
 * direction to the motor's index pulse (STOP1), then 500 pulses further
 * on, where the card clears both position counters.
 *
 * On a real card the machine's switch and index drive the two inputs; on
 * the simulated card the example plays them itself.
 */
#include <stdio.h>

#include "example.h"
#include "kmc2615.h"
#include "kmc2615sim.h"

int main(void) {
    const int32_t card = 0, axis = KMC_AXIS_1;
    int32_t driving = 1, state = 0, errors = 0, position = 0, waited = 0;
    int simulated;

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
    /* The simulated card's switch closes (STOP0 low) 0.4 s after the start,
       its index (STOP1 low) 0.7 s after it. */
    simulated = simulate_input(card, axis, KMCSIM_IN_STOP0, 0, 0.4) &&
                simulate_input(card, axis, KMCSIM_IN_STOP1, 0, 0.7);
    home(card, axis);
    if (simulated) {
        printf(
            "simulated card: the home switch (STOP0) closes after 0.4 s, the index (STOP1) "
            "after 0.7 s\n");
    } else {
        printf(
            "homing: waiting up to 60 s for the home switch (STOP0 low), then the index "
            "(STOP1 low)\n");
    }

    while (driving) {          /* the sequence runs on the card */
        if (waited >= 60000) { /* no switch and index found in a minute */
            dec_stop(card, axis);
            fprintf(stderr,
                    "homing took too long: no home switch (STOP0 low) and index (STOP1 low) "
                    "within 60 s; axis stopped\n");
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
