/*
 * Reads the inputs of axis 1 of card 0 and switches two outputs, one of the
 * card's general output register and one of axis 1's.
 */
#include <stdio.h>

#include "kmc2615.h"

/* Input numbers of read_bit: axis 1's signals and the emergency stop. */
static const struct {
    int32_t number;
    const char* name;
} inputs[] = {
    {KMC_IN_LMT_PLUS_1, "LMT+ (1: active)"},
    {KMC_IN_LMT_MINUS_1, "LMT- (1: active)"},
    {KMC_IN_STOP0_1, "STOP0"},
    {KMC_IN_STOP1_1, "STOP1"},
    {KMC_IN_STOP2_1, "STOP2"},
    {KMC_IN_TRIG_1, "TRIG"},
    {KMC_IN_IN3_1, "IN3"},
    {KMC_IN_IN4_1, "IN4"},
    {KMC_IN_IN5_1, "IN5"},
    {KMC_IN_IN6_1, "IN6"},
    {KMC_IN_EMG, "EMG (1: pressed)"},
};

int main(void) {
    const int32_t card = 0;
    size_t i;

    if (kmc2615_initial() < 1) {
        fprintf(stderr, "no card found\n");
        return 1;
    }
    /* Limits active low (the default): read_bit reports 1 while a limit is
       active, whatever its wiring. The emergency input reads 1 while it is
       active (low); the other inputs read as their level, 1 high, 0 low. */
    set_limit_mode(card, KMC_AXIS_1, KMC_LIMIT_SUDDEN, KMC_LOGIC_LOW);
    for (i = 0; i < sizeof inputs / sizeof inputs[0]; ++i) {
        printf("input %2d %-18s %d\n", (int)inputs[i].number, inputs[i].name,
               (int)read_bit(card, inputs[i].number));
    }

    /* Output 0 is bit 0 of the card's output register, output 13 bit 8 of
       axis 1's mode register 3: the library keeps the other bits. */
    write_bit(card, KMC_OUT_GEN0, KMC_ON);
    write_bit(card, KMC_OUT0_1, KMC_ON);
    write_bit(card, KMC_OUT_GEN0, KMC_OFF);
    /* get_out tells what the library last wrote, not what the card holds. */
    printf("output 0 %d, output 13 %d\n", (int)get_out(card, KMC_OUT_GEN0),
           (int)get_out(card, KMC_OUT0_1));
    return 0;
}
