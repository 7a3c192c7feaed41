// The acceleration and deceleration values of the speed-profile moves,
// derived from a speed difference and a time in seconds.
#pragma once

#include <cfloat>
#include <cstdint>

#include "kmc2615const.h"

namespace kmc {

// Every operation below must round to double: an extended-precision
// quotient turns 1000 / 0.1 x 0.008 into 79.999... and the value into 79.
static_assert(FLT_EVAL_METHOD == 0, "build with IEEE double arithmetic (-mfpmath=sse)");

inline constexpr double TIME_FLOOR = KMC_TIME_MIN;  // seconds
inline constexpr double RATE_FACTOR = 0.008;

// Times at or below the floor, and NaN, count as the floor.
constexpr double floored_time(double seconds) {
    return seconds > TIME_FLOOR ? seconds : TIME_FLOOR;
}

// d / time x 0.008, truncated toward zero; the low 32 bits of the result.
// With time >= 0.001 the quotient stays below 1.8e10 in magnitude, so the
// 64-bit conversion is always defined.
constexpr int32_t profile_rate(int32_t d, double floored_seconds) {
    const double value = static_cast<double>(d) / floored_seconds * RATE_FACTOR;
    const auto whole = static_cast<int64_t>(value);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(whole)));
}

}  // namespace kmc
