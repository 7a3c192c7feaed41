/*
 * Configures axis 1 of card 0, moves it 20,000 pulses, waits for the end of
 * the drive and tells why the drive ended.
 */
#include <stdio.h>

#include "example.h"
#include "kmc2615.h"

/* The eight end causes that get_stopdata delivers, one bit each. */
static const struct {
    int32_t bit;
    const char* cause;
} end_causes[] = {
    {KMC_STOPDATA_STOP0, "stop input STOP0"},
    {KMC_STOPDATA_STOP1, "stop input STOP1"},
    {KMC_STOPDATA_STOP2, "stop input STOP2"},
    {KMC_STOPDATA_LMT_PLUS, "plus limit input"},
    {KMC_STOPDATA_LMT_MINUS, "minus limit input"},
    {KMC_STOPDATA_ALARM, "alarm input"},
    {KMC_STOPDATA_SLMT_PLUS, "at the plus soft limit"},
    {KMC_STOPDATA_SLMT_MINUS, "at the minus soft limit"},
};

int main(void) {
    const int32_t card = 0, axis = KMC_AXIS_1, distance = 20000;
    int32_t position = 0, stopdata = 0;
    size_t i;

    if (kmc2615_initial() < 1) {
        fprintf(stderr, "no card found\n");
        return 1;
    }

    /* Limit inputs active low; a limit in the direction of travel stops the
       drive at once. */
    set_limit_mode(card, axis, KMC_LIMIT_SUDDEN, KMC_LOGIC_LOW);
    /* Range 800,000: the speed multiplier is 8,000,000 / 800,000 = 10, so a
       speed value counts 10 pulses/s and an acceleration value 1,250
       pulses/s^2. */
    set_range(card, axis, 800000);
    set_startv(card, axis, 100); /* 1,000 pulses/s */
    set_speed(card, axis, 2000); /* 20,000 pulses/s; it is 0 after initialisation */
    set_acc(card, axis, 76);     /* 95,000 pulses/s^2: 1,000 to 20,000 pulses/s in 0.2 s */
    set_ad_mode(card, axis, KMC_PROFILE_LINEAR); /* a trapezoid */

    pmove(card, axis, distance); /* returns at once; the card drives */
    if (wait_idle(card, axis, 10000) != 0) {
        fprintf(stderr, "axis %d still drives\n", (int)axis);
        return 1;
    }

    get_command_pos(card, axis, &position);
    get_stopdata(card, axis, &stopdata);
    printf("axis %d at %d after a move of %d pulses\n", (int)axis, (int)position, (int)distance);
    if (stopdata == 0) {
        /* No end cause: the drive output all its pulses, or a stop command
           or the emergency input ended it, which leave no bit here. */
        if (position == distance) {
            printf("ended: all pulses output\n");
        } else if (read_bit(card, KMC_IN_EMG) == 1) {
            printf("ended: emergency input\n");
        } else {
            printf("ended: a stop command\n");
        }
    }
    for (i = 0; i < sizeof end_causes / sizeof end_causes[0]; ++i) {
        if (stopdata & end_causes[i].bit) printf("ended: %s\n", end_causes[i].cause);
    }
    return 0;
}
