// The command protocol of one card: the four sequences every register
// access of the library is told in (select_axis, write_data, issue_command,
// read_data) and their two narrow forms. A CardIo exists only inside the
// call frame, with card_lock held.
#pragma once

#include <cstdint>

#include "core/port.h"
#include "core/registers.h"

namespace kmc {

// An axis number 1..4 already validated; mask() is its bit in a command word.
class Axis {
public:
    constexpr explicit Axis(int32_t number) : number_(number) {}
    constexpr int32_t number() const { return number_; }
    constexpr int32_t index() const { return number_ - 1; }
    constexpr uint16_t mask() const { return static_cast<uint16_t>(1u << (number_ - 1)); }

private:
    int32_t number_;
};

// Axis bits of a command word: one or more axes, or none for the
// interpolation commands that act on the axes WR5 names.
struct AxisMask {
    uint16_t bits;
    constexpr AxisMask(Axis a) : bits(a.mask()) {}  // NOLINT(google-explicit-constructor)
    constexpr explicit AxisMask(uint16_t b) : bits(b) {}
};
inline constexpr AxisMask NO_AXIS{static_cast<uint16_t>(0)};
inline constexpr AxisMask ALL_AXES{static_cast<uint16_t>(0xF)};

constexpr uint16_t command_word(AxisMask axes, Cmd code) {
    return static_cast<uint16_t>((axes.bits << WR0_AXIS_SHIFT) | (code & WR0_CODE_MASK));
}

class CardIo {
public:
    explicit CardIo(uint32_t base) : base_(static_cast<uint16_t>(base)) {}

    // Raw 16-bit register accesses: exactly what the port primitives do
    // for a size of 2, inlined.
    void write(WrReg reg, uint16_t value) const {
        port_write16(static_cast<uint16_t>(base_ + reg.offset), value);
    }
    uint16_t read(RrReg reg) const {
        return port_read16(static_cast<uint16_t>(base_ + reg.offset));
    }

    // WR0 <- axes | CMD_SELECT: names the axes for WR1-WR3 and RR1-RR3.
    void select_axis(AxisMask axes) const { write(WR0, command_word(axes, CMD_SELECT)); }
    // WR6 <- low word, then WR7 <- high word.
    void write_data(uint32_t value) const {
        write(WR6, static_cast<uint16_t>(value & 0xFFFFu));
        write(WR7, static_cast<uint16_t>(value >> 16));
    }
    void write_data(int32_t value) const { write_data(static_cast<uint32_t>(value)); }
    // 16-bit parameter form: WR6 only.
    void write_data16(uint16_t value) const { write(WR6, value); }
    // WR0 <- axes | code.
    void issue_command(AxisMask axes, Cmd code) const { write(WR0, command_word(axes, code)); }
    // Read command, then RR7 (high) and RR6 (low), combined as a signed value.
    int32_t read_data(AxisMask axes, Cmd code) const {
        issue_command(axes, code);
        const uint32_t high = read(RR7);
        const uint32_t low = read(RR6);
        return static_cast<int32_t>((high << 16) | low);
    }
    // 16-bit read form: the read command, then RR6 alone, zero-extended.
    uint16_t read_data16(AxisMask axes, Cmd code) const {
        issue_command(axes, code);
        return read(RR6);
    }

    // Common compounds.
    // A data command: write_data, then the command word.
    void command_with_data(AxisMask axes, Cmd code, uint32_t value) const {
        write_data(value);
        issue_command(axes, code);
    }
    void command_with_data(AxisMask axes, Cmd code, int32_t value) const {
        command_with_data(axes, code, static_cast<uint32_t>(value));
    }
    // A 16-bit parameter command: WR6, then the command word.
    void command_with_data16(AxisMask axes, Cmd code, uint16_t value) const {
        write_data16(value);
        issue_command(axes, code);
    }
    // A mode register write: select_axis, then WR1, WR2 or WR3.
    void write_mode(Axis axis, WrReg reg, uint16_t value) const {
        select_axis(axis);
        write(reg, value);
    }
    // The extended configuration register: WR6 <- lo, WR7 <- hi, CMD_EXT_CONFIG.
    void write_ext_config(AxisMask axes, uint16_t lo, uint16_t hi) const {
        write(WR6, lo);
        write(WR7, hi);
        issue_command(axes, CMD_EXT_CONFIG);
    }

private:
    uint16_t base_;
};

}  // namespace kmc
