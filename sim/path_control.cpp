#include "sim/path_control.h"

#include <algorithm>

#include "sim/compare.h"
#include "sim/counters.h"
#include "sim/drives.h"

namespace kmc::sim {

namespace {

// The group that WR5 names for a path of n axes; false when it names an
// axis twice or an axis that drives.
bool group_of(const CardState& card, int n, PathGroup* g) {
    g->axes = n;
    unsigned seen = 0;
    for (int i = 0; i < n; ++i) {
        g->axis[i] = (card.window.wr5 >> (WR5_AXIS_FIELD_WIDTH * static_cast<unsigned>(i))) & 3;
        if (bit(seen, 1u << g->axis[i]) || card.units[g->axis[i]].active) return false;
        seen |= 1u << g->axis[i];
    }
    return true;
}

// The end points in the group's pulse registers, and for an arc the centre
// in those of its two axes.
Path path_of(const CardState& card, uint8_t code, const PathGroup& g) {
    int32_t end[PATH_MAX_AXES] = {};
    for (int i = 0; i < g.axes; ++i)
        end[i] = static_cast<int32_t>(card.units[g.axis[i]].reg.pulses);
    if (code != CMD_CW_ARC && code != CMD_CCW_ARC) return Path::line(g.axes, end);
    return Path::arc(code == CMD_CW_ARC, end[0], end[1], card.units[g.axis[0]].reg.center,
                     card.units[g.axis[1]].reg.center);
}

// Step weights and the lead axis's profile in phase per second: a step of
// k axes runs at the multiplier of the k-th lowest range with constant
// vector speed, at the lead axis's multiplier otherwise.
Rates phase_rates(const CardState& card, const PathGroup& g, uint64_t* w) {
    const Unit& l = card.units[g.lead()];
    const bool vector = bit(card.window.wr5, WR5_CONSTANT_VECTOR);
    int32_t ranges[PATH_MAX_AXES] = {};
    int32_t lowest = INT32_MAX;
    for (int i = 0; i < g.axes; ++i) {
        ranges[i] = card.units[g.axis[i]].reg.range;
        lowest = std::min(lowest, ranges[i]);
    }
    uint64_t unit = 0;
    path_weights(vector, g.axes, ranges, w, &unit);
    Rates r = rates(l);
    const double f =
        vector ? static_cast<double>(unit) * multiplier(lowest) / multiplier(l.reg.range) : 1.0;
    r.start *= f;
    r.speed *= f;
    r.acc *= f;
    r.dec *= f;
    r.jerk *= f;
    return r;
}

// The drive that runs the path's phase: to the last step, decelerating at
// the end only while enabled.
Drive phase_drive(const CardState& card, const PathGroup& g, const Path& p, const uint64_t* w,
                  const Rates& r) {
    const Unit& l = card.units[g.lead()];
    const uint64_t total = p.cost(p.steps(), w);
    if (card.window.inp_dec) {
        // Manual deceleration: from the phase of the last dec_pos steps.
        const uint64_t last = std::min<uint64_t>(l.reg.dec_pos, p.steps());
        return Drive::fixed(r, total, bit(l.reg.wr3, WR3_MANUAL_DEC),
                            total - p.cost(p.steps() - last, w));
    }
    Drive d = Drive::continuous(r);  // at speed to the last step
    d.stop_at_pulse(total);
    return d;
}

}  // namespace

// Starts the path that WR5 and the group's registers describe, with the
// profile of the lowest-numbered axis.
void start_path(CardState& card, uint8_t code, double t) {
    if (card.path.on) return;  // one interpolation at a time
    PathGroup g;
    if (!group_of(card, code == CMD_LINE3 ? 3 : 2, &g)) return;
    const Path p = path_of(card, code, g);
    uint64_t w[PATH_MAX_AXES] = {};
    const Rates r = phase_rates(card, g, w);
    const bool stepped =
        bit(card.window.wr5, WR5_STEP_BY_COMMAND) || bit(card.window.wr5, WR5_STEP_BY_SIGNAL);
    card.path.by_signal = !bit(card.window.wr5, WR5_STEP_BY_COMMAND);
    const Drive d = stepped ? Drive{} : phase_drive(card, g, p, w, r);

    // The axes the last path moved stand on their own again; the new path's
    // axes follow it from here.
    for (Unit& u : card.units) release_path(card, u, t);
    for (int i = 0; i < g.axes; ++i) take_over_by_path(card, card.units[g.axis[i]], t);
    card.path.run.start(t, p, g, w, d, stepped);
    card.path.on = true;
    card.path.stopping = false;
    for (int i = 0; i < g.axes; ++i) {
        Unit& u = card.units[g.axis[i]];
        u.causes = 0;
        u.sudden = u.stopping = u.waiting = u.end_pending = false;
        u.soft[0].t = u.soft[1].t = INF;
        u.active = true;
        u.in_path = true;
        u.cmp[0].held = u.cmp[1].held = false;
    }
    // A path that starts into a stop condition ends at once with its cause.
    for (int i = 0; i < g.axes; ++i) update_path(card, card.units[g.axis[i]], t);
}

// A stop of any axis of the group stops the whole path.
void stop_path(CardState& card, Unit& u, uint16_t cause, bool sudden, double t) {
    u.causes |= cause;
    if (!card.path.run.running(t)) return;
    if (sudden) {
        card.path.run.sudden_stop(t);
    } else if (!card.path.stopping) {
        card.path.run.dec_stop(t);
        card.path.stopping = true;
    }
}

// Inputs that stop a motion whatever its direction; the limits, which
// depend on the direction of each step, are planned by plan_path.
void update_path(CardState& card, Unit& u, double t) {
    bool sudden = false;
    const uint16_t causes = conditions(card, u, 0, &sudden);
    if (causes != 0) stop_path(card, u, causes, sudden, t);
}

// The path's next stop on a limit: the step that reaches a soft limit, or
// the next step into an active limit or beyond a soft limit.
void plan_path(CardState& card, double t) {
    card.path.stop_t = INF;
    if (!card.path.on || card.path.run.stepped() || !card.path.run.running(t)) return;
    const PathGroup& g = card.path.run.group();
    bool any = false;  // nothing to plan without a soft limit or an active limit
    for (int i = 0; i < g.axes; ++i) {
        const Unit& u = card.units[g.axis[i]];
        any = any || bit(u.reg.wr2, WR2_SLMT_PLUS | WR2_SLMT_MINUS) ||
              card.inputs.level(u.index, Input::lmt_plus) == bit(u.reg.wr2, WR2_LMT_PLUS_LEVEL) ||
              card.inputs.level(u.index, Input::lmt_minus) == bit(u.reg.wr2, WR2_LMT_MINUS_LEVEL);
    }
    if (!any) return;
    const uint64_t from = card.path.run.steps(t);
    auto consider = [&](double at, PathStop kind, uint64_t step, uint16_t cause, int axis) {
        if (at < card.path.stop_t) {
            card.path.stop_t = at;
            card.path.stop_kind = kind;
            card.path.stop_step = step;
            card.path.stop_cause = cause;
            card.path.stop_axis = axis;
        }
    };
    for (int i = 0; i < g.axes; ++i) {
        const Unit& u = card.units[g.axis[i]];
        const Counter c = compared(u);
        const int32_t pos = position(card, u, c, t);
        uint64_t j = 0;
        for (const int dir : {+1, -1}) {
            const SoftLimit l = soft_limit(u, dir);
            if (!l.enabled()) continue;
            if (l.reached(pos)) {  // the next step on the way out is not taken
                const double at = card.path.run.time_of_move(i, dir, from, &j);
                consider(at, PathStop::before_step, j, 0, u.index);
            } else {
                const double at =
                    card.path.run.time_until(i, u.counters, c, l.threshold(), l.want(), from, &j);
                consider(at, PathStop::at_step, j, 0, u.index);
            }
        }
        if (card.path.stopping) continue;  // already on its way down
        const PathStop limit =
            bit(u.reg.wr2, WR2_LMT_DEC_STOP) ? PathStop::decelerate : PathStop::before_step;
        if (card.inputs.level(u.index, Input::lmt_plus) == bit(u.reg.wr2, WR2_LMT_PLUS_LEVEL)) {
            const double at = card.path.run.time_of_move(i, +1, from, &j);
            consider(at, limit, j, RR1_END_LMT_PLUS, u.index);
        }
        if (card.inputs.level(u.index, Input::lmt_minus) == bit(u.reg.wr2, WR2_LMT_MINUS_LEVEL)) {
            const double at = card.path.run.time_of_move(i, -1, from, &j);
            consider(at, limit, j, RR1_END_LMT_MINUS, u.index);
        }
    }
}

void path_stop_due(CardState& card, double t) {
    PathControl& p = card.path;
    p.stop_t = INF;
    card.units[p.stop_axis].causes |= p.stop_cause;
    if (p.stop_kind == PathStop::at_step) {
        p.run.stop_at_step(p.stop_step);
    } else if (p.stop_kind == PathStop::before_step) {
        p.run.stop_before_step(p.stop_step);
    } else {
        stop_path(card, card.units[p.stop_axis], 0, false, t);
    }
}

// One step of a stepped path, now; a step into an active limit or beyond a
// soft limit is not taken, and ends the path.
void path_step(CardState& card, double t) {
    if (!card.path.run.running(t)) return;
    const uint64_t j = card.path.run.steps(t) + 1;
    if (j > card.path.run.total_steps()) return;
    const PathGroup& g = card.path.run.group();
    for (int i = 0; i < g.axes; ++i) {
        Unit& u = card.units[g.axis[i]];
        const int d = card.path.run.step_dir(i, j);
        if (d == 0) continue;
        bool sudden = false;
        const uint16_t limits = conditions(card, u, d, &sudden) &
                                static_cast<uint16_t>(RR1_END_LMT_PLUS | RR1_END_LMT_MINUS);
        const int32_t pos = position(card, u, compared(u), t);
        if (limits != 0 || soft_limit(u, d).reached(pos)) {
            u.causes |= limits;
            card.path.run.sudden_stop(t);
            return;
        }
    }
    card.path.run.step_now(t);
    for (int i = 0; i < g.axes; ++i) check_compare(card, card.units[g.axis[i]], t);
}

// The path is over: its axes are idle, their counters where the path left
// them.
void path_ended(CardState& card, double /*t*/) {
    const PathGroup& g = card.path.run.group();
    card.path.on = false;
    card.path.stop_t = INF;
    for (int i = 0; i < g.axes; ++i) {
        Unit& u = card.units[g.axis[i]];
        u.in_path = false;
        u.active = false;
        u.cmp[0].held = u.cmp[1].held = false;
    }
}

}  // namespace kmc::sim
