#include <string.h>

#include "harness.h"

/* "home": the example's own simulated sensors, the home switch (STOP0)
   closing 0.4 s after the start and the index (STOP1) 0.7 s after it.
   "limit": the minus limit closes first, at 0.3 s. */
int setup(const char* scenario) {
    if (strcmp(scenario, "home") == 0) return 0;
    if (strcmp(scenario, "limit") == 0) {
        return kmcsim_set_input_at(0, 1, KMCSIM_IN_LMT_MINUS, 0, 0.3);
    }
    return -1;
}

void check(const char* scenario, int result) {
    if (strcmp(scenario, "home") == 0) {
        expect(result == 0, "the example succeeds");
        expect(printed("simulated card: the home switch (STOP0) closes after 0.4 s"),
               "it tells that it plays the sensors");
        expect(printed("homed: axis 1 at 0"), "it reports the cleared position");
        expect(command_pos(1) == 0, "the card cleared the command position");
    } else {
        expect(result == 1, "the example fails");
        expect(printed("homing failed (error bits 0x78): a limit before the input"),
               "it reports the limit, with the raw LMT+, ALARM and EMG levels high");
        expect(command_pos(1) < 0, "the axis stopped on its way minus");
    }
}
