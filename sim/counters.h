// What moves an axis, seen the same way whether the axis drives alone or in
// a path: its counters, its pulse output and kinematics, the start of its
// motion, its pulse (or step) k.
//
// The counters are held once, in the axis (Unit::counters). They follow the
// moves of the axis's mover: its own drive, or the path it was last part
// of, until the axis moves again. A new mover takes over at the start of a
// drive or path, where the values carry on as they stand.
#pragma once

#include <cstdint>

#include "sim/card_state.h"

namespace kmc::sim {

// The counter the comparators and soft limits look at (WR2).
Counter compared(const Unit& u);

int32_t position(const CardState& card, const Unit& u, Counter c, double t);
void load(CardState& card, Unit& u, Counter c, double t, int32_t value);
void set_actual_reversed(CardState& card, Unit& u, double t, bool reversed);
// The counter on pulse (or step) k of the axis's mover: where a comparator
// changed, even where the time of that pulse rounds to the one before.
int32_t position_at(const CardState& card, const Unit& u, Counter c, uint64_t k);

// A drive of the axis, or a path it belongs to, takes over its counters
// at its start t.
void take_over_by_drive(CardState& card, Unit& u, double t);
void take_over_by_path(CardState& card, Unit& u, double t);
// Before the last path gives way to a new one: an axis it moved follows
// its own drive, standing, again.
void release_path(CardState& card, Unit& u, double t);

// The running motion of the axis: pulsing at a rate (a stepped path is
// not), its kinematics, its pulses (or steps) done, when it started, and a
// stop on its pulse or step k.
bool moving(const CardState& card, const Unit& u, double t);
Kinematics kinematics(const CardState& card, const Unit& u, double t);
uint64_t done(const CardState& card, const Unit& u, double t);
double motion_start(const CardState& card, const Unit& u);
void stop_at(CardState& card, Unit& u, uint64_t k);
// The first pulse (or step) from `from` on at which the comparison
// (int32)counter c >= value turns `want` (the pulse `from` itself when it
// holds there), and its time, not before t; INF when the motion ends first.
double crossing(const CardState& card, const Unit& u, Counter c, int32_t value, bool want,
                uint64_t from, double t, uint64_t* n);
// The axis's speed in pulses per second, negative moving minus.
double speed(const CardState& card, const Unit& u, double t);
// The axis whose range gives the speed unit of the motion: a path's lead.
const Unit& speed_unit(const CardState& card, const Unit& u);

}  // namespace kmc::sim
