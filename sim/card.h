// One simulated card behind the virtual bus. The bus hands it the 16-bit
// accesses to its register window, as an offset from the base port, with the
// virtual time of the access; everything the card does follows from those
// calls and from the simulator interface's calls below. The card is not
// thread-safe: the bus serialises every call.
//
// For now the card is a plain register file: a write is kept, a read
// answers 0, and the interface's inputs are accepted and ignored.
#pragma once

#include <cstdint>

#include "kmc2615sim.h"
#include "sim/clock.h"

namespace kmc::sim {

inline constexpr int CARD_AXES = 4;
inline constexpr int CARD_WINDOW_PORTS = 16;

struct Outputs {
    int32_t wr4;        // the general output register
    int32_t axis_bits;  // WR3 bits 8-11 of axes 1-4 as bits 0-3, 4-7, 8-11, 12-15
};

class Card {
public:
    constexpr Card() = default;

    // The state at power-on.
    void power_on();

    // The register window: read side and write side at `offset` 0..15.
    uint16_t read(uint16_t offset, Time now);
    void write(uint16_t offset, uint16_t value, Time now);

    // The simulator interface; arguments are already validated (axis 1..4,
    // input one of KMCSIM_IN_*, `at` not before `now`).
    void set_input(int axis, int input, bool level, Time at, Time now);
    void set_actual_pos(int axis, int32_t value, Time now);
    void handwheel(int axis, int counts, Time now);
    void step_signal(Time now);
    kmcsim_axis axis_state(int axis, Time now);
    Outputs outputs(Time now);

private:
    uint16_t wr_[8]{};  // WR0..WR7 as last written
};

}  // namespace kmc::sim
