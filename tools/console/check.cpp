// The commands of commissioning scripts: `expect`, `sleep`, and `io`, the
// card's inputs and outputs by name.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "commands.h"
#include "expect.h"
#include "names.h"
#include "parse.h"
#include "text.h"

namespace kmc::console {
namespace {

using Kind = Operand::Kind;

// "get_command_pos(0, 1)" for an error line.
std::string call_text(const char* name, int card, int axis) {
    return cat(name, "(", std::to_string(card), ", ", std::to_string(axis), ")");
}

// The output lines of an axis.
constexpr int AXIS_LINES = 4;

// A name at the right of a column seven wide.
std::string column(std::string_view name) {
    // "TRIG" gets three spaces in front. A name of seven or more characters still gets one, so it
    // stays apart from its neighbour but widens the column.
    return cat(std::string(name.size() < 7 ? 7 - name.size() : 1, ' '), name);
}

// "   12:1", a column seven wide: an input or output number and its level.
std::string cell(int number, int32_t level) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "  %3d:%" PRId32, number, level);
    return buf;
}

// read_library calls each of these through the type of get_command_pos, so a function may be added
// only if it has that same signature.
constexpr std::pair<Kind, const char*> AXIS_READERS[] = {
    {Kind::Pos, "get_command_pos"},   {Kind::Actual, "get_actual_pos"},
    {Kind::Speed, "get_speed"},       {Kind::Status, "get_status"},
    {Kind::Stopdata, "get_stopdata"}, {Kind::HomeError, "get_home_error"},
    {Kind::Latch, "get_lock_status"}, {Kind::LatchPos, "get_lock_position"},
};
// These are called through the type of get_inp_status: card and value pointer, no axis.
constexpr std::pair<Kind, const char*> CARD_READERS[] = {
    {Kind::Inp, "get_inp_status"},
    {Kind::InpStep, "get_inp_status2"},
};

// A reading through the library: its function's name and its result, -1
// when the library does not export it.
struct Read {
    const char* name = nullptr;
    int32_t rc = 0;
    int32_t value = 0;
    // Tells read_operand to leave the axis out of the call it quotes in an error.
    bool of_card = false;
};

// Picks the function by the operand's kind and calls it once. A new kind needs an entry in one of
// the two tables: without it, rc and value stay 0 and the reading passes for a successful 0.
Read read_library(const Context& ctx, const Operand& o) {
    Read r;
    // One function delivers both values, so the two kinds share the call and differ only in which
    // value they keep.
    if (o.kind == Kind::Driving || o.kind == Kind::Home) {
        r.name = "get_home_status";
        int32_t driving = 0, state = 0;
        const auto f = KMC_LIB(ctx.lib, get_home_status);
        r.rc = f ? f(o.card, o.axis, &driving, &state) : -1;
        r.value = o.kind == Kind::Driving ? driving : state;
        return r;
    }
    // The readings of one axis through a function of (card, axis, value).
    for (const auto& [kind, reader] : AXIS_READERS) {
        if (kind != o.kind) continue;
        r.name = reader;
        const auto f = ctx.lib.get<decltype(&::get_command_pos)>(reader);
        r.rc = f ? f(o.card, o.axis, &r.value) : -1;
    }
    // And of a card, through a function of (card, value).
    for (const auto& [kind, reader] : CARD_READERS) {
        if (kind != o.kind) continue;
        r.name = reader;
        r.of_card = true;
        const auto f = ctx.lib.get<decltype(&::get_inp_status)>(reader);
        r.rc = f ? f(o.card, &r.value) : -1;
    }
    return r;
}

// read_bit or get_out; false with the reason.
bool read_io(const Context& ctx, const Operand& o, double& value, std::string& error) {
    // Starting at -1 sends a function that is not exported down the same error path as a refused
    // read.
    int32_t v = -1;
    const bool input = o.kind == Kind::Input;
    if (input) {
        if (auto f = KMC_LIB(ctx.lib, read_bit)) v = f(o.card, o.bit);
    } else if (auto f = KMC_LIB(ctx.lib, get_out)) {
        v = f(o.card, o.bit);
    }
    if (v < 0) {
        error = cat("expect: ", call_text(input ? "read_bit" : "get_out", o.card, o.bit),
                    input ? " = -1 (invalid card)" : " = -1 (invalid card, or -1 written)");
        return false;
    }
    value = v;
    return true;
}

// Reads what an operand of expect names; false with the reason.
bool read_operand(const Context& ctx, const Operand& o, double& value, std::string& error) {
    // Numbers and named values were settled by the parser and need no card. The last result, the
    // time and single inputs or outputs have their own sources; the remaining kinds fall through
    // to read_library.
    switch (o.kind) {
    case Kind::Number:
    case Kind::Name:
        value = o.number;
        return true;
    case Kind::Result:
        if (!ctx.has_result) {
            error = "expect: result: no function has been called yet";
            return false;
        }
        value = static_cast<double>(ctx.last_result);
        return true;
    case Kind::Time:
        // Virtual time on the simulator; on a card the seconds the console ran.
        value = ctx.sim ? now(ctx) : now(ctx) - ctx.session_start;
        return true;
    case Kind::Input:
    case Kind::Output:
        return read_io(ctx, o, value, error);
    default:
        break;
    }
    const Read r = read_library(ctx, o);
    // Has to come before the general test below, since -1 is non-zero too but stands for a
    // function the library lacks.
    if (r.rc == -1) {
        error = cat("expect: ", r.name, " is not exported by ", ctx.lib.file());
        return false;
    }
    if (r.rc != 0) {
        const std::string call = r.of_card ? cat(r.name, "(", std::to_string(o.card), ")")
                                           : call_text(r.name, o.card, o.axis);
        error = cat("expect: ", call, " = ", std::to_string(r.rc), " (invalid argument)");
        return false;
    }
    value = r.value;
    return true;
}

}  // namespace

// Parses, reads both sides, then compares. Only a comparison that took place is counted as passed
// or failed; a syntax error or failed reading returns Error and leaves the tally alone.
Outcome expect_command(Context& ctx, const Words& w, std::string& error) {
    Expectation e;
    // Drops the command's own name. `w` must not be empty, or the unsigned size - 1 would wrap.
    const std::span<const std::string_view> words(w.data() + 1, w.size() - 1);
    if (auto problem = parse_expectation(words, e)) {
        error = cat("expect: ", *problem);
        return Outcome::Error;
    }
    double left = 0, right = 0;
    // The left side is read first, and the right not at all if that fails. The two readings are
    // separate calls, so a moving axis may advance between them.
    if (!read_operand(ctx, e.left, left, error) || !read_operand(ctx, e.right, right, error))
        return Outcome::Error;
    if (holds(e, left, right)) {
        ++ctx.tally.passed;
        return Outcome::Ok;
    }
    ++ctx.tally.failed;
    std::string said;
    for (const Operand* o : {&e.left, &e.right}) {
        // A literal number already appears in the quoted expression; only operands whose value the
        // user can't see are spelled out.
        if (o->kind == Kind::Number) continue;
        said += cat(said.empty() ? "" : ", ", o->text, " is ",
                    show_operand_value(*o, o == &e.left ? left : right));
    }
    std::string expr;
    for (std::size_t i = 1; i < w.size(); ++i) expr += cat(i > 1 ? " " : "", w[i]);
    error = cat("expect failed: ", expr, ": ", said);
    return Outcome::Error;
}

// Accepts 0 up to a day of seconds and leaves the waiting to pass_time, which follows the virtual
// clock on the simulator.
Outcome sleep_command(Context& ctx, const Words& w, std::string& error) {
    if (w.size() != 2) {
        error = cat("sleep: expects 1 argument (SECONDS), got ", std::to_string(w.size() - 1));
        return Outcome::Error;
    }
    double seconds = 0;
    constexpr double MOST = 86400;
    if (auto e = parse_real(w[1], seconds)) {
        error = cat("sleep: SECONDS: ", *e);
        return Outcome::Error;
    }
    // Written as a negated range so that NaN, for which both comparisons are false, is refused as
    // well.
    if (!(seconds >= 0 && seconds <= MOST)) {
        error = cat("sleep: SECONDS: '", w[1], "' is outside 0..86400");
        return Outcome::Error;
    }
    // A false result means the wait was cut short, which must end as an error so that the caller
    // doesn't carry on as if the time had passed.
    if (!pass_time(ctx, seconds)) {
        error = "sleep: interrupted";
        return Outcome::Error;
    }
    return Outcome::Ok;
}

void print_outputs(const Context& ctx, int card, const int32_t* level, const char* source) {
    std::fprintf(ctx.out, "card %d outputs (write_bit NUMBER:LEVEL, %s)\n", card, source);
    // The general register in two rows of eight, with the names above.
    auto find = [](int axis, int line) -> const Output* {
        for (const Output& o : outputs())
            if (o.axis == axis && o.line == line) return &o;
        return nullptr;
    };
    // `first` takes the values 0 and 8. Head and row are built together so that each name stands
    // above its own cell.
    for (int first = 0; first < 16; first += 8) {
        std::string head = "      ", row = "      ";
        for (int line = first; line < first + 8; ++line) {
            const Output* o = find(0, line);
            head += column(output_name(*o));
            row += cell(o->bit, level[o->bit]);
        }
        std::fprintf(ctx.out, "%s\n%s\n", head.c_str(), row.c_str());
    }
    std::string head = "      ";
    for (int line = 0; line < AXIS_LINES; ++line) head += column(cat("OUT", std::to_string(line)));
    std::fprintf(ctx.out, "%s\n", head.c_str());
    for (int axis = 1; axis <= AXES; ++axis) {
        std::string row = cat("axis ", std::to_string(axis));
        for (int line = 0; line < AXIS_LINES; ++line) {
            const Output* o = find(axis, line);
            row += cell(o->bit, level[o->bit]);
        }
        std::fprintf(ctx.out, "%s\n", row.c_str());
    }
}

// Checks the argument, the exports and the card before printing, so that those errors never leave
// half a table behind.
Outcome io_command(Context& ctx, const Words& w, std::string& error) {
    if (w.size() > 2) {
        error = cat("io: expects at most 1 argument (CARD), got ", std::to_string(w.size() - 1));
        return Outcome::Error;
    }
    // Stays 0 when no card is given, so a bare `io` shows card 0.
    int64_t card64 = 0;
    if (w.size() == 2) {
        if (auto e = parse_int(w[1], 0, MAX_CARDS - 1, card64)) {
            error = cat("io: CARD: ", *e);
            return Outcome::Error;
        }
    }
    const int card = static_cast<int>(card64);
    const auto read_bit = KMC_LIB(ctx.lib, read_bit);
    const auto get_out = KMC_LIB(ctx.lib, get_out);
    if (!read_bit || !get_out) {
        error = cat("io: read_bit and get_out are not exported by ", ctx.lib.file());
        return Outcome::Error;
    }
    // Reading input 0 serves as a probe: a negative result means the library does not know the
    // card.
    if (read_bit(card, 0) < 0) {
        error = cat("io: the library knows no card ", std::to_string(card),
                    " (kmc2615_initial found it?)");
        return Outcome::Error;
    }
    // Inputs: a row per axis, a column per signal.
    constexpr const char* COLUMNS[] = {"LMT+", "LMT-", "STOP0", "STOP1", "STOP2",
                                       "TRIG", "IN3",  "IN4",   "IN5",   "IN6"};
    std::fprintf(ctx.out,
                 "card %d inputs (read_bit NUMBER:LEVEL; limits 1 = active, EMG 1 = pressed)\n",
                 card);
    std::string head = "      ";
    for (const char* c : COLUMNS) head += column(c);
    std::fprintf(ctx.out, "%s\n", head.c_str());
    for (int axis = 1; axis <= AXES; ++axis) {
        std::string row = cat("axis ", std::to_string(axis));
        for (const char* c : COLUMNS) {
            // Not every axis has every signal. The dash is padded to seven characters like a cell,
            // which keeps later columns aligned.
            const Input* in = find_input(c, axis);
            row += in ? cell(in->bit, read_bit(card, in->bit)) : std::string("      -");
        }
        std::fprintf(ctx.out, "%s\n", row.c_str());
    }
    // Inputs with axis 0 belong to no single axis and so have no place in the table above; they
    // follow one to a line.
    for (const Input& in : inputs()) {
        if (in.axis != 0) continue;
        const int32_t v = read_bit(card, in.bit);
        // The signal's length is passed explicitly, so its data need not end in a null. The text
        // from input_level must have at least two characters, because substr throws when it starts
        // past the end.
        std::fprintf(ctx.out, "%-6.*s%s %s\n", static_cast<int>(in.signal.size()), in.signal.data(),
                     cell(in.bit, v).c_str(), input_level(in, v).substr(2).c_str());
    }
    // Outputs: the line levels on the simulated card, else what was written.
    int32_t level[32] = {};
    int32_t wr4 = 0, axis_bits = 0;
    // The simulator can still refuse the reading; then the written values are shown instead, and
    // the heading names the source used.
    if (ctx.sim && ctx.sim->get_outputs(card, &wr4, &axis_bits) == 0) {
        for (const Output& o : outputs()) level[o.bit] = output_level(o, wr4, axis_bits);
        print_outputs(ctx, card, level, "the lines' levels");
    } else {
        // Any non-zero value shows as 1, so an output written with 5 appears as level 1.
        for (const Output& o : outputs()) level[o.bit] = get_out(card, o.bit) != 0 ? 1 : 0;
        print_outputs(ctx, card, level, "as last written");
    }
    return Outcome::Ok;
}

}  // namespace kmc::console
