/*
 * Two helpers that every example uses: pausing, and waiting until an axis
 * has stopped. They are plain C and the same on Windows and Linux.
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

#endif /* KMC2615_EXAMPLE_H */
