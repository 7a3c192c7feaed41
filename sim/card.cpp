#include "sim/card.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "core/card_facts.h"
#include "sim/soft_limit.h"

namespace kmc::sim {
namespace {

constexpr uint16_t READ_MAX = 0xFFFF;

bool bit(uint32_t value, uint32_t mask) {
    return (value & mask) != 0;
}

template <class U>
SoftLimit soft_limit(const U& u, int dir) {
    return SoftLimit(u.wr2, u.comp1, u.comp2, dir);
}

}  // namespace

// Power-on: every input high (EMG released), then the reset state.
void Card::power_on() {
    *this = Card{};
    inputs_.power_on();
    reset();
}

// The reset word: every axis stops at once and every register, parameter,
// counter, sync word and output returns to 0, except the range. The inputs
// are the outside world's and keep their levels; with the filters off, every
// axis sees them as they are.
void Card::reset() {
    for (int i = 0; i < CARD_AXES; ++i) {
        Unit& u = units_[i];
        u = Unit{};
        u.index = i;
        u.range = RANGE_MAX;
        u.soft_t[0] = u.soft_t[1] = INF;
        u.cmp_t[0] = u.cmp_t[1] = INF;
    }
    inputs_.reset();
    addressed_mask_ = 0;
    wr4_ = wr5_ = wr6_ = wr7_ = 0;
    rr6_ = rr7_ = 0;
    inp_dec_ = false;
    path_ = PathControl{};  // the path with its stop plan and stepping mode
    path_.stop_t = INF;
    sync_.reset();
    schedule();
}

// ---------------------------------------------------------------------------
// Register window
// ---------------------------------------------------------------------------

uint16_t Card::read(uint16_t offset, Time now) {
    const double t = time_to_seconds(now);
    advance(t);
    now_ = t;
    const Unit* u = addressed();
    switch (offset) {
    case RR0.offset:
        return rr0();
    case RR1.offset:
        return u != nullptr ? rr1(*u, t) : 0;
    case RR2.offset:
        return u != nullptr ? rr2(*u, t) : 0;
    case RR3.offset:
        return u != nullptr ? sync_.rr3(u->index + 1) : 0;
    case RR4.offset:
        return static_cast<uint16_t>(input_byte(units_[0]) | input_byte(units_[1])
                                                                 << RR45_AXIS_BYTE_SHIFT);
    case RR5.offset:
        return static_cast<uint16_t>(input_byte(units_[2]) | input_byte(units_[3])
                                                                 << RR45_AXIS_BYTE_SHIFT);
    case RR6.offset:
        return rr6_;
    case RR7.offset:
        return rr7_;
    default:  // between two registers
        return READ_MAX;
    }
}

void Card::write(uint16_t offset, uint16_t value, Time now) {
    const double t = time_to_seconds(now);
    advance(t);
    now_ = t;
    bool changed = true;
    switch (offset) {
    case WR0.offset:
        changed = command(value, t);
        break;
    case WR1.offset:
    case WR2.offset:
    case WR3.offset:
        for (Unit& u : units_) {
            if (!bit(addressed_mask_, 1u << u.index)) continue;
            if (offset == WR1.offset) {
                u.wr1 = value;
            } else if (offset == WR2.offset) {
                set_actual_reversed(u, t, bit(value, WR2_COUNT_REVERSE));
                u.wr2 = value;
            } else {
                u.wr3 = value;
            }
            update(u, t);
            if (offset == WR2.offset) check_compare(u, t);  // the compared counter may change
        }
        break;
    case WR4.offset:
        wr4_ = value;
        changed = false;
        break;
    case WR5.offset:
        wr5_ = value;
        // Clearing the interpolation mode ends a stepped path.
        changed = value == WR5_OFF && path_.on && path_.run.stepped();
        if (changed) path_.run.sudden_stop(t);
        break;
    case WR6.offset:
        wr6_ = value;
        changed = false;
        break;
    case WR7.offset:
        wr7_ = value;
        changed = false;
        break;
    default:  // between two registers
        changed = false;
        break;
    }
    // Events that the write brought forward to now are carried out now.
    if (changed) {
        schedule();
        advance(t);
    }
}

Card::Unit* Card::addressed() {
    for (Unit& u : units_) {
        if (bit(addressed_mask_, 1u << u.index)) return &u;
    }
    return nullptr;
}

uint16_t Card::rr0() const {
    uint16_t r = 0;
    for (const Unit& u : units_) {
        if (u.active) r |= static_cast<uint16_t>(1u << (RR0_DRIVE_SHIFT + u.index));
        if (u.home_error) r |= static_cast<uint16_t>(1u << (RR0_HOME_SHIFT + u.index));
    }
    if (path_.on) r |= RR0_INP_BUSY;
    if (path_.on && path_.run.stepped()) r |= RR0_INP_STEP_WAIT;
    return r;
}

Counter Card::compared(const Unit& u) const {
    return bit(u.wr2, WR2_COMP_ACTUAL) ? Counter::actual : Counter::command;
}

uint16_t Card::rr1(const Unit& u, double t) const {
    uint16_t r = u.causes;
    const int32_t pos = position(u, compared(u), t);
    if (pos >= u.comp1) r |= RR1_COMP1;
    if (pos < u.comp2) r |= RR1_COMP2;
    if (u.active && moving(u, t)) {
        const Kinematics k = kinematics(u, t);
        switch (k.motion) {
        case Motion::accelerating:
            r |= RR1_ACCELERATING;
            break;
        case Motion::constant:
            r |= RR1_CONSTANT;
            break;
        case Motion::decelerating:
            r |= RR1_DECELERATING;
            break;
        }
        switch (k.curve) {
        case Curve::rising:
            r |= RR1_ACC_RISING;
            break;
        case Curve::constant:
            r |= RR1_ACC_CONSTANT;
            break;
        case Curve::falling:
            r |= RR1_ACC_FALLING;
            break;
        case Curve::none:
            break;
        }
    } else if (u.active) {
        r |= RR1_CONSTANT;  // the in-position wait, at standstill
    }
    return r;
}

uint16_t Card::rr2(const Unit& u, double t) const {
    uint16_t r = 0;
    const int32_t pos = position(u, compared(u), t);
    if (soft_limit(u, +1).reached(pos)) r |= RR2_SLMT_PLUS;
    if (soft_limit(u, -1).reached(pos)) r |= RR2_SLMT_MINUS;
    if (inputs_.level(u.index, Input::lmt_minus)) r |= RR2_LMT_MINUS;
    if (inputs_.level(u.index, Input::lmt_plus)) r |= RR2_LMT_PLUS;
    if (inputs_.level(u.index, Input::alarm)) r |= RR2_ALARM;
    if (inputs_.level(u.index, Input::emg)) r |= RR2_EMG;
    if (inputs_.level(u.index, Input::inpos)) r |= RR2_INPOS;
    if (u.home_limit) r |= RR2_HOME_LIMIT_ERROR;
    return r;
}

uint16_t Card::input_byte(const Unit& u) const {
    uint16_t r = 0;
    for (int n = 0; n < 3; ++n) {
        if (inputs_.level(u.index, stop_input(n))) r |= static_cast<uint16_t>(kmc::IN_STOP0 << n);
    }
    if (inputs_.level(u.index, Input::in3)) r |= kmc::IN_IN3;
    if (inputs_.level(u.index, Input::in4)) r |= kmc::IN_IN4;
    if (inputs_.level(u.index, Input::in5)) r |= kmc::IN_IN5;
    if (inputs_.level(u.index, Input::in6)) r |= kmc::IN_IN6;
    if (inputs_.level(u.index, Input::trig)) r |= kmc::IN_TRIG;
    return r;
}

Outputs Card::outputs(Time /*now*/) {
    Outputs o{wr4_, 0};
    for (const Unit& u : units_) {
        const auto lines = static_cast<uint32_t>((u.wr3 & WR3_OUTPUT_MASK) >> WR3_OUTPUT_SHIFT);
        o.axis_bits |= static_cast<int32_t>(lines << (4 * u.index));
    }
    return o;
}

// ---------------------------------------------------------------------------
// Drives and stops
// ---------------------------------------------------------------------------

Rates Card::rates(const Unit& u) const {
    return card_rates(AxisParams{u.range, u.start, u.speed, u.acc, u.dec, u.acac,
                                 bit(u.wr3, WR3_S_CURVE), bit(u.wr3, WR3_OWN_DEC)});
}

Drive Card::fixed_drive(const Unit& u, const Rates& r, uint64_t count) const {
    return Drive::fixed(r, count, bit(u.wr3, WR3_MANUAL_DEC), u.dec_pos);
}

void Card::start(Unit& u, bool fixed, int direction, double t) {
    if (u.active) return;  // a drive command to a driving axis is ignored
    const Rates r = rates(u);
    start_drive(u, fixed ? fixed_drive(u, r, u.pulses) : Drive::continuous(r), direction, t);
}

void Card::start_drive(Unit& u, const Drive& d, int direction, double t) {
    u.cmp_held[0] = u.cmp_held[1] = false;  // pulses count from this drive's start
    u.causes = 0;
    u.sudden = false;
    u.stopping = false;
    u.waiting = false;
    u.motion.start(t, direction, d);
    u.active = true;
    u.end_pending = true;
    // A drive that starts into a stop condition ends at once with its cause.
    bool sudden = false;
    const uint16_t causes = active_conditions(u, &sudden);
    if (causes != 0 || soft_limit_reached(u, t)) {
        u.causes |= causes;
        u.motion.sudden_stop(t);
        u.sudden = true;
    }
    plan_soft_limits(u, t);
}

void Card::stop(Unit& u, uint16_t cause, bool sudden, double t) {
    if (!u.active) return;
    if (u.in_path) {
        stop_path(u, cause, sudden, t);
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
void Card::update(Unit& u, double t) {
    if (!u.active) return;
    if (u.in_path) {
        update_path(u, t);
        return;
    }
    // A homing step ends on its input at its level.
    if (u.homing.active() && !u.home_found && u.motion.pulsing(t)) {
        const HomeStep& s = u.homing.step();
        if (!s.fixed && inputs_.level(u.index, stop_input(s.input)) == s.level) {
            u.home_found = true;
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
    const uint16_t causes = active_conditions(u, &sudden);
    if (u.motion.pulsing(t)) {
        if (soft_limit_reached(u, t)) {
            u.motion.sudden_stop(t);
            u.sudden = true;
        }
        if (causes != 0) stop(u, causes, sudden, t);
        plan_soft_limits(u, t);
    } else if (u.waiting) {
        if (causes != 0) {
            stop(u, causes, true, t);
        } else if (!bit(u.wr2, WR2_INPOS_ENABLE) ||
                   inputs_.level(u.index, Input::inpos) == bit(u.wr2, WR2_INPOS_LEVEL)) {
            u.waiting = false;
            u.active = false;
        }
    }
}

// The stop conditions now active for the axis's drive, as RR1 end-cause
// bits; *sudden when one of them stops at once.
uint16_t Card::active_conditions(const Unit& u, bool* sudden) const {
    return conditions(u, u.motion.direction(), sudden);
}

// The stop conditions for a motion of the axis in `direction` (+1, -1; 0
// for none of the limits).
uint16_t Card::conditions(const Unit& u, int direction, bool* sudden) const {
    uint16_t c = 0;
    bool s = false;
    for (int n = 0; n < 3; ++n) {
        const auto enable = static_cast<uint16_t>(WR1_STOP0_ENABLE << (2 * n));
        const auto level = static_cast<uint16_t>(WR1_STOP0_LEVEL << (2 * n));
        if (bit(u.wr1, enable) && inputs_.level(u.index, stop_input(n)) == bit(u.wr1, level)) {
            c |= static_cast<uint16_t>(RR1_END_STOP0 << n);
        }
    }
    const bool limit_sudden = !bit(u.wr2, WR2_LMT_DEC_STOP);
    if (direction > 0 &&
        inputs_.level(u.index, Input::lmt_plus) == bit(u.wr2, WR2_LMT_PLUS_LEVEL)) {
        c |= RR1_END_LMT_PLUS;
        s = s || limit_sudden;
    }
    if (direction < 0 &&
        inputs_.level(u.index, Input::lmt_minus) == bit(u.wr2, WR2_LMT_MINUS_LEVEL)) {
        c |= RR1_END_LMT_MINUS;
        s = s || limit_sudden;
    }
    if (bit(u.wr2, WR2_ALARM_ENABLE) &&
        inputs_.level(u.index, Input::alarm) == bit(u.wr2, WR2_ALARM_LEVEL)) {
        c |= RR1_END_ALARM;
        s = true;
    }
    if (!inputs_.level(u.index, Input::emg)) {
        c |= RR1_END_EMG;
        s = true;
    }
    *sudden = s;
    return c;
}

bool Card::soft_limit_reached(const Unit& u, double t) const {
    return soft_limit(u, u.motion.direction()).reached(position(u, compared(u), t));
}

// When the drive, as it now runs, reaches its soft limit: the pulse that
// brings the compared position to COMP1 moving plus, or to COMP2 moving
// minus.
void Card::plan_soft_limits(Unit& u, double t) {
    u.soft_t[0] = u.soft_t[1] = INF;
    if (!u.motion.pulsing(t)) return;
    const SoftLimit l = soft_limit(u, u.motion.direction());
    if (!l.enabled() || l.always()) return;  // always: stopped at the drive's start
    const int i = u.motion.direction() > 0 ? 0 : 1;
    u.soft_t[i] = u.motion.time_until(compared(u), t, l.threshold(), l.want(), &u.soft_n[i]);
}

// The pulse output is over: the drive ends, or with the in-position wait
// enabled it ends once INPOS is at its level. A sudden stop does not wait,
// and neither does a drive with a stop condition active, which would end
// the wait at once. A homing step goes on to the next step.
void Card::drive_ended(Unit& u, double t) {
    u.end_pending = false;
    u.stopping = false;
    u.soft_t[0] = u.soft_t[1] = INF;
    bool sudden = false;
    const uint16_t causes = active_conditions(u, &sudden);
    u.causes |= causes;
    if (u.homing.active()) {
        // A step is done when it found its input, or as a fixed drive
        // when it output its count, with no other stop on the way (a stop
        // command that arrives while it comes down on its input among
        // them); anything else ends the sequence. The step's own input,
        // also set up as a stop condition, does not count as another.
        const HomeStep& step = u.homing.step();
        const uint16_t own = step.fixed ? 0 : static_cast<uint16_t>(RR1_END_STOP0 << step.input);
        const bool done = (u.causes & ~own) == 0 && (u.home_found || (step.fixed && !u.sudden));
        const bool limit = (u.causes & (RR1_END_LMT_PLUS | RR1_END_LMT_MINUS)) != 0;
        if (!done) {
            home_finish(u, limit, !limit, t);
        } else if (u.homing.advance()) {
            home_step(u, t);
        } else {
            home_finish(u, false, false, t);
        }
        return;
    }
    if (!u.sudden && causes == 0 && bit(u.wr2, WR2_INPOS_ENABLE) &&
        inputs_.level(u.index, Input::inpos) != bit(u.wr2, WR2_INPOS_LEVEL)) {
        u.waiting = true;
    } else {
        u.active = false;
    }
}

// ---------------------------------------------------------------------------
// Inputs and filters
// ---------------------------------------------------------------------------

bool Card::set_input(int axis, int input, bool level, Time at, Time now) {
    const double t = time_to_seconds(now);
    advance(t);
    now_ = t;
    const auto in = static_cast<Input>(input);
    const int index = in == Input::emg ? 0 : axis - 1;  // EMG: the card's
    if (at > now) {
        if (!inputs_.schedule(index, in, level, time_to_seconds(at))) return false;
        schedule();
        return true;
    }
    apply_raw(index, in, level, t);
    schedule();
    advance(t);
    return true;
}

void Card::set_actual_pos(int axis, int32_t value, Time now) {
    const double t = time_to_seconds(now);
    advance(t);
    now_ = t;
    Unit& u = units_[axis - 1];
    load(u, Counter::actual, t, value);
    update(u, t);
    check_compare(u, t);
    schedule();
    advance(t);
}

kmcsim_axis Card::axis_state(int axis, Time now) {
    const double t = time_to_seconds(now);
    advance(t);
    now_ = t;
    const Unit& u = units_[axis - 1];
    kmcsim_axis r{};
    r.command_pos = position(u, Counter::command, t);
    r.actual_pos = position(u, Counter::actual, t);
    if (u.in_path) {
        r.speed = path_.run.axis_speed(path_.run.index_of(u.index), t);
    } else {
        r.speed = u.motion.pulsing(t) ? u.motion.direction() * u.motion.at(t).v : 0.0;
    }
    r.driving = u.active ? 1 : 0;
    r.rr1 = rr1(u, t);
    r.rr2 = rr2(u, t);
    return r;
}

// A raw level changed at t: each axis that sees it takes it, at once or
// after its filter time.
void Card::apply_raw(int axis, Input in, bool level, double t) {
    const unsigned changed = inputs_.set_raw(axis, in, level, t);
    for (Unit& u : units_) {
        if ((changed & (1u << u.index)) != 0) refilter(u, in, t);
    }
}

void Card::refilter(Unit& u, Input in, double t) {
    if (!inputs_.refilter(u.index, in, u.ext, t)) return;
    update(u, t);
    took_level(u, in, !inputs_.level(u.index, in), t);
}

// ---------------------------------------------------------------------------
// Counters: an axis's own drive, or the interpolation it belongs to
// ---------------------------------------------------------------------------

int32_t Card::position(const Unit& u, Counter c, double t) const {
    if (u.in_path) return path_.run.position(path_.run.index_of(u.index), c, t);
    return u.motion.position(c, t);
}

void Card::load(Unit& u, Counter c, double t, int32_t value) {
    if (u.in_path) {
        path_.run.load(path_.run.index_of(u.index), c, t, value);
    } else {
        u.motion.load(c, t, value);
    }
}

// The direction of the actual count holds for the axis's own drives and,
// while it belongs to a path, for the path's steps; the path hands its
// counters back to the axis when it ends.
void Card::set_actual_reversed(Unit& u, double t, bool reversed) {
    if (u.in_path) path_.run.set_actual_reversed(path_.run.index_of(u.index), t, reversed);
    u.motion.set_actual_reversed(t, reversed);
}

bool Card::moving(const Unit& u, double t) const {
    if (u.in_path) return path_.run.running(t) && !path_.run.stepped();
    return u.motion.pulsing(t);
}

Kinematics Card::kinematics(const Unit& u, double t) const {
    return u.in_path ? path_.run.at(t) : u.motion.at(t);
}

// The counter of an axis's own drive on its pulse k, from its value at t:
// the pulse a comparator changed on, even where the time of that pulse
// rounds to the one before.
int32_t Card::position_at_pulse(const Unit& u, Counter c, uint64_t k, double t) const {
    const uint64_t now = u.motion.pulses(t);
    const bool minus =
        (u.motion.direction() < 0) != (c == Counter::actual && u.motion.actual_reversed());
    const auto moved = static_cast<uint32_t>(k - now);
    const auto p = static_cast<uint32_t>(u.motion.position(c, t));
    return static_cast<int32_t>(minus ? p - moved : p + moved);
}

int Card::path_lead() const {
    const PathGroup& g = path_.run.group();
    int lead = g.axis[0];
    for (int i = 1; i < g.axes; ++i) lead = std::min(lead, g.axis[i]);
    return lead;
}

// ---------------------------------------------------------------------------
// Interpolation
// ---------------------------------------------------------------------------

// Starts the path that WR5 and the group's registers describe: the axes of
// WR5's fields, the end points in their pulse registers (and for an arc the
// centre in those of its two axes), the profile of the lowest-numbered axis.
void Card::start_path(uint8_t code, double t) {
    if (path_.on) return;  // one interpolation at a time
    const int n = code == CMD_LINE3 ? 3 : 2;
    PathGroup g;
    g.axes = n;
    unsigned seen = 0;
    for (int i = 0; i < n; ++i) {
        g.axis[i] = (wr5_ >> (WR5_AXIS_FIELD_WIDTH * static_cast<unsigned>(i))) & 3;
        if (bit(seen, 1u << g.axis[i]) || units_[g.axis[i]].active) return;
        seen |= 1u << g.axis[i];
    }
    int32_t end[PATH_MAX_AXES] = {};
    for (int i = 0; i < n; ++i) end[i] = static_cast<int32_t>(units_[g.axis[i]].pulses);
    const bool arc = code == CMD_CW_ARC || code == CMD_CCW_ARC;
    const Path p = arc ? Path::arc(code == CMD_CW_ARC, end[0], end[1], units_[g.axis[0]].center,
                                   units_[g.axis[1]].center)
                       : Path::line(n, end);

    // Step weights and the lead axis's profile in phase per second: a step
    // of k axes runs at the multiplier of the k-th lowest range with
    // constant vector speed, at the lead axis's multiplier otherwise.
    int lead = g.axis[0];
    for (int i = 1; i < n; ++i) lead = std::min(lead, g.axis[i]);
    const Unit& l = units_[lead];
    const bool vector = bit(wr5_, WR5_CONSTANT_VECTOR);
    int32_t ranges[PATH_MAX_AXES] = {};
    int32_t lowest = INT32_MAX;
    for (int i = 0; i < n; ++i) {
        ranges[i] = units_[g.axis[i]].range;
        lowest = std::min(lowest, ranges[i]);
    }
    uint64_t w[PATH_MAX_AXES], unit;
    path_weights(vector, n, ranges, w, &unit);
    Rates r = rates(l);
    const double f =
        vector ? static_cast<double>(unit) * multiplier(lowest) / multiplier(l.range) : 1.0;
    r.start *= f;
    r.speed *= f;
    r.acc *= f;
    r.dec *= f;
    r.jerk *= f;

    const bool stepped = bit(wr5_, WR5_STEP_BY_COMMAND) || bit(wr5_, WR5_STEP_BY_SIGNAL);
    path_.by_signal = !bit(wr5_, WR5_STEP_BY_COMMAND);
    Drive d;
    if (!stepped) {
        const uint64_t total = p.cost(p.steps(), w);
        if (inp_dec_) {
            // Manual deceleration: from the phase of the last dec_pos steps.
            const uint64_t last = std::min<uint64_t>(l.dec_pos, p.steps());
            d = Drive::fixed(r, total, bit(l.wr3, WR3_MANUAL_DEC),
                             total - p.cost(p.steps() - last, w));
        } else {
            d = Drive::continuous(r);  // at speed to the last step
            d.stop_at_pulse(total);
        }
    }
    int32_t cmd[PATH_MAX_AXES] = {}, act[PATH_MAX_AXES] = {};
    bool rev[PATH_MAX_AXES] = {};
    for (int i = 0; i < n; ++i) {
        const Unit& u = units_[g.axis[i]];
        cmd[i] = u.motion.command_pos(t);
        act[i] = u.motion.actual_pos(t);
        rev[i] = u.motion.actual_reversed();
    }
    path_.run.start(t, p, g, w, d, stepped, cmd, act, rev);
    path_.on = true;
    path_.stopping = false;
    for (int i = 0; i < n; ++i) {
        Unit& u = units_[g.axis[i]];
        u.causes = 0;
        u.sudden = u.stopping = u.waiting = u.end_pending = false;
        u.soft_t[0] = u.soft_t[1] = INF;
        u.active = true;
        u.in_path = true;
        u.cmp_held[0] = u.cmp_held[1] = false;
    }
    // A path that starts into a stop condition ends at once with its cause.
    for (int i = 0; i < n; ++i) update_path(units_[g.axis[i]], t);
}

// A stop of any axis of the group stops the whole path.
void Card::stop_path(Unit& u, uint16_t cause, bool sudden, double t) {
    u.causes |= cause;
    if (!path_.run.running(t)) return;
    if (sudden) {
        path_.run.sudden_stop(t);
    } else if (!path_.stopping) {
        path_.run.dec_stop(t);
        path_.stopping = true;
    }
}

// Inputs that stop a motion whatever its direction; the limits, which
// depend on the direction of each step, are planned by plan_path.
void Card::update_path(Unit& u, double t) {
    bool sudden = false;
    const uint16_t causes = conditions(u, 0, &sudden);
    if (causes != 0) stop_path(u, causes, sudden, t);
}

// The path's next stop on a limit: the step that reaches a soft limit, or
// the next step into an active limit or beyond a soft limit.
void Card::plan_path(double t) {
    path_.stop_t = INF;
    if (!path_.on || path_.run.stepped() || !path_.run.running(t)) return;
    const PathGroup& g = path_.run.group();
    bool any = false;  // nothing to plan without a soft limit or an active limit
    for (int i = 0; i < g.axes; ++i) {
        const Unit& u = units_[g.axis[i]];
        any = any || bit(u.wr2, WR2_SLMT_PLUS | WR2_SLMT_MINUS) ||
              inputs_.level(u.index, Input::lmt_plus) == bit(u.wr2, WR2_LMT_PLUS_LEVEL) ||
              inputs_.level(u.index, Input::lmt_minus) == bit(u.wr2, WR2_LMT_MINUS_LEVEL);
    }
    if (!any) return;
    const uint64_t from = path_.run.steps(t);
    auto consider = [&](double at, PathStop kind, uint64_t step, uint16_t cause, int axis) {
        if (at < path_.stop_t) {
            path_.stop_t = at;
            path_.stop_kind = kind;
            path_.stop_step = step;
            path_.stop_cause = cause;
            path_.stop_axis = axis;
        }
    };
    for (int i = 0; i < g.axes; ++i) {
        const Unit& u = units_[g.axis[i]];
        const Counter c = compared(u);
        const int32_t pos = path_.run.position(i, c, t);
        uint64_t j = 0;
        for (const int dir : {+1, -1}) {
            const SoftLimit l = soft_limit(u, dir);
            if (!l.enabled()) continue;
            if (l.reached(pos)) {  // the next step on the way out is not taken
                const double at = path_.run.time_of_move(i, dir, from, &j);
                consider(at, PathStop::before_step, j, 0, u.index);
            } else {
                const double at = path_.run.time_until(i, c, l.threshold(), l.want(), from, &j);
                consider(at, PathStop::at_step, j, 0, u.index);
            }
        }
        if (path_.stopping) continue;  // already on its way down
        const PathStop limit =
            bit(u.wr2, WR2_LMT_DEC_STOP) ? PathStop::decelerate : PathStop::before_step;
        if (inputs_.level(u.index, Input::lmt_plus) == bit(u.wr2, WR2_LMT_PLUS_LEVEL)) {
            const double at = path_.run.time_of_move(i, +1, from, &j);
            consider(at, limit, j, RR1_END_LMT_PLUS, u.index);
        }
        if (inputs_.level(u.index, Input::lmt_minus) == bit(u.wr2, WR2_LMT_MINUS_LEVEL)) {
            const double at = path_.run.time_of_move(i, -1, from, &j);
            consider(at, limit, j, RR1_END_LMT_MINUS, u.index);
        }
    }
}

// One step of a stepped path, now; a step into an active limit or beyond a
// soft limit is not taken, and ends the path.
void Card::path_step(double t) {
    if (!path_.run.running(t)) return;
    const uint64_t j = path_.run.steps(t) + 1;
    if (j > path_.run.total_steps()) return;
    const PathGroup& g = path_.run.group();
    for (int i = 0; i < g.axes; ++i) {
        Unit& u = units_[g.axis[i]];
        const int d = path_.run.step_dir(i, j);
        if (d == 0) continue;
        bool sudden = false;
        const uint16_t limits =
            conditions(u, d, &sudden) & static_cast<uint16_t>(RR1_END_LMT_PLUS | RR1_END_LMT_MINUS);
        const int32_t pos = path_.run.position(i, compared(u), t);
        if (limits != 0 || soft_limit(u, d).reached(pos)) {
            u.causes |= limits;
            path_.run.sudden_stop(t);
            return;
        }
    }
    path_.run.step_now(t);
    for (int i = 0; i < g.axes; ++i) check_compare(units_[g.axis[i]], t);
}

// The path is over: its axes keep their counters and are idle.
void Card::path_ended(double t) {
    const PathGroup& g = path_.run.group();
    int32_t cmd[PATH_MAX_AXES] = {}, act[PATH_MAX_AXES] = {};
    for (int i = 0; i < g.axes; ++i) {
        cmd[i] = path_.run.position(i, Counter::command, t);
        act[i] = path_.run.position(i, Counter::actual, t);
    }
    path_.on = false;
    path_.stop_t = INF;
    for (int i = 0; i < g.axes; ++i) {
        Unit& u = units_[g.axis[i]];
        u.in_path = false;
        u.motion.load(Counter::command, t, cmd[i]);
        u.motion.load(Counter::actual, t, act[i]);
        u.active = false;
        u.cmp_held[0] = u.cmp_held[1] = false;
    }
}

void Card::step_signal(Time now) {
    const double t = time_to_seconds(now);
    advance(t);
    now_ = t;
    if (path_.on && path_.run.stepped() && path_.by_signal) path_step(t);
    schedule();
    advance(t);
}

// ---------------------------------------------------------------------------
// Triggers and latch
// ---------------------------------------------------------------------------

// When each comparator output that the axis's sync word watches changes
// next. An output not watched just follows the position.
void Card::plan_compare(Unit& u, double t) {
    const Counter c = compared(u);
    const uint32_t watched = sync_.listens(u.index + 1);
    const uint32_t events[2] = {SYNC_EV_C1_0 | SYNC_EV_C1_1, SYNC_EV_C2_0 | SYNC_EV_C2_1};
    const int32_t value[2] = {u.comp1, u.comp2};
    for (int reg = 0; reg < 2; ++reg) {
        u.cmp_t[reg] = INF;
        if ((watched & events[reg]) == 0) {
            u.cmp[reg] = position(u, c, t) >= value[reg];
            u.cmp_held[reg] = false;
            continue;
        }
        const bool want = !u.cmp[reg];
        if (u.in_path) {
            if (!path_.run.running(t) || path_.run.stepped()) continue;
            uint64_t from = path_.run.steps(t);
            if (u.cmp_held[reg] && u.cmp_since[reg] == path_.run.start_time())
                from = std::max(from, u.cmp_n[reg]);
            u.cmp_t[reg] = path_.run.time_until(path_.run.index_of(u.index), c, value[reg], want,
                                                from, &u.cmp_n[reg]);
        } else if (u.motion.pulsing(t)) {
            uint64_t k = u.motion.pulses(t);
            if (u.cmp_held[reg] && u.cmp_since[reg] == u.motion.start_time())
                k = std::max(k, u.cmp_n[reg]);
            const auto p = static_cast<uint32_t>(position_at_pulse(u, c, k, t));
            const bool minus =
                (u.motion.direction() < 0) != (c == Counter::actual && u.motion.actual_reversed());
            const uint64_t steps = steps_until_at_least(p, minus ? -1 : 1, value[reg], want);
            if (steps == UINT64_MAX) continue;
            u.cmp_n[reg] = k + steps;
            u.cmp_t[reg] = std::max(t, u.motion.pulse_time(k + steps));
        }
    }
}

// After a counter, a compare register or the compared counter changed at
// once: a comparator output that changes is an event like any other.
void Card::check_compare(Unit& u, double t) {
    const int32_t pos = position(u, compared(u), t);
    const bool now[2] = {pos >= u.comp1, pos >= u.comp2};
    for (int reg = 0; reg < 2; ++reg) {
        u.cmp_held[reg] = false;
        if (now[reg] == u.cmp[reg]) continue;
        u.cmp[reg] = now[reg];
        fire(u, compare_event(reg + 1, now[reg]), t, false, 0);
    }
}

// An event of an axis: the sync unit's actions at time t. With `exact`, the
// event is the axis's own pulse or step `at`, and a stop of the axis itself
// ends it there.
void Card::fire(Unit& src, uint32_t events, double t, bool exact, uint64_t at) {
    if ((sync_.listens(src.index + 1) & events) == 0) return;
    int32_t cmd[CARD_AXES] = {}, act[CARD_AXES] = {};
    for (const Unit& v : units_) {
        cmd[v.index] = position(v, Counter::command, t);
        act[v.index] = position(v, Counter::actual, t);
    }
    if (exact) {  // the source's counters on the pulse or step of its event
        const int i = src.index;
        if (src.in_path) {
            const int gi = path_.run.index_of(i);
            cmd[i] = path_.run.position_at_step(gi, Counter::command, at);
            act[i] = path_.run.position_at_step(gi, Counter::actual, at);
        } else {
            cmd[i] = position_at_pulse(src, Counter::command, at, t);
            act[i] = position_at_pulse(src, Counter::actual, at, t);
        }
    }
    const SyncActions a = sync_.fire(src.index + 1, events, cmd, act);
    for (Unit& v : units_) {
        if (!bit(a.stop, 1u << v.index)) continue;
        if (exact && &v == &src) {
            if (v.in_path) {
                path_.run.stop_at_step(at);
            } else {
                v.motion.stop_at_pulse(at);
                v.sudden = true;
            }
        }
        stop(v, RR1_END_COMMAND, true, t);
    }
    for (Unit& v : units_) {
        if (bit(a.start_plus, 1u << v.index)) start(v, true, +1, t);
        if (bit(a.start_minus, 1u << v.index)) start(v, true, -1, t);
    }
}

// An axis has taken a new level of an input: an edge of TRIG is an event.
void Card::took_level(Unit& u, Input in, bool before, double t) {
    if (in != Input::trig || inputs_.level(u.index, in) == before) return;
    fire(u, input_event(inputs_.level(u.index, in)), t, false, 0);
}

// ---------------------------------------------------------------------------
// Homing
// ---------------------------------------------------------------------------

void Card::home_start(Unit& u, double t) {
    if (u.active) return;  // ignored while the axis drives
    if (!u.homing.start(u.wr1, static_cast<uint16_t>(u.ext >> 16))) return;
    home_step(u, t);
}

// Starts the current homing step; a step whose input is already at its
// level is done at once.
void Card::home_step(Unit& u, double t) {
    while (u.homing.active()) {
        const HomeStep& s = u.homing.step();
        if (s.fixed || inputs_.level(u.index, stop_input(s.input)) != s.level) break;
        u.homing.advance();
    }
    if (!u.homing.active()) {
        home_finish(u, false, false, t);
        return;
    }
    const HomeStep& s = u.homing.step();
    u.home_found = false;
    Rates r = rates(u);
    int dir = s.dir;
    Drive d;
    if (s.fixed) {
        // The loaded count, its sign turning the step's direction.
        const bool negative = static_cast<int32_t>(u.pulses) < 0;
        if (negative) dir = -dir;
        d = fixed_drive(u, r, negative ? 0u - u.pulses : u.pulses);
    } else {
        if (s.home_speed) r.start = r.speed = u.home_config * multiplier(u.range);
        d = Drive::continuous(r);
    }
    start_drive(u, d, dir, t);
}

void Card::home_finish(Unit& u, bool limit, bool aborted, double t) {
    const bool clear = u.homing.finish(limit, aborted);
    u.home_error = u.homing.error();
    u.home_limit = u.homing.limit_error();
    u.active = false;
    if (clear) {
        u.motion.load(Counter::command, t, 0);
        u.motion.load(Counter::actual, t, 0);
        check_compare(u, t);
    }
}

// ---------------------------------------------------------------------------
// Manual modes
// ---------------------------------------------------------------------------

void Card::handwheel(int axis, int counts, Time now) {
    const double t = time_to_seconds(now);
    advance(t);
    now_ = t;
    Unit& u = units_[axis - 1];
    const HandwheelAction a =
        kmc::sim::handwheel(u.wr3, !u.active, static_cast<int32_t>(u.pulses), counts);
    if (a.kind == HandwheelAction::fixed_drive) {
        start_drive(u, fixed_drive(u, rates(u), a.count), a.dir, t);
    } else if (a.kind == HandwheelAction::pulses) {
        // One pulse per count, at once, up to a stop condition in the way:
        // an input, or the pulse that reaches a soft limit.
        bool sudden = false;
        uint64_t n = conditions(u, a.dir, &sudden) != 0 ? 0 : a.count;
        const Counter c = compared(u);
        const auto p = static_cast<uint32_t>(u.motion.position(c, t));
        const int step = c == Counter::actual && u.motion.actual_reversed() ? -a.dir : a.dir;
        n = std::min(n, soft_limit(u, a.dir).steps_until(p, step));
        const auto moved = static_cast<uint32_t>(n);
        const auto cmd = static_cast<uint32_t>(u.motion.command_pos(t));
        const auto act = static_cast<uint32_t>(u.motion.actual_pos(t));
        const bool act_minus = (a.dir < 0) != u.motion.actual_reversed();
        u.motion.load(Counter::command, t,
                      static_cast<int32_t>(a.dir > 0 ? cmd + moved : cmd - moved));
        u.motion.load(Counter::actual, t,
                      static_cast<int32_t>(act_minus ? act - moved : act + moved));
        check_compare(u, t);
    }
    schedule();
    advance(t);
}

}  // namespace kmc::sim
