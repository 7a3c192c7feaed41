#include <string.h>

#include "harness.h"

int setup(const char* scenario) {
    return strcmp(scenario, "jog") == 0 ? 0 : -1;
}

/* Plus for 0.5 s: 2,100 pulses of ramp and 0.3 s at 20,000 pulses/s, 8,100;
   the decelerating stop adds the ramp again, 2,100: 10,200. Minus for 0.3 s:
   2,100 + 0.1 s x 20,000 = 4,100 back, stopped at once: 6,100. */
void check(const char* scenario, int result) {
    (void)scenario;
    expect(result == 0, "the example succeeds");
    expect(printed("plus button released: axis 1 at 8100"), "the plus jog runs 0.5 s");
    expect(printed("stopped with deceleration: axis 1 at 10200"), "the stop ramps down");
    expect(printed("stopped at once: axis 1 at 6100"), "the sudden stop ends at once");
    expect(command_pos(1) == 6100, "the axis ends at 6100");
}
