// The numbered digital inputs and outputs of a card: which register and bit
// each number stands for. The tables are shared by read_bit, write_bit and
// their tests.
#pragma once

#include <cstdint>

#include "core/registers.h"
#include "core/state.h"
#include "kmc2615const.h"

namespace kmc::io {

inline constexpr int32_t INPUT_COUNT = 35;
inline constexpr int32_t OUTPUT_COUNT = OUTPUT_BITS;  // entries of out_bits
static_assert(INPUT_COUNT == KMC_INPUT_COUNT && OUTPUT_COUNT == KMC_OUTPUT_COUNT);

enum class Correction : uint8_t {
    none,
    limit_plus,   // as read when the axis's plus limit logic is 1, else inverted
    limit_minus,  // the same with the minus limit logic
    inverted,
};

struct InputBit {
    RrReg reg;
    uint16_t mask;
    int32_t axis;  // selected before the read (an RR2 row), or 0
    Correction correction;
};

constexpr InputBit limit_plus(int32_t axis) {
    return InputBit{RR2, RR2_LMT_PLUS, axis, Correction::limit_plus};
}
constexpr InputBit limit_minus(int32_t axis) {
    return InputBit{RR2, RR2_LMT_MINUS, axis, Correction::limit_minus};
}
// A bit of an axis's byte of RR4/RR5, read without selecting an axis.
constexpr InputBit axis_input(int32_t axis, uint16_t byte_bit) {
    const unsigned shift = (axis - 1) % 2 == 0 ? 0u : RR45_AXIS_BYTE_SHIFT;
    return InputBit{axis <= 2 ? RR4 : RR5, static_cast<uint16_t>(byte_bit << shift), 0,
                    Correction::none};
}

// Numbers 0-23: six per axis (the two limits, STOP0-STOP2, TRIG); 24-31:
// IN3 and IN6 of each axis; 32, 33: IN4 and IN5 of axis 1; 34: the
// emergency input, seen in axis 1's RR2, active when low.
inline constexpr InputBit INPUT_TABLE[INPUT_COUNT] = {
    limit_plus(1),
    limit_minus(1),
    axis_input(1, IN_STOP0),
    axis_input(1, IN_STOP1),
    axis_input(1, IN_STOP2),
    axis_input(1, IN_TRIG),
    limit_plus(2),
    limit_minus(2),
    axis_input(2, IN_STOP0),
    axis_input(2, IN_STOP1),
    axis_input(2, IN_STOP2),
    axis_input(2, IN_TRIG),
    limit_plus(3),
    limit_minus(3),
    axis_input(3, IN_STOP0),
    axis_input(3, IN_STOP1),
    axis_input(3, IN_STOP2),
    axis_input(3, IN_TRIG),
    limit_plus(4),
    limit_minus(4),
    axis_input(4, IN_STOP0),
    axis_input(4, IN_STOP1),
    axis_input(4, IN_STOP2),
    axis_input(4, IN_TRIG),
    axis_input(1, IN_IN3),
    axis_input(1, IN_IN6),
    axis_input(2, IN_IN3),
    axis_input(2, IN_IN6),
    axis_input(3, IN_IN3),
    axis_input(3, IN_IN6),
    axis_input(4, IN_IN3),
    axis_input(4, IN_IN6),
    axis_input(1, IN_IN4),
    axis_input(1, IN_IN5),
    InputBit{RR2, RR2_EMG, 1, Correction::inverted},
};

struct OutputBit {
    WrReg reg;
    uint16_t mask;
    int32_t axis;  // WR3 of this axis (wr3 shadow), or 0 for WR4 (out_reg)
};

constexpr OutputBit card_output(unsigned wr4_bit) {
    return OutputBit{WR4, static_cast<uint16_t>(1u << wr4_bit), 0};
}
// Output line n (0-3) of an axis: WR3 bits 8-11.
constexpr OutputBit axis_output(int32_t axis, unsigned n) {
    return OutputBit{WR3, static_cast<uint16_t>(1u << (WR3_OUTPUT_SHIFT + n)), axis};
}

// Each 4-bit group of WR4 carries three consecutive numbers in its bits 0-2
// and a later one in bit 3, next to the four WR3 outputs of an axis.
inline constexpr OutputBit OUTPUT_TABLE[OUTPUT_COUNT] = {
    card_output(0),    card_output(1),    card_output(2),  card_output(4),    card_output(5),
    card_output(6),    card_output(8),    card_output(9),  card_output(10),   card_output(12),
    card_output(13),   card_output(14),   card_output(3),  axis_output(1, 0), axis_output(1, 1),
    axis_output(1, 2), axis_output(1, 3), card_output(7),  axis_output(2, 0), axis_output(2, 1),
    axis_output(2, 2), axis_output(2, 3), card_output(11), axis_output(3, 0), axis_output(3, 1),
    axis_output(3, 2), axis_output(3, 3), card_output(15), axis_output(4, 0), axis_output(4, 1),
    axis_output(4, 2), axis_output(4, 3),
};

}  // namespace kmc::io
