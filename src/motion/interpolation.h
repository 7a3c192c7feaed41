// Ranges of a constant-vector-speed interpolation group: the base axis
// keeps its range R, the other axes get R x 1.414 and R x 1.732.
#pragma once

#include <cstdint>

namespace kmc {

// Scale factors in thousandths.
inline constexpr int32_t RANGE_SCALE_SECOND = 1414;
inline constexpr int32_t RANGE_SCALE_THIRD = 1732;

// R x factor truncated toward zero, computed in integers. For every range
// the shadow can hold (16000..8000000) this equals the truncated IEEE
// double product, on every build: no extended-precision product can make
// it one lower at multiples of 500 or 250.
constexpr int32_t scaled_range(int32_t range, int32_t per_mille) {
    return static_cast<int32_t>(static_cast<int64_t>(range) * per_mille / 1000);
}

}  // namespace kmc
