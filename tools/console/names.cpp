/*
 * Turns the library's bit masks, input and output numbers and result codes into words, and finds
 * them again by name, all from constant tables. The tables never change, so the spans and pointers
 * handed out stay valid for the whole run. For a finished call, result_kind sorts the function by
 * its name, refused and result_meaning switch on that kind, and delivered_value words a pointer
 * argument by its function and parameter names.
 */
#include "names.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>

#include "kmc2615const.h"
#include "kmc2615sim.h"
#include "text.h"

namespace kmc::console {
namespace {

// The length test comes first because the loop indexes both views by a's length. The casts to
// unsigned char are needed since std::tolower is undefined for a negative char, which a typed byte
// above 127 can be.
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
    {KMC_STATUS_COMP1, "position >= COMP1"},
    {KMC_STATUS_COMP2, "position < COMP2"},
    {KMC_STATUS_ACCEL, "accelerating"},
    {KMC_STATUS_CONSTANT, "constant speed"},
    {KMC_STATUS_DECEL, "decelerating"},
    {KMC_STATUS_ACC_RISING, "acceleration rising"},
    {KMC_STATUS_ACC_CONSTANT, "acceleration constant"},
    {KMC_STATUS_ACC_FALLING, "acceleration falling"},
};

constexpr BitName STOPDATA_BITS[] = {
    {KMC_STOPDATA_STOP0, "STOP0"},     {KMC_STOPDATA_STOP1, "STOP1"},
    {KMC_STOPDATA_STOP2, "STOP2"},     {KMC_STOPDATA_LMT_PLUS, "LMT+"},
    {KMC_STOPDATA_LMT_MINUS, "LMT-"},  {KMC_STOPDATA_ALARM, "ALARM"},
    {KMC_STOPDATA_SLMT_PLUS, "SLMT+"}, {KMC_STOPDATA_SLMT_MINUS, "SLMT-"},
};

// The soft-limit states, the raw levels of the limits, the alarm and the
// emergency input, and a homing run that met a limit.
constexpr BitName HOME_ERROR_BITS[] = {
    {KMC_HOMEERR_SLMT_PLUS, "SLMT+"},          {KMC_HOMEERR_SLMT_MINUS, "SLMT-"},
    {KMC_HOMEERR_LMT_MINUS, "LMT- high"},      {KMC_HOMEERR_LMT_PLUS, "LMT+ high"},
    {KMC_HOMEERR_ALARM, "ALARM high"},         {KMC_HOMEERR_EMG, "EMG high (released)"},
    {KMC_HOMEERR_LIMIT, "homing met a limit"},
};

// The first eight rows use the same words as STATUS_BITS, so a wording changed in one table has to
// be changed in the other to keep both reading alike.
constexpr BitName RR1_BITS[] = {
    {KMCSIM_RR1_COMP1, "position >= COMP1"},
    {KMCSIM_RR1_COMP2, "position < COMP2"},
    {KMCSIM_RR1_ACCEL, "accelerating"},
    {KMCSIM_RR1_CONSTANT, "constant speed"},
    {KMCSIM_RR1_DECEL, "decelerating"},
    {KMCSIM_RR1_ACC_RISING, "acceleration rising"},
    {KMCSIM_RR1_ACC_CONSTANT, "acceleration constant"},
    {KMCSIM_RR1_ACC_FALLING, "acceleration falling"},
    {KMCSIM_RR1_END_STOP0, "ended on STOP0"},
    {KMCSIM_RR1_END_STOP1, "ended on STOP1"},
    {KMCSIM_RR1_END_STOP2, "ended on STOP2"},
    {KMCSIM_RR1_END_COMMAND, "ended on a stop command"},
    {KMCSIM_RR1_END_LMT_PLUS, "ended on LMT+"},
    {KMCSIM_RR1_END_LMT_MINUS, "ended on LMT-"},
    {KMCSIM_RR1_END_ALARM, "ended on ALARM"},
    {KMCSIM_RR1_END_EMG, "ended on EMG"},
};

constexpr BitName RR2_BITS[] = {
    {KMCSIM_RR2_SLMT_PLUS, "at SLMT+"},
    {KMCSIM_RR2_SLMT_MINUS, "at SLMT-"},
    {KMCSIM_RR2_HOME_LIMIT_ERROR, "homing met a limit"},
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

constexpr auto ACTIVE = InputSense::Active, HIGH = InputSense::High;

// read_bit's numbering: six inputs for each axis (its limits, its stop
// inputs, its trigger), then IN3 and IN6 of each axis, IN4 and IN5 of
// axis 1, and the emergency input read inverted.
constexpr Input INPUTS[] = {
    {KMC_IN_LMT_PLUS_1, 1, "LMT+", ACTIVE},  {KMC_IN_LMT_MINUS_1, 1, "LMT-", ACTIVE},
    {KMC_IN_STOP0_1, 1, "STOP0", HIGH},      {KMC_IN_STOP1_1, 1, "STOP1", HIGH},
    {KMC_IN_STOP2_1, 1, "STOP2", HIGH},      {KMC_IN_TRIG_1, 1, "TRIG", HIGH},
    {KMC_IN_LMT_PLUS_2, 2, "LMT+", ACTIVE},  {KMC_IN_LMT_MINUS_2, 2, "LMT-", ACTIVE},
    {KMC_IN_STOP0_2, 2, "STOP0", HIGH},      {KMC_IN_STOP1_2, 2, "STOP1", HIGH},
    {KMC_IN_STOP2_2, 2, "STOP2", HIGH},      {KMC_IN_TRIG_2, 2, "TRIG", HIGH},
    {KMC_IN_LMT_PLUS_3, 3, "LMT+", ACTIVE},  {KMC_IN_LMT_MINUS_3, 3, "LMT-", ACTIVE},
    {KMC_IN_STOP0_3, 3, "STOP0", HIGH},      {KMC_IN_STOP1_3, 3, "STOP1", HIGH},
    {KMC_IN_STOP2_3, 3, "STOP2", HIGH},      {KMC_IN_TRIG_3, 3, "TRIG", HIGH},
    {KMC_IN_LMT_PLUS_4, 4, "LMT+", ACTIVE},  {KMC_IN_LMT_MINUS_4, 4, "LMT-", ACTIVE},
    {KMC_IN_STOP0_4, 4, "STOP0", HIGH},      {KMC_IN_STOP1_4, 4, "STOP1", HIGH},
    {KMC_IN_STOP2_4, 4, "STOP2", HIGH},      {KMC_IN_TRIG_4, 4, "TRIG", HIGH},
    {KMC_IN_IN3_1, 1, "IN3", HIGH},          {KMC_IN_IN6_1, 1, "IN6", HIGH},
    {KMC_IN_IN3_2, 2, "IN3", HIGH},          {KMC_IN_IN6_2, 2, "IN6", HIGH},
    {KMC_IN_IN3_3, 3, "IN3", HIGH},          {KMC_IN_IN6_3, 3, "IN6", HIGH},
    {KMC_IN_IN3_4, 4, "IN3", HIGH},          {KMC_IN_IN6_4, 4, "IN6", HIGH},
    {KMC_IN_IN4_1, 1, "IN4", HIGH},          {KMC_IN_IN5_1, 1, "IN5", HIGH},
    {KMC_IN_EMG, 0, "EMG", InputSense::Low},
};

// write_bit's numbering: the general output register (WR4) in nibbles, bits
// 0-2 of each first and bit 3 after them, and after each nibble but the
// first the four output lines of an axis (bits 8-11 of its WR3).
constexpr Output OUTPUTS[] = {
    {KMC_OUT_GEN0, 0, 0},   {KMC_OUT_GEN1, 0, 1},   {KMC_OUT_GEN2, 0, 2},   {KMC_OUT_GEN4, 0, 4},
    {KMC_OUT_GEN5, 0, 5},   {KMC_OUT_GEN6, 0, 6},   {KMC_OUT_GEN8, 0, 8},   {KMC_OUT_GEN9, 0, 9},
    {KMC_OUT_GEN10, 0, 10}, {KMC_OUT_GEN12, 0, 12}, {KMC_OUT_GEN13, 0, 13}, {KMC_OUT_GEN14, 0, 14},
    {KMC_OUT_GEN3, 0, 3},   {KMC_OUT0_1, 1, 0},     {KMC_OUT1_1, 1, 1},     {KMC_OUT2_1, 1, 2},
    {KMC_OUT3_1, 1, 3},     {KMC_OUT_GEN7, 0, 7},   {KMC_OUT0_2, 2, 0},     {KMC_OUT1_2, 2, 1},
    {KMC_OUT2_2, 2, 2},     {KMC_OUT3_2, 2, 3},     {KMC_OUT_GEN11, 0, 11}, {KMC_OUT0_3, 3, 0},
    {KMC_OUT1_3, 3, 1},     {KMC_OUT2_3, 3, 2},     {KMC_OUT3_3, 3, 3},     {KMC_OUT_GEN15, 0, 15},
    {KMC_OUT0_4, 4, 0},     {KMC_OUT1_4, 4, 1},     {KMC_OUT2_4, 4, 2},     {KMC_OUT3_4, 4, 3},
};

// Checks that row i of each table carries bit number i, because result_meaning uses a bit number
// directly as the index.
constexpr bool numbered_in_order() {
    for (std::size_t i = 0; i < std::size(INPUTS); ++i)
        if (INPUTS[i].bit != static_cast<int>(i)) return false;
    for (std::size_t i = 0; i < std::size(OUTPUTS); ++i)
        if (OUTPUTS[i].bit != static_cast<int>(i)) return false;
    return true;
}
// The sizes are compared too, because a row missing at the end would leave the others in order and
// pass the order check alone. A misplaced row or a duplicate number stops the build here.
static_assert(std::size(INPUTS) == KMC_INPUT_COUNT && std::size(OUTPUTS) == KMC_OUTPUT_COUNT &&
              numbered_in_order());

// digits is a minimum width: hex(8, 4) gives 0x0008, while 0x12345 with 4 digits still prints in
// full. Callers ask for 4 or 8 digits, so the longest text is 10 characters and a terminator,
// which fits the buffer.
std::string hex(uint32_t v, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*" PRIX32, digits, v);
    return buf;
}

// A missing parameter gives -1, so a caller's test for bit >= 0 covers both a function without
// that parameter and a negative argument. The cast through uint32_t turns a hexadecimal pattern
// stored as 4294967295 into -1.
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

// Names come out in table order. An empty result means that no named bit is set, not that value is
// 0; delivered_value puts a word of its own in that place.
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

// Name and axis both have to match, since LMT+ has a row for each axis. EMG is found only with
// axis 0, IN4 and IN5 only with axis 1. ALARM and INPOS are in SIGNALS but have no row here, so
// they give nullptr.
const Input* find_input(std::string_view signal, int axis) {
    for (const Input& in : INPUTS)
        if (in.axis == axis && same_name(in.signal, signal)) return &in;
    return nullptr;
}

std::string input_name(const Input& in) {
    if (in.axis == 0) return std::string(in.signal);
    return cat("axis ", std::to_string(in.axis), " ", in.signal);
}

// Any nonzero value counts as 1. The same 1 reads "active" for a limit, "high" for STOP0 and "low,
// pressed" for EMG, whose reading is inverted.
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

// The table stores no names, so each candidate's name is built from its axis and line. GEN7 with
// axis 2 is therefore compared with OUT0 to OUT3 and not found.
const Output* find_output(std::string_view name, int axis) {
    for (const Output& o : OUTPUTS) {
        if (o.axis != axis) continue;
        const std::string own = cat(axis == 0 ? "GEN" : "OUT", std::to_string(o.line));
        if (same_name(own, name)) return &o;
    }
    return nullptr;
}

std::string output_name(const Output& out) {
    if (out.axis == 0) return cat("GEN", std::to_string(out.line));
    return cat("axis ", std::to_string(out.axis), " OUT", std::to_string(out.line));
}

int output_level(const Output& out, int32_t wr4, int32_t axis_bits) {
    if (out.axis == 0) return static_cast<int>(static_cast<uint32_t>(wr4) >> out.line & 1u);
    const unsigned shift =
        4u * static_cast<unsigned>(out.axis - 1) + static_cast<unsigned>(out.line);
    return static_cast<int>(static_cast<uint32_t>(axis_bits) >> shift & 1u);
}

// A function not named here counts as Status, where every nonzero result is a refusal. One that
// returns a count or a level needs its own line, or its good results read as errors.
ResultKind result_kind(const Function& f) {
    if (f.returns_bool) return ResultKind::Bool;
    if (f.name == "kmc2615_initial") return ResultKind::Count;
    if (f.name == "read_bit" || f.name == "write_bit" || f.name == "get_out") return ResultKind::Io;
    return ResultKind::Status;
}

// For Io and Count, 0 and above are a level or a number of cards, so only a negative result is a
// refusal: 2 is a success from kmc2615_initial but not from a Status function. A Bool result is
// never a refusal, not even 0.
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
        if (result == KMC_OK) return "";
        return result == KMC_INVALID_ARGUMENT ? "invalid argument" : "unexpected result";
    case ResultKind::Count:
        // The two known codes are negative as well, so they have to be tested before the general
        // test for a result below 0.
        if (result == KMC_INIT_NO_ACCESS) return "port access could not be enabled";
        if (result == KMC_INIT_ZERO_BASE) return "a card reports the I/O base 0";
        if (result < 0) return "unexpected result";
        return cat(std::to_string(result), result == 1 ? " card found" : " cards found");
    case ResultKind::Io: {
        if (result == KMC_IO_INVALID) {
            return f.name == "get_out" ? "invalid card or bit, or -1 written"
                                       : "invalid card or bit number";
        }
        // The bit number comes from the caller's arguments, so it is checked against the table
        // size before it is used as an index. Bit 0 with result 1 from read_bit gives "axis 1 LMT+
        // active".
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

// The tests run from top to bottom and the first match wins; some go by parameter name in whatever
// function, others by function name. args must be those of the finished call, since the values are
// read from the out fields it filled.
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
    // The last two decimal digits are the minor part, so 205 reads "205 (2.05)". A negative value
    // goes on to the tests below, as the remainder would carry a sign into the text.
    if (param == "version" && value >= 0) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%" PRId32 " (%" PRId32 ".%02" PRId32 ")", value,
                      value / 100, value % 100);
        return buf;
    }
    if (f.name == "get_stopdata") return decoded(STOPDATA_BITS, "none");
    if (f.name == "get_home_error") return decoded(HOME_ERROR_BITS, "none");
    if (f.name == "get_status") {
        // 0 is taken out first, so the word "driving" is left for a nonzero value without a named
        // bit.
        if (value == 0) return "0 (idle)";
        return decoded(STATUS_BITS, "driving");
    }
    if (f.name == "get_inp_status") return flag(value, " (interpolating)", " (no interpolation)");
    if (f.name == "get_inp_status2")
        return flag(value, " (waits for a step)", " (no step awaited)");
    if (f.name == "get_lock_status") return flag(value, " (latched)", " (nothing latched)");
    if (param == "driving") return flag(value, " (driving)", " (idle)");
    // The state tells of an error only once the run is over, so the driving value delivered by the
    // same call is looked at first: 1 reads "running" while the axis drives and "ended in error"
    // afterwards.
    if (param == "home_state" && f.name == "get_home_status") {
        const int d = f.index_of("driving");
        if (d >= 0 && args[d].out_i32 != 0) return cat(std::to_string(value), " (running)");
        return flag(value, " (ended in error)", " (no error)");
    }
    return std::to_string(value);
}

}  // namespace kmc::console
