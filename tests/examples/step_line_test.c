/*
 * Checks a line output one step at a time, from 0, 0 to 10, 4.
 */
#include <string.h>

#include "harness.h"

int setup(const char* scenario) {
    return strcmp(scenario, "steps") == 0 ? 0 : -1;
}

void check(const char* scenario, int result) {
    (void)scenario;
    expect(result == 0, "the example succeeds");
    /* After one step y should be 0.4, so either neighbouring pulse is accepted. */
    expect(printed("step  1: x  1, y 0") || printed("step  1: x  1, y 1"),
           "the first step moves x by one pulse, y by at most one");
    expect(printed("step 10: x 10, y 4"), "the tenth step ends on the end point");
    expect(command_pos(1) == 10 && command_pos(2) == 4, "the axes stand there");
}
