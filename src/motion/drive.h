// What every drive start shares: the axis's own range, sent again from its
// shadow, so a scaled range left by an interpolation never outlasts it.
#pragma once

#include "core/frame.h"

namespace kmc {

inline void resend_range(const LockedCard& c, Axis a) {
    c.io.command_with_data(a, CMD_RANGE, c.axis_shadow(a).range);
}

}  // namespace kmc
