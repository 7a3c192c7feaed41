/* Links against the library on the card; not run (it needs the machine's cards). */
#include <stdio.h>

#include "kmc2615.h"

int main(void) {
    printf("%d card(s)\n", (int)kmc2615_initial());
    return 0;
}
