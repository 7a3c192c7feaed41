// The card's trigger and latch unit: one sync word per axis, the events it
// listens to, the actions it takes and the latched positions.
//
// A sync word has event bits (0-7: which events of its own axis fire a
// trigger), pass-on bits (13-15: the axes one, two and three places on, in
// the cycle 1, 2, 3, 4, 1, that a trigger of this axis reaches) and action
// bits (16-31: what the axis does when a trigger fires on it or reaches it).
// Bit 31 makes a trigger's latch one-shot: the axes that latched on it keep
// that first capture until their words are loaded again.
#pragma once

#include <cstdint>

#include "core/registers.h"

namespace kmc::sim {

inline constexpr int SYNC_AXES = 4;

// The word's fields, from the bits named in the register map.
inline constexpr uint32_t SYNC_EVENTS =
    SYNC_EV_C1_0 | SYNC_EV_C1_1 | SYNC_EV_C2_0 | SYNC_EV_C2_1 | SYNC_EV_IN_0 | SYNC_EV_IN_1;
inline constexpr uint32_t SYNC_EV_COMPARE =
    SYNC_EV_C1_0 | SYNC_EV_C1_1 | SYNC_EV_C2_0 | SYNC_EV_C2_1;
inline constexpr uint32_t SYNC_EV_INPUT = SYNC_EV_IN_0 | SYNC_EV_IN_1;
inline constexpr uint32_t SYNC_ACT_LATCH = SYNC_ACT_LATCH_0 | SYNC_ACT_LATCH_1;

// The compare event that a change of one comparator's output names.
// reg: 1 or 2; now_at_or_above: the relation position >= COMPn after it.
constexpr uint32_t compare_event(int reg, bool now_at_or_above) {
    if (reg == 1) return now_at_or_above ? SYNC_EV_C1_0 : SYNC_EV_C1_1;
    return now_at_or_above ? SYNC_EV_C2_0 : SYNC_EV_C2_1;
}
constexpr uint32_t input_event(bool rising) {
    return rising ? SYNC_EV_IN_1 : SYNC_EV_IN_0;
}

// What one trigger makes the axes do, as masks (bit axis - 1). The card
// carries them out in this order, at the trigger's instant: the latches
// (already taken by fire()), the stops, then the starts, which it ignores
// for an axis that is driving.
struct SyncActions {
    uint8_t reached = 0;  // axes that the trigger fired on or reached
    uint8_t latched = 0;
    uint8_t stop = 0;
    uint8_t start_plus = 0;
    uint8_t start_minus = 0;
    bool any() const { return (latched | stop | start_plus | start_minus) != 0; }
};

class SyncUnit {
public:
    void reset();

    // Loads an axis's word (axis 1..4): it replaces the whole word, rearms
    // the latch and clears the latched flag.
    void load(int axis, uint32_t word);
    uint32_t word(int axis) const { return axis_[axis - 1].word; }
    // The events that would fire a trigger on the axis.
    uint32_t listens(int axis) const { return axis_[axis - 1].word & SYNC_EVENTS; }

    // Events of one axis at one instant, with the positions of every axis
    // at that instant (index axis - 1). Latches are taken here.
    SyncActions fire(int axis, uint32_t events, const int32_t* command_pos,
                     const int32_t* actual_pos);

    bool latched(int axis) const { return axis_[axis - 1].latched; }
    int32_t latch_position(int axis) const { return axis_[axis - 1].latch_pos; }
    uint16_t rr3(int axis) const { return latched(axis) ? RR3_LATCHED : 0; }

    // The axis `places` on from `axis` in the cycle 1, 2, 3, 4, 1.
    static int places_on(int axis, int places) { return (axis - 1 + places) % SYNC_AXES + 1; }

private:
    struct Axis {
        uint32_t word = 0;
        bool latch_spent = false;  // a one-shot latch has captured
        bool latched = false;
        int32_t latch_pos = 0;
    };
    Axis axis_[SYNC_AXES];
};

}  // namespace kmc::sim
