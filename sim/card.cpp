#include "sim/card.h"

#include "core/registers.h"

namespace kmc::sim {

void Card::power_on() {
    *this = Card{};
}

uint16_t Card::read(uint16_t offset, Time now) {
    (void)now;
    switch (offset) {
    case RR0.offset:
    case RR1.offset:
    case RR2.offset:
    case RR3.offset:
    case RR4.offset:
    case RR5.offset:
    case RR6.offset:
    case RR7.offset:
        return 0;
    default:  // between two registers
        return 0xFFFF;
    }
}

void Card::write(uint16_t offset, uint16_t value, Time now) {
    (void)now;
    switch (offset) {
    case WR0.offset:
    case WR1.offset:
    case WR2.offset:
    case WR3.offset:
    case WR4.offset:
    case WR5.offset:
    case WR6.offset:
    case WR7.offset:
        wr_[offset / 2] = value;
        break;
    default:  // between two registers
        break;
    }
}

void Card::set_input(int axis, int input, bool level, Time at, Time now) {
    (void)axis, (void)input, (void)level, (void)at, (void)now;
}

void Card::set_actual_pos(int axis, int32_t value, Time now) {
    (void)axis, (void)value, (void)now;
}

void Card::handwheel(int axis, int counts, Time now) {
    (void)axis, (void)counts, (void)now;
}

void Card::step_signal(Time now) {
    (void)now;
}

kmcsim_axis Card::axis_state(int axis, Time now) {
    (void)axis, (void)now;
    return kmcsim_axis{};
}

Outputs Card::outputs(Time now) {
    (void)now;
    return Outputs{wr_[WR4.offset / 2], 0};
}

}  // namespace kmc::sim
