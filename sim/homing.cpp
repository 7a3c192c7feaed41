/*
 * Works out which homing step an axis runs next and what handwheel counts ask of it, without
 * starting a drive itself. start picks the first used step, advance the one after it, and finish
 * closes the sequence and settles the error bits.
 */
#include "homing.h"

namespace kmc::sim {

bool Homing::start(uint16_t wr1, uint16_t ext_hi) {
    wr1_ = wr1;
    hi_ = ext_hi;
    step_ = HomeStep{};
    return enter(1);
}

// With steps 1 and 4 used, start gives step 1, advance calls enter(2) and gets step 4, and the
// next advance calls enter(5), which leaves number 0 and returns false.
bool Homing::enter(int from) {
    for (int n = from; n <= 4; ++n) {
        if ((hi_ & HOME_STEP_USED[n - 1]) == 0) continue;
        HomeStep s;
        s.number = n;
        s.dir = (hi_ & HOME_STEP_MINUS[n - 1]) != 0 ? -1 : 1;
        s.fixed = n == 4;
        s.input = -1;
        if (n <= 3) {
            s.input = n - 1;
            s.level = (wr1_ & HOME_INPUT_LEVEL[n - 1]) != 0;
        }
        s.home_speed = n == 2 || n == 3;
        s.decelerate = n == 1;
        step_ = s;
        return true;
    }
    step_ = HomeStep{};
    return false;
}

bool Homing::advance() {
    if (!active()) return false;
    return enter(step_.number + 1);
}

bool Homing::finish(bool limit, bool aborted) {
    step_ = HomeStep{};
    if (limit || aborted) {
        // An error outlasts a new start; it goes when a sequence succeeds or it is cleared.
        error_ = true;
        limit_error_ = limit;
        return false;
    }
    error_ = limit_error_ = false;
    return (hi_ & EXT_HI_HOME_CLEAR_POS) != 0;
}

HandwheelAction handwheel(uint16_t wr3, bool idle, int32_t loaded, int32_t counts) {
    HandwheelAction a;
    if (counts == 0) return a;
    const int wheel = counts < 0 ? -1 : 1;
    if ((wr3 & WR3_MPG_FIXED_PULSE) != 0) {
        if (!idle) return a;
        a.kind = HandwheelAction::fixed_drive;
        // A loaded count of -500 with the wheel turned minus gives a plus drive of 500.
        a.dir = loaded < 0 ? -wheel : wheel;
        // The magnitude of a 32-bit count, -2^31 included.
        const uint32_t u = static_cast<uint32_t>(loaded);
        a.count = loaded < 0 ? 0u - u : u;
        return a;
    }
    if ((wr3 & WR3_MPG_CONTINUOUS) != 0) {
        if (!idle) return a;
        a.kind = HandwheelAction::pulses;
        a.dir = wheel;
        const uint32_t u = static_cast<uint32_t>(counts);
        a.count = counts < 0 ? 0u - u : u;
    }
    return a;
}

}  // namespace kmc::sim
