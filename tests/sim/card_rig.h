// A simulated card driven at its register window on a clock the test owns:
// axes are numbered 1..4 as in command words, times are virtual seconds.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "core/registers.h"
#include "sim/card.h"

namespace kmc::sim {

class CardRig {
public:
    Card card;
    double t = 0;

    CardRig() { card.power_on(); }

    static Time ns(double seconds) {
        Time v = 0;
        EXPECT_TRUE(seconds_to_time(seconds, v));
        return v;
    }
    Time now() const { return ns(t); }
    void at(double when) { t = when; }

    void w(WrReg r, uint16_t v) { card.write(r.offset, v, now()); }
    uint16_t r(RrReg reg) { return card.read(reg.offset, now()); }
    static uint16_t word(int axis, Cmd code) {
        return static_cast<uint16_t>((axis == 0 ? 0u : 1u << (axis - 1)) << 8 | code);
    }
    void cmd(int axis, Cmd code) { w(WR0, word(axis, code)); }
    // write_data, then the command word.
    void data(int axis, Cmd code, uint32_t v) {
        w(WR6, static_cast<uint16_t>(v & 0xFFFF));
        w(WR7, static_cast<uint16_t>(v >> 16));
        cmd(axis, code);
    }
    // A 16-bit parameter: WR6, then the command word.
    void param(int axis, Cmd code, uint16_t v) {
        w(WR6, v);
        cmd(axis, code);
    }
    void mode(int axis, WrReg reg, uint16_t v) {
        cmd(axis, CMD_SELECT);
        w(reg, v);
    }
    int32_t read32(int axis, Cmd code) {
        cmd(axis, code);
        const uint32_t hi = r(RR7);
        return static_cast<int32_t>(hi << 16 | r(RR6));
    }
    uint16_t read16(int axis, Cmd code) {
        cmd(axis, code);
        return r(RR6);
    }
    int32_t pos(int axis) { return read32(axis, CMD_READ_COMMAND_POS); }
    int32_t actual(int axis) { return read32(axis, CMD_READ_ACTUAL_POS); }
    uint16_t speed(int axis) { return read16(axis, CMD_READ_SPEED); }
    bool driving(int axis) { return (r(RR0) & (1u << (axis - 1))) != 0; }
    uint16_t rr1(int axis) {
        cmd(axis, CMD_SELECT);
        return r(RR1);
    }
    uint16_t rr2(int axis) {
        cmd(axis, CMD_SELECT);
        return r(RR2);
    }
};

}  // namespace kmc::sim
