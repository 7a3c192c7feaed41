// The card's register window and reset, and the simulator's interface to
// the card: each access first carries out the events up to its time.
#include "sim/card.h"

#include <cmath>

#include "core/card_facts.h"
#include "sim/commands.h"
#include "sim/compare.h"
#include "sim/counters.h"
#include "sim/drives.h"
#include "sim/events.h"
#include "sim/path_control.h"

namespace kmc::sim {
namespace {

constexpr uint16_t READ_MAX = 0xFFFF;

uint16_t rr0(const CardState& card) {
    uint16_t r = 0;
    for (const Unit& u : card.units) {
        // active also covers the in-position wait, so the drive bit stays set after the last pulse
        // until that wait is over.
        if (u.active) r |= static_cast<uint16_t>(1u << (RR0_DRIVE_SHIFT + u.index));
        if (u.home.error) r |= static_cast<uint16_t>(1u << (RR0_HOME_SHIFT + u.index));
    }
    if (card.path.on) r |= RR0_INP_BUSY;
    if (card.path.on && card.path.run.stepped()) r |= RR0_INP_STEP_WAIT;
    return r;
}

uint16_t rr1(const CardState& card, const Unit& u, double t) {
    // The end causes are copied from the unit, so reading RR1 does not clear them.
    uint16_t r = u.causes;
    // Both comparator bits use the one counter that compared() picks, and they are independent:
    // with COMP1 = 100 and COMP2 = 200, position 150 sets both.
    const int32_t pos = position(card, u, compared(u), t);
    if (pos >= u.reg.comp1) r |= RR1_COMP1;
    if (pos < u.reg.comp2) r |= RR1_COMP2;
    // An active axis need not be moving; without this test the in-position wait would ask for the
    // kinematics of a motion that is over.
    if (u.active && moving(card, u, t)) {
        const Kinematics k = kinematics(card, u, t);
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

uint16_t rr2(const CardState& card, const Unit& u, double t) {
    uint16_t r = 0;
    // The limit and input bits are worked out afresh from the present position and levels, so they
    // come and go by themselves. Only the homing error at the end is a stored flag.
    const int32_t pos = position(card, u, compared(u), t);
    if (soft_limit(u, +1).reached(pos)) r |= RR2_SLMT_PLUS;
    if (soft_limit(u, -1).reached(pos)) r |= RR2_SLMT_MINUS;
    if (card.inputs.level(u.index, Input::lmt_minus)) r |= RR2_LMT_MINUS;
    if (card.inputs.level(u.index, Input::lmt_plus)) r |= RR2_LMT_PLUS;
    if (card.inputs.level(u.index, Input::alarm)) r |= RR2_ALARM;
    if (card.inputs.level(u.index, Input::emg)) r |= RR2_EMG;
    if (card.inputs.level(u.index, Input::inpos)) r |= RR2_INPOS;
    if (u.home.limit) r |= RR2_HOME_LIMIT_ERROR;
    return r;
}

uint16_t input_byte(const CardState& card, const Unit& u) {
    uint16_t r = 0;
    // The stop inputs take consecutive bits from IN_STOP0 up, so n = 2 sets IN_STOP0 << 2.
    for (int n = 0; n < 3; ++n) {
        if (card.inputs.level(u.index, stop_input(n)))
            r |= static_cast<uint16_t>(kmc::IN_STOP0 << n);
    }
    if (card.inputs.level(u.index, Input::in3)) r |= kmc::IN_IN3;
    if (card.inputs.level(u.index, Input::in4)) r |= kmc::IN_IN4;
    if (card.inputs.level(u.index, Input::in5)) r |= kmc::IN_IN5;
    if (card.inputs.level(u.index, Input::in6)) r |= kmc::IN_IN6;
    if (card.inputs.level(u.index, Input::trig)) r |= kmc::IN_TRIG;
    return r;
}

// The reset word: every axis stops at once and every register, parameter,
// counter, sync word and output returns to 0, except the range. The inputs
// are the outside world's and keep their levels; with the filters off, every
// axis sees them as they are.
void reset(CardState& card) {
    for (int i = 0; i < CARD_AXES; ++i) {
        Unit& u = card.units[i];
        // Replacing the whole unit also clears fields added to it later. The index must then be
        // put back, since axis masks and input lookups are built from it.
        u = Unit{};
        u.index = i;
        u.reg.range = RANGE_MAX;
        // A fresh unit has 0 here, which would read as a time already due; INF means nothing is
        // planned. The same goes for path.stop_t below.
        u.soft[0].t = u.soft[1].t = INF;
        u.cmp[0].t = u.cmp[1].t = INF;
    }
    card.inputs.reset();
    card.window.addressed = 0;
    card.window.wr4 = card.window.wr5 = card.window.wr6 = card.window.wr7 = 0;
    card.window.rr6 = card.window.rr7 = 0;
    card.window.inp_dec = false;
    card.path = PathControl{};  // the path with its stop plan and stepping mode
    card.path.stop_t = INF;
    card.sync.reset();
    // Without a new plan, card.next could still name an event of a drive that is gone.
    schedule(card);
}

}  // namespace

// Power-on: every input high (EMG released), then the reset state.
void Card::power_on() {
    *this = Card{};
    s_.inputs.power_on();
    reset(s_);
}

// ---------------------------------------------------------------------------
// Register window
// ---------------------------------------------------------------------------

uint16_t Card::read(uint16_t offset, Time now) {
    const double t = time_to_seconds(now);
    // Must come before any register is worked out: a drive that ended before t then reads as
    // ended, however late the read comes.
    advance(s_, t);
    s_.now = t;
    // With several axes addressed, RR1 to RR3 show the lowest-numbered one: axis bits 0110 give
    // axis 2. With none addressed they read 0.
    const Unit* u = addressed(s_);
    switch (offset) {
    case RR0.offset:
        return rr0(s_);
    case RR1.offset:
        return u != nullptr ? rr1(s_, *u, t) : 0;
    case RR2.offset:
        return u != nullptr ? rr2(s_, *u, t) : 0;
    case RR3.offset:
        // The sync unit is given axis numbers from 1, while index counts from 0.
        return u != nullptr ? s_.sync.rr3(u->index + 1) : 0;
    case RR4.offset:
        // The shift binds tighter than the or, so only the second axis's inputs move up; the first
        // axis stays in the low bits.
        return static_cast<uint16_t>(input_byte(s_, s_.units[0]) | input_byte(s_, s_.units[1])
                                                                       << RR45_AXIS_BYTE_SHIFT);
    case RR5.offset:
        return static_cast<uint16_t>(input_byte(s_, s_.units[2]) | input_byte(s_, s_.units[3])
                                                                       << RR45_AXIS_BYTE_SHIFT);
    case RR6.offset:
        return s_.window.rr6;
    case RR7.offset:
        return s_.window.rr7;
    default:  // between two registers
        return READ_MAX;
    }
}

// Catches up with the events before t, applies the write to that state, then plans again if the
// write may have moved an event.
void Card::write(uint16_t offset, uint16_t value, Time now) {
    const double t = time_to_seconds(now);
    advance(s_, t);
    s_.now = t;
    // Cases that cannot affect an event set this to false, and the plan in s_.next then stands.
    bool changed = true;
    switch (offset) {
    case WR0.offset:
        if (value == WR0_RESET) {
            reset(s_);
        } else {
            changed = command(s_, value, t);
        }
        break;
    case WR1.offset:
    case WR2.offset:
    case WR3.offset:
        // Unlike reads, these writes reach every addressed axis: axis bits 0101 load the value
        // into axes 1 and 3. With no axis addressed the value is dropped.
        for (Unit& u : s_.units) {
            if (!bit(s_.window.addressed, 1u << u.index)) continue;
            if (offset == WR1.offset) {
                u.reg.wr1 = value;
            } else if (offset == WR2.offset) {
                // The counters keep a reversed flag of their own, so storing WR2 alone would not
                // turn the count.
                set_actual_reversed(s_, u, t, bit(value, WR2_COUNT_REVERSE));
                u.reg.wr2 = value;
            } else {
                u.reg.wr3 = value;
            }
            // Comes after the store, so that the unit already holds the new register value.
            update(s_, u, t);
            if (offset == WR2.offset) check_compare(s_, u, t);  // the compared counter may change
        }
        break;
    case WR4.offset:
        s_.window.wr4 = value;
        changed = false;
        break;
    case WR5.offset:
        s_.window.wr5 = value;
        // Clearing the interpolation mode ends a stepped path.
        changed = value == WR5_OFF && s_.path.on && s_.path.run.stepped();
        // Only the run is cut here and path.on stays as it is; changed being true makes the new
        // plan below start from the stopped run.
        if (changed) s_.path.run.sudden_stop(t);
        break;
    case WR6.offset:
        // WR6 and WR7 only hold data until something asks for it; data() joins them with WR7 on
        // top, so 0x0001 and 0x86A0 make 100000.
        s_.window.wr6 = value;
        changed = false;
        break;
    case WR7.offset:
        s_.window.wr7 = value;
        changed = false;
        break;
    default:  // between two registers
        changed = false;
        break;
    }
    // Events that the write brought forward to now are carried out now.
    if (changed) {
        // The order matters: advance() with the plan from before the write would miss an event
        // that the write has just created.
        schedule(s_);
        advance(s_, t);
    }
}

// Taken straight from the stored WR4 and WR3, so the time is not used and the card is not
// advanced.
Outputs Card::outputs(Time /*now*/) {
    Outputs o{s_.window.wr4, 0};
    for (const Unit& u : s_.units) {
        const auto lines = static_cast<uint32_t>((u.reg.wr3 & WR3_OUTPUT_MASK) >> WR3_OUTPUT_SHIFT);
        o.axis_bits |= static_cast<int32_t>(lines << (4 * u.index));
    }
    return o;
}

// ---------------------------------------------------------------------------
// The simulator's interface
// ---------------------------------------------------------------------------

bool Card::set_input(int axis, int input, bool level, Time at, Time now) {
    const double t = time_to_seconds(now);
    advance(s_, t);
    s_.now = t;
    const auto in = static_cast<Input>(input);
    const int index = in == Input::emg ? 0 : axis - 1;  // EMG: the card's
    // A later level is only queued, and the present state stays as it is. When the queue refuses
    // it nothing has changed, so no new plan is needed.
    if (at > now) {
        if (!s_.inputs.schedule(index, in, level, time_to_seconds(at))) return false;
        schedule(s_);
        return true;
    }
    // A level due now takes effect at once and needs no room in the schedule.
    apply_raw(s_, index, in, level, t);
    schedule(s_);
    advance(s_, t);
    return true;
}

// A load makes the counter jump without a pulse, so what depends on the position is worked out
// again: first the axis's plans, then its comparators, then the card's next event.
void Card::set_actual_pos(int axis, int32_t value, Time now) {
    const double t = time_to_seconds(now);
    advance(s_, t);
    s_.now = t;
    Unit& u = s_.units[axis - 1];
    load(s_, u, Counter::actual, t, value);
    update(s_, u, t);
    check_compare(s_, u, t);
    schedule(s_);
    advance(s_, t);
}

// Uses the same rr1() and rr2() as the port reads, so both views agree, but takes the axis by
// number and leaves the addressed axes alone.
kmcsim_axis Card::axis_state(int axis, Time now) {
    const double t = time_to_seconds(now);
    advance(s_, t);
    s_.now = t;
    const Unit& u = s_.units[axis - 1];
    kmcsim_axis r{};
    r.command_pos = position(s_, u, Counter::command, t);
    r.actual_pos = position(s_, u, Counter::actual, t);
    r.speed = speed(s_, u, t);
    r.driving = u.active ? 1 : 0;
    r.rr1 = rr1(s_, u, t);
    r.rr2 = rr2(s_, u, t);
    return r;
}

void Card::step_signal(Time now) {
    const double t = time_to_seconds(now);
    advance(s_, t);
    s_.now = t;
    // An edge counts only for a stepped path that takes its steps from the signal; otherwise it is
    // ignored, though events up to now are still carried out.
    if (s_.path.on && s_.path.run.stepped() && s_.path.by_signal) path_step(s_, t);
    schedule(s_);
    advance(s_, t);
}

void Card::handwheel(int axis, int counts, Time now) {
    const double t = time_to_seconds(now);
    advance(s_, t);
    s_.now = t;
    Unit& u = s_.units[axis - 1];
    // The full qualification is needed: inside this method a plain handwheel would find the member
    // function and hide the free one.
    const HandwheelAction a =
        kmc::sim::handwheel(u.reg.wr3, !u.active, static_cast<int32_t>(u.reg.pulses), counts);
    // A kind other than these two leaves the axis alone.
    if (a.kind == HandwheelAction::fixed_drive) {
        start_drive(s_, u, fixed_drive(u, rates(u), a.count), a.dir, t);
    } else if (a.kind == HandwheelAction::pulses) {
        handwheel_pulses(s_, u, a.dir, a.count, t);
    }
    schedule(s_);
    advance(s_, t);
}

// When a card's next event falls: what a host that moves the manual clock
// on needs to step from event to event instead of sampling its way there.
double Card::next_event(Time now) {
    const double t = time_to_seconds(now);
    advance(s_, t);
    s_.now = t;
    // INF must not get out: Bus::next_event takes any value from 0 up as a real event time and
    // only a negative one as none.
    return std::isfinite(s_.next.at) ? s_.next.at : -1.0;
}

}  // namespace kmc::sim
