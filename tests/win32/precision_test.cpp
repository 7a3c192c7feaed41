// The 32-bit build computes in IEEE double, as every other build does:
// integers derived from doubles are the same everywhere.
#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(PrecisionTest, DoubleArithmeticIsIeeeDouble) {
    // 500 * 1.414 is 706.99999999999996 before rounding: a double rounds it
    // to 707, x87 extended precision keeps it below and truncates to 706.
    volatile int32_t range = 500;
    volatile double factor = 1.414;
    EXPECT_EQ(static_cast<int32_t>(range * factor), 707);
    // The case tells the two apart.
    const long double extended = static_cast<long double>(range) * factor;
    EXPECT_EQ(static_cast<int32_t>(extended), 706);
}

}  // namespace
