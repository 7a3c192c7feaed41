/* The helpers of example.h: the card ends drives by itself, and the host
   polls; on the simulated card, the example plays the machine's sensors. */
#include "example.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif
#include <string.h>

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

/* kmcsim_time and kmcsim_set_input_at of kmc2615sim.h, looked up at run
   time: only the simulator's library has them, and the example is the same
   program on both libraries. */
typedef int(KMC_API* time_function)(double* seconds);
typedef int(KMC_API* set_input_at_function)(int card, int axis, int input, int level, double at);

int simulate_input(int32_t card, int32_t axis, int input, int level, double seconds) {
    time_function now_of = NULL;
    set_input_at_function set_input_at = NULL;
    double now = 0;
#ifdef _WIN32
    HMODULE library = GetModuleHandleA("KMC2615.dll");
    if (library == NULL) return 0;
    now_of = (time_function)(void (*)(void))GetProcAddress(library, "kmcsim_time");
    set_input_at =
        (set_input_at_function)(void (*)(void))GetProcAddress(library, "kmcsim_set_input_at");
#else
    void* self = dlopen(NULL, RTLD_NOW); /* this program and its libraries */
    void* found;
    if (self == NULL) return 0;
    found = dlsym(self, "kmcsim_time");
    memcpy(&now_of, &found, sizeof now_of);
    found = dlsym(self, "kmcsim_set_input_at");
    memcpy(&set_input_at, &found, sizeof set_input_at);
    dlclose(self);
#endif
    if (now_of == NULL || set_input_at == NULL || now_of(&now) != 0) return 0;
    return set_input_at((int)card, (int)axis, input, level, now + seconds) == 0;
}
