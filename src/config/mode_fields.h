// The axis settings kept in the mode registers WR1-WR3 and in the low word
// of the extended configuration register, as one table: which argument of
// which setting function owns which bits of which register. The setting
// functions are generated from this table; nothing else decides their bits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/registers.h"
#include "core/state.h"

namespace kmc {

// The fifteen setting functions, one enumerator each.
enum class Setting : uint8_t {
    stop0,
    stop1,
    stop2,
    pulse,
    limit,
    softlimit1,
    softlimit2,
    softlimit3,
    inpos,
    alarm,
    actualcount,
    ad,
    dec1,
    dec2,
    circle,
};

// The shadowed register an argument's bits live in. The order is the order
// in which a setting that touches several of them writes them.
enum class ModeReg : uint8_t { wr1, wr2, wr3, ext };

enum class FieldKind : uint8_t {
    flag,         // 0 clears every bit of the field, any other value sets them
    limit_logic,  // a flag that also records the limit inputs' logic levels
    one_of,       // 0 clears the field, n = 1, 2, ... sets only its n-th lowest
                  // bit, any other value leaves the field as it is
};

// Laid out in the order a row of the table reads, not for size.
struct ModeField {  // NOLINT(clang-analyzer-optin.performance.Padding)
    Setting setting;
    uint8_t argument;  // 0 for the first argument after card and axis
    ModeReg reg;
    uint16_t bits;
    FieldKind kind = FieldKind::flag;
};

// In register and bit order. Within the stop, alarm and in-position pairs
// the first argument owns the higher bit.
inline constexpr ModeField MODE_FIELDS[] = {
    {Setting::stop0, 1, ModeReg::wr1, WR1_STOP0_LEVEL},
    {Setting::stop0, 0, ModeReg::wr1, WR1_STOP0_ENABLE},
    {Setting::stop1, 1, ModeReg::wr1, WR1_STOP1_LEVEL},
    {Setting::stop1, 0, ModeReg::wr1, WR1_STOP1_ENABLE},
    {Setting::stop2, 1, ModeReg::wr1, WR1_STOP2_LEVEL},
    {Setting::stop2, 0, ModeReg::wr1, WR1_STOP2_ENABLE},

    {Setting::softlimit1, 0, ModeReg::wr2, WR2_SLMT_PLUS},
    {Setting::softlimit2, 0, ModeReg::wr2, WR2_SLMT_MINUS},
    {Setting::limit, 0, ModeReg::wr2, WR2_LMT_DEC_STOP},
    {Setting::limit, 1, ModeReg::wr2, WR2_LMT_PLUS_LEVEL | WR2_LMT_MINUS_LEVEL,
     FieldKind::limit_logic},
    {Setting::softlimit3, 0, ModeReg::wr2, WR2_COMP_ACTUAL},
    {Setting::pulse, 0, ModeReg::wr2, WR2_PULSE_MODE},
    {Setting::pulse, 1, ModeReg::wr2, WR2_PULSE_LOGIC},
    {Setting::pulse, 2, ModeReg::wr2, WR2_DIR_LOGIC},
    {Setting::actualcount, 0, ModeReg::wr2, WR2_COUNT_REVERSE},
    {Setting::actualcount, 2, ModeReg::wr2, WR2_COUNT_MODE_1 | WR2_COUNT_MODE_2, FieldKind::one_of},
    {Setting::alarm, 1, ModeReg::wr2, WR2_ALARM_LEVEL},
    {Setting::alarm, 0, ModeReg::wr2, WR2_ALARM_ENABLE},
    {Setting::inpos, 1, ModeReg::wr2, WR2_INPOS_LEVEL},
    {Setting::inpos, 0, ModeReg::wr2, WR2_INPOS_ENABLE},

    {Setting::dec2, 0, ModeReg::wr3, WR3_MANUAL_DEC},
    {Setting::dec1, 0, ModeReg::wr3, WR3_OWN_DEC},
    {Setting::ad, 0, ModeReg::wr3, WR3_S_CURVE},

    {Setting::actualcount, 1, ModeReg::ext, EXT_LO_COUNT_INPUT},
    {Setting::circle, 0, ModeReg::ext, EXT_LO_CIRCLE},
};

// The table's rows of one setting, in table order.
constexpr std::size_t field_count(Setting s) {
    std::size_t n = 0;
    for (const ModeField& f : MODE_FIELDS) n += f.setting == s ? 1 : 0;
    return n;
}

template <Setting S>
inline constexpr auto FIELDS_OF = [] {
    std::array<ModeField, field_count(S)> out{};
    std::size_t n = 0;
    for (const ModeField& f : MODE_FIELDS) {
        if (f.setting == S) out[n++] = f;
    }
    return out;
}();

// The number of setting arguments the function takes after card and axis.
constexpr std::size_t argument_count(Setting s) {
    std::size_t n = 0;
    for (const ModeField& f : MODE_FIELDS) {
        if (f.setting == s && f.argument + 1u > n) n = f.argument + 1u;
    }
    return n;
}

constexpr bool writes_register(Setting s, ModeReg reg) {
    for (const ModeField& f : MODE_FIELDS) {
        if (f.setting == s && f.reg == reg) return true;
    }
    return false;
}

// The new value of a register whose field `f` gets the argument `value`.
constexpr uint16_t apply_field(const ModeField& f, int32_t value, uint16_t reg) {
    const auto cleared = static_cast<uint16_t>(reg & ~f.bits);
    if (f.kind != FieldKind::one_of) return value != 0 ? (reg | f.bits) : cleared;
    if (value == 0) return cleared;
    int32_t n = 0;
    for (unsigned bit = 0; bit < 16; ++bit) {
        const auto b = static_cast<uint16_t>(1u << bit);
        if ((f.bits & b) != 0 && ++n == value) return static_cast<uint16_t>(cleared | b);
    }
    return reg;  // not one of the field's values
}

// The shadow word of an axis that a register of the table is written from.
inline uint16_t& shadow_of(AxisShadow& s, ModeReg reg) {
    switch (reg) {
    case ModeReg::wr1:
        return s.wr1;
    case ModeReg::wr2:
        return s.wr2;
    case ModeReg::wr3:
        return s.wr3;
    case ModeReg::ext:
        break;
    }
    return s.ext_lo;
}

}  // namespace kmc
