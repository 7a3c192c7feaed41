/*
 * A compare-triggered move on card 0: axis 2 drives 10,000 pulses by
 * itself, started by the card, once axis 1 has reached position 15,000 on
 * its way to 30,000. The host only arms the trigger and starts axis 1.
 */
#include <stdio.h>

#include "example.h"
#include "kmc2615.h"

int main(void) {
    const int32_t card = 0;
    int32_t axis;
    int32_t pos1 = 0, pos2 = 0;

    if (kmc2615_initial() < 1) {
        fprintf(stderr, "no card found\n");
        return 1;
    }
    for (axis = KMC_AXIS_1; axis <= KMC_AXIS_2; ++axis) { /* speed parameters of both axes */
        set_range(card, axis, 800000);
        set_startv(card, axis, 100);
        set_speed(card, axis, 2000);
        set_acc(card, axis, 76);
    }

    /* Load compare register 1 of axis 1 with 15,000 and arm axis 2 to drive
       10,000 pulses plus when axis 1's position becomes >= that value. */
    set_comp_pmove1(card, KMC_AXIS_1, KMC_AXIS_2, 15000, 10000, KMC_COMPARE_REG1,
                    KMC_COMPARE_REACHED);
    pmove(card, KMC_AXIS_1, 30000);

    wait_idle(card, KMC_AXIS_1, 10000);
    wait_idle(card, KMC_AXIS_2, 10000);
    get_command_pos(card, KMC_AXIS_1, &pos1);
    get_command_pos(card, KMC_AXIS_2, &pos2);
    printf("axis 1 at %d, axis 2 at %d\n", (int)pos1, (int)pos2);
    return 0;
}
