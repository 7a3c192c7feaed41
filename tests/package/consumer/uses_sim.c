/* Puts a card of its own on the simulated bus and finds it through the library. */
#include <stdio.h>

#include "kmc2615.h"
#include "kmc2615sim.h"

int main(void) {
    int32_t base = 0;
    if (kmcsim_reset() != 0 || kmcsim_add_card(0, 5, 0, 0x0000C001) != 0) return 1;
    const int32_t count = kmc2615_initial();
    get_address(0, &base);
    printf("%d card at 0x%04X\n", (int)count, (unsigned)base);
    return count == 1 && base == 0xC000 ? 0 : 1;
}
