#include "harness.h"

#include <stdio.h>
#include <string.h>

int example_main(void); /* the example's own main, renamed */

static char output[16384];
static int failures = 0;

void expect(int ok, const char* what) {
    fprintf(stderr, "%s: %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok) ++failures;
}

int printed(const char* text) {
    return strstr(output, text) != NULL;
}

int32_t command_pos(int32_t axis) {
    kmcsim_axis state;
    memset(&state, 0, sizeof state);
    kmcsim_get_axis(0, axis, &state);
    return state.command_pos;
}

int main(int argc, char** argv) {
    const char* scenario = argc > 1 ? argv[1] : "";
    char path[300];
    FILE* saved;
    size_t length;
    int result;

    /* One card, as the bus holds at load, on the manual clock at 0. */
    kmcsim_reset();
    kmcsim_add_card(1, 0, 0, 0x0000E001);
    if (setup(scenario) != 0) {
        fprintf(stderr, "unknown scenario \"%s\"\n", scenario);
        return 2;
    }

    /* The example's output goes to a file, read back for the checks. */
    snprintf(path, sizeof path, "%s.out", argc > 2 ? argv[2] : "example");
    fflush(stdout);
    if (freopen(path, "w", stdout) == NULL) {
        fprintf(stderr, "cannot write %s\n", path);
        return 2;
    }
    result = example_main();
    fflush(stdout);
    saved = fopen(path, "r");
    length = saved ? fread(output, 1, sizeof output - 1, saved) : 0;
    output[length] = '\0';
    if (saved) fclose(saved);
    fprintf(stderr, "-- the example printed (result %d):\n%s--\n", result, output);

    check(scenario, result);
    return failures == 0 ? 0 : 1;
}
