/* pause_ms of the examples on the simulated card's manual clock: a pause
   moves virtual time on by exactly its length, so every run is the same. */
#include "example.h"
#include "kmc2615sim.h"

void pause_ms(int32_t ms) {
    kmcsim_advance(ms / 1000.0);
}
