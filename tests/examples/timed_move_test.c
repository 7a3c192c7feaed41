#include <string.h>

#include "harness.h"

int setup(const char* scenario) {
    return strcmp(scenario, "timed") == 0 ? 0 : -1;
}

/* Out: 0.2 s of ramp (2,100 pulses), 13,700 pulses at 20,000 pulses/s
   (0.685 s) and 0.4 s down (4,200 pulses): 1.285 s. Back as an S-curve
   whose ramps take 0.2 s + 95,000 / 1,900,000 s = 0.25 s (2,625 pulses
   each) and 14,750 pulses at 20,000 pulses/s (0.7375 s): 1.2375 s. The
   clock moves in the example's 10 ms polls: 1.29 s + 1.24 s. */
void check(const char* scenario, int result) {
    double t = 0;
    (void)scenario;
    kmcsim_time(&t);
    expect(result == 0, "the example succeeds");
    expect(printed("out: axis 1 at 20000"), "the first move ends on its target");
    expect(printed("back: axis 1 at 0"), "the absolute move ends on position 0");
    expect(t > 2.525 && t < 2.535, "both moves took their planned time, 1.29 s and 1.24 s");
}
