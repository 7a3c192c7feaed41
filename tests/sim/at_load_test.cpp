// The virtual bus as an application finds it when it loads the simulator
// library: one card at bus 1, device 0, function 0, BAR3 0x0000E001, and
// virtual time following the host clock. Run in a process of its own.
#include <gtest/gtest.h>

#include "kmc2615.h"
#include "kmc2615sim.h"

namespace {

TEST(SimAtLoad, OneCardAtBaseE000) {
    SetPortVal(0xCF8, 0x80010000u | 0x1C, 4);
    uint32_t bar3 = 0;
    GetPortVal(0xCFC, &bar3, 4);
    EXPECT_EQ(bar3, 0x0000E001u);

    ASSERT_EQ(kmc2615_initial(), 1);
    int32_t base = 0;
    get_address(0, &base);
    EXPECT_EQ(base, 0xE000);

    double t0 = -1;
    double t1 = -1;
    ASSERT_EQ(kmcsim_time(&t0), 0);
    do {
        ASSERT_EQ(kmcsim_time(&t1), 0);
    } while (t1 == t0);
    EXPECT_GT(t1, t0);  // the real clock is the default
    EXPECT_EQ(kmcsim_trace_dropped(), 0);
    kmcsim_access a{};
    EXPECT_EQ(kmcsim_trace_read(&a, 1), 0);  // nothing recorded unless asked
}

}  // namespace
