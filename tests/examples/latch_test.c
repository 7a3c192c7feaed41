#include <string.h>

#include "harness.h"

/* "edge": axis 1's TRIG input falls 0.25 s after the start, when axis 1 has
   driven 1,250 pulses plus and axis 2 1,250 minus at 5,000 pulses/s.
   "none": no edge. */
int setup(const char* scenario) {
    if (strcmp(scenario, "edge") == 0) return kmcsim_set_input_at(0, 1, KMCSIM_IN_TRIG, 0, 0.2501);
    return strcmp(scenario, "none") == 0 ? 0 : -1;
}

void check(const char* scenario, int result) {
    if (strcmp(scenario, "edge") == 0) {
        expect(result == 0, "the example succeeds");
        expect(printed("axis 1 latched at 1250, now at 5000"), "axis 1 latched at the edge");
        expect(printed("axis 2 latched at -1250, now at -2500"), "so did axis 2");
    } else {
        expect(result == 1, "the example fails");
        expect(printed("no trigger edge seen"), "it tells that nothing was latched");
    }
}
