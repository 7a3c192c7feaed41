// The table of the console's commands, `help`, and the nearest name for a
// word that is none.
#include <algorithm>

#include "commands.h"
#include "expect.h"
#include "help.h"
#include "text.h"

namespace kmc::console {
namespace {

// Look-up, the help listing and the suggestions for unknown words all read this table, and the
// listing follows its order. The handler of echo is null, so a caller must test the pointer before
// calling through it. help_command is overloaded, and the type of the handler field picks the one
// that takes a Context.
constexpr Builtin BUILTINS[] = {
    {"help", "help [FAMILY|NAME]", "the functions by family, the commands; one of them",
     &help_command},
    {"wait", "wait CARD AXIS [TIMEOUT]",
     "until the axis is idle, with a progress bar; TIMEOUT in seconds (600)", &wait_command},
    {"sim", "sim WHAT ...", "the simulated card: inputs, clock, state, trace (help sim)",
     &sim_command},
    {"plot", "plot FILE.svg [--xy X,Y]",
     "XY paths and speed curves of what ran since the last plot", &plot_command},
    {"io", "io [CARD]", "every input and output of the card by number, name and level",
     &io_command},
    {"monitor", "monitor [CARD]", "live view of the axes and I/O; keys jog, stop, set outputs",
     &monitor_command},
    {"expect", "expect EXPR", "check a reading: expect pos 0 1 == 30000 (help expect)",
     &expect_command},
    {"sleep", "sleep SECONDS", "let time pass: real on a card, virtual on the simulator",
     &sleep_command},
    {"echo", "echo TEXT", "print TEXT", nullptr},
    {"run", "run FILE", "run a script; it stops at its first error", &run_command},
    {"quit", "quit [STATUS]", "leave the console (also: exit)", &quit_command},
    {"exit", "exit [STATUS]", "leave the console", &quit_command},
};

// Levenshtein distance kept in a single row: after round i, row[j] is the cost of turning the
// first i letters of a into the first j of b. For "ab" and "b" the row goes from 0 1 to 1 1 to 2
// 1, so the result is 1. Two swapped neighbours cost 2.
std::size_t edit_distance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diag = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // The old row[j] is the diagonal for the next column, so it must be saved before it is
            // overwritten.
            const std::size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1,
                               diag + static_cast<std::size_t>(a[i - 1] != b[j - 1])});
            diag = up;
        }
    }
    return row[b.size()];
}

}  // namespace

std::span<const Builtin> builtins() {
    return BUILTINS;
}

const Builtin* find_builtin(std::string_view name) {
    for (const Builtin& b : BUILTINS)
        if (b.name == name) return &b;
    return nullptr;
}

std::string unknown_command(std::string_view name) {
    std::string best;
    // With the strict comparison below, only names at distance 2 or less qualify, and the first of
    // equally near names wins, functions before commands. "slep" is 1 away from "sleep". A word of
    // one or two letters always gets a suggestion, as "io" is within 2 of it.
    std::size_t best_d = 3;
    auto consider = [&](std::string_view c) {
        const std::size_t d = edit_distance(name, c);
        if (d < best_d) best_d = d, best = c;
    };
    for (const Function& f : functions()) consider(f.name);
    for (const Builtin& b : BUILTINS) consider(b.name);
    std::string e = "unknown command '" + std::string(name) + "'";
    if (!best.empty()) e += "; did you mean " + best + "?";
    return e + " (help lists the commands)";
}

Outcome help_command(Context& ctx, const Words& w, std::string& error) {
    // w[0] is the word help itself, so two words mean one argument.
    if (w.size() > 2) {
        error = "help: expects at most 1 argument (NAME), got " + std::to_string(w.size() - 1);
        return Outcome::Error;
    }
    std::vector<CommandHelp> commands;
    for (const Builtin& b : BUILTINS) commands.push_back({b.name, b.usage, b.summary});
    if (w.size() == 1) {
        help_overview(ctx.out, commands);
        return Outcome::Ok;
    }
    // Runs as if `sim help` had been typed, and passes on its outcome and error. It stands before
    // the general look-ups, since sim is also in BUILTINS and would otherwise show only its usage
    // and summary.
    if (w[1] == "sim") return sim_command(ctx, Words{"sim", "help"}, error);
    // The order decides which help a shared name gets: a function hides a family, and both hide a
    // command.
    if (const Function* f = find_function(w[1])) {
        help_function(ctx.out, *f);
        return Outcome::Ok;
    }
    if (const ReferenceGroup* g = find_group(w[1])) {
        help_group(ctx.out, *g);
        return Outcome::Ok;
    }
    // Must precede the loop over the commands, which would find expect too and print its short
    // entry instead of the grammar.
    if (w[1] == "expect") {
        for (const std::string_view l : expect_help())
            std::fprintf(ctx.out, "%.*s\n", static_cast<int>(l.size()), l.data());
        return Outcome::Ok;
    }
    for (const CommandHelp& c : commands) {
        if (c.name != w[1]) continue;
        // The CommandHelp argument selects the overload from help.h, so this is no recursion.
        help_command(ctx.out, c);
        return Outcome::Ok;
    }
    std::string families;
    for (const ReferenceGroup& g : reference_groups()) families += cat(" ", g.key);
    // Reuses the message for a mistyped command, nearest name included, and appends the family
    // keys, which the suggestion does not search.
    error = cat("help: ", unknown_command(w[1]), "; the families:", families);
    return Outcome::Error;
}

}  // namespace kmc::console
