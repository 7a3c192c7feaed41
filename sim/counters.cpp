/*
 * Answers questions about an axis by passing them to whatever moves it. Two small adapters, one
 * over the axis's own motion and one over its part in a path, offer the same calls, and two
 * dispatchers choose between them: counter reads and loads go by path_moves, while speed, progress
 * and crossings go by in_path. Counter values come from u.counters, given the mover's count of
 * moves, so the takeover functions rebase that count whenever they switch the mover.
 */
#include "sim/counters.h"

#include <algorithm>

#include "core/registers.h"

namespace kmc::sim {
namespace {

// The two kinds of mover, asked the same questions: an axis's own drive,
// and one axis of a path.
struct OwnDrive {
    const AxisMotion& m;

    uint64_t moved(double t) const { return m.moved(t); }
    uint64_t moved_at(uint64_t k) const { return m.moved_at(k); }
    uint64_t done(double t) const { return m.pulses(t); }
    bool moving(double t) const { return m.pulsing(t); }
    Kinematics at(double t) const { return m.at(t); }
    double start_time() const { return m.start_time(); }
    double velocity(double t) const { return m.pulsing(t) ? m.direction() * m.at(t).v : 0.0; }
    double crossing(const Counters& k, Counter c, int32_t value, bool want, uint64_t from, double t,
                    uint64_t* n) const {
        // The search starts from the counter as it stands on pulse `from`, not at time t, so it
        // does not depend on how pulse times round.
        const auto p = static_cast<uint32_t>(k.value(c, m.moved_at(from)));
        // With the counter at 10 on pulse 4, a step of +1 and a wanted value of at least 15, this
        // gives 5 steps and so pulse 9.
        const uint64_t steps = steps_until_at_least(p, k.step(c) * m.direction(), value, want);
        // No pulse gives the wanted result, and *n is left unset, so callers must test for INF
        // before using it.
        if (steps == UINT64_MAX) return INF;
        *n = from + steps;
        // Pulse `from` may already lie before t, and a crossing must not be reported in the past.
        return std::max(t, m.pulse_time(from + steps));
    }
};

struct PathAxis {
    const PathRun& run;
    int gi;

    uint64_t moved(double t) const { return run.moved(gi, t); }
    uint64_t moved_at(uint64_t k) const { return run.moved_at(gi, k); }
    uint64_t done(double t) const { return run.steps(t); }
    bool moving(double t) const { return run.running(t) && !run.stepped(); }
    Kinematics at(double t) const { return run.at(t); }
    double start_time() const { return run.start_time(); }
    double velocity(double t) const { return run.axis_speed(gi, t); }
    double crossing(const Counters& k, Counter c, int32_t value, bool want, uint64_t from,
                    double /*t*/, uint64_t* n) const {
        return run.time_until(gi, k, c, value, want, from, n);
    }
};

PathAxis path_axis(const CardState& card, const Unit& u) {
    return PathAxis{card.path.run, card.path.run.index_of(u.index)};
}

// The question f to what counts the axis's moves: the path it was last part
// of, until the axis moves again, or its own drive.
template <class F>
auto counting(const CardState& card, const Unit& u, F f) {
    return u.path_moves ? f(path_axis(card, u)) : f(OwnDrive{u.motion});
}

// The question f to the axis's running motion: the path it belongs to, or
// its own drive.
template <class F>
auto running(const CardState& card, const Unit& u, F f) {
    return u.in_path ? f(path_axis(card, u)) : f(OwnDrive{u.motion});
}

uint64_t moved(const CardState& card, const Unit& u, double t) {
    return counting(card, u, [t](const auto& m) { return m.moved(t); });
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
    return u.counters.value(c, counting(card, u, [k](const auto& m) { return m.moved_at(k); }));
}

// A drive or a path counts its moves from 0 at its start.
void take_over_by_drive(CardState& card, Unit& u, double t) {
    // The old mover's count has to be read before path_moves changes, since moved() chooses the
    // mover by that flag. For the same reason start_drive calls this before it restarts u.motion.
    u.counters.follow(moved(card, u, t), 0);
    u.path_moves = false;
}

void take_over_by_path(CardState& card, Unit& u, double t) {
    u.counters.follow(moved(card, u, t), 0);
    u.path_moves = true;
}

void release_path(CardState& card, Unit& u, double t) {
    if (!u.path_moves) return;
    // Unlike at a takeover, the new base is not 0: u.motion still holds the count of its own last
    // drive, and the counters must carry on from there without a jump.
    u.counters.follow(moved(card, u, t), u.motion.moved(t));
    u.path_moves = false;
}

bool moving(const CardState& card, const Unit& u, double t) {
    return running(card, u, [t](const auto& m) { return m.moving(t); });
}

Kinematics kinematics(const CardState& card, const Unit& u, double t) {
    return running(card, u, [t](const auto& m) { return m.at(t); });
}

uint64_t done(const CardState& card, const Unit& u, double t) {
    return running(card, u, [t](const auto& m) { return m.done(t); });
}

double motion_start(const CardState& card, const Unit& u) {
    return running(card, u, [](const auto& m) { return m.start_time(); });
}

double speed(const CardState& card, const Unit& u, double t) {
    return running(card, u, [t](const auto& m) { return m.velocity(t); });
}

double crossing(const CardState& card, const Unit& u, Counter c, int32_t value, bool want,
                uint64_t from, double t, uint64_t* n) {
    return running(
        card, u, [&](const auto& m) { return m.crossing(u.counters, c, value, want, from, t, n); });
}

void stop_at(CardState& card, Unit& u, uint64_t k) {
    if (u.in_path) {
        // This stops the whole path, and so its other axes too.
        card.path.run.stop_at_step(k);
    } else {
        u.motion.stop_at_pulse(k);
        // drive_ended reads this flag: a drive cut short here skips the in-position wait, and a
        // fixed homing step does not count as done.
        u.sudden = true;
    }
}

const Unit& speed_unit(const CardState& card, const Unit& u) {
    return u.in_path ? card.units[card.path.run.group().lead()] : u;
}

}  // namespace kmc::sim
