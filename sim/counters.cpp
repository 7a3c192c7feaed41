#include "sim/counters.h"

#include <algorithm>

#include "core/registers.h"

namespace kmc::sim {
namespace {

int group_index(const CardState& card, const Unit& u) {
    return card.path.run.index_of(u.index);
}

// The moves of the axis's mover by time t, and on its pulse or step k.
uint64_t moved(const CardState& card, const Unit& u, double t) {
    if (u.path_moves) return card.path.run.moved(group_index(card, u), t);
    return u.motion.moved(t);
}
uint64_t moved_at(const CardState& card, const Unit& u, uint64_t k) {
    if (u.path_moves) return card.path.run.moved_at(group_index(card, u), k);
    return u.motion.moved_at(k);
}

}  // namespace

Counter compared(const Unit& u) {
    return bit(u.reg.wr2, WR2_COMP_ACTUAL) ? Counter::actual : Counter::command;
}

int32_t position(const CardState& card, const Unit& u, Counter c, double t) {
    return u.counters.value(c, moved(card, u, t));
}

void load(CardState& card, Unit& u, Counter c, double t, int32_t value) {
    u.counters.load(c, moved(card, u, t), value);
}

void set_actual_reversed(CardState& card, Unit& u, double t, bool reversed) {
    u.counters.set_reversed(moved(card, u, t), reversed);
}

int32_t position_at(const CardState& card, const Unit& u, Counter c, uint64_t k) {
    return u.counters.value(c, moved_at(card, u, k));
}

// A drive or a path counts its moves from 0 at its start.
void take_over_by_drive(CardState& card, Unit& u, double t) {
    u.counters.follow(moved(card, u, t), 0);
    u.path_moves = false;
}

void take_over_by_path(CardState& card, Unit& u, double t) {
    u.counters.follow(moved(card, u, t), 0);
    u.path_moves = true;
}

void release_path(CardState& card, Unit& u, double t) {
    if (!u.path_moves) return;
    u.counters.follow(moved(card, u, t), u.motion.moved(t));
    u.path_moves = false;
}

bool moving(const CardState& card, const Unit& u, double t) {
    if (u.in_path) return card.path.run.running(t) && !card.path.run.stepped();
    return u.motion.pulsing(t);
}

Kinematics kinematics(const CardState& card, const Unit& u, double t) {
    return u.in_path ? card.path.run.at(t) : u.motion.at(t);
}

double motion_start(const CardState& card, const Unit& u) {
    return u.in_path ? card.path.run.start_time() : u.motion.start_time();
}

void stop_at(CardState& card, Unit& u, uint64_t k) {
    if (u.in_path) {
        card.path.run.stop_at_step(k);
    } else {
        u.motion.stop_at_pulse(k);
        u.sudden = true;
    }
}

double speed(const CardState& card, const Unit& u, double t) {
    if (u.in_path) return card.path.run.axis_speed(group_index(card, u), t);
    return u.motion.pulsing(t) ? u.motion.direction() * u.motion.at(t).v : 0.0;
}

const Unit& speed_unit(const CardState& card, const Unit& u) {
    return u.in_path ? card.units[path_lead(card)] : u;
}

int path_lead(const CardState& card) {
    const PathGroup& g = card.path.run.group();
    int lead = g.axis[0];
    for (int i = 1; i < g.axes; ++i) lead = std::min(lead, g.axis[i]);
    return lead;
}

}  // namespace kmc::sim
