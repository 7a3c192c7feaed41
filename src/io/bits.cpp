// Digital I/O: numbered inputs read from RR2 (limits, emergency) and from
// RR4/RR5, numbered outputs written to WR4 and to WR3 bits 8-11 of each axis
// through their shadows, and the record of the values last written.
#include "io/bits.h"

#include "core/frame.h"
#include "kmc2615.h"

namespace kmc {
namespace {

bool valid_input(int32_t bit) {
    return bit >= 0 && bit < io::INPUT_COUNT;
}
bool valid_output(int32_t bit) {
    return bit >= 0 && bit < io::OUTPUT_COUNT;
}

bool corrected(bool level, const io::InputBit& in, const CardShadow& shadow) {
    switch (in.correction) {
    case io::Correction::limit_plus:
        return shadow.limit_logic[in.axis - 1].plus != 0 ? level : !level;
    case io::Correction::limit_minus:
        return shadow.limit_logic[in.axis - 1].minus != 0 ? level : !level;
    case io::Correction::inverted:
        return !level;
    case io::Correction::none:
        break;
    }
    return level;
}

uint16_t with_bit(uint16_t image, uint16_t mask, bool set) {
    return static_cast<uint16_t>(set ? image | mask : image & ~mask);
}

}  // namespace
}  // namespace kmc

using namespace kmc;

// The bit number is checked inside the lock.
extern "C" int32_t KMC_API read_bit(int32_t card, int32_t bit) {
    return card_call(card, true, RESULT_IO_INVALID, [&](LockedCard& c) {
        if (!valid_input(bit)) return RESULT_IO_INVALID;
        const io::InputBit& in = io::INPUT_TABLE[bit];
        if (in.axis != 0) c.io.select_axis(Axis(in.axis));
        const bool level = (c.io.read(in.reg) & in.mask) != 0;
        return corrected(level, in, c.shadow) ? 1 : 0;
    });
}

// Changes one bit of the register's image and writes the whole image, so
// the other outputs and WR3's mode bits keep their values.
extern "C" int32_t KMC_API write_bit(int32_t card, int32_t bit, int32_t value) {
    return card_call(card, true, RESULT_IO_INVALID, [&](LockedCard& c) {
        if (!valid_output(bit)) return RESULT_IO_INVALID;
        const io::OutputBit& out = io::OUTPUT_TABLE[bit];
        if (out.axis == 0) {
            c.shadow.out_reg = with_bit(c.shadow.out_reg, out.mask, value != 0);
            c.io.write(out.reg, c.shadow.out_reg);
        } else {
            const Axis a(out.axis);
            AxisShadow& s = c.axis_shadow(a);
            s.wr3 = with_bit(s.wr3, out.mask, value != 0);
            c.io.write_mode(a, out.reg, s.wr3);
        }
        g_state.out_bits[card][bit].store(value, std::memory_order_relaxed);
        return RESULT_OK;
    });
}

// The value last passed to write_bit, from the record alone: no lock, no port.
extern "C" int32_t KMC_API get_out(int32_t card, int32_t bit) {
    if (!valid_card(card) || !valid_output(bit)) return RESULT_IO_INVALID;
    return g_state.out_bits[card][bit].load(std::memory_order_relaxed);
}
