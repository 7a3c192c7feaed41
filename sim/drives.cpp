#include "sim/drives.h"

#include <algorithm>

#include "sim/compare.h"
#include "sim/counters.h"
#include "sim/path_control.h"

namespace kmc::sim {

Rates rates(const Unit& u) {
    return card_rates(AxisParams{u.reg.range, u.reg.start, u.reg.speed, u.reg.acc, u.reg.dec,
                                 u.reg.acac, bit(u.reg.wr3, WR3_S_CURVE),
                                 bit(u.reg.wr3, WR3_OWN_DEC)});
}

Drive fixed_drive(const Unit& u, const Rates& r, uint64_t count) {
    return Drive::fixed(r, count, bit(u.reg.wr3, WR3_MANUAL_DEC), u.reg.dec_pos);
}

void start(CardState& card, Unit& u, bool fixed, int direction, double t) {
    if (u.active) return;  // a drive command to a driving axis is ignored
    const Rates r = rates(u);
    start_drive(card, u, fixed ? fixed_drive(u, r, u.reg.pulses) : Drive::continuous(r), direction,
                t);
}

void start_drive(CardState& card, Unit& u, const Drive& d, int direction, double t) {
    u.cmp[0].held = u.cmp[1].held = false;  // pulses count from this drive's start
    u.causes = 0;
    u.sudden = false;
    u.stopping = false;
    u.waiting = false;
    take_over_by_drive(card, u, t);
    u.motion.start(t, direction, d);
    u.active = true;
    u.end_pending = true;
    // A drive that starts into a stop condition ends at once with its cause.
    bool sudden = false;
    const uint16_t causes = active_conditions(card, u, &sudden);
    if (causes != 0 || soft_limit_reached(card, u, t)) {
        u.causes |= causes;
        u.motion.sudden_stop(t);
        u.sudden = true;
    }
    plan_soft_limits(u, t);
}

void stop(CardState& card, Unit& u, uint16_t cause, bool sudden, double t) {
    if (!u.active) return;
    if (u.in_path) {
        stop_path(card, u, cause, sudden, t);
        return;
    }
    u.causes |= cause;
    if (u.motion.pulsing(t)) {
        if (sudden) {
            u.motion.sudden_stop(t);
            u.sudden = true;
        } else if (!u.stopping) {
            u.motion.dec_stop(t);
            u.stopping = true;
        }
        plan_soft_limits(u, t);
    } else if (u.waiting) {
        u.waiting = false;  // a stop ends the in-position wait
        u.active = false;
    }
}

// Re-checks the axis after anything that may start a stop or end its
// in-position wait: an input taking effect, a mode register, a counter or a
// compare register loaded.
void update(CardState& card, Unit& u, double t) {
    if (!u.active) return;
    if (u.in_path) {
        update_path(card, u, t);
        return;
    }
    // A homing step ends on its input at its level.
    if (u.home.seq.active() && !u.home.found && u.motion.pulsing(t)) {
        const HomeStep& s = u.home.seq.step();
        if (!s.fixed && card.inputs.level(u.index, stop_input(s.input)) == s.level) {
            u.home.found = true;
            if (s.decelerate) {
                u.motion.dec_stop(t);
                u.stopping = true;
            } else {
                u.motion.sudden_stop(t);
                u.sudden = true;
            }
            plan_soft_limits(u, t);
        }
    }
    bool sudden = false;
    const uint16_t causes = active_conditions(card, u, &sudden);
    if (u.motion.pulsing(t)) {
        if (soft_limit_reached(card, u, t)) {
            u.motion.sudden_stop(t);
            u.sudden = true;
        }
        if (causes != 0) stop(card, u, causes, sudden, t);
        plan_soft_limits(u, t);
    } else if (u.waiting) {
        if (causes != 0) {
            stop(card, u, causes, true, t);
        } else if (!bit(u.reg.wr2, WR2_INPOS_ENABLE) ||
                   card.inputs.level(u.index, Input::inpos) == bit(u.reg.wr2, WR2_INPOS_LEVEL)) {
            u.waiting = false;
            u.active = false;
        }
    }
}

// The stop conditions now active for the axis's drive, as RR1 end-cause
// bits; *sudden when one of them stops at once.
uint16_t active_conditions(const CardState& card, const Unit& u, bool* sudden) {
    return conditions(card, u, u.motion.direction(), sudden);
}

// The stop conditions for a motion of the axis in `direction` (+1, -1; 0
// for none of the limits).
uint16_t conditions(const CardState& card, const Unit& u, int direction, bool* sudden) {
    uint16_t c = 0;
    bool s = false;
    for (int n = 0; n < 3; ++n) {
        const auto enable = static_cast<uint16_t>(WR1_STOP0_ENABLE << (2 * n));
        const auto level = static_cast<uint16_t>(WR1_STOP0_LEVEL << (2 * n));
        if (bit(u.reg.wr1, enable) &&
            card.inputs.level(u.index, stop_input(n)) == bit(u.reg.wr1, level)) {
            c |= static_cast<uint16_t>(RR1_END_STOP0 << n);
        }
    }
    const bool limit_sudden = !bit(u.reg.wr2, WR2_LMT_DEC_STOP);
    if (direction > 0 &&
        card.inputs.level(u.index, Input::lmt_plus) == bit(u.reg.wr2, WR2_LMT_PLUS_LEVEL)) {
        c |= RR1_END_LMT_PLUS;
        s = s || limit_sudden;
    }
    if (direction < 0 &&
        card.inputs.level(u.index, Input::lmt_minus) == bit(u.reg.wr2, WR2_LMT_MINUS_LEVEL)) {
        c |= RR1_END_LMT_MINUS;
        s = s || limit_sudden;
    }
    if (bit(u.reg.wr2, WR2_ALARM_ENABLE) &&
        card.inputs.level(u.index, Input::alarm) == bit(u.reg.wr2, WR2_ALARM_LEVEL)) {
        c |= RR1_END_ALARM;
        s = true;
    }
    if (!card.inputs.level(u.index, Input::emg)) {
        c |= RR1_END_EMG;
        s = true;
    }
    *sudden = s;
    return c;
}

bool soft_limit_reached(const CardState& card, const Unit& u, double t) {
    return soft_limit(u, u.motion.direction()).reached(position(card, u, compared(u), t));
}

// When the drive, as it now runs, reaches its soft limit: the pulse that
// brings the compared position to COMP1 moving plus, or to COMP2 moving
// minus.
void plan_soft_limits(Unit& u, double t) {
    u.soft[0].t = u.soft[1].t = INF;
    if (!u.motion.pulsing(t)) return;
    const SoftLimit l = soft_limit(u, u.motion.direction());
    if (!l.enabled() || l.always()) return;  // always: stopped at the drive's start
    const int i = u.motion.direction() > 0 ? 0 : 1;
    u.soft[i].t =
        u.motion.time_until(u.counters, compared(u), t, l.threshold(), l.want(), &u.soft[i].n);
}

void soft_limit_due(Unit& u, int i) {
    u.soft[i].t = INF;
    const double end = u.motion.end_time();
    u.motion.stop_at_pulse(u.soft[i].n);
    if (u.motion.end_time() < end) u.sudden = true;
}

// The pulse output is over: the drive ends, or with the in-position wait
// enabled it ends once INPOS is at its level. A sudden stop does not wait,
// and neither does a drive with a stop condition active, which would end
// the wait at once. A homing step goes on to the next step.
void drive_ended(CardState& card, Unit& u, double t) {
    u.end_pending = false;
    u.stopping = false;
    u.soft[0].t = u.soft[1].t = INF;
    bool sudden = false;
    const uint16_t causes = active_conditions(card, u, &sudden);
    u.causes |= causes;
    if (u.home.seq.active()) {
        // A step is done when it found its input, or as a fixed drive
        // when it output its count, with no other stop on the way (a stop
        // command that arrives while it comes down on its input among
        // them); anything else ends the sequence. The step's own input,
        // also set up as a stop condition, does not count as another.
        const HomeStep& step = u.home.seq.step();
        const uint16_t own = step.fixed ? 0 : static_cast<uint16_t>(RR1_END_STOP0 << step.input);
        const bool done = (u.causes & ~own) == 0 && (u.home.found || (step.fixed && !u.sudden));
        const bool limit = (u.causes & (RR1_END_LMT_PLUS | RR1_END_LMT_MINUS)) != 0;
        if (!done) {
            home_finish(card, u, limit, !limit, t);
        } else if (u.home.seq.advance()) {
            home_step(card, u, t);
        } else {
            home_finish(card, u, false, false, t);
        }
        return;
    }
    if (!u.sudden && causes == 0 && bit(u.reg.wr2, WR2_INPOS_ENABLE) &&
        card.inputs.level(u.index, Input::inpos) != bit(u.reg.wr2, WR2_INPOS_LEVEL)) {
        u.waiting = true;
    } else {
        u.active = false;
    }
}

void home_start(CardState& card, Unit& u, double t) {
    if (u.active) return;  // ignored while the axis drives
    if (!u.home.seq.start(u.reg.wr1, static_cast<uint16_t>(u.reg.ext >> 16))) return;
    home_step(card, u, t);
}

// Starts the current homing step; a step whose input is already at its
// level is done at once.
void home_step(CardState& card, Unit& u, double t) {
    while (u.home.seq.active()) {
        const HomeStep& s = u.home.seq.step();
        if (s.fixed || card.inputs.level(u.index, stop_input(s.input)) != s.level) break;
        u.home.seq.advance();
    }
    if (!u.home.seq.active()) {
        home_finish(card, u, false, false, t);
        return;
    }
    const HomeStep& s = u.home.seq.step();
    u.home.found = false;
    Rates r = rates(u);
    int dir = s.dir;
    Drive d;
    if (s.fixed) {
        // The loaded count, its sign turning the step's direction.
        const bool negative = static_cast<int32_t>(u.reg.pulses) < 0;
        if (negative) dir = -dir;
        d = fixed_drive(u, r, negative ? 0u - u.reg.pulses : u.reg.pulses);
    } else {
        if (s.home_speed) r.start = r.speed = u.reg.home_config * multiplier(u.reg.range);
        d = Drive::continuous(r);
    }
    start_drive(card, u, d, dir, t);
}

void home_finish(CardState& card, Unit& u, bool limit, bool aborted, double t) {
    const bool clear = u.home.seq.finish(limit, aborted);
    u.home.error = u.home.seq.error();
    u.home.limit = u.home.seq.limit_error();
    u.active = false;
    if (clear) {
        load(card, u, Counter::command, t, 0);
        load(card, u, Counter::actual, t, 0);
        check_compare(card, u, t);
    }
}

// A raw level changed at t: each axis that sees it takes it, at once or
// after its filter time.
void apply_raw(CardState& card, int axis, Input in, bool level, double t) {
    const unsigned changed = card.inputs.set_raw(axis, in, level, t);
    for (Unit& u : card.units) {
        if ((changed & (1u << u.index)) != 0) refilter(card, u, in, t);
    }
}

void take_filtered(CardState& card, Unit& u, Input in, double t) {
    const bool before = card.inputs.level(u.index, in);
    card.inputs.take(u.index, static_cast<int>(in));
    update(card, u, t);
    took_level(card, u, in, before, t);
}

void refilter(CardState& card, Unit& u, Input in, double t) {
    if (!card.inputs.refilter(u.index, in, u.reg.ext, t)) return;
    update(card, u, t);
    took_level(card, u, in, !card.inputs.level(u.index, in), t);
}

// Manual mode, continuous: one pulse per count, at once, up to a stop
// condition in the way: an input, or the pulse that reaches a soft limit.
void handwheel_pulses(CardState& card, Unit& u, int dir, uint64_t count, double t) {
    bool sudden = false;
    uint64_t n = conditions(card, u, dir, &sudden) != 0 ? 0 : count;
    const Counter c = compared(u);
    const auto p = static_cast<uint32_t>(position(card, u, c, t));
    n = std::min(n, soft_limit(u, dir).steps_until(p, u.counters.step(c) * dir));
    const auto moved = static_cast<uint32_t>(n);
    const auto cmd = static_cast<uint32_t>(position(card, u, Counter::command, t));
    const auto act = static_cast<uint32_t>(position(card, u, Counter::actual, t));
    const bool act_minus = (dir < 0) != u.counters.reversed();
    load(card, u, Counter::command, t, static_cast<int32_t>(dir > 0 ? cmd + moved : cmd - moved));
    load(card, u, Counter::actual, t, static_cast<int32_t>(act_minus ? act - moved : act + moved));
    check_compare(card, u, t);
}

}  // namespace kmc::sim
