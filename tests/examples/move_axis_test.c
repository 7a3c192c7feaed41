#include <string.h>

#include "harness.h"

/* "done": the move runs out. "limit": the plus limit closes (goes low)
   0.5 s into it: 0.2 s of ramp (2,100 pulses) and 0.3 s at 20,000 pulses/s
   (6,000) put the axis at 8,100, where it stops at once. "emg": the
   emergency input goes low at the same moment. */
int setup(const char* scenario) {
    if (strcmp(scenario, "done") == 0) return 0;
    if (strcmp(scenario, "limit") == 0) {
        return kmcsim_set_input_at(0, 1, KMCSIM_IN_LMT_PLUS, 0, 0.5);
    }
    if (strcmp(scenario, "emg") == 0) return kmcsim_set_input_at(0, 1, KMCSIM_IN_EMG, 0, 0.5);
    return -1;
}

void check(const char* scenario, int result) {
    expect(result == 0, "the example succeeds");
    if (strcmp(scenario, "done") == 0) {
        expect(command_pos(1) == 20000, "the axis ends at 20000");
        expect(printed("axis 1 at 20000 after a move of 20000 pulses"), "it prints the position");
        expect(printed("ended: all pulses output"), "it tells that the move ran out");
    } else if (strcmp(scenario, "emg") == 0) {
        expect(command_pos(1) == 8100, "the axis stops at once, at 8100");
        expect(printed("ended: emergency input"), "it names the emergency input");
    } else {
        expect(command_pos(1) == 8100, "the axis stops at the limit, at 8100");
        expect(printed("axis 1 at 8100 "), "it prints the position");
        expect(printed("ended: plus limit input"), "it names the limit");
        expect(!printed("all pulses"), "it does not claim the move ran out");
    }
}
