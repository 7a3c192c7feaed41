#include <string.h>

#include "harness.h"

/* "edge": the example's own simulated edge, axis 1's TRIG input falling
   0.3001 s after the start, when axis 1 has driven 1,500 pulses plus and
   axis 2 1,500 minus at 5,000 pulses/s. "none": TRIG low from the start,
   so that it never falls. */
int setup(const char* scenario) {
    if (strcmp(scenario, "edge") == 0) return 0;
    if (strcmp(scenario, "none") == 0) return kmcsim_set_input(0, 1, KMCSIM_IN_TRIG, 0);
    return -1;
}

void check(const char* scenario, int result) {
    if (strcmp(scenario, "edge") == 0) {
        expect(result == 0, "the example succeeds");
        expect(printed("simulated card: axis 1's TRIG input falls after 0.3 s"),
               "it tells that it plays the edge");
        expect(printed("axis 1 latched at 1500, now at 5000"), "axis 1 latched at the edge");
        expect(printed("axis 2 latched at -1500, now at -2500"), "so did axis 2");
    } else {
        expect(result == 1, "the example fails");
        expect(printed("no trigger edge seen"), "it tells that nothing was latched");
    }
}
