#include "names.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>

#include "kmc2615sim.h"
#include "text.h"

namespace kmc::console {
namespace {

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

constexpr BitName STATUS_BITS[] = {
    {0x01, "position >= COMP1"},     {0x02, "position < COMP2"},     {0x04, "accelerating"},
    {0x08, "constant speed"},        {0x10, "decelerating"},         {0x20, "acceleration rising"},
    {0x40, "acceleration constant"}, {0x80, "acceleration falling"},
};

constexpr BitName STOPDATA_BITS[] = {
    {0x01, "STOP0"}, {0x02, "STOP1"}, {0x04, "STOP2"}, {0x08, "LMT+"},
    {0x10, "LMT-"},  {0x20, "ALARM"}, {0x40, "SOFT+"}, {0x80, "SOFT-"},
};

// RR2 bits 0-5 and 7 as get_home_error packs them: the soft-limit states,
// the raw levels of the limits, the alarm and the emergency input, and a
// homing run that met a limit.
constexpr BitName HOME_ERROR_BITS[] = {
    {0x01, "SOFT+"},
    {0x02, "SOFT-"},
    {0x04, "LMT- high"},
    {0x08, "LMT+ high"},
    {0x10, "ALARM high"},
    {0x20, "EMG high (released)"},
    {0x40, "homing met a limit"},
};

constexpr BitName RR1_BITS[] = {
    {0x0001, "position >= COMP1"},     {0x0002, "position < COMP2"},
    {0x0004, "accelerating"},          {0x0008, "constant speed"},
    {0x0010, "decelerating"},          {0x0020, "acceleration rising"},
    {0x0040, "acceleration constant"}, {0x0080, "acceleration falling"},
    {0x0100, "ended on STOP0"},        {0x0200, "ended on STOP1"},
    {0x0400, "ended on STOP2"},        {0x0800, "ended on a stop command"},
    {0x1000, "ended on LMT+"},         {0x2000, "ended on LMT-"},
    {0x4000, "ended on ALARM"},        {0x8000, "ended on EMG"},
};

constexpr BitName RR2_BITS[] = {
    {0x0001, "at SOFT+"},
    {0x0002, "at SOFT-"},
    {0x0080, "homing met a limit"},
};

constexpr Signal SIGNALS[] = {
    {"LMT+", KMCSIM_IN_LMT_PLUS, false}, {"LMT-", KMCSIM_IN_LMT_MINUS, false},
    {"STOP0", KMCSIM_IN_STOP0, false},   {"STOP1", KMCSIM_IN_STOP1, false},
    {"STOP2", KMCSIM_IN_STOP2, false},   {"ALARM", KMCSIM_IN_ALARM, false},
    {"INPOS", KMCSIM_IN_INPOS, false},   {"TRIG", KMCSIM_IN_TRIG, false},
    {"IN3", KMCSIM_IN_IN3, false},       {"IN4", KMCSIM_IN_IN4, false},
    {"IN5", KMCSIM_IN_IN5, false},       {"IN6", KMCSIM_IN_IN6, false},
    {"EMG", KMCSIM_IN_EMG, true},
};

// read_bit's numbering: six inputs for each axis (its limits, its stop
// inputs, its trigger), then IN3 and IN6 of each axis, IN4 and IN5 of
// axis 1, and the emergency input read inverted.
constexpr Input INPUTS[] = {
    {0, 1, "LMT+", InputSense::Active},  {1, 1, "LMT-", InputSense::Active},
    {2, 1, "STOP0", InputSense::High},   {3, 1, "STOP1", InputSense::High},
    {4, 1, "STOP2", InputSense::High},   {5, 1, "TRIG", InputSense::High},
    {6, 2, "LMT+", InputSense::Active},  {7, 2, "LMT-", InputSense::Active},
    {8, 2, "STOP0", InputSense::High},   {9, 2, "STOP1", InputSense::High},
    {10, 2, "STOP2", InputSense::High},  {11, 2, "TRIG", InputSense::High},
    {12, 3, "LMT+", InputSense::Active}, {13, 3, "LMT-", InputSense::Active},
    {14, 3, "STOP0", InputSense::High},  {15, 3, "STOP1", InputSense::High},
    {16, 3, "STOP2", InputSense::High},  {17, 3, "TRIG", InputSense::High},
    {18, 4, "LMT+", InputSense::Active}, {19, 4, "LMT-", InputSense::Active},
    {20, 4, "STOP0", InputSense::High},  {21, 4, "STOP1", InputSense::High},
    {22, 4, "STOP2", InputSense::High},  {23, 4, "TRIG", InputSense::High},
    {24, 1, "IN3", InputSense::High},    {25, 1, "IN6", InputSense::High},
    {26, 2, "IN3", InputSense::High},    {27, 2, "IN6", InputSense::High},
    {28, 3, "IN3", InputSense::High},    {29, 3, "IN6", InputSense::High},
    {30, 4, "IN3", InputSense::High},    {31, 4, "IN6", InputSense::High},
    {32, 1, "IN4", InputSense::High},    {33, 1, "IN5", InputSense::High},
    {34, 0, "EMG", InputSense::Low},
};

// write_bit's numbering: WR4 in nibbles, bits 0-2 of each first and bit 3
// after them, and bits 8-11 of each axis's WR3 after the nibble of its axis.
constexpr Output OUTPUTS[] = {
    {0, 1, 0, false, 0},  {1, 1, 1, false, 1},  {2, 1, 2, false, 2},   {3, 2, 0, false, 4},
    {4, 2, 1, false, 5},  {5, 2, 2, false, 6},  {6, 3, 0, false, 8},   {7, 3, 1, false, 9},
    {8, 3, 2, false, 10}, {9, 4, 0, false, 12}, {10, 4, 1, false, 13}, {11, 4, 2, false, 14},
    {12, 1, 3, false, 3}, {13, 1, 4, true, 8},  {14, 1, 5, true, 9},   {15, 1, 6, true, 10},
    {16, 1, 7, true, 11}, {17, 2, 3, false, 7}, {18, 2, 4, true, 8},   {19, 2, 5, true, 9},
    {20, 2, 6, true, 10}, {21, 2, 7, true, 11}, {22, 3, 3, false, 11}, {23, 3, 4, true, 8},
    {24, 3, 5, true, 9},  {25, 3, 6, true, 10}, {26, 3, 7, true, 11},  {27, 4, 3, false, 15},
    {28, 4, 4, true, 8},  {29, 4, 5, true, 9},  {30, 4, 6, true, 10},  {31, 4, 7, true, 11},
};

constexpr bool numbered_in_order() {
    for (std::size_t i = 0; i < std::size(INPUTS); ++i)
        if (INPUTS[i].bit != static_cast<int>(i)) return false;
    for (std::size_t i = 0; i < std::size(OUTPUTS); ++i)
        if (OUTPUTS[i].bit != static_cast<int>(i)) return false;
    return true;
}
static_assert(std::size(INPUTS) == 35 && std::size(OUTPUTS) == 32 && numbered_in_order());

std::string hex(uint32_t v, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*" PRIX32, digits, v);
    return buf;
}

int32_t arg_i32(const Function& f, const Value* args, std::string_view param) {
    const int i = f.index_of(param);
    return i < 0 ? -1 : static_cast<int32_t>(static_cast<uint32_t>(args[i].integer));
}

// "1 (latched)": a flag with the word for its state.
std::string flag(int32_t value, const char* on, const char* off) {
    return cat(std::to_string(value), value != 0 ? on : off);
}

}  // namespace

std::span<const BitName> status_bits() {
    return STATUS_BITS;
}
std::span<const BitName> stopdata_bits() {
    return STOPDATA_BITS;
}
std::span<const BitName> home_error_bits() {
    return HOME_ERROR_BITS;
}
std::span<const BitName> rr1_bits() {
    return RR1_BITS;
}
std::span<const BitName> rr2_bits() {
    return RR2_BITS;
}

std::string bit_names(uint32_t value, std::span<const BitName> names) {
    std::string s;
    for (const BitName& b : names) {
        if ((value & b.mask) == 0) continue;
        if (!s.empty()) s += ", ";
        s += b.name;
    }
    return s;
}

std::optional<uint32_t> bit_by_name(std::string_view name, std::span<const BitName> names) {
    for (const BitName& b : names)
        if (same_name(b.name, name)) return b.mask;
    return std::nullopt;
}

std::span<const Signal> signals() {
    return SIGNALS;
}

const Signal* find_signal(std::string_view name) {
    for (const Signal& s : SIGNALS)
        if (same_name(s.name, name)) return &s;
    return nullptr;
}

std::span<const Input> inputs() {
    return INPUTS;
}

const Input* find_input(std::string_view signal, int axis) {
    for (const Input& in : INPUTS)
        if (in.axis == axis && same_name(in.signal, signal)) return &in;
    return nullptr;
}

std::string input_name(const Input& in) {
    if (in.axis == 0) return std::string(in.signal);
    return cat("axis ", std::to_string(in.axis), " ", in.signal);
}

std::string_view level_word(const Input& in, int32_t value) {
    const bool on = value != 0;
    switch (in.sense) {
    case InputSense::Active:
        return on ? "active" : "inactive";
    case InputSense::High:
        return on ? "high" : "low";
    case InputSense::Low:
        return on ? "low, pressed" : "high, released";
    }
    return "";
}

std::string input_level(const Input& in, int32_t value) {
    return cat(std::to_string(value), " (", level_word(in, value), ")");
}

std::span<const Output> outputs() {
    return OUTPUTS;
}

std::string output_name(const Output& out) {
    return cat("axis ", std::to_string(out.axis), " OUT", std::to_string(out.line));
}

int output_level(const Output& out, int32_t wr4, int32_t axis_bits) {
    if (out.wr3) {
        const unsigned shift =
            4u * static_cast<unsigned>(out.axis - 1) + static_cast<unsigned>(out.reg_bit - 8);
        return static_cast<int>(static_cast<uint32_t>(axis_bits) >> shift & 1u);
    }
    return static_cast<int>(static_cast<uint32_t>(wr4) >> static_cast<unsigned>(out.reg_bit) & 1u);
}

ResultKind result_kind(const Function& f) {
    if (f.returns_bool) return ResultKind::Bool;
    if (f.name == "kmc2615_initial") return ResultKind::Count;
    if (f.name == "read_bit" || f.name == "write_bit" || f.name == "get_out") return ResultKind::Io;
    return ResultKind::Status;
}

bool refused(const Function& f, int64_t result) {
    switch (result_kind(f)) {
    case ResultKind::Status:
        return result != 0;
    case ResultKind::Io:
    case ResultKind::Count:
        return result < 0;
    case ResultKind::Bool:
        return false;
    }
    return false;
}

std::string result_meaning(const Function& f, const Value* args, int64_t result) {
    switch (result_kind(f)) {
    case ResultKind::Status:
        if (result == 0) return "";
        return result == 1 ? "invalid argument" : "unexpected result";
    case ResultKind::Count:
        if (result == -1) return "port access could not be enabled";
        if (result == -2) return "a card reports the I/O base 0";
        if (result < 0) return "unexpected result";
        return cat(std::to_string(result), result == 1 ? " card found" : " cards found");
    case ResultKind::Io: {
        if (result == -1) {
            return f.name == "get_out" ? "invalid card or bit, or -1 written"
                                       : "invalid card or bit number";
        }
        const int32_t bit = arg_i32(f, args, "bit");
        if (f.name == "read_bit" && bit >= 0 && bit < static_cast<int32_t>(std::size(INPUTS))) {
            const Input& in = INPUTS[bit];
            return cat(input_name(in), " ", level_word(in, static_cast<int32_t>(result)));
        }
        if (f.name == "get_out" && bit >= 0 && bit < static_cast<int32_t>(std::size(OUTPUTS)))
            return cat(output_name(OUTPUTS[bit]), result != 0 ? " on" : " off");
        return "";
    }
    case ResultKind::Bool:
        return "";
    }
    return "";
}

std::string delivered_value(const Function& f, const Value* args, std::size_t i) {
    const Value& v = args[i];
    const std::string_view param = f.params[i];
    if (f.types[i] == Type::OutU32) return hex(v.out_u32, 8);
    const int32_t value = v.out_i32;
    const auto bits = static_cast<uint32_t>(value);
    auto decoded = [&](std::span<const BitName> names, const char* none) {
        const std::string s = bit_names(bits, names);
        return cat(hex(bits, 4), " (", s.empty() ? std::string(none) : s, ")");
    };
    if (param == "base") return hex(bits, 4);
    if (f.name == "get_stopdata") return decoded(STOPDATA_BITS, "none");
    if (f.name == "get_home_error") return decoded(HOME_ERROR_BITS, "none");
    if (f.name == "get_status") {
        if (value == 0) return "0 (idle)";
        return decoded(STATUS_BITS, "driving");
    }
    if (f.name == "get_inp_status") return flag(value, " (interpolating)", " (no interpolation)");
    if (f.name == "get_inp_status2")
        return flag(value, " (waits for a step)", " (no step awaited)");
    if (f.name == "get_lock_status") return flag(value, " (latched)", " (nothing latched)");
    if (param == "driving") return flag(value, " (driving)", " (idle)");
    if (param == "home_state" && f.name == "get_home_status") {
        const int d = f.index_of("driving");
        if (d >= 0 && args[d].out_i32 != 0) return cat(std::to_string(value), " (running)");
        return flag(value, " (ended in error)", " (no error)");
    }
    return std::to_string(value);
}

}  // namespace kmc::console
