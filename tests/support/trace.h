// Register traces in the notation of the card's documentation:
//   WR0 << 0x010F   a write of WR0 with 0x010F   (WR0 <- 0x010F)
//   RR7 >> 0xFFFF   a read of RR7 answering 0xFFFF (RR7 -> 0xFFFF)
// A trace is checked access by access; the first mismatch is reported with
// its position. Reads in an expected trace are also the script of what the
// card answers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/registers.h"
#include "core/state.h"
#include "kmc2615.h"
#include "platform/recording.h"

namespace kmc::test {

struct Step {
    uint16_t offset;  // from the card's base port
    uint32_t value;
    bool write;
    int32_t card = 0;  // which card's window
};
using Trace = std::vector<Step>;

inline Step operator<<(WrReg r, uint32_t v) {
    return Step{r.offset, v, true};
}
inline Step operator>>(RrReg r, uint32_t v) {
    return Step{r.offset, v, false};
}
// The same step on another card's window.
inline Step on(int32_t card, Step s) {
    s.card = card;
    return s;
}

// Concatenation, for traces built from parts.
Trace operator+(Trace a, const Trace& b);

// Command word and selection helpers for expected traces.
constexpr uint16_t cmd(int32_t axis, Cmd code) {
    return static_cast<uint16_t>(((axis == 0 ? 0u : 1u << (axis - 1)) << 8) | code);
}
inline Step select(int32_t axis) {
    return WR0 << cmd(axis, CMD_SELECT);
}
// write_data of a 32-bit value, then the command word.
Trace data_command(int32_t axis, Cmd code, uint32_t value);

std::string describe(const Step& s);

// Card-level fixture: a recording bus with the given cards (BAR3 values,
// placed on bus 1, devices 0, 1, ...), initialised, with an empty record.
class CardTest : public ::testing::Test {
protected:
    void SetUp() override { init_cards({0x0000E001}); }
    void init_cards(const std::vector<uint32_t>& bar3s);

    // Scripts the reads of `expected`, runs `call`, and checks the record.
    ::testing::AssertionResult runs(const Trace& expected, const std::function<void()>& call);
    // The accesses the call makes, recorded alone.
    Trace record(const std::function<void()>& call);

    uint16_t base(int32_t card) const;
};

// Compares a record with an expected trace: first mismatch, by position.
::testing::AssertionResult same_trace(const Trace& expected,
                                      const std::vector<recording::Access>& actual,
                                      const std::vector<uint16_t>& bases);

}  // namespace kmc::test
