// One simulated card behind the virtual bus: its register window and its
// reset, and the simulator's interface to it. The card's rules are its
// parts' (card_state.h lists them).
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
#include "sim/card_state.h"
#include "sim/clock.h"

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
    CardState s_;
};

}  // namespace kmc::sim
