// The comparators and triggers: when a comparator output watched by a sync
// word changes next, the change of an output at once, and the sync unit's
// actions on an axis's event.
#pragma once

#include <cstdint>

#include "sim/card_state.h"

namespace kmc::sim {

// When each comparator output that the axis's sync word watches changes
// next. An output not watched just follows the position.
void plan_compare(CardState& card, Unit& u, double t);
// After a counter, a compare register or the compared counter changed at
// once: a comparator output that changes is an event like any other.
void check_compare(CardState& card, Unit& u, double t);
// A comparator output watched by the sync word changes, its planned time t
// having come.
void compare_changed(CardState& card, Unit& u, int reg, double t);
// An event of an axis: the sync unit's actions at time t. With `exact`, the
// event is the axis's own pulse or step `at`, and a stop of the axis itself
// ends it there.
void fire(CardState& card, Unit& src, uint32_t events, double t, bool exact, uint64_t at);
// An axis has taken a new level of an input: an edge of TRIG is an event.
void took_level(CardState& card, Unit& u, Input in, bool before, double t);

}  // namespace kmc::sim
