/*
 * Turns the words of a check into two operands and a comparison, decides whether the comparison
 * holds for two values, and writes a value out for a message. parse_expectation splits the words
 * at the operator, has parse_operand classify each side, and lets resolve turn a bare name into a
 * number by what the other side reads. Nothing here fetches a reading: the values reach holds and
 * show_operand_value as doubles, with the parsed operands saying what they mean. The parsing
 * helpers return an error text on failure and nullopt on success, so `if (!parse_int(...))` is the
 * success branch.
 */
#include "expect.h"

#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "help.h"
#include "parse.h"
#include "recorder.h"
#include "text.h"

namespace kmc::console {
namespace {

using Words = std::span<const std::string_view>;
using Kind = Operand::Kind;

struct OpWord {
    std::string_view word;
    Compare op;
};
// Read both ways: parse_expectation looks up the word, compare_text the operator. Whole words are
// compared, so "<" standing before "<=" does no harm, but each word may appear only once.
constexpr OpWord OPS[] = {
    {"==", Compare::Eq}, {"!=", Compare::Ne}, {"<", Compare::Lt},    {"<=", Compare::Le},
    {">", Compare::Gt},  {">=", Compare::Ge}, {"has", Compare::Has}, {"lacks", Compare::Lacks},
};

struct Reading {
    std::string_view word;
    Kind kind;
};
// Readings that take exactly CARD AXIS. parse_operand checks the word count from the table a word
// stands in, so a reading with other arguments does not belong here.
constexpr Reading AXIS_READINGS[] = {
    {"pos", Kind::Pos},           {"actual", Kind::Actual},       {"speed", Kind::Speed},
    {"status", Kind::Status},     {"stopdata", Kind::Stopdata},   {"driving", Kind::Driving},
    {"home", Kind::Home},         {"homeerror", Kind::HomeError}, {"latch", Kind::Latch},
    {"latchpos", Kind::LatchPos},
};
constexpr Reading CARD_READINGS[] = {{"inp", Kind::Inp}, {"inpstep", Kind::InpStep}};

// The states a reading of two values has, by name: 0 first.
struct States {
    Kind kind;
    const char* zero;
    const char* one;
};
// The words must be lower case, because lower_equal folds only the user's side. show_operand_value
// also depends on this table for the names of 0 and 1.
constexpr States STATES[] = {
    {Kind::Home, "ok", "error"},
    {Kind::Latch, "none", "done"},
    {Kind::Inp, "idle", "busy"},
    {Kind::InpStep, "idle", "busy"},
};

// Null for a kind without named states; resolve uses that to move on to bits and levels.
const States* states_of(Kind k) {
    for (const States& s : STATES)
        if (s.kind == k) return &s;
    return nullptr;
}

std::string joined(Words w) {
    std::string s;
    for (const std::string_view x : w) {
        if (!s.empty()) s += ' ';
        s += x;
    }
    return s;
}

// Folds the case of `a` only, so `b` must already be lower case: "High" matches "high", but
// nothing matches a `b` of "High".
bool lower_equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // tolower is undefined for negative values other than EOF, which a plain char above 127
        // can be; hence the cast.
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    }
    return true;
}

// `card` is written only on success, and the range check comes before the cast, so narrowing to
// int loses nothing.
std::optional<std::string> card_word(std::string_view w, int& card) {
    int64_t v = 0;
    if (auto e = parse_int(w, 0, MAX_CARDS - 1, v)) return cat("CARD: ", *e);
    card = static_cast<int>(v);
    return std::nullopt;
}

std::optional<std::string> axis_word(std::string_view w, int& axis) {
    int64_t v = 0;
    if (auto e = parse_int(w, 1, AXES, v)) return cat("AXIS: ", *e);
    axis = static_cast<int>(v);
    return std::nullopt;
}

// The input that `input CARD ...` names after its card.
std::optional<std::string> input_words(Words w, int& bit) {
    // One word is tried as a number or a named constant first, and only then as a signal name.
    if (w.size() == 1) {
        int64_t n = 0;
        const std::string_view number = constant_value(w[0]).value_or(w[0]);  // KMC_IN_EMG
        if (!parse_int(number, 0, static_cast<int64_t>(inputs().size()) - 1, n)) {
            bit = static_cast<int>(n);
            return std::nullopt;
        }
        const Signal* s = find_signal(w[0]);
        if (!s) return cat("'", w[0], "' is neither an input number (0..34) nor a signal");
        // A signal that only one place has needs no axis.
        const Input* only = nullptr;
        // `only` keeps the last match, so it stands for the signal only when `places` ends at 1.
        // With none there is nothing to read; with several the user has to name the axis.
        int places = 0;
        for (const Input& in : inputs()) {
            if (in.signal != s->name) continue;
            only = &in;
            ++places;
        }
        if (places == 1) {
            bit = only->bit;
            return std::nullopt;
        }
        if (places == 0) return cat(s->name, " has no input number of read_bit");
        return cat(s->name, " is an input of each axis: input CARD AXIS ", s->name);
    }
    if (w.size() == 2) {
        int axis = 0;
        if (auto e = axis_word(w[0], axis)) return e;
        const Signal* s = find_signal(w[1]);
        // An unknown signal and a signal this axis lacks both end as null here and share one
        // message.
        const Input* in = s ? find_input(s->name, axis) : nullptr;
        if (!in) {
            return cat("axis ", std::to_string(axis), " has no input '", w[1],
                       "' that read_bit reads");
        }
        bit = in->bit;
        return std::nullopt;
    }
    return std::string("input: expects CARD and BIT, or CARD [AXIS] SIGNAL");
}

// The output that `output CARD ...` names after its card: a number, a bit
// of the general register (GEN7) or an axis's line (2 OUT1).
std::optional<std::string> output_words(Words w, int& bit) {
    const Output* o = nullptr;
    if (w.size() == 1) {
        int64_t n = 0;
        const std::string_view number = constant_value(w[0]).value_or(w[0]);  // KMC_OUT0_1
        if (!parse_int(number, 0, static_cast<int64_t>(outputs().size()) - 1, n)) {
            bit = static_cast<int>(n);
            return std::nullopt;
        }
        // Axis 0 asks for a line of the general register. It cannot be mixed up with a real axis,
        // since axis_word accepts only 1 and up.
        o = find_output(w[0], 0);
        if (!o) return cat("'", w[0], "' is neither an output number (0..31) nor GEN0..GEN15");
    } else if (w.size() == 2) {
        int axis = 0;
        if (auto e = axis_word(w[0], axis)) return e;
        o = find_output(w[1], axis);
        if (!o) return cat("'", w[1], "' is not an output line of an axis (OUT0..OUT3)");
    } else {
        return std::string("expects CARD and BIT, GENn, or AXIS OUTn");
    }
    // Reached only with `o` set: the numeric case has returned already, and both lookups return an
    // error on null.
    bit = o->bit;
    return std::nullopt;
}

std::optional<std::string> number_word(std::string_view word, double& out) {
    // A named constant stands for its value: stopdata 0 1 == KMC_STOPDATA_LMT_PLUS.
    const std::string_view w = constant_value(word).value_or(word);
    int64_t i = 0;
    // 2^33 leaves room for all signed and unsigned 32-bit values, and a double holds every integer
    // of that size exactly. Whatever parse_int refuses, such as a fraction, goes on to parse_real.
    constexpr int64_t BIG = int64_t{1} << 33;
    if (!parse_int(w, -BIG, BIG, i)) {
        out = static_cast<double>(i);
        return std::nullopt;
    }
    if (auto e = parse_real(w, out)) return e;
    // An infinity or NaN would make the comparisons and the tolerance meaningless, so it is
    // refused even where parse_real accepts it.
    if (!std::isfinite(out)) return cat("'", w, "' is not a finite number");
    return std::nullopt;
}

// Classifies one side by its first word: axis readings, card readings, input or output, result or
// time, and last a lone number or name. Anything longer that starts with no known word is an
// error.
std::optional<std::string> parse_operand(Words w, Operand& o) {
    o = Operand{};
    // Kept for messages, and needed later: resolve reads the name from it, and takes the reading's
    // word from the other side's text up to the first space.
    o.text = joined(w);
    if (w.empty()) return std::string("an operand is missing");
    const std::string_view head = w[0];
    const Words rest = w.subspan(1);
    for (const Reading& r : AXIS_READINGS) {
        if (head != r.word) continue;
        if (rest.size() != 2) return cat(head, ": expects CARD AXIS");
        o.kind = r.kind;
        if (auto e = card_word(rest[0], o.card)) return cat(head, ": ", *e);
        if (auto e = axis_word(rest[1], o.axis)) return cat(head, ": ", *e);
        return std::nullopt;
    }
    for (const Reading& r : CARD_READINGS) {
        if (head != r.word) continue;
        if (rest.size() != 1) return cat(head, ": expects CARD");
        o.kind = r.kind;
        if (auto e = card_word(rest[0], o.card)) return cat(head, ": ", *e);
        return std::nullopt;
    }
    if (head == "input" || head == "output") {
        if (rest.empty()) return cat(head, ": expects CARD and more");
        if (auto e = card_word(rest[0], o.card)) return cat(head, ": ", *e);
        if (head == "input") {
            o.kind = Kind::Input;
            if (auto e = input_words(rest.subspan(1), o.bit)) return cat("input: ", *e);
            return std::nullopt;
        }
        o.kind = Kind::Output;
        if (auto e = output_words(rest.subspan(1), o.bit)) return cat("output: ", *e);
        return std::nullopt;
    }
    if (head == "result" || head == "time") {
        if (!rest.empty()) return cat(head, ": takes no arguments");
        o.kind = head == "result" ? Kind::Result : Kind::Time;
        return std::nullopt;
    }
    if (!rest.empty()) return cat("'", o.text, "' is not something expect can read");
    if (!number_word(head, o.number)) return std::nullopt;
    // Provisional: a name has no value until the other side is known. parse_expectation turns it
    // into a number or refuses it, so no Name is left in an expectation that parsed.
    o.kind = Kind::Name;
    return std::nullopt;
}

// A name read against the reading on the other side.
std::optional<std::string> resolve(Operand& name, const Operand& other) {
    // A view into name.text, so the text must stay unchanged here; only kind and number are set.
    const std::string_view text = name.text;
    std::span<const BitName> bits;
    const char* zero = nullptr;
    if (other.kind == Kind::Stopdata) bits = stopdata_bits(), zero = "none";
    if (other.kind == Kind::Status) bits = status_bits(), zero = "idle";
    if (other.kind == Kind::HomeError) bits = home_error_bits(), zero = "none";
    if (const States* st = states_of(other.kind)) {
        // In `latch 0 1 == Done` the name folds to "done", the second pair, and becomes the number
        // 1.
        for (const auto& [word, value] : {std::pair{st->zero, 0}, std::pair{st->one, 1}}) {
            if (!lower_equal(text, word)) continue;
            name.kind = Kind::Number, name.number = value;
            return std::nullopt;
        }
        const std::string reading = other.text.substr(0, other.text.find(' '));
        return cat("'", text, "' is not a state of ", reading, " (", st->zero, ", ", st->one, ")");
    }
    if (!bits.empty()) {
        // Unlike states and levels, this word for "no bits" is matched with its case as written.
        if (text == zero) {
            name.kind = Kind::Number, name.number = 0;
            return std::nullopt;
        }
        uint32_t mask = 0;
        std::size_t at = 0;
        // For "LMT+|ALARM" (10 characters) the first bar is at 4, giving "LMT+" and at = 5; then
        // no bar is found, the end 10 is used, giving "ALARM" and at = 11, which ends the loop.
        // The `<=` means that a trailing bar leaves an empty part to look up instead of being
        // ignored.
        while (at <= text.size()) {
            const std::size_t bar = std::min(text.find('|', at), text.size());
            const std::string_view part = text.substr(at, bar - at);
            const auto m = bit_by_name(part, bits);
            if (!m) {
                std::string known;
                for (const BitName& b : bits) known += cat(known.empty() ? "" : ", ", b.name);
                return cat("'", part, "' is not a bit of ",
                           other.text.substr(0, other.text.find(' ')), " (", known, ")");
            }
            mask |= *m;
            at = bar + 1;
        }
        // Exact, as a double holds every 32-bit mask.
        name.kind = Kind::Number, name.number = static_cast<double>(mask);
        return std::nullopt;
    }
    if (other.kind == Kind::Input || other.kind == Kind::Output || other.kind == Kind::Driving) {
        for (const char* on : {"high", "on", "active", "yes"}) {
            if (lower_equal(text, on)) {
                name.kind = Kind::Number, name.number = 1;
                return std::nullopt;
            }
        }
        for (const char* off : {"low", "off", "inactive", "no"}) {
            if (lower_equal(text, off)) {
                name.kind = Kind::Number, name.number = 0;
                return std::nullopt;
            }
        }
        return cat("'", text, "' is not a level (high, low, active, inactive, on, off, 1, 0)");
    }
    // Reached when the other side is a plain number or a reading without names, such as pos or
    // time.
    return cat("'", text, "' is not a number");
}

}  // namespace

std::span<const std::string_view> expect_help() {
    // Static, so that the span returned stays valid after the call.
    static constexpr std::string_view LINES[] = {
        "expect LEFT OP RIGHT [+- TOLERANCE]: a check; a script stops where one fails",
        "  LEFT, RIGHT  a number, a name, or a reading of the card:",
        "    pos CARD AXIS, actual CARD AXIS  command and actual position (pulses)",
        "    speed CARD AXIS                  current speed (speed units)",
        "    status CARD AXIS, stopdata CARD AXIS  the bytes of get_status, get_stopdata",
        "    driving CARD AXIS                1 while the axis drives",
        "    home CARD AXIS                   get_home_status: ok, error",
        "    homeerror CARD AXIS              get_home_error's bits",
        "    latch CARD AXIS                  get_lock_status: none, done",
        "    latchpos CARD AXIS               get_lock_position",
        "    inp CARD, inpstep CARD           get_inp_status, get_inp_status2: idle, busy",
        "    input CARD BIT, input CARD [AXIS] SIGNAL  read_bit: input 0 1 LMT+",
        "    output CARD BIT, output CARD GENn, output CARD AXIS OUTn  get_out",
        "    result                           the last call's result",
        "    time                             seconds: virtual time on the simulator,",
        "                                     else since the console started",
        "  OP  == != < <= > >=, has and lacks (bits: stopdata 0 1 has LMT+|ALARM)",
        "  names: the bits of status and stop data (LMT+, SLMT-, decelerating, none,",
        "    idle), levels (high, low, active, inactive, on, off)",
        "  +- TOLERANCE  with == and !=: expect pos 0 1 == 30000 +- 2",
    };
    return LINES;
}

const char* compare_text(Compare c) {
    // data() serves as a C string only because each word in OPS views a whole literal, with its
    // terminating zero.
    for (const OpWord& o : OPS)
        if (o.op == c) return o.word.data();
    return "?";
}

std::optional<std::string> parse_expectation(Words w, Expectation& out) {
    out = Expectation{};
    // w.size() stands for "no operator found". The outer loop ends at the first operator, so a
    // later one falls into the right side and is judged there as part of the operand.
    std::size_t at = w.size();
    for (std::size_t i = 0; i < w.size() && at == w.size(); ++i) {
        for (const OpWord& o : OPS) {
            if (w[i] == o.word) {
                at = i;
                out.op = o.op;
            }
        }
    }
    if (at == w.size()) return std::string("expects a comparison (== != < <= > >= has lacks)");
    // Empty when the operator is the last word; parse_operand then reports the missing operand.
    Words right = w.subspan(at + 1);
    for (std::size_t i = 0; i < right.size(); ++i) {
        if (right[i] != "+-") continue;
        if (out.op != Compare::Eq && out.op != Compare::Ne)
            return std::string("+- goes with == or !=");
        // In `pos 0 1 == 30000 +- 2` the right side is {30000, +-, 2}: i is 1, and 1 + 2 equals
        // the size 3. The tolerance becomes 2 and the operand shrinks to {30000}.
        if (i + 2 != right.size()) return std::string("+- expects one TOLERANCE at the end");
        if (auto e = number_word(right[i + 1], out.tolerance)) return cat("TOLERANCE: ", *e);
        if (out.tolerance < 0) return std::string("TOLERANCE: must not be negative");
        right = right.first(i);
        break;
    }
    if (auto e = parse_operand(w.first(at), out.left)) return e;
    if (auto e = parse_operand(right, out.right)) return e;
    // Two names give each other no reading to be understood by. Past this check at most one side
    // is a Name, so resolve always gets a usable other side.
    if (out.left.kind == Kind::Name && out.right.kind == Kind::Name)
        return cat("'", out.left.text, "' is not a number");
    if (out.left.kind == Kind::Name) {
        if (auto e = resolve(out.left, out.right)) return e;
    }
    if (out.right.kind == Kind::Name) {
        if (auto e = resolve(out.right, out.left)) return e;
    }
    // Bits are tested on whole 32-bit masks.
    if (out.op == Compare::Has || out.op == Compare::Lacks) {
        // Runs after resolve, so bit names are already numbers here. -1 and 1.5 are refused; a
        // reading is not checked, as its value is not known yet.
        for (const Operand* o : {&out.left, &out.right}) {
            if (o->kind == Kind::Number &&
                !(o->number >= 0 && o->number <= 0xFFFFFFFF && std::floor(o->number) == o->number))
                return cat("'", o->text, "' is not a bit mask (0..0xFFFFFFFF)");
        }
    }
    return std::nullopt;
}

// `left` and `right` are the values of e.left and e.right, in that order; the order matters for
// all but == and !=.
bool holds(const Expectation& e, double left, double right) {
    // Readings are 32-bit and masks checked when read: in range for the cast.
    const auto bits = [](double v) {
        // Converting a double that does not fit is undefined, so large values and NaN count as no
        // bits. Going through int64_t lets a negative reading keep its two's complement bits: -1
        // becomes 0xFFFFFFFF.
        return std::fabs(v) < 0x1p40 ? static_cast<uint32_t>(static_cast<int64_t>(v)) : 0u;
    };
    switch (e.op) {
    case Compare::Eq:
        // The tolerance is inclusive: with +- 2, 30002 equals 30000 and 30003 does not.
        return std::fabs(left - right) <= e.tolerance;
    case Compare::Ne:
        return std::fabs(left - right) > e.tolerance;
    case Compare::Lt:
        return left < right;
    case Compare::Le:
        return left <= right;
    case Compare::Gt:
        return left > right;
    case Compare::Ge:
        return left >= right;
    case Compare::Has:
        // Every bit on the right must be set, while lacks wants none of them. With left 1 and
        // right 3 both are false, so lacks is not the opposite of has.
        return (bits(left) & bits(right)) == bits(right);
    case Compare::Lacks:
        return (bits(left) & bits(right)) == 0;
    }
    return false;
}

std::string show_operand_value(const Operand& o, double value) {
    char buf[64];
    switch (o.kind) {
    case Kind::Stopdata:
    case Kind::Status:
    case Kind::HomeError: {
        // A byte the library delivered.
        const auto i = static_cast<int64_t>(value);
        const std::string names =
            bit_names(static_cast<uint32_t>(i), o.kind == Kind::Stopdata ? stopdata_bits()
                                                : o.kind == Kind::Status ? status_bits()
                                                                         : home_error_bits());
        std::snprintf(buf, sizeof buf, "0x%04" PRIX32, static_cast<uint32_t>(i));
        // 0 shows as "0x0000 (none)"; a value whose bits yield no names shows "?" instead, so that
        // it is not taken for zero.
        return cat(buf, " (", names.empty() ? (i == 0 ? "none" : "?") : names, ")");
    }
    case Kind::Input:
        // The bit number is used as an index, so inputs() must be in the order of its bit numbers,
        // without gaps.
        return input_level(inputs()[static_cast<std::size_t>(o.bit)], static_cast<int32_t>(value));
    case Kind::Time:
        std::snprintf(buf, sizeof buf, "%.6f s", value);
        return buf;
    case Kind::Home:
    case Kind::Latch:
    case Kind::Inp:
    case Kind::InpStep: {
        // Not checked for null: each kind listed in these cases needs its row in STATES.
        const States* st = states_of(o.kind);
        std::snprintf(buf, sizeof buf, "%.10g", value);
        if (value == 0 || value == 1) return cat(buf, " (", value == 0 ? st->zero : st->one, ")");
        return buf;
    }
    default:
        // Ten significant digits show any 32-bit integer in full, without an exponent.
        std::snprintf(buf, sizeof buf, "%.10g", value);
        return buf;
    }
}

}  // namespace kmc::console
