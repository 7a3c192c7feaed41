/*
 * Checks the card listing on a bus with one card, whose address register 0xE001 holds port 0xE000
 * plus a flag bit.
 */
#include <string.h>

#include "harness.h"

int setup(const char* scenario) {
    return strcmp(scenario, "one") == 0 ? 0 : -1;
}

void check(const char* scenario, int result) {
    (void)scenario;
    expect(result == 0, "the example succeeds");
    expect(printed("library: the simulated card"), "it tells the simulator by its exports");
    expect(printed("1 card(s) found"), "it finds the one card");
    expect(printed("card 0: base port 0xE000"), "it prints the card's base port");
}
