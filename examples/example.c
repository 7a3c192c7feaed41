/* The wait of example.h: the card ends drives by itself; the host polls. */
#include "example.h"

#include "kmc2615.h"

int wait_idle(int32_t card, int32_t axis, int32_t timeout_ms) {
    int32_t waited = 0;
    for (;;) {
        int32_t status = 0;
        get_status(card, axis, &status); /* 0: the axis does not drive */
        if (status == 0) return 0;
        if (waited >= timeout_ms) return 1;
        pause_ms(10);
        waited += 10;
    }
}
