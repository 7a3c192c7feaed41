/*
 * Finds the KMC2615 cards and lists them with their I/O base ports.
 *
 * Linked against libkmc2615sim.so it runs on the simulated card (one card at
 * base port 0xE000); linked against libkmc2615.so, on the cards in the
 * machine. On Windows the KMC2615.dll beside it decides. The program is the
 * same, and tells which library it has: only the simulator's exports the
 * simulator's own functions (kmcsim_*).
 */
#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif
#include <stdio.h>

#include "kmc2615.h"

/* 1 when the library in this process is the simulator build. */
static int on_simulator(void) {
#ifdef _WIN32
    HMODULE library = GetModuleHandleA("KMC2615.dll");
    return library != NULL && GetProcAddress(library, "kmcsim_reset") != NULL;
#else
    void* self = dlopen(NULL, RTLD_NOW); /* this program and its libraries */
    const int found = self != NULL && dlsym(self, "kmcsim_reset") != NULL;
    if (self != NULL) dlclose(self);
    return found;
#endif
}

int main(void) {
    int32_t version = 0;
    printf("library: %s\n", on_simulator() ? "the simulated card" : "the machine's ports");
    get_lib_vision(&version);
    printf("KMC2615 library version %d (header %d)\n", (int)version, KMC_LIB_VERSION);

    const int32_t count = kmc2615_initial();
    if (count == KMC_INIT_NO_ACCESS) {
        fprintf(stderr, "no access to the cards' ports (see docs/guide.md)\n");
        return 1;
    }
    if (count == KMC_INIT_ZERO_BASE) {
        fprintf(stderr, "a card reports an I/O base of 0\n");
        return 1;
    }
    printf("%d card(s) found\n", (int)count);
    for (int32_t card = 0; card < count; ++card) {
        int32_t base = 0;
        get_address(card, &base);
        printf("  card %d: base port 0x%04X\n", (int)card, (unsigned)base);
    }
    kmc2615_end();
    return 0;
}
