// The drives and stops of one axis: starting a drive, the stop
// conditions, the soft limits, the end of the pulse output and the
// in-position wait, homing, and inputs taking effect.
#pragma once

#include <cstdint>

#include "sim/card_state.h"
#include "sim/soft_limit.h"

namespace kmc::sim {

// The soft limit for a motion of the axis in `dir`.
inline SoftLimit soft_limit(const Unit& u, int dir) {
    return SoftLimit(u.reg.wr2, u.reg.comp1, u.reg.comp2, dir);
}

// The axis's profile in pulses per second, and a fixed drive of `count`
// pulses with it.
Rates rates(const Unit& u);
Drive fixed_drive(const Unit& u, const Rates& r, uint64_t count);
// A drive command: a fixed drive of the loaded count or a continuous one;
// ignored while the axis drives.
void start(CardState& card, Unit& u, bool fixed, int direction, double t);
// Starts a drive at t (a drive command, a homing step, a trigger, the
// handwheel); one that starts into a stop condition ends at once.
void start_drive(CardState& card, Unit& u, const Drive& d, int direction, double t);
// A stop of the axis with end cause `cause`, at once or decelerating; for
// an axis in a path, a stop of the path.
void stop(CardState& card, Unit& u, uint16_t cause, bool sudden, double t);
// Re-checks the axis after anything that may start a stop or end its
// in-position wait: an input taking effect, a mode register, a counter or a
// compare register loaded.
void update(CardState& card, Unit& u, double t);
// The stop conditions now active for the axis's drive, as RR1 end-cause
// bits; *sudden when one of them stops at once.
uint16_t active_conditions(const CardState& card, const Unit& u, bool* sudden);
// The stop conditions for a motion of the axis in `direction` (+1, -1; 0
// for none of the limits).
uint16_t conditions(const CardState& card, const Unit& u, int direction, bool* sudden);
// The drive is at or beyond its soft limit in its direction.
bool soft_limit_reached(const CardState& card, const Unit& u, double t);
// When the drive, as it now runs, reaches its soft limit: the pulse that
// brings the compared position to COMP1 moving plus, or to COMP2 moving
// minus.
void plan_soft_limits(Unit& u, double t);
// The drive reaches its soft limit (i 0: +, 1: -) on the planned pulse.
void soft_limit_due(Unit& u, int i);
// The pulse output is over: the drive ends, or with the in-position wait
// enabled it ends once INPOS is at its level. A sudden stop does not wait,
// and neither does a drive with a stop condition active, which would end
// the wait at once. A homing step goes on to the next step.
void drive_ended(CardState& card, Unit& u, double t);
// Homing: the sequence of set_home_mode's steps, ignored while the axis
// drives.
void home_start(CardState& card, Unit& u, double t);
// Starts the current homing step; a step whose input is already at its
// level is done at once.
void home_step(CardState& card, Unit& u, double t);
// The sequence is over, with its error bits; on success, with its set-up,
// both positions cleared.
void home_finish(CardState& card, Unit& u, bool limit, bool aborted, double t);
// A raw level changed at t: each axis that sees it takes it, at once or
// after its filter time.
void apply_raw(CardState& card, int axis, Input in, bool level, double t);
// The axis's view of an input after its raw level or its filter changed.
void refilter(CardState& card, Unit& u, Input in, double t);
// A filtered input takes its raw level, its time t having come.
void take_filtered(CardState& card, Unit& u, Input in, double t);
// Manual mode, continuous: `count` pulses in `dir` at once, up to a stop
// condition or the pulse that reaches a soft limit.
void handwheel_pulses(CardState& card, Unit& u, int dir, uint64_t count, double t);

}  // namespace kmc::sim
