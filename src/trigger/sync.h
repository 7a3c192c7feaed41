// Sync words: the per-axis trigger and latch settings that CMD_SYNC_CONFIG
// loads. Every word the library writes is composed here from its parts: the
// events that fire a trigger on the axis, the axes the trigger is passed on
// to, and the axis's own action bits.
#pragma once

#include <cstdint>

#include "core/protocol.h"
#include "core/registers.h"
#include "core/state.h"

namespace kmc::sync {

// The pass-on bit in trigger axis t's word that passes its trigger to axis
// a: bit 12 + (a - t) mod 4. Never bit 12 itself, since a != t.
constexpr uint32_t pass_bit(Axis t, Axis a) {
    const auto places = static_cast<unsigned>((a.number() - t.number() + AXES) % AXES);
    return 1u << (SYNC_PASS_SHIFT + places);
}

static_assert(pass_bit(Axis(1), Axis(2)) == SYNC_PASS_1 &&
              pass_bit(Axis(1), Axis(4)) == SYNC_PASS_3);
static_assert(pass_bit(Axis(4), Axis(1)) == SYNC_PASS_1 &&
              pass_bit(Axis(3), Axis(1)) == SYNC_PASS_2);

// A sync word: events | pass-on bits for every axis in pass_to | actions.
constexpr uint32_t word(uint32_t events, Axis self, AxisMask pass_to, uint32_t actions) {
    uint32_t w = events | actions;
    for (int32_t n = 1; n <= AXES; ++n) {
        const Axis a(n);
        if ((pass_to.bits & a.mask()) != 0 && n != self.number()) w |= pass_bit(self, a);
    }
    return w;
}

// The word of an axis that acts only when a trigger is passed to it: its
// action bits alone, no events and no pass-on bits.
constexpr uint32_t acting(uint32_t actions) {
    return actions;
}

// The direction of a signed count: minus below 0, plus otherwise (0 too).
constexpr uint32_t direction(int32_t count) {
    return count < 0 ? SYNC_ACT_MINUS : SYNC_ACT_PLUS;
}

// The count loaded with CMD_PULSES beside the direction: |count| in 32-bit
// two's complement, so -2147483648 gives 0x80000000.
constexpr uint32_t magnitude(int32_t count) {
    const auto bits = static_cast<uint32_t>(count);
    return count < 0 ? 0u - bits : bits;
}

constexpr uint32_t input_event(int32_t input_event) {
    return input_event != 0 ? SYNC_EV_IN_1 : SYNC_EV_IN_0;
}

// The axes of a card other than `self`.
constexpr AxisMask others(Axis self) {
    return AxisMask(static_cast<uint16_t>(ALL_AXES.bits & ~self.mask()));
}

}  // namespace kmc::sync
