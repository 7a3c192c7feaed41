// An axis's counters, pulse output and kinematics, from its own drive or
// from the interpolation it belongs to.
#pragma once

#include <cstdint>

#include "sim/card_state.h"

namespace kmc::sim {

Counter compared(const Unit& u);
int32_t position(const CardState& card, const Unit& u, Counter c, double t);
void load(CardState& card, Unit& u, Counter c, double t, int32_t value);
// The direction of the actual count holds for the axis's own drives and,
// while it belongs to a path, for the path's steps; the path hands its
// counters back to the axis when it ends.
void set_actual_reversed(CardState& card, Unit& u, double t, bool reversed);
bool moving(const CardState& card, const Unit& u, double t);
Kinematics kinematics(const CardState& card, const Unit& u, double t);
// The counter of an axis's own drive on its pulse k, from its value at t:
// the pulse a comparator changed on, even where the time of that pulse
// rounds to the one before.
int32_t position_at_pulse(const Unit& u, Counter c, uint64_t k, double t);
int path_lead(const CardState& card);

}  // namespace kmc::sim
