// The names of the card's signals and of the values the library delivers,
// one table shared by everything in the console that prints or reads them:
// call results, status and stop data, the inputs of read_bit and the
// outputs of write_bit, the simulated card's inputs and register bits.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "functions.h"

namespace kmc::console {

// One named bit of a value.
struct BitName {
    uint32_t mask;
    std::string_view name;
};

// The bits of get_status (the axis's RR1 low byte while it drives).
std::span<const BitName> status_bits();
// The bits of get_stopdata: why the axis's last drive ended.
std::span<const BitName> stopdata_bits();
// The bits of get_home_error.
std::span<const BitName> home_error_bits();
// RR1 and RR2 of an axis as the simulated card reports them.
std::span<const BitName> rr1_bits();
std::span<const BitName> rr2_bits();

// "LMT+, ALARM": the names of the bits set in `value`; bits without a
// name are left out.
std::string bit_names(uint32_t value, std::span<const BitName> names);
// The mask of the bit called `name` (case ignored), or nothing.
std::optional<uint32_t> bit_by_name(std::string_view name, std::span<const BitName> names);

// What a read_bit result of 1 means for an input.
enum class InputSense : uint8_t {
    Active,  // a limit input, corrected by the limit logic: 1 = active
    High,    // a raw level: 1 = high
    Low,     // read inverted: 1 = low (EMG pressed)
};

// A signal of an axis (or of the card) and how the simulated card drives it.
struct Signal {
    std::string_view name;  // "LMT+"
    int sim_input;          // its KMCSIM_IN_* number
    bool per_card;          // one for the whole card (EMG)
};

// The signals in the order of the simulated card's inputs.
std::span<const Signal> signals();
// The signal called `name`, case ignored ("lmt+", "LMT+"), or nullptr.
const Signal* find_signal(std::string_view name);

// An input number of read_bit.
struct Input {
    int bit;   // 0..34
    int axis;  // 1..4, or 0 for an input of the card
    std::string_view signal;
    InputSense sense;
};

// Every input of read_bit, by number.
std::span<const Input> inputs();
// The input of `signal` on `axis` (0 for one of the card), or nullptr.
const Input* find_input(std::string_view signal, int axis);
// "axis 1 LMT+", "EMG".
std::string input_name(const Input& in);
// "active", "low".
std::string_view level_word(const Input& in, int32_t value);
// "1 (active)", "0 (low)".
std::string input_level(const Input& in, int32_t value);

// An output number of write_bit: a bit of the card's general output
// register (WR4), or one of the four output lines of an axis (bits 8-11 of
// its WR3).
struct Output {
    int bit;   // 0..31
    int axis;  // 1..4 for an output line of an axis, 0 for the general register
    int line;  // the bit of the general register (GEN0-15), or the line (OUT0-3)
};

std::span<const Output> outputs();
// The output called `name` of `axis` ("OUT2" of axis 3), or of the general
// register for axis 0 ("GEN7"), case ignored; or nullptr.
const Output* find_output(std::string_view name, int axis);
// "GEN3", "axis 1 OUT0".
std::string output_name(const Output& out);
// The level of `out` from what kmcsim_get_outputs reports.
int output_level(const Output& out, int32_t wr4, int32_t axis_bits);

// How a function's result reads.
enum class ResultKind : uint8_t {
    Status,  // 0 done, 1 invalid argument
    Io,      // digital I/O: -1 invalid card or bit number
    Count,   // kmc2615_initial: the cards found, or -1, -2
    Bool,    // the port primitives' one-byte result
};
ResultKind result_kind(const Function& f);

// True when the library refused the call.
bool refused(const Function& f, int64_t result);

// "invalid argument", "1 card found", "axis 1 LMT+ active"; empty when a
// result says nothing beyond itself. `args` are the call's arguments.
std::string result_meaning(const Function& f, const Value* args, int64_t result);

// The value delivered through the pointer argument `i` of a call of `f`,
// with its meaning: "0x0008 (LMT+)", "0xE000", "12480".
std::string delivered_value(const Function& f, const Value* args, std::size_t i);

}  // namespace kmc::console
