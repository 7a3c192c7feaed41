// One simulated card behind the virtual bus: the write side and the read
// side of its register window each in one switch, the commands of the
// card's table for every axis of a command word, the stop conditions, the
// in-position wait, the input filters and the outputs.
//
// The bus hands the card every access with the virtual time it happens at;
// times never go back. Inside, times are seconds (double), so that events
// fall at their exact times between two nanoseconds. State is a function of
// time: between two events nothing is stored or ticked, and an access first
// carries out, in order, the events (a drive's end, a soft limit, an input
// taking effect) that fall at or before it. So the state at a time does not
// depend on when, or how often, the card was looked at before.
//
// Not thread-safe: the bus serialises every call.
#pragma once

#include <cstdint>

#include "kmc2615sim.h"
#include "sim/axis.h"
#include "sim/clock.h"
#include "sim/homing.h"
#include "sim/inputs.h"
#include "sim/interp.h"
#include "sim/sync.h"

namespace kmc::sim {

struct Outputs {
    int32_t wr4;        // the general output register
    int32_t axis_bits;  // WR3 bits 8-11 of axes 1-4 as bits 0-3, 4-7, 8-11, 12-15
};

class Card {
public:
    // All zeros, so that cards placed in a constant-initialised bus cost no
    // space in the library file; power_on gives the state at power-on.
    constexpr Card() noexcept = default;
    void power_on();

    // Register window: offset 0..15 from the base port, 16-bit accesses.
    // Odd offsets are no register: they read all ones and take nothing.
    uint16_t read(uint16_t offset, Time now);
    void write(uint16_t offset, uint16_t value, Time now);

    // The simulator interface; arguments are already validated (axis 1..4,
    // input one of KMCSIM_IN_*, `at` not before `now`).
    // The raw level of an input from time `at` on (EMG ignores the axis):
    // false when `at` is still to come and the schedule is full.
    bool set_input(int axis, int input, bool level, Time at, Time now);
    // The actual position counter, as an encoder would set it.
    void set_actual_pos(int axis, int32_t value, Time now);
    // Manual modes: handwheel counts given to the axis. External steps: a
    // rising edge of the step signal.
    void handwheel(int axis, int counts, Time now);
    void step_signal(Time now);
    kmcsim_axis axis_state(int axis, Time now);
    // When the next planned event falls, in seconds, after the events up
    // to `now`; -1 when none is planned.
    double next_event(Time now);
    Outputs outputs(Time now);

private:
    // One axis: its registers, its drive and its inputs.
    struct Unit {
        int index = 0;
        uint16_t wr1 = 0, wr2 = 0, wr3 = 0;
        uint32_t ext = 0;
        int32_t range = 0;
        uint16_t acac = 0, acc = 0, dec = 0, start = 0, speed = 0, home_config = 0;
        uint32_t pulses = 0, dec_pos = 0;
        int32_t center = 0, comp1 = 0, comp2 = 0;
        bool home_error = false, home_limit = false;

        AxisMotion motion;
        bool active = false;        // driving: pulse output or the in-position wait
        bool end_pending = false;   // the end of the pulse output is still to come
        bool waiting = false;       // in-position wait
        bool sudden = false;        // the pulse output was cut by a sudden stop
        bool stopping = false;      // a decelerating stop is under way
        uint16_t causes = 0;        // RR1 end-cause bits
        double soft_t[2] = {0, 0};  // soft limit +, -: when (INF: none), and on which pulse
        uint64_t soft_n[2] = {0, 0};

        bool in_path = false;     // one of the axes of the running interpolation
        Homing homing;            // the homing sequence, while it runs
        bool home_found = false;  // the current homing step has found its input
        bool cmp[2] = {};         // comparator outputs: compared position >= COMP1, COMP2
        double cmp_t[2] = {0,
                           0};  // when an output watched by the sync word changes next (INF: never)
        uint64_t cmp_n[2] = {};  // on which pulse or step
        // The pulse (or step) of the drive (or path) started at cmp_since on
        // which the output last changed: planning goes on from there.
        bool cmp_held[2] = {};
        double cmp_since[2] = {};
    };
    // Kinds of event; at the same time the earlier kind goes first.
    enum class Event : uint8_t {
        none,
        raw_input,
        filtered_input,
        compare,
        drive_end,
        soft_limit,
        path_stop,
        path_end
    };
    // What a planned path stop does, at the time of its step.
    enum class PathStop : uint8_t { at_step, before_step, decelerate };

    void reset();
    // Commands: the table, one row per code.
    struct Command;
    static const Command* command_of(uint8_t word_code);
    bool command(uint16_t word, double t);
    static void load_counter(Card& c, Unit& u, uint8_t code, double t);
    static void latch_read(Card& c, uint8_t code, double t);
    static void path_command(Card& c, uint8_t code, double t);
    uint32_t read_value(const Unit& u, uint8_t code, double t) const;
    uint16_t rr0() const;
    uint16_t rr1(const Unit& u, double t) const;
    uint16_t rr2(const Unit& u, double t) const;
    uint16_t input_byte(const Unit& u) const;
    Unit* addressed();
    uint32_t data() const { return (uint32_t{wr7_} << 16) | wr6_; }

    // Drives and stops.
    Rates rates(const Unit& u) const;
    Drive fixed_drive(const Unit& u, const Rates& r, uint64_t count) const;
    void start(Unit& u, bool fixed, int direction, double t);
    void start_drive(Unit& u, const Drive& d, int direction, double t);
    void stop(Unit& u, uint16_t cause, bool sudden, double t);
    void update(Unit& u, double t);
    uint16_t active_conditions(const Unit& u, bool* sudden) const;
    uint16_t conditions(const Unit& u, int direction, bool* sudden) const;
    bool soft_limit_reached(const Unit& u, double t) const;
    void plan_soft_limits(Unit& u, double t);
    void drive_ended(Unit& u, double t);
    Counter compared(const Unit& u) const;

    // An axis's counters, pulse output and kinematics, from its own drive or
    // from the interpolation it belongs to.
    int32_t position(const Unit& u, Counter c, double t) const;
    void load(Unit& u, Counter c, double t, int32_t value);
    void set_actual_reversed(Unit& u, double t, bool reversed);
    bool moving(const Unit& u, double t) const;
    Kinematics kinematics(const Unit& u, double t) const;
    int32_t position_at_pulse(const Unit& u, Counter c, uint64_t k, double t) const;
    int path_lead() const;

    // Interpolation.
    void start_path(uint8_t code, double t);
    void stop_path(Unit& u, uint16_t cause, bool sudden, double t);
    void update_path(Unit& u, double t);
    void plan_path(double t);
    void path_step(double t);
    void path_ended(double t);

    // Triggers and latch: comparator outputs and sync-word events.
    void plan_compare(Unit& u, double t);
    void check_compare(Unit& u, double t);
    void fire(Unit& u, uint32_t events, double t, bool exact, uint64_t at);
    void took_level(Unit& u, Input in, bool before, double t);

    // Homing.
    void home_start(Unit& u, double t);
    void home_step(Unit& u, double t);
    void home_finish(Unit& u, bool limit, bool aborted, double t);

    // Inputs and filters.
    void apply_raw(int axis, Input in, bool level, double t);
    void refilter(Unit& u, Input in, double t);

    // Events: the next one chosen, without side effects, from what is
    // planned; carried out in time order.
    struct Next {
        double at = INF;
        Event kind = Event::none;
        int axis = 0;
        int index = 0;  // the input, compare register or soft limit
    };
    Next next_event() const;
    void apply(const Next& e);
    void schedule();  // plans what depends on the state now, then chooses
    void advance(double t);

    Next next_{0, Event::none, 0, 0};  // the earliest event; zero until power-on
    Unit units_[CARD_AXES];
    InputBank inputs_;

    // The interpolation: its path, how it steps, and its next stop; reset
    // replaces it whole.
    struct PathControl {
        PathRun run;
        bool on = false;
        bool by_signal = false;
        bool stopping = false;  // a decelerating stop is under way
        double stop_t = 0;      // (INF: none)
        PathStop stop_kind = PathStop::at_step;
        uint64_t stop_step = 0;
        uint16_t stop_cause = 0;
        int stop_axis = 0;
    };
    PathControl path_;

    SyncUnit sync_;
    double now_ = 0;  // the time of the access or event being carried out

    uint16_t addressed_mask_ = 0;  // axis bits of the last command word
    uint16_t wr4_ = 0, wr5_ = 0, wr6_ = 0, wr7_ = 0;
    uint16_t rr6_ = 0, rr7_ = 0;
    bool inp_dec_ = false;
};

}  // namespace kmc::sim
