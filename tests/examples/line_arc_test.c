/*
 * Checks a line followed by a half circle. The arc ends at the x it started from, so only y shows
 * that it ran.
 */
#include <string.h>

#include "harness.h"

int setup(const char* scenario) {
    return strcmp(scenario, "path") == 0 ? 0 : -1;
}

void check(const char* scenario, int result) {
    (void)scenario;
    expect(result == 0, "the example succeeds");
    expect(printed("after the line: x 10000, y 0"), "the line ends on its end point");
    expect(printed("after the arc: x 10000, y 10000"), "the half circle ends on its end point");
    expect(command_pos(1) == 10000 && command_pos(2) == 10000, "both axes end there");
}
