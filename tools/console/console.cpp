/*
 * Runs the console line by line, turning each into a call of a library function or a built-in
 * command. Scripts and the interactive session both feed execute(), and the run command leads from
 * there back into run_lines(), so scripts nest. An Outcome tells the loops to go on, report an
 * error or leave, while failed_, quitting_ and status_given_ carry the result outward to the exit
 * status. With a simulated card a Recorder follows the calls, and plot draws what it has gathered.
 */
#include "console.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "completion.h"
#include "expect.h"
#include "help.h"
#include "interrupt.h"
#include "lineinput.h"
#include "names.h"
#include "parse.h"
#include "plan.h"
#include "plot.h"
#include "text.h"

namespace kmc::console {

// `run` may be null only for a name that execute() handles before it looks in the table, since it
// is called there without a check.
struct Console::Builtin {
    std::string_view name;
    std::string_view usage;
    std::string_view summary;
    Outcome (Console::*run)(const Words&, std::string&);
};

// The table feeds dispatch, help and completion at once, so a new entry shows up in each. quit and
// exit share one handler, which takes the name for its messages from the first word typed.
const Console::Builtin Console::BUILTINS[] = {
    {"help", "help [FAMILY|NAME]", "the functions by family, the commands; one of them",
     &Console::help},
    {"wait", "wait CARD AXIS [TIMEOUT]",
     "until the axis is idle, with a progress bar; TIMEOUT in seconds (600)", &Console::wait},
    {"sim", "sim WHAT ...", "the simulated card: inputs, clock, state, trace (help sim)",
     &Console::sim},
    {"plot", "plot FILE.svg [--xy X,Y]",
     "XY paths and speed curves of what ran since the last plot", &Console::plot},
    {"io", "io [CARD]", "every input and output of the card by number, name and level",
     &Console::io},
    {"monitor", "monitor [CARD]", "live view of the axes and I/O; keys jog, stop, set outputs",
     &Console::monitor},
    {"expect", "expect EXPR", "check a reading: expect pos 0 1 == 30000 (help expect)",
     &Console::expect},
    {"sleep", "sleep SECONDS", "let time pass: real on a card, virtual on the simulator",
     &Console::sleep},
    {"echo", "echo TEXT", "print TEXT", nullptr},
    {"run", "run FILE", "run a script; it stops at its first error", &Console::run},
    {"quit", "quit [STATUS]", "leave the console (also: exit)", &Console::quit},
    {"exit", "exit [STATUS]", "leave the console", &Console::quit},
};

const Console::Builtin* Console::find_builtin(std::string_view name) {
    for (const Builtin& b : BUILTINS)
        if (b.name == name) return &b;
    return nullptr;
}

std::vector<std::string> Console::command_names() {
    std::vector<std::string> names;
    for (const Function& f : functions()) names.emplace_back(f.name);
    for (const Builtin& b : BUILTINS) names.emplace_back(b.name);
    return names;
}

CompletionWords Console::completion_words() {
    CompletionWords w;
    w.commands = command_names();
    w.sim_commands = sim_command_names();
    w.help_topics = w.commands;
    for (const ReferenceGroup& g : reference_groups()) w.help_topics.emplace_back(g.key);
    for (const ReferenceConstant& c : reference_constants()) w.constants.emplace_back(c.name);
    w.help_topics.emplace_back("sim");
    return w;
}

Console::Console(Library& lib, const Options& options, std::FILE* out, std::FILE* err)
    : lib_(lib), sim_(lib.sim()), options_(options), out_(out), err_(err) {
    // Only the simulator gets a recorder; on a real card recorder_ stays null, so code that uses
    // it has to test for that.
    if (sim_) {
        recorder_ = std::make_unique<Recorder>(*sim_);
        recorder_->rescan();
        apply_clock();
    }
    session_start_ = now();
}

Console::~Console() {
    if (recorder_) recorder_->stop_sampling();
}

namespace {

// Counts the single-letter insertions, deletions and replacements that turn a into b, keeping just
// one row of the table. Before step i, row[j] is the distance from the first i - 1 letters of a to
// the first j of b. Two swapped letters cost 2, so "hlep" is 2 from "help".
std::size_t edit_distance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diag = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // The old row[j] is saved because the next column needs it as its diagonal after this
            // one is overwritten.
            const std::size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1,
                               diag + static_cast<std::size_t>(a[i - 1] != b[j - 1])});
            diag = up;
        }
    }
    return row[b.size()];
}

// For I32 the low 32 bits decide, so a stored 0xFFFFFFFF shows as -1. U32 and U16 inputs show in
// plain hex, 255 as 0xFF, while a delivered OutU32 is padded to 0x000000FF.
std::string show_arg(Type t, const Value& v) {
    char buf[48];
    switch (t) {
    case Type::I32:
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

std::string input_names(const Function& f) {
    std::string s;
    for (std::size_t i = 0; i < f.arity; ++i) {
        if (is_output(f.types[i])) continue;
        if (!s.empty()) s += ' ';
        s += f.params[i];
    }
    return s;
}

}  // namespace

std::string Console::unknown_command(std::string_view name) const {
    std::string best;
    // Starting at 3 with a strict comparison means that only names at distance 0 to 2 are
    // suggested, and the first of equals wins.
    std::size_t best_d = 3;
    for (const std::string& c : command_names()) {
        const std::size_t d = edit_distance(name, c);
        if (d < best_d) best_d = d, best = c;
    }
    std::string e = "unknown command '" + std::string(name) + "'";
    if (!best.empty()) e += "; did you mean " + best + "?";
    return e + " (help lists the commands)";
}

Console::Outcome Console::execute(std::string_view line, std::string& error) {
    const Words w = split_words(line);
    if (w.empty()) return Outcome::Ok;
    // Handled before the lookup because it needs the raw line: splitting would lose the spacing
    // and the comma in "echo a,  b".
    if (w[0] == "echo") {
        // The rest of the line as it stands, from the first word after echo.
        const std::size_t at = line.find("echo") + 4;
        std::string_view rest = line.substr(at);
        const std::size_t first = rest.find_first_not_of(" \t");
        rest = first == std::string_view::npos ? std::string_view{} : rest.substr(first);
        while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' ')) rest.remove_suffix(1);
        return echo(rest);
    }
    // A library function takes precedence over a built-in of the same name.
    if (const Function* f = find_function(w[0])) return call(*f, w, error);
    if (const Builtin* b = find_builtin(w[0])) return (this->*b->run)(w, error);
    error = unknown_command(w[0]);
    return Outcome::Error;
}

// Converts and checks each argument before the library function is entered, so a bad line never
// reaches it. A call that is made prints one line of the form name(args) = result (meaning), out =
// value.
Console::Outcome Console::call(const Function& f, const Words& w, std::string& error) {
    const std::size_t want = f.inputs(), got = w.size() - 1;
    if (got != want) {
        error = std::string(f.name) + ": expects " + std::to_string(want) +
                (want == 1 ? " argument" : " arguments") +
                (want != 0u ? " (" + input_names(f) + ")" : "") + ", got " + std::to_string(got);
        return Outcome::Error;
    }
    Value args[MAX_PARAMS];
    // i walks the parameters and k the typed words, which hold inputs only: with an output between
    // two inputs, args[0] comes from w[1] and args[2] from w[2].
    for (std::size_t i = 0, k = 1; i < f.arity; ++i) {
        if (is_output(f.types[i])) continue;
        // A named constant stands for its value: set_limit_mode 0 1 KMC_LIMIT_DECEL KMC_LOGIC_LOW.
        const std::string_view word = constant_value(w[k]).value_or(w[k]);
        // A known constant was replaced by its value above, so a word that still has the prefix is
        // unknown and gets a message of its own instead of a number error.
        if (word.starts_with("KMC_")) {
            error = cat(f.name, ": ", f.params[i], ": '", word,
                        "' is not a named constant of kmc2615const.h");
            return Outcome::Error;
        }
        ++k;
        if (auto e = parse_value(word, f.types[i], args[i])) {
            error = std::string(f.name) + ": " + std::string(f.params[i]) + ": " + *e;
            return Outcome::Error;
        }
    }
    void* entry = lib_.entry(f);
    if (!entry) {
        error = std::string(f.name) + ": not exported by " + lib_.file();
        return Outcome::Error;
    }

    // Where the axes of the card stand before the call, for wait's progress.
    const int card_param = f.index_of("card");
    // -1 stands for a function without a card parameter. It fails the range test below, which also
    // guards the index into plans_.
    const int card = card_param >= 0
                         ? static_cast<int32_t>(static_cast<uint32_t>(args[card_param].integer))
                         : -1;
    // With the simulator each call on a valid card is tracked, on a real card only those that
    // takes_distance() picks, so other calls cost no extra reads.
    const bool track = card >= 0 && card < MAX_CARDS && ((sim_ != nullptr) || takes_distance(f));
    std::array<AxisState, 4> before{};
    unsigned idle = 0;
    if (track) {
        // This must come before the call, since afterwards an axis may already be moving. Bit a -
        // 1 marks an axis that was read and found idle, so axes 1 and 3 give 5; one that could not
        // be read stays unmarked.
        for (int a = 1; a <= AXES; ++a) {
            AxisState& s = before[static_cast<std::size_t>(a - 1)];
            if (!read_axis(card, a, s) || s.driving) continue;
            // A plan belongs to a motion under way; an idle axis has none.
            idle |= 1u << (a - 1);
            plans_[static_cast<std::size_t>(card)][static_cast<std::size_t>(a - 1)].valid = false;
        }
    }

    const int64_t result = f.invoke(entry, args);

    if (recorder_) recorder_->sample();
    if (track) note_motion(f, args, card, before, idle);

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
    if (const std::string meaning = result_meaning(f, args, result); !meaning.empty()) {
        text += " (";
        text += meaning;
        text += ")";
    }
    // A result through a pointer is delivered only by a call that succeeded.
    if (f.returns_bool || result == 0) {
        for (std::size_t i = 0; i < f.arity; ++i) {
            if (is_output(f.types[i]))
                text += cat(", ", f.params[i], " = ", delivered_value(f, args, i));
        }
    }
    std::fprintf(out_, "%s\n", text.c_str());
    last_result_ = result;
    has_result_ = true;
    // A refused call still counts as a line that ran: it sets failed_, which makes the exit status
    // 1 unless quit names one, but only --strict turns it into an error that stops a script.
    if (refused(f, result)) {
        failed_ = true;
        if (options_.strict) {
            error = cat(f.name, " refused the call (--strict stops here)");
            return Outcome::Error;
        }
    }
    return Outcome::Ok;
}

Console::Outcome Console::help(const Words& w, std::string& error) {
    if (w.size() > 2) {
        error = "help: expects at most 1 argument (NAME), got " + std::to_string(w.size() - 1);
        return Outcome::Error;
    }
    std::vector<CommandHelp> commands;
    for (const Builtin& b : BUILTINS) commands.push_back({b.name, b.usage, b.summary});
    if (w.size() == 1) {
        help_overview(out_, commands);
        return Outcome::Ok;
    }
    if (w[1] == "sim") {
        // sim() holds its own help, so the request is passed on as if "sim help" had been typed.
        Words sub{"sim", "help"};
        return sim(sub, error);
    }
    if (const Function* f = find_function(w[1])) {
        help_function(out_, *f);
        return Outcome::Ok;
    }
    if (const ReferenceGroup* g = find_group(w[1])) {
        help_group(out_, *g);
        return Outcome::Ok;
    }
    // Must stand before the loop over the built-ins, which would otherwise answer from the table's
    // short entry.
    if (w[1] == "expect") {
        for (const std::string_view l : expect_help())
            std::fprintf(out_, "%.*s\n", static_cast<int>(l.size()), l.data());
        return Outcome::Ok;
    }
    for (const CommandHelp& c : commands) {
        if (c.name != w[1]) continue;
        help_command(out_, c);
        return Outcome::Ok;
    }
    std::string families;
    for (const ReferenceGroup& g : reference_groups()) families += cat(" ", g.key);
    error = cat("help: ", unknown_command(w[1]), "; the families:", families);
    return Outcome::Error;
}

Console::Outcome Console::echo(std::string_view rest) {
    std::fprintf(out_, "%.*s\n", static_cast<int>(rest.size()), rest.data());
    return Outcome::Ok;
}

Console::Outcome Console::quit(const Words& w, std::string& error) {
    if (w.size() > 2) {
        error = std::string(w[0]) + ": expects at most 1 argument (STATUS), got " +
                std::to_string(w.size() - 1);
        return Outcome::Error;
    }
    int64_t status = 0;
    if (w.size() == 2) {
        if (auto e = parse_int(w[1], 0, 255, status)) {
            error = std::string(w[0]) + ": STATUS: " + *e;
            return Outcome::Error;
        }
    }
    exit_code_ = static_cast<int>(status);
    // Only an explicit status overrides the outcome: after a failed call a bare quit exits with 1,
    // but "quit 0" exits with 0.
    status_given_ = w.size() == 2;
    quitting_ = true;
    return Outcome::Quit;
}

Console::Outcome Console::run(const Words& w, std::string& error) {
    if (w.size() != 2) {
        error = "run: expects 1 argument (FILE), got " + std::to_string(w.size() - 1);
        return Outcome::Error;
    }
    // Opened here just to report a missing file through `error`, as other commands do. The braces
    // matter: with parentheses the line would declare a function.
    std::ifstream probe{std::string(w[1])};
    if (!probe) {
        error = "run: cannot open script '" + std::string(w[1]) + "': " + std::strerror(errno);
        return Outcome::Error;
    }
    probe.close();
    // run_lines() raises the depth, so at most eight scripts are open at once, and one that runs
    // itself ends with an error instead of exhausting the stack.
    if (script_depth_ >= 8) {
        error = "run: scripts nested too deeply";
        return Outcome::Error;
    }
    const bool ok = run_lines(std::string(w[1]));
    // run_lines() also returns true after a quit, so quitting_ must be tested first; this passes
    // the quit up through each nested script.
    if (quitting_) return Outcome::Quit;
    if (ok) return Outcome::Ok;
    error = "run: script '" + std::string(w[1]) + "' failed";
    return Outcome::Error;
}

int Console::run_script(const std::string& path) {
    const bool ok = run_lines(path);
    if (status_given_) return exit_code_;
    return ok && !failed_ ? 0 : 1;
}

bool Console::run_lines(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(err_, "error: cannot open script '%s': %s\n", path.c_str(),
                     std::strerror(errno));
        return false;
    }
    ++script_depth_;
    std::string line;
    int number = 0;
    bool ok = true;
    while (std::getline(in, line)) {
        ++number;
        std::string error;
        // An interrupt is looked for before each line; that line is then not run, but it is the
        // one named in the error.
        const Outcome o = interrupted(error) ? Outcome::Error : execute(line, error);
        if (o == Outcome::Error) {
            std::fprintf(err_, "%s:%d: error: %s\n", path.c_str(), number, error.c_str());
            ok = false;
            break;
        }
        if (o == Outcome::Quit) break;
    }
    --script_depth_;
    std::fflush(out_);
    return ok;
}

// Errors are printed and remembered in failed_, and the loop goes on. It ends on quit or the end
// of the input, either of which confirm_leave() can refuse at a terminal, on a request to leave,
// or on an interrupt when not interactive.
int Console::run_session(LineInput& input, const char* prompt) {
    for (;;) {
        // A press during the last command that it did not see stops the
        // axes now; at a terminal the session goes on, from a pipe it ends.
        if (interrupted() && (!options_.interactive || leave_requested())) break;
        // A read without a line can mean the end of the input or a Ctrl-C; a count that changed
        // across the read tells them apart.
        const unsigned before = interrupt_count();
        const auto line = input.read(prompt);
        if (!line) {
            if (leave_requested() || (interrupt_count() != before && !options_.interactive)) {
                interrupted();
                break;
            }
            if (interrupt_count() != before) {
                prompt_interrupted();
                continue;
            }
            if (options_.interactive && !confirm_leave(input)) continue;
            break;
        }
        std::string error;
        const Outcome o = execute(*line, error);
        std::fflush(out_);
        if (o == Outcome::Error) {
            failed_ = true;
            std::fprintf(err_, "error: %s\n", error.c_str());
            std::fflush(err_);
        }
        if (o == Outcome::Quit) {
            if (!options_.interactive || confirm_leave(input)) break;
            // The user chose to stay, so the marks left by quit() are cleared; otherwise the next
            // `run` would report Quit and the old status would be returned at the end.
            quitting_ = status_given_ = false;
        }
        // Ctrl-C ends a session on a pipe, as it ends a script.
        if (was_interrupted_ && !options_.interactive) break;
    }
    if (status_given_) return exit_code_;
    return failed_ ? 1 : 0;
}

// Checks all the arguments before it touches the recorder or the disk, so a mistyped command takes
// no recorded data and writes no file.
Console::Outcome Console::plot(const Words& w, std::string& error) {
    PlotOptions options;
    std::string path;
    for (std::size_t i = 1; i < w.size(); ++i) {
        if (w[i] != "--xy") {
            if (!path.empty()) {
                error = cat("plot: one FILE.svg at a time ('", path, "', '", w[i], "')");
                return Outcome::Error;
            }
            path = w[i];
            continue;
        }
        // --xy X,Y; the comma separates words, so "3,4" arrives as two.
        int64_t x = 0, y = 0;
        // Both words after --xy must exist: "plot a.svg --xy 3,4" is five words, so at i = 2 the
        // last index needed, 4, is just inside.
        if (i + 2 >= w.size()) {
            error = "plot: --xy expects two axes, as in --xy 3,4";
            return Outcome::Error;
        }
        if (auto e = parse_int(w[i + 1], 1, AXES, x)) {
            error = cat("plot: --xy: ", *e);
            return Outcome::Error;
        }
        if (auto e = parse_int(w[i + 2], 1, AXES, y)) {
            error = cat("plot: --xy: ", *e);
            return Outcome::Error;
        }
        if (x == y) {
            error = "plot: --xy names one axis twice";
            return Outcome::Error;
        }
        options.xy.emplace_back(static_cast<int>(x), static_cast<int>(y));
        // Moves to the second axis word, and the loop's own step goes past it. --xy may be
        // repeated, each time adding a pair.
        i += 2;
    }
    if (path.empty()) {
        error = "plot: expects a FILE.svg (plot FILE.svg [--xy X,Y])";
        return Outcome::Error;
    }
    // Only an SVG file name, so that a slip cannot overwrite a script.
    const std::string_view ext =
        std::string_view(path).substr(path.size() < 4 ? 0 : path.size() - 4);
    // A path shorter than four characters was taken whole above, because size() - 4 would wrap
    // around; it fails the length test here. Mixed case such as .Svg is refused.
    if (ext.size() != 4 || (ext != ".svg" && ext != ".SVG")) {
        error = cat("plot: '", path, "' does not end in .svg (plot writes SVG)");
        return Outcome::Error;
    }
    if (!recorder_) {
        error = "plot: needs the simulated card (the console runs on a real card)";
        return Outcome::Error;
    }
    const Series series = recorder_->take();
    PlotSummary summary;
    const std::string svg = plot_svg(series, options, summary);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file || !file.write(svg.data(), static_cast<std::streamsize>(svg.size()))) {
        error = "plot: cannot write '" + path + "': " + std::strerror(errno);
        return Outcome::Error;
    }
    file.close();
    std::error_code ec;
    const auto where = std::filesystem::absolute(path, ec);
    const std::string shown = ec ? path : where.string();
    // An empty drawing is still written and counts as success.
    if (summary.moving_axes == 0) {
        std::fprintf(
            out_, "plot: nothing moved since the last plot; wrote %s, empty (t %.3f s to %.3f s)\n",
            shown.c_str(), summary.start, summary.end);
        return Outcome::Ok;
    }
    std::fprintf(out_, "plot: wrote %s (%d moving %s, %d XY %s, t %.3f s to %.3f s)\n",
                 shown.c_str(), summary.moving_axes, summary.moving_axes == 1 ? "axis" : "axes",
                 summary.xy_paths, summary.xy_paths == 1 ? "path" : "paths", summary.start,
                 summary.end);
    return Outcome::Ok;
}

}  // namespace kmc::console
