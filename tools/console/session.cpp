// The session: lines from the prompt, a pipe or a script, each run as a
// call or a command; quit, run and echo; leaving with axes still driving.
#include <cerrno>
#include <cstring>
#include <fstream>

#include "commands.h"
#include "completion.h"
#include "console.h"
#include "help.h"
#include "interrupt.h"
#include "lineinput.h"
#include "parse.h"
#include "platform.h"
#include "text.h"

namespace kmc::console {
namespace {

// The closing line of a script: how it ended, its checks, its refused calls.
std::string summary(const std::string& path, const std::string& ended, const Tally& t) {
    // Only the first eight refused calls are named and the others are counted: with 11 refusals
    // the line lists 8 and ends in " and 3 more".
    constexpr std::size_t LISTED = 8;
    std::string s = cat(path, ": ", ended, ": ", std::to_string(t.passed),
                        t.passed == 1 ? " check passed" : " checks passed");
    if (t.failed > 0) s += cat(", ", std::to_string(t.failed), " failed");
    if (t.refused.empty()) return s + ", no call refused";
    const std::size_t n = t.refused.size();
    s += cat(", ", std::to_string(n), n == 1 ? " call refused: " : " calls refused: ");
    for (std::size_t i = 0; i < n && i < LISTED; ++i) s += cat(i > 0 ? ", " : "", t.refused[i]);
    if (n > LISTED) s += cat(" and ", std::to_string(n - LISTED), " more");
    return s;
}

}  // namespace

watch::Api watch_api(const Library& lib) {
    watch::Api api = watch::resolve([&lib](const char* name) -> void* {
        const Function* f = find_function(name);
        return f ? lib.entry(*f) : nullptr;
    });
    // These two pointers come from the simulator's own table, not from a lookup by name; without a
    // simulator they stay as resolve left them.
    if (const SimApi* sim = lib.sim()) {
        api.kmcsim_get_axis = sim->get_axis;
        api.kmcsim_time = sim->time;
    }
    return api;
}

// The options are copied: sim run and sim manual change the copy, and the caller's options keep
// their values.
Context::Context(Library& library, const Options& opts, std::FILE* o, std::FILE* e)
    : lib(library), sim(library.sim()), options(opts), out(o), err(e), watch(watch_api(library)) {}

Console::Console(Library& lib, const Options& options, std::FILE* out, std::FILE* err)
    : ctx_(lib, options, out, err) {
    // On the manual clock virtual time stands at 0 from the start: the
    // clock is set before anything reads it.
    if (ctx_.sim && options.manual_clock) ctx_.sim->use_manual_clock();
    if (ctx_.sim) {
        // The recorder keeps a reference to the Api it is given. The rescan comes before
        // apply_clock, so sampling begins on a record that already has its number of cards.
        ctx_.recorder = std::make_unique<Recorder>(ctx_.watch.api());
        ctx_.recorder->rescan();
        apply_clock(ctx_);
    }
    // Read after the clock is set up, so the start lies on the same clock as later readings.
    ctx_.session_start = now(ctx_);
    // run_command has only the Context, and this hook leads it back to run_lines. It captures
    // this, so the Console must stay where it is while the Context is in use.
    ctx_.run_lines = [this](const std::string& path) { return run_lines(path); };
}

Console::~Console() {
    // Without a simulator there is no recorder. Stopping here ends the sampling thread while all
    // of ctx_ still exists, not partway through the destruction of its members.
    if (ctx_.recorder) ctx_.recorder->stop_sampling();
}

std::vector<std::string> Console::command_names() {
    std::vector<std::string> names;
    for (const Function& f : functions()) names.emplace_back(f.name);
    for (const Builtin& b : builtins()) names.emplace_back(b.name);
    return names;
}

CompletionWords Console::completion_words() {
    CompletionWords w;
    w.commands = command_names();
    w.sim_commands = sim_command_names();
    // Copied at this point, so the group keys and "sim" added below become help topics without
    // becoming commands.
    w.help_topics = w.commands;
    for (const ReferenceGroup& g : reference_groups()) w.help_topics.emplace_back(g.key);
    for (const ReferenceConstant& c : reference_constants()) w.constants.emplace_back(c.name);
    w.help_topics.emplace_back("sim");
    return w;
}

// Runs one line and hands any error text back unprinted, since run_lines prefixes it with file and
// line and run_session does not. Library functions are looked up before builtins, so a function
// wins where both have the name. A line without words is Ok.
Outcome Console::execute(std::string_view line, std::string& error) {
    const Words w = split_words(line);
    if (w.empty()) return Outcome::Ok;
    // Handled on the raw line because splitting into words would lose the spacing: "echo  a   b "
    // passes on "a   b".
    if (w[0] == "echo") {
        // The rest of the line as it stands, from the first word after echo.
        std::string_view rest = line.substr(line.find("echo") + 4);
        const std::size_t first = rest.find_first_not_of(" \t");
        // A bare echo finds no first character; the empty view stands in, as substr would throw on
        // npos, and an empty line is printed.
        rest = first == std::string_view::npos ? std::string_view{} : rest.substr(first);
        while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' ')) rest.remove_suffix(1);
        return echo_command(ctx_, rest);
    }
    if (const Function* f = find_function(w[0])) return call_function(ctx_, *f, w, error);
    if (const Builtin* b = find_builtin(w[0])) return b->run(ctx_, w, error);
    error = unknown_command(w[0]);
    return Outcome::Error;
}

Outcome echo_command(Context& ctx, std::string_view rest) {
    // A string_view need not end in a null character, so the length goes along as the precision.
    std::fprintf(ctx.out, "%.*s\n", static_cast<int>(rest.size()), rest.data());
    return Outcome::Ok;
}

// Only records the wish to leave; the loops that see Outcome::Quit do the leaving, and an
// interactive session may still take it back.
Outcome quit_command(Context& ctx, const Words& w, std::string& error) {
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
    ctx.exit_code = static_cast<int>(status);
    // Tells "quit 0" from a bare quit: the first forces status 0 even after failures, the second
    // leaves the status to be worked out from them.
    ctx.status_given = w.size() == 2;
    ctx.quitting = true;
    return Outcome::Quit;
}

Outcome run_command(Context& ctx, const Words& w, std::string& error) {
    if (w.size() != 2) {
        error = "run: expects 1 argument (FILE), got " + std::to_string(w.size() - 1);
        return Outcome::Error;
    }
    // Opened once just to test it, so that a missing file is an error of the run line itself and
    // not of the script.
    std::ifstream probe{std::string(w[1])};
    if (!probe) {
        error = "run: cannot open script '" + std::string(w[1]) + "': " + std::strerror(errno);
        return Outcome::Error;
    }
    probe.close();
    // script_depth counts the scripts now running. From the prompt eight may nest; a script that
    // runs itself is refused on the ninth start, and the error then ends the outer ones in turn.
    if (ctx.script_depth >= 8) {
        error = "run: scripts nested too deeply";
        return Outcome::Error;
    }
    const bool ok = ctx.run_lines(std::string(w[1]));
    // Looked at before ok, because a quit ends run_lines with true; without this the outer script
    // would carry on with its next line.
    if (ctx.quitting) return Outcome::Quit;
    if (ok) return Outcome::Ok;
    error = "run: script '" + std::string(w[1]) + "' failed";
    return Outcome::Error;
}

// Runs a script as the console's whole job and prints its closing line. A status given to quit
// wins; otherwise 0 needs a script that ran without an error and a clear ctx_.failed.
int Console::run_script(const std::string& path) {
    ctx_.tally = Tally{};
    const bool ok = run_lines(path);
    std::string ended = "done";
    if (ctx_.quitting) {
        // The place is the last line begun. If a nested script fails at b.txt:4, the outer loops
        // break without moving it, so it still names b.txt:4.
        ended = "quit at " + ctx_.tally.where;
    } else if (ctx_.presses.interrupted) {
        ended = "interrupted at " + ctx_.tally.where;
    } else if (!ok) {
        ended = "stopped at " + ctx_.tally.where;
    }
    std::fprintf(ctx_.out, "%s\n", summary(path, ended, ctx_.tally).c_str());
    std::fflush(ctx_.out);
    if (ctx_.status_given) return ctx_.exit_code;
    return ok && !ctx_.failed ? 0 : 1;
}

// Returns false if the file cannot be opened or a line fails, true at the end of the file or on
// quit.
bool Console::run_lines(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(ctx_.err, "error: cannot open script '%s': %s\n", path.c_str(),
                     std::strerror(errno));
        return false;
    }
    const int depth = ++ctx_.script_depth;
    std::string line;
    int number = 0;
    bool ok = true;
    while (std::getline(in, line)) {
        ++number;
        // Lines of the script the console started by their number, of the
        // scripts it runs by file and number.
        ctx_.tally.where = depth == 1 ? cat("line ", std::to_string(number))
                                      : cat(path, ":", std::to_string(number));
        std::string error;
        // An interrupt is looked for before each line, so after Ctrl-C the next line is reported
        // but not executed.
        const Outcome o = interrupted(ctx_, error) ? Outcome::Error : execute(line, error);
        if (o == Outcome::Error) {
            std::fprintf(ctx_.err, "%s:%d: error: %s\n", path.c_str(), number, error.c_str());
            ok = false;
            break;
        }
        if (o == Outcome::Quit) break;
    }
    // Each break and the end of the file lead here, which keeps the depth balanced for the limit
    // in run_command.
    --ctx_.script_depth;
    std::fflush(ctx_.out);
    return ok;
}

int Console::run_session(LineInput& input, const char* prompt) {
    for (;;) {
        // A press during the last command that it did not see stops the
        // axes now; at a terminal the session goes on, from a pipe it ends.
        if (interrupted(ctx_) && (!ctx_.options.interactive || leave_requested())) break;
        // Counted before the read, so that a missing line can be told apart afterwards: a changed
        // count means Ctrl-C, an equal one the end of the input.
        const unsigned before = interrupt_count();
        const auto line = input.read(prompt);
        if (!line) {
            if (leave_requested() || (interrupt_count() != before && !ctx_.options.interactive)) {
                // Called for its effect on the axes; the result does not matter, as the session
                // ends either way.
                interrupted(ctx_);
                break;
            }
            if (interrupt_count() != before) {
                prompt_interrupted(ctx_);
                continue;
            }
            // The end of the input at a terminal counts as a wish to leave and can be declined; on
            // a pipe it simply ends the session.
            if (ctx_.options.interactive && !confirm_leave(input)) continue;
            break;
        }
        std::string error;
        const Outcome o = execute(*line, error);
        std::fflush(ctx_.out);
        if (o == Outcome::Error) {
            // An error does not end the session, but the flag stays set, so without a status from
            // quit the session returns 1.
            ctx_.failed = true;
            std::fprintf(ctx_.err, "error: %s\n", error.c_str());
            std::fflush(ctx_.err);
        }
        if (o == Outcome::Quit) {
            if (!ctx_.options.interactive || confirm_leave(input)) break;
            // The user chose to stay. Left set, quitting would make the next run command return
            // Quit, and status_given would bring back the status of the abandoned quit.
            ctx_.quitting = ctx_.status_given = false;
        }
        // Ctrl-C ends a session on a pipe, as it ends a script.
        if (ctx_.presses.interrupted && !ctx_.options.interactive) break;
    }
    if (ctx_.status_given) return ctx_.exit_code;
    return ctx_.failed ? 1 : 0;
}

// Returns true to leave and false to stay. With no axis driving it agrees without asking and
// leaves leave_decided alone, so finish still checks the axes.
bool Console::confirm_leave(LineInput& input) {
    const std::string axes = driving_axes(ctx_);
    if (axes.empty()) return true;
    for (;;) {
        std::fprintf(ctx_.out, "Still driving: %s.\n", axes.c_str());
        std::fflush(ctx_.out);
        // The answer is one key where the terminal gives keys alone.
        const char* question = "Stop them and leave (s), leave them driving (k), or stay (Enter)? ";
        const unsigned before = interrupt_count();
        std::optional<std::string> answer;
        if (const auto key = read_key(stdin, question, ctx_.out); key.supported) {
            answer = key.text;
        } else {
            answer = input.read(
                "Stop them and leave (s), leave them driving (k), or stay; then Enter: ", false);
        }
        if (!answer && interrupt_count() != before) {
            // Ctrl-C at the question means stay. Marking the press as seen keeps the session loop
            // from handling it a second time.
            ctx_.presses.seen = interrupt_count();
            std::fputc('\n', ctx_.out);
            return false;
        }
        const std::string a = answer ? *answer : "s";  // the input ended: stop them
        if (a == "s" || a == "stop" || a == "y" || a == "yes") {
            stop_everything(ctx_, false);
            std::fprintf(ctx_.out, "Decelerating stop of every axis.\n");
            ctx_.presses.leave_decided = true;
            return true;
        }
        if (a == "k" || a == "keep") {
            // This flag is what keeps the axes moving: without it finish would stop them on the
            // way out.
            ctx_.presses.leave_decided = true;
            return true;
        }
        // An empty or blank answer stays; an answer that is not recognized asks again.
        if (a.find_first_not_of(" \t") == std::string::npos || a == "n" || a == "no") return false;
    }
}

// The last step before the process ends: axes still driving are stopped unless confirm_leave got a
// decision about them.
int Console::finish(int status) {
    if (!ctx_.presses.leave_decided) {
        const std::string axes = driving_axes(ctx_);
        if (!axes.empty()) {
            std::fprintf(ctx_.err, "kmc2615-console: still driving (%s): decelerating stop\n",
                         axes.c_str());
            stop_everything(ctx_, false);
        }
    }
    std::fflush(ctx_.out);
    std::fflush(ctx_.err);
    // 130 is the shell convention for a program ended by Ctrl-C, 128 plus signal number 2. It
    // replaces even a status given to quit, but not in an interactive session.
    return ctx_.presses.interrupted && !ctx_.options.interactive ? 130 : status;
}

}  // namespace kmc::console
