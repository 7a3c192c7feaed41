// A call of an exported function by name: its arguments checked against
// the table, the result and what the pointers delivered printed with their
// meaning, and the moves it set going told to the watch.
#include <cinttypes>
#include <optional>

#include "commands.h"
#include "help.h"
#include "names.h"
#include "parse.h"
#include "plan.h"
#include "text.h"

namespace kmc::console {
namespace {

std::string show_arg(Type t, const Value& v) {
    char buf[48];
    switch (t) {
    case Type::I32:
        // Keeps the low 32 bits and reads them as signed, so 4294967295 prints as -1.
        std::snprintf(buf, sizeof buf, "%" PRId32,
                      static_cast<int32_t>(static_cast<uint32_t>(v.integer)));
        break;
    case Type::U32:
    case Type::U16:
        std::snprintf(buf, sizeof buf, "0x%" PRIX64, v.integer);
        break;
    case Type::U8:
        std::snprintf(buf, sizeof buf, "%" PRId64, v.integer);
        break;
    case Type::F64:
        std::snprintf(buf, sizeof buf, "%.9g", v.real);
        break;
    case Type::OutI32:
        std::snprintf(buf, sizeof buf, "%" PRId32, v.out_i32);
        break;
    case Type::OutU32:
        std::snprintf(buf, sizeof buf, "0x%08" PRIX32, v.out_u32);
        break;
    }
    return buf;
}

// Lists only the parameters the user types, separated by spaces, for the argument count error in
// parse_args.
std::string input_names(const Function& f) {
    std::string s;
    for (std::size_t i = 0; i < f.arity; ++i) {
        if (is_output(f.types[i])) continue;
        if (!s.empty()) s += ' ';
        s += f.params[i];
    }
    return s;
}

int32_t as_i32(const Value& v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v.integer));
}

// The typed arguments into `args`; false with the reason.
bool parse_args(const Function& f, const Words& w, Value* args, std::string& error) {
    // The first word is the function's name, hence the -1. Output parameters are not typed and so
    // are not counted.
    const std::size_t want = f.inputs(), got = w.size() - 1;
    if (got != want) {
        error = std::string(f.name) + ": expects " + std::to_string(want) +
                (want == 1 ? " argument" : " arguments") +
                (want != 0u ? " (" + input_names(f) + ")" : "") + ", got " + std::to_string(got);
        return false;
    }
    // `i` walks all parameters while `k` walks the typed words, starting after the function's
    // name. With an output at i = 1, the parameter at i = 2 still takes w[2]. The count check
    // above keeps k within w.
    for (std::size_t i = 0, k = 1; i < f.arity; ++i) {
        if (is_output(f.types[i])) continue;
        // A named constant stands for its value: set_limit_mode 0 1 KMC_LIMIT_DECEL KMC_LOGIC_LOW.
        const std::string_view word = constant_value(w[k]).value_or(w[k]);
        // A word that still begins with KMC_ was not found by the lookup. It is caught here so
        // that the user hears of an unknown constant rather than a malformed number.
        if (word.starts_with("KMC_")) {
            error = cat(f.name, ": ", f.params[i], ": '", word,
                        "' is not a named constant of kmc2615const.h");
            return false;
        }
        ++k;
        if (auto e = parse_value(word, f.types[i], args[i])) {
            error = std::string(f.name) + ": " + std::string(f.params[i]) + ": " + *e;
            return false;
        }
    }
    return true;
}

// "pmove(0, 1, 30000) = 0", the meaning of the result and what the
// pointers delivered: only a call that succeeded delivers.
std::string call_text(const Function& f, const Value* args, int64_t result) {
    std::string text(f.name);
    text += "(";
    bool first = true;
    for (std::size_t i = 0; i < f.arity; ++i) {
        if (is_output(f.types[i])) continue;
        text += (first ? "" : ", ") + show_arg(f.types[i], args[i]);
        first = false;
    }
    text += ") = ";
    text += std::to_string(result);
    if (const std::string meaning = result_meaning(f, args, result); !meaning.empty())
        text += cat(" (", meaning, ")");
    // Functions that return a bool show their outputs whatever the result; for the others only 0
    // counts as success.
    if (f.returns_bool || result == 0) {
        for (std::size_t i = 0; i < f.arity; ++i) {
            if (is_output(f.types[i]))
                text += cat(", ", f.params[i], " = ", delivered_value(f, args, i));
        }
    }
    return text;
}

// The first match wins, so the order is part of the rule: a function with axis1, end2 and
// direction is a Line, not Continuous. An arc is recognised by its computed plan, not by parameter
// names.
watch::MoveKind kind_of(const Function& f, bool arc) {
    using watch::MoveKind;
    if (arc) return MoveKind::Arc;
    if (f.family == "Hardware homing") return MoveKind::Home;
    if (f.index_of("axis1") >= 0 && f.index_of("end2") >= 0) return MoveKind::Line;
    if (f.index_of("direction") >= 0) return MoveKind::Continuous;
    return takes_distance(f) ? MoveKind::Drive : MoveKind::Other;
}

// What the call tells of the motion it sets going, for the watch.
watch::Move planned_move(const Function& f, const Value* args, const std::array<int32_t, 4>& from) {
    watch::Move m;
    m.who = f.name;
    if (takes_distance(f)) {
        // Axes are numbered from 1 and travel from 0, so axis 3 fills travel[2]. Axes without a
        // plan keep the default of Move.
        for (const PlannedAxis& p : planned_travel(f, args, from))
            m.travel[static_cast<std::size_t>(p.axis - 1)] = p.travel;
    }
    m.arc = planned_arc(f, args, from);
    // The kind depends on whether an arc was planned, so the arc has to be worked out first.
    m.kind = kind_of(f, m.arc.has_value());
    return m;
}

// The stop functions and the axes they stop (bit axis-1).
unsigned stopped_axes(const Function& f, const Value* args) {
    // Each function named here must have a parameter called "axis", since its index is used
    // unchecked. Axis 3 gives 1 << 2 = 4; an axis outside 1..AXES gives 0, which the caller takes
    // as nothing to stop.
    for (const char* name : {"dec_stop", "sudden_stop", "stop_axis", "inp_step_stop"}) {
        if (f.name != name) continue;
        const int32_t axis = as_i32(args[f.index_of("axis")]);
        return axis >= 1 && axis <= AXES ? 1u << (axis - 1) : 0u;
    }
    return f.name == "stop_all" ? 0xFu : 0u;
}

}  // namespace

// Parses the arguments and finds the entry before the watch is told anything, so a mistyped call
// leaves no trace there. A call the library refuses still returns Ok, with ctx.failed set, unless
// the strict option is on.
Outcome call_function(Context& ctx, const Function& f, const Words& w, std::string& error) {
    Value args[MAX_PARAMS];
    if (!parse_args(f, w, args, error)) return Outcome::Error;
    void* entry = ctx.lib.entry(f);
    if (!entry) {
        error = std::string(f.name) + ": not exported by " + ctx.lib.file();
        return Outcome::Error;
    }
    // Where the axes of the card stand before the call, for the moves it starts.
    const int card_param = f.index_of("card");
    const int card = card_param >= 0 ? as_i32(args[card_param]) : -1;
    // On the simulator every call with a card in range is tracked; on real hardware only those
    // that take a distance, so other calls cost no extra readings.
    const bool track = card >= 0 && card < MAX_CARDS && (ctx.sim != nullptr || takes_distance(f));
    std::optional<watch::Watch::Before> before;
    // Taken ahead of the invocation because the call itself may change the positions that
    // planned_move measures from.
    if (track) before = ctx.watch.before(card);
    if (const unsigned stops = stopped_axes(f, args); stops != 0 && card >= 0)
        ctx.watch.stopping(card, stops, f.name);

    const int64_t result = f.invoke(entry, args);

    if (ctx.recorder) ctx.recorder->sample();
    if (before) ctx.watch.started(*before, planned_move(f, args, before->command_pos));
    std::fprintf(ctx.out, "%s\n", call_text(f, args, result).c_str());
    ctx.last_result = result;
    ctx.has_result = true;
    // The result line is already printed and stored by now, so even a refused call can be examined
    // with `expect result`. Refusals are listed in the tally only while a script runs.
    if (refused(f, result)) {
        ctx.failed = true;
        if (ctx.script_depth > 0)
            ctx.tally.refused.push_back(cat(f.name, " (", ctx.tally.where, ")"));
        if (ctx.options.strict) {
            error = cat(f.name, " refused the call (--strict stops here)");
            return Outcome::Error;
        }
    }
    return Outcome::Ok;
}

}  // namespace kmc::console
