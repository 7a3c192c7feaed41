/*
 * Runs the input and output example against fixed input levels, which setup applies before the
 * example's main starts. The checks then compare the printed table, and the outputs left on the
 * card, with those levels.
 */
#include <string.h>

#include "harness.h"

/* Axis 1's STOP1 and IN5 low, its plus limit closed (low), EMG pressed. */
int setup(const char* scenario) {
    if (strcmp(scenario, "io") != 0) return -1;
    /* The first refused call ends the chain with a nonzero result, on which the harness stops
       before running the example. */
    return kmcsim_set_input(0, 1, KMCSIM_IN_STOP1, 0) || kmcsim_set_input(0, 1, KMCSIM_IN_IN5, 0) ||
           kmcsim_set_input(0, 1, KMCSIM_IN_LMT_PLUS, 0) ||
           kmcsim_set_input(0, 1, KMCSIM_IN_EMG, 0);
}

void check(const char* scenario, int result) {
    int32_t wr4 = -1, axis_bits = -1;
    (void)scenario;
    expect(result == 0, "the example succeeds");
    expect(printed("input  0 LMT+ (1: active)   1"), "the closed plus limit reads active");
    expect(printed("input  1 LMT- (1: active)   0"), "the open minus limit reads inactive");
    expect(printed("input  2 STOP0              1"), "STOP0 reads high");
    expect(printed("input  3 STOP1              0"), "STOP1 reads low");
    expect(printed("input 33 IN5                0"), "IN5 reads low");
    expect(printed("input 34 EMG (1: pressed)   1"), "EMG reads pressed");
    expect(printed("output 0 0, output 13 1"), "get_out tells what was written last");
    kmcsim_get_outputs(0, &wr4, &axis_bits);
    /* Output 13 appears as bit 0 of axis_bits; the other bits of both words must be clear. */
    expect(wr4 == 0 && axis_bits == 0x1, "output 13 is on, output 0 off again, on the card");
}
