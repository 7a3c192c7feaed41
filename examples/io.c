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
    {0, "LMT+ (1: active)"},
    {1, "LMT- (1: active)"},
    {2, "STOP0"},
    {3, "STOP1"},
    {4, "STOP2"},
    {5, "TRIG"},
    {24, "IN3"},
    {32, "IN4"},
    {33, "IN5"},
    {25, "IN6"},
    {34, "EMG (1: pressed)"},
};

int main(void) {
    const int32_t card = 0;
    size_t i;

    if (kmc2615_initial() < 1) {
        fprintf(stderr, "no card found\n");
        return 1;
    }
    /* Limits active low (the default): read_bit reports 1 while a limit is
       active, whatever its wiring. The other inputs read as their level:
       1 high (open), 0 low. */
    set_limit_mode(card, 1, 0, 0);
    for (i = 0; i < sizeof inputs / sizeof inputs[0]; ++i) {
        printf("input %2d %-18s %d\n", (int)inputs[i].number, inputs[i].name,
               (int)read_bit(card, inputs[i].number));
    }

    /* Output 0 is bit 0 of the card's output register, output 13 bit 8 of
       axis 1's mode register 3: the library keeps the other bits. */
    write_bit(card, 0, 1);
    write_bit(card, 13, 1);
    write_bit(card, 0, 0);
    /* get_out tells what the library last wrote, not what the card holds. */
    printf("output 0 %d, output 13 %d\n", (int)get_out(card, 0), (int)get_out(card, 13));
    return 0;
}
