// The card's events: which one falls next, and carrying it out. The choice
// (next_event) looks at what is planned and changes nothing; planning (the
// paths' stops on limits, the comparators) happens after every change, in
// schedule, before the choice.
#pragma once

#include <cstdint>

#include "sim/card_state.h"

namespace kmc::sim {

// Carries out, in time order, every event up to and including time t.
void advance(CardState& card, double t);
void apply(CardState& card, const Next& e);
// Plans what depends on the state now, then chooses the next event.
void schedule(CardState& card);
// The earliest planned event; at the same time the earlier kind goes first.
Next next_event(const CardState& card);

}  // namespace kmc::sim
