#include "sim/card.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "core/registers.h"

namespace kmc::sim {
namespace {

constexpr int32_t RESET_RANGE = 8000000;
constexpr double FILTER_UNIT = 2e-6;  // filter time of code c: 2 us x 4^c
constexpr uint16_t AXIS_BITS = 0x0F00;
constexpr uint16_t READ_MAX = 0xFFFF;
constexpr double ACC_UNIT = 125.0;

bool bit(uint32_t value, uint32_t mask) {
    return (value & mask) != 0;
}

// The filter group of each input (extended configuration low word).
uint16_t filter_group(Input in) {
    switch (in) {
    case Input::lmt_plus:
    case Input::lmt_minus:
    case Input::alarm:
    case Input::emg:
        return EXT_LO_FILTER_GROUP1;
    case Input::stop0:
    case Input::stop1:
    case Input::stop2:
        return EXT_LO_FILTER_GROUP2;
    case Input::inpos:
    case Input::in3:
    case Input::in4:
    case Input::in5:
    case Input::in6:
        return EXT_LO_FILTER_GROUP3;
    case Input::trig:
        return EXT_LO_FILTER_GROUP4;
    default:
        return 0;
    }
}

// The codes of the card's command table.
bool known(uint8_t code) {
    switch (code) {
    case CMD_RANGE:
    case CMD_ACAC:
    case CMD_ACC:
    case CMD_DEC:
    case CMD_STARTV:
    case CMD_SPEED:
    case CMD_PULSES:
    case CMD_DEC_POS:
    case CMD_CENTER:
    case CMD_COMMAND_POS:
    case CMD_ACTUAL_POS:
    case CMD_COMP1:
    case CMD_COMP2:
    case CMD_SELECT:
    case CMD_READ_COMMAND_POS:
    case CMD_READ_ACTUAL_POS:
    case CMD_READ_SPEED:
    case CMD_READ_AD:
    case CMD_READ_LOCK_POS:
    case CMD_PMOVE_PLUS:
    case CMD_PMOVE_MINUS:
    case CMD_CONTINUE_PLUS:
    case CMD_CONTINUE_MINUS:
    case CMD_CLEAR_HOME_ERROR:
    case CMD_DEC_STOP:
    case CMD_SUDDEN_STOP:
    case CMD_LINE2:
    case CMD_LINE3:
    case CMD_CW_ARC:
    case CMD_CCW_ARC:
    case CMD_STEP:
    case CMD_INP_DEC_ENABLE:
    case CMD_INP_DEC_DISABLE:
    case CMD_EXT_CONFIG:
    case CMD_HOME_CONFIG:
    case CMD_HOME:
    case CMD_SYNC_CONFIG:
    case CMD_READ_SYNC_STATUS:
        return true;
    default:
        return false;
    }
}

uint16_t rounded_unit(double value, double unit) {
    const double q = std::round(std::fabs(value) / unit);
    return q < READ_MAX ? static_cast<uint16_t>(q) : READ_MAX;
}

}  // namespace

// Power-on: every input high (EMG released), then the reset state.
void Card::power_on() {
    *this = Card{};
    for (auto& axis : raw_) std::fill(std::begin(axis.v), std::end(axis.v), true);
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
        u.range = RESET_RANGE;
        u.level = raw_[i];
        std::fill(std::begin(u.pending.v), std::end(u.pending.v), INF);
        u.soft_t[0] = u.soft_t[1] = INF;
    }
    addressed_mask_ = 0;
    wr4_ = wr5_ = wr6_ = wr7_ = 0;
    rr6_ = rr7_ = 0;
    inp_dec_ = false;
    find_next();
}

// ---------------------------------------------------------------------------
// Register window
// ---------------------------------------------------------------------------

uint16_t Card::read(uint16_t offset, Time now) {
    const double t = time_to_seconds(now);
    advance(t);
    const Unit* u = addressed();
    switch (offset) {
    case RR0.offset:
        return rr0();
    case RR1.offset:
        return u != nullptr ? rr1(*u, t) : 0;
    case RR2.offset:
        return u != nullptr ? rr2(*u, t) : 0;
    case RR3.offset:
        return u != nullptr && u->latched ? RR3_LATCHED : 0;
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
                u.motion.set_actual_reversed(t, bit(value, WR2_COUNT_REVERSE));
                u.wr2 = value;
            } else {
                u.wr3 = value;
            }
            update(u, t);
        }
        break;
    case WR4.offset:
        wr4_ = value;
        changed = false;
        break;
    case WR5.offset:
        wr5_ = value;
        changed = false;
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
        find_next();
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
    return r;
}

Counter Card::compared(const Unit& u) const {
    return bit(u.wr2, WR2_COMP_ACTUAL) ? Counter::actual : Counter::command;
}

uint16_t Card::rr1(const Unit& u, double t) const {
    uint16_t r = u.causes;
    const int32_t pos = u.motion.position(compared(u), t);
    if (pos >= u.comp1) r |= RR1_COMP1;
    if (pos < u.comp2) r |= RR1_COMP2;
    if (u.active && u.motion.pulsing(t)) {
        const Kinematics k = u.motion.at(t);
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
    const int32_t pos = u.motion.position(compared(u), t);
    if (bit(u.wr2, WR2_SLMT_PLUS) && pos >= u.comp1) r |= RR2_SLMT_PLUS;
    if (bit(u.wr2, WR2_SLMT_MINUS) && pos <= u.comp2) r |= RR2_SLMT_MINUS;
    if (u.level[Input::lmt_minus]) r |= RR2_LMT_MINUS;
    if (u.level[Input::lmt_plus]) r |= RR2_LMT_PLUS;
    if (u.level[Input::alarm]) r |= RR2_ALARM;
    if (u.level[Input::emg]) r |= RR2_EMG;
    if (u.level[Input::inpos]) r |= RR2_INPOS;
    if (u.home_limit) r |= RR2_HOME_LIMIT_ERROR;
    return r;
}

uint16_t Card::input_byte(const Unit& u) const {
    uint16_t r = 0;
    for (int n = 0; n < 3; ++n) {
        if (u.level[stop_input(n)]) r |= static_cast<uint16_t>(kmc::IN_STOP0 << n);
    }
    if (u.level[Input::in3]) r |= kmc::IN_IN3;
    if (u.level[Input::in4]) r |= kmc::IN_IN4;
    if (u.level[Input::in5]) r |= kmc::IN_IN5;
    if (u.level[Input::in6]) r |= kmc::IN_IN6;
    if (u.level[Input::trig]) r |= kmc::IN_TRIG;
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
// Commands
// ---------------------------------------------------------------------------

// Carries out a command word; false when it changed nothing but the
// addressing and the data read registers.
bool Card::command(uint16_t word, double t) {
    if (word == WR0_RESET) {
        reset();
        return true;
    }
    // Bit 7 and bits 12-15 are 0 in every command word; a word that sets
    // them, like a code the table does not list, does nothing.
    if ((word & ~(WR0_CODE_MASK | AXIS_BITS)) != 0) return false;
    const auto code = static_cast<uint8_t>(word & WR0_CODE_MASK);
    if (!known(code)) return false;
    addressed_mask_ = static_cast<uint16_t>((word & AXIS_BITS) >> WR0_AXIS_SHIFT);

    switch (code) {
    case CMD_SELECT:
    case CMD_READ_SYNC_STATUS:
        return false;
    case CMD_READ_COMMAND_POS:
    case CMD_READ_ACTUAL_POS:
    case CMD_READ_SPEED:
    case CMD_READ_AD:
    case CMD_READ_LOCK_POS:
        // The value is latched now; one value, of the lowest axis named.
        if (const Unit* u = addressed(); u != nullptr) {
            const uint32_t v = read_value(*u, code, t);
            rr6_ = static_cast<uint16_t>(v & 0xFFFFu);
            rr7_ = static_cast<uint16_t>(v >> 16);
        }
        return false;
    case CMD_INP_DEC_ENABLE:
        inp_dec_ = true;
        return false;
    case CMD_INP_DEC_DISABLE:
        inp_dec_ = false;
        return false;
    case CMD_LINE2:
    case CMD_LINE3:
    case CMD_CW_ARC:
    case CMD_CCW_ARC:
    case CMD_STEP:
        return false;  // interpolation: the axes of WR5 (not modelled yet)
    default:
        break;
    }
    for (Unit& u : units_) {
        if (bit(addressed_mask_, 1u << u.index)) command_axis(u, code, t);
    }
    return true;
}

void Card::command_axis(Unit& u, uint8_t code, double t) {
    switch (code) {
    case CMD_RANGE:
        u.range = static_cast<int32_t>(data());
        break;
    case CMD_ACAC:
        u.acac = wr6_;
        break;
    case CMD_ACC:
        u.acc = wr6_;
        break;
    case CMD_DEC:
        u.dec = wr6_;
        break;
    case CMD_STARTV:
        u.start = wr6_;
        break;
    case CMD_SPEED:
        u.speed = wr6_;
        break;
    case CMD_PULSES:
        u.pulses = data();
        break;
    case CMD_DEC_POS:
        u.dec_pos = data();
        break;
    case CMD_CENTER:
        u.center = static_cast<int32_t>(data());
        break;
    case CMD_COMMAND_POS:
        u.motion.load(Counter::command, t, static_cast<int32_t>(data()));
        update(u, t);
        break;
    case CMD_ACTUAL_POS:
        u.motion.load(Counter::actual, t, static_cast<int32_t>(data()));
        update(u, t);
        break;
    case CMD_COMP1:
        u.comp1 = static_cast<int32_t>(data());
        update(u, t);
        break;
    case CMD_COMP2:
        u.comp2 = static_cast<int32_t>(data());
        update(u, t);
        break;
    case CMD_PMOVE_PLUS:
        start(u, true, +1, t);
        break;
    case CMD_PMOVE_MINUS:
        start(u, true, -1, t);
        break;
    case CMD_CONTINUE_PLUS:
        start(u, false, +1, t);
        break;
    case CMD_CONTINUE_MINUS:
        start(u, false, -1, t);
        break;
    case CMD_CLEAR_HOME_ERROR:
        u.home_error = false;
        u.home_limit = false;
        break;
    case CMD_DEC_STOP:
        stop(u, RR1_END_COMMAND, false, t);
        break;
    case CMD_SUDDEN_STOP:
        stop(u, RR1_END_COMMAND, true, t);
        break;
    case CMD_EXT_CONFIG:
        u.ext = data();
        for (int in = 0; in < INPUTS; ++in) refilter(u, static_cast<Input>(in), t);
        break;
    case CMD_HOME_CONFIG:
        u.home_config = wr6_;
        break;
    case CMD_SYNC_CONFIG:
        u.sync = data();
        u.latched = false;
        break;
    default:  // CMD_SELECT, CMD_READ_SYNC_STATUS; homing is not modelled yet
        break;
    }
}

uint32_t Card::read_value(const Unit& u, uint8_t code, double t) const {
    switch (code) {
    case CMD_READ_COMMAND_POS:
        return static_cast<uint32_t>(u.motion.command_pos(t));
    case CMD_READ_ACTUAL_POS:
        return static_cast<uint32_t>(u.motion.actual_pos(t));
    case CMD_READ_SPEED:
        return rounded_unit(u.motion.at(t).v, multiplier(u.range));
    case CMD_READ_AD:
        return rounded_unit(u.motion.at(t).a, ACC_UNIT * multiplier(u.range));
    case CMD_READ_LOCK_POS:
        return static_cast<uint32_t>(u.latch);
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------
// Drives and stops
// ---------------------------------------------------------------------------

void Card::start(Unit& u, bool fixed, int direction, double t) {
    if (u.active) return;  // a drive command to a driving axis is ignored
    u.causes = 0;
    u.sudden = false;
    u.stopping = false;
    u.waiting = false;
    const Rates r = card_rates(AxisParams{u.range, u.start, u.speed, u.acc, u.dec, u.acac,
                                          bit(u.wr3, WR3_S_CURVE), bit(u.wr3, WR3_OWN_DEC)});
    const Drive d = fixed ? Drive::fixed(r, u.pulses, bit(u.wr3, WR3_MANUAL_DEC), u.dec_pos)
                          : Drive::continuous(r);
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
                   u.level[Input::inpos] == bit(u.wr2, WR2_INPOS_LEVEL)) {
            u.waiting = false;
            u.active = false;
        }
    }
}

// The stop conditions now active for the axis's drive, as RR1 end-cause
// bits; *sudden when one of them stops at once.
uint16_t Card::active_conditions(const Unit& u, bool* sudden) const {
    uint16_t c = 0;
    bool s = false;
    for (int n = 0; n < 3; ++n) {
        const auto enable = static_cast<uint16_t>(WR1_STOP0_ENABLE << (2 * n));
        const auto level = static_cast<uint16_t>(WR1_STOP0_LEVEL << (2 * n));
        if (bit(u.wr1, enable) && u.level[stop_input(n)] == bit(u.wr1, level)) {
            c |= static_cast<uint16_t>(RR1_END_STOP0 << n);
        }
    }
    const bool plus = u.motion.direction() > 0;
    const bool limit_sudden = !bit(u.wr2, WR2_LMT_DEC_STOP);
    if (plus && u.level[Input::lmt_plus] == bit(u.wr2, WR2_LMT_PLUS_LEVEL)) {
        c |= RR1_END_LMT_PLUS;
        s = s || limit_sudden;
    }
    if (!plus && u.level[Input::lmt_minus] == bit(u.wr2, WR2_LMT_MINUS_LEVEL)) {
        c |= RR1_END_LMT_MINUS;
        s = s || limit_sudden;
    }
    if (bit(u.wr2, WR2_ALARM_ENABLE) && u.level[Input::alarm] == bit(u.wr2, WR2_ALARM_LEVEL)) {
        c |= RR1_END_ALARM;
        s = true;
    }
    if (!u.level[Input::emg]) {
        c |= RR1_END_EMG;
        s = true;
    }
    *sudden = s;
    return c;
}

bool Card::soft_limit_reached(const Unit& u, double t) const {
    const int32_t pos = u.motion.position(compared(u), t);
    if (u.motion.direction() > 0) return bit(u.wr2, WR2_SLMT_PLUS) && pos >= u.comp1;
    return bit(u.wr2, WR2_SLMT_MINUS) && pos <= u.comp2;
}

// When the drive, as it now runs, reaches its soft limit: the pulse that
// brings the compared position to COMP1 moving plus, or to COMP2 moving
// minus.
void Card::plan_soft_limits(Unit& u, double t) {
    u.soft_t[0] = u.soft_t[1] = INF;
    if (!u.motion.pulsing(t)) return;
    const Counter c = compared(u);
    if (u.motion.direction() > 0) {
        if (bit(u.wr2, WR2_SLMT_PLUS)) {
            u.soft_t[0] = u.motion.time_until(c, t, u.comp1, true, &u.soft_n[0]);
        }
    } else if (bit(u.wr2, WR2_SLMT_MINUS) && u.comp2 != INT32_MAX) {
        // position <= COMP2 is position >= COMP2 + 1 turning false.
        u.soft_t[1] = u.motion.time_until(c, t, u.comp2 + 1, false, &u.soft_n[1]);
    }
}

// The pulse output is over: the drive ends, or with the in-position wait
// enabled it ends once INPOS is at its level. A sudden stop does not wait,
// and neither does a drive with a stop condition active, which would end
// the wait at once.
void Card::drive_ended(Unit& u, double /*t*/) {
    u.end_pending = false;
    u.stopping = false;
    u.soft_t[0] = u.soft_t[1] = INF;
    bool sudden = false;
    const uint16_t causes = active_conditions(u, &sudden);
    u.causes |= causes;
    if (!u.sudden && causes == 0 && bit(u.wr2, WR2_INPOS_ENABLE) &&
        u.level[Input::inpos] != bit(u.wr2, WR2_INPOS_LEVEL)) {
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
    const auto in = static_cast<Input>(input);
    const int index = in == Input::emg ? 0 : axis - 1;  // EMG: the card's
    if (at > now) return schedule_input(index, in, level, time_to_seconds(at));
    apply_input(index, in, level, t);
    return true;
}

void Card::apply_input(int axis, Input in, bool level, double t) {
    apply_raw(axis, in, level, t);
    find_next();
    advance(t);
}

bool Card::schedule_input(int axis, Input in, bool level, double at) {
    if (scheduled_ == SCHEDULE) return false;
    if (first_ + scheduled_ == SCHEDULE) {
        std::memmove(&schedule_[0], &schedule_[first_],
                     static_cast<size_t>(scheduled_) * sizeof(Scheduled));
        first_ = 0;
    }
    // Sorted by time; changes for the same time keep their order.
    int i = first_ + scheduled_;
    while (i > first_ && schedule_[i - 1].at > at) --i;
    std::memmove(&schedule_[i + 1], &schedule_[i],
                 static_cast<size_t>(first_ + scheduled_ - i) * sizeof(Scheduled));
    schedule_[i] = Scheduled{at, static_cast<uint8_t>(axis), static_cast<uint8_t>(in), level};
    ++scheduled_;
    find_next();
    return true;
}

void Card::set_actual_pos(int axis, int32_t value, Time now) {
    const double t = time_to_seconds(now);
    advance(t);
    Unit& u = units_[axis - 1];
    u.motion.load(Counter::actual, t, value);
    update(u, t);
    find_next();
    advance(t);
}

void Card::handwheel(int /*axis*/, int /*counts*/, Time now) {
    advance(time_to_seconds(now));
}

void Card::step_signal(Time now) {
    advance(time_to_seconds(now));
}

kmcsim_axis Card::axis_state(int axis, Time now) {
    const double t = time_to_seconds(now);
    advance(t);
    const Unit& u = units_[axis - 1];
    kmcsim_axis r{};
    r.command_pos = u.motion.command_pos(t);
    r.actual_pos = u.motion.actual_pos(t);
    r.speed = u.motion.pulsing(t) ? u.motion.direction() * u.motion.at(t).v : 0.0;
    r.driving = u.active ? 1 : 0;
    r.rr1 = rr1(u, t);
    r.rr2 = rr2(u, t);
    return r;
}

void Card::apply_raw(int axis, Input in, bool level, double t) {
    if (in == Input::emg) {
        for (Unit& u : units_) {
            if (raw_[u.index][Input::emg] == level) continue;
            raw_[u.index][Input::emg] = level;
            raw_since_[u.index][Input::emg] = t;
            refilter(u, Input::emg, t);
        }
        return;
    }
    if (raw_[axis][in] == level) return;
    raw_[axis][in] = level;
    raw_since_[axis][in] = t;
    refilter(units_[axis], in, t);
}

// An axis takes an input's raw level once the level has held for the
// filter time (at once with the filter off); a level that goes back before
// then is never seen.
void Card::refilter(Unit& u, Input in, double t) {
    const bool raw = raw_[u.index][in];
    if (raw == u.level[in]) {
        u.pending[in] = INF;
        return;
    }
    const double when = raw_since_[u.index][in] + filter_time(u, in);
    if (when <= t) {
        u.pending[in] = INF;
        u.level[in] = raw;
        update(u, t);
    } else {
        u.pending[in] = when;
    }
}

double Card::filter_time(const Unit& u, Input in) const {
    if (!bit(u.ext, filter_group(in))) return 0;
    const unsigned code = (u.ext & EXT_LO_FILTER_TIME_MASK) >> EXT_LO_FILTER_TIME_SHIFT;
    return FILTER_UNIT * static_cast<double>(1u << (2 * code));
}

// ---------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------

// Carries out, in time order, every event up to and including time t.
void Card::advance(double t) {
    while (next_t_ <= t) {
        const double te = next_t_;
        Unit& u = units_[next_axis_];
        switch (next_kind_) {
        case Event::raw_input: {
            const Scheduled e = schedule_[first_];
            --scheduled_;
            first_ = scheduled_ == 0 ? 0 : first_ + 1;
            apply_raw(e.axis, static_cast<Input>(e.input), e.level, te);
            break;
        }
        case Event::filtered_input:
            u.pending.v[next_index_] = INF;
            u.level.v[next_index_] = raw_[u.index].v[next_index_];
            update(u, te);
            break;
        case Event::drive_end:
            drive_ended(u, te);
            break;
        case Event::soft_limit: {
            u.soft_t[next_index_] = INF;
            const double end = u.motion.end_time();
            u.motion.stop_at_pulse(u.soft_n[next_index_]);
            if (u.motion.end_time() < end) u.sudden = true;
            break;
        }
        case Event::none:
            return;
        }
        find_next();
    }
}

void Card::find_next() {
    next_t_ = INF;
    next_kind_ = Event::none;
    auto consider = [this](double at, Event kind, int axis, int index) {
        if (at < next_t_ || (at == next_t_ && at < INF && kind < next_kind_)) {
            next_t_ = at;
            next_kind_ = kind;
            next_axis_ = axis;
            next_index_ = index;
        }
    };
    if (scheduled_ > 0) consider(schedule_[first_].at, Event::raw_input, 0, 0);
    for (const Unit& u : units_) {
        for (int in = 0; in < INPUTS; ++in) {
            if (u.pending.v[in] < INF)
                consider(u.pending.v[in], Event::filtered_input, u.index, in);
        }
        if (u.end_pending) consider(u.motion.end_time(), Event::drive_end, u.index, 0);
        consider(u.soft_t[0], Event::soft_limit, u.index, 0);
        consider(u.soft_t[1], Event::soft_limit, u.index, 1);
    }
}

}  // namespace kmc::sim
