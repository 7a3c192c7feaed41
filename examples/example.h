/*
 * The helpers that the examples use: pausing, waiting until an axis has
 * stopped, and playing the machine's sensors on the simulated card. They
 * are plain C and the same on Windows and Linux.
 */
#ifndef KMC2615_EXAMPLE_H
#define KMC2615_EXAMPLE_H

#include <stdint.h>

/* Sleeps for ms milliseconds (pause.c). */
void pause_ms(int32_t ms);

/*
 * Polls the axis every 10 ms until it no longer drives: get_status delivers
 * 0 once the card has ended the drive (its pulses are out, a stop condition
 * or a stop command ended it). Returns 0, or 1 when timeout_ms passed first.
 */
int wait_idle(int32_t card, int32_t axis, int32_t timeout_ms);

/*
 * On the simulated card only: sets an input of the card (KMCSIM_IN_STOP0 and
 * the others of kmc2615sim.h) to a level `seconds` of virtual time from
 * now, as a sensor of the machine would; the card sees it at that time.
 * Returns 1 when the library is the simulator's and the change is planned,
 * 0 on the library of a real card, whose inputs the machine's sensors drive.
 * The simulator's card numbers are the library's on its bus of one card.
 */
int simulate_input(int32_t card, int32_t axis, int input, int level, double seconds);

#endif /* KMC2615_EXAMPLE_H */
