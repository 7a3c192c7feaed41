// The path control: starting an interpolation from WR5 and the group's
// registers, its stops (a stop of any axis of the group stops the whole
// path; limits planned step by step), stepped paths, and its end.
#pragma once

#include <cstdint>

#include "sim/card_state.h"

namespace kmc::sim {

// Starts the path that WR5 and the group's registers describe: the axes of
// WR5's fields, the end points in their pulse registers (and for an arc the
// centre in those of its two axes), the profile of the lowest-numbered axis.
void start_path(CardState& card, uint8_t code, double t);
// A stop of any axis of the group stops the whole path.
void stop_path(CardState& card, Unit& u, uint16_t cause, bool sudden, double t);
// Inputs that stop a motion whatever its direction; the limits, which
// depend on the direction of each step, are planned by plan_path.
void update_path(CardState& card, Unit& u, double t);
// The path's next stop on a limit: the step that reaches a soft limit, or
// the next step into an active limit or beyond a soft limit.
void plan_path(CardState& card, double t);
// The planned stop of the path, its time t having come.
void path_stop_due(CardState& card, double t);
// One step of a stepped path, now; a step into an active limit or beyond a
// soft limit is not taken, and ends the path.
void path_step(CardState& card, double t);
// The path is over: its axes keep their counters and are idle.
void path_ended(CardState& card, double t);

}  // namespace kmc::sim
