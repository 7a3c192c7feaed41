#include "sim/counters.h"

#include <algorithm>

#include "core/registers.h"

namespace kmc::sim {

Counter compared(const Unit& u) {
    return bit(u.wr2, WR2_COMP_ACTUAL) ? Counter::actual : Counter::command;
}

int32_t position(const CardState& card, const Unit& u, Counter c, double t) {
    if (u.in_path) return card.path.run.position(card.path.run.index_of(u.index), c, t);
    return u.motion.position(c, t);
}

void load(CardState& card, Unit& u, Counter c, double t, int32_t value) {
    if (u.in_path) {
        card.path.run.load(card.path.run.index_of(u.index), c, t, value);
    } else {
        u.motion.load(c, t, value);
    }
}

// The direction of the actual count holds for the axis's own drives and,
// while it belongs to a path, for the path's steps; the path hands its
// counters back to the axis when it ends.
void set_actual_reversed(CardState& card, Unit& u, double t, bool reversed) {
    if (u.in_path) card.path.run.set_actual_reversed(card.path.run.index_of(u.index), t, reversed);
    u.motion.set_actual_reversed(t, reversed);
}

bool moving(const CardState& card, const Unit& u, double t) {
    if (u.in_path) return card.path.run.running(t) && !card.path.run.stepped();
    return u.motion.pulsing(t);
}

Kinematics kinematics(const CardState& card, const Unit& u, double t) {
    return u.in_path ? card.path.run.at(t) : u.motion.at(t);
}

// The counter of an axis's own drive on its pulse k, from its value at t:
// the pulse a comparator changed on, even where the time of that pulse
// rounds to the one before.
int32_t position_at_pulse(const Unit& u, Counter c, uint64_t k, double t) {
    const uint64_t now = u.motion.pulses(t);
    const bool minus =
        (u.motion.direction() < 0) != (c == Counter::actual && u.motion.actual_reversed());
    const auto moved = static_cast<uint32_t>(k - now);
    const auto p = static_cast<uint32_t>(u.motion.position(c, t));
    return static_cast<int32_t>(minus ? p - moved : p + moved);
}

int path_lead(const CardState& card) {
    const PathGroup& g = card.path.run.group();
    int lead = g.axis[0];
    for (int i = 1; i < g.axes; ++i) lead = std::min(lead, g.axis[i]);
    return lead;
}

}  // namespace kmc::sim
