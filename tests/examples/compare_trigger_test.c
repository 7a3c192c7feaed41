/*
 * Accepts only the scenario "compare", then checks the example's output and axis 2's position on
 * the simulated card.
 */
#include <string.h>

#include "harness.h"

int setup(const char* scenario) {
    return strcmp(scenario, "compare") == 0 ? 0 : -1;
}

void check(const char* scenario, int result) {
    (void)scenario;
    expect(result == 0, "the example succeeds");
    expect(printed("axis 1 at 30000, axis 2 at 10000"), "both moves ran");
    expect(command_pos(2) == 10000, "the card drove axis 2 by itself");
}
