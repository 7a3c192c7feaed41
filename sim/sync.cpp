/*
 * Holds one sync word per axis and turns the events of one axis into action masks for the axes its
 * trigger reaches. load() stores a word and rearms the latch; fire() tests later events against
 * it, takes the latches itself and leaves the stops and starts to its caller. Axis numbers must be
 * 1 to 4, while masks and arrays count from 0.
 */
#include "sync.h"

namespace kmc::sim {

void SyncUnit::reset() {
    for (Axis& a : axis_) a = Axis{};
}

void SyncUnit::load(int axis, uint32_t word) {
    Axis& a = axis_[axis - 1];
    a.word = word;
    a.latch_spent = false;
    a.latched = false;
}

SyncActions SyncUnit::fire(int axis, uint32_t events, const int32_t* command_pos,
                           const int32_t* actual_pos) {
    SyncActions out;
    const Axis& source = axis_[axis - 1];
    if ((source.word & events & SYNC_EVENTS) == 0) return out;

    // The trigger fires on the axis itself and reaches the axes of its
    // pass-on bits; each carries out its own action bits.
    out.reached = static_cast<uint8_t>(1u << (axis - 1));
    // The cycle wraps: from axis 3, two places on is (3 - 1 + 2) % 4 + 1 = 1, mask bit 0.
    for (int places = 1; places < SYNC_AXES; ++places) {
        if ((source.word & (1u << (SYNC_PASS_SHIFT + places))) != 0u)
            out.reached |= static_cast<uint8_t>(1u << (places_on(axis, places) - 1));
    }
    const bool one_shot = (source.word & SYNC_ACT_LATCH_SELF) != 0;

    for (int i = 0; i < SYNC_AXES; ++i) {
        if ((out.reached & (1u << i)) == 0) continue;
        Axis& a = axis_[i];
        const uint8_t bit = static_cast<uint8_t>(1u << i);
        if ((a.word & SYNC_ACT_LATCH) != 0 && !a.latch_spent) {
            a.latch_pos = (a.word & SYNC_ACT_LATCH_1) != 0 ? actual_pos[i] : command_pos[i];
            a.latched = true;
            out.latched |= bit;
        }
        // A reached axis without a latch action is marked too, which changes nothing: it gains one
        // only through load(), which clears the mark.
        if (one_shot) a.latch_spent = true;
        if ((a.word & SYNC_ACT_STOP) != 0u) out.stop |= bit;
        if ((a.word & SYNC_ACT_PLUS) != 0u) {
            out.start_plus |= bit;
        } else if ((a.word & SYNC_ACT_MINUS) != 0u) {
            out.start_minus |= bit;
        }
    }
    return out;
}

}  // namespace kmc::sim
