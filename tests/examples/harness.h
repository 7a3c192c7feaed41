/*
 * The test harness of the example programs: it runs an example's main on a
 * simulated card whose clock moves only when the example pauses, after the
 * example's test file has set the card's inputs up for one scenario, and
 * then lets that file check what the example printed and left on the card.
 */
#ifndef KMC2615_EXAMPLE_HARNESS_H
#define KMC2615_EXAMPLE_HARNESS_H

#include <stdint.h>

#include "kmc2615.h"
#include "kmc2615sim.h"

/* Provided by each example's test file. */
int setup(const char* scenario); /* 0, or -1 for a scenario it does not know */
void check(const char* scenario, int result);

/* Provided by the harness. */
void expect(int ok, const char* what);
int printed(const char* text);     /* 1 when the example's output holds text */
int32_t command_pos(int32_t axis); /* card 0, as the simulated card holds it */

#endif /* KMC2615_EXAMPLE_HARNESS_H */
