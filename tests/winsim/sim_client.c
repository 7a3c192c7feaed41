/*
 * A client of the simulator's KMC2615.dll: finds the card the bus holds at
 * load and reads back, through kmcsim_trace_read, the accesses with which
 * kmc2615_initial reset and configured it.
 */
#include <stdio.h>

#include "kmc2615.h"
#include "kmc2615sim.h"

/* The scan reads every function of every bus: about 131,000 accesses. */
#define RECORD_SIZE (1 << 18)
static kmcsim_access record[RECORD_SIZE];

static const struct {
    uint16_t port;
    uint32_t value;
} expected[] = {
    {0xE000, 0x8000}, /* reset word */
    {0xE000, 0x0F0F}, /* all four axes selected */
    {0xE002, 0x0000}, /* WR1 */
    {0xE004, 0x0040}, /* WR2 */
    {0xE006, 0x0000}, /* WR3 */
    {0xE008, 0x0000}, /* WR4 */
    {0xE00C, 0x0001}, /* WR6: extended configuration, low word */
    {0xE00E, 0x0000}, /* WR7: high word */
    {0xE000, 0x0F60}, /* CMD_EXT_CONFIG, all four axes */
};
#define EXPECTED (sizeof expected / sizeof expected[0])

static int failures = 0;
static void check(int ok, const char* what) {
    printf("%s: %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok) ++failures;
}

int main(void) {
    check(kmcsim_trace_enable(1) == 0, "recording started");
    const int32_t count = kmc2615_initial();
    check(count == 1, "kmc2615_initial finds one card");
    int32_t base = 0;
    check(get_address(0, &base) == 0 && base == 0xE000, "its base port is 0xE000");
    check(kmcsim_trace_enable(0) == 0, "recording stopped");

    const int n = kmcsim_trace_read(record, RECORD_SIZE);
    check(n > (int)EXPECTED && kmcsim_trace_dropped() == 0, "accesses recorded");
    size_t seen = 0;
    for (int i = 0; i < n; ++i) {
        const kmcsim_access* a = &record[i];
        if (a->port < 0xE000 || a->port > 0xE00F) continue;
        if (seen < EXPECTED && a->write == 1 && a->width == 2 && a->port == expected[seen].port &&
            a->value == expected[seen].value) {
            ++seen;
        } else {
            printf("unexpected access %u: port 0x%04X %s 0x%04X, width %u\n", (unsigned)i,
                   (unsigned)a->port, a->write ? "<-" : "->", (unsigned)a->value,
                   (unsigned)a->width);
            seen = EXPECTED + 1;
        }
    }
    check(seen == EXPECTED, "the card's initialisation sequence, in order");
    printf("%d failure(s)\n", failures);
    return failures == 0 ? 0 : 1;
}
