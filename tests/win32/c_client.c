/* A C client of KMC2615.dll, compiled against kmc2615.h and linked with the
 * import library alone: the stdcall names (with their @N), the C-convention
 * ones and the decorated port primitives all resolve when it loads. */
#include <stdio.h>

#include "kmc2615.h"
#include "port_trap.h"

static int failures;

static void check(int ok, const char* what) {
    if (!ok) {
        printf("FAILED: %s\n", what);
        ++failures;
    }
}

int main(void) {
    /* Imported, not called: it would install a driver service in the prefix. */
    int32_t(KMC_CDECL* volatile initial)(void) = kmc2615_initial;
    check(initial != NULL, "kmc2615_initial is imported");

    int32_t version = 0;
    check(get_lib_vision(&version) == 0 && version == 1010, "get_lib_vision delivers 1010");
    int32_t base = -1;
    check(get_address(0, &base) == 0 && base == 0, "get_address(0) is 0 before kmc2615_initial");
    check(kmc2615_end() == 0, "kmc2615_end returns 0");

    port_trap_install(0x80);
    uint32_t value = 0;
    check(GetPortVal(0x2F0, &value, 1) == 1 && value == 0xFFFFFF80u, "GetPortVal reads a byte");
    check(SetPortVal(0x2F2, 0xBEEF, 2) == 1 && port_trap_last().port == 0x2F2 &&
              port_trap_last().value == 0xBEEF && port_trap_last().width == 2,
          "SetPortVal writes a word");
    check(port_trap_count() == 2, "two port instructions");
    port_trap_remove();

    printf("C client: %s\n", failures == 0 ? "all calls passed" : "failed");
    return failures == 0 ? 0 : 1;
}
