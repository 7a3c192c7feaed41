// The console session: one line at a time, a call of an exported function
// by name or one of the built-in commands.
#pragma once

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "functions.h"
#include "library.h"
#include "plan.h"
#include "recorder.h"

namespace kmc::console {

class LineInput;

// Seconds of the machine's monotonic clock.
double machine_seconds();

// The simulator's clock counts nanoseconds in 64 bits, a little over 292
// years; the console keeps its durations and times below this.
inline constexpr double CLOCK_LIMIT = 9.2e9;

struct Options {
    bool manual_clock = false;  // the simulator's clock moves only when the console moves it
    double rate = 1.0;          // real clock: virtual seconds per machine second
    bool terminal = false;      // output is a terminal: progress bars are drawn
    bool interactive = false;   // a session at a terminal: leaving with axes driving asks
    bool strict = false;        // a call the library refuses is an error
};

class Console {
public:
    Console(Library& lib, const Options& options, std::FILE* out, std::FILE* err);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    enum class Outcome { Ok, Error, Quit };

    // Runs one line; on Error `error` holds a one-line reason.
    Outcome execute(std::string_view line, std::string& error);

    // Runs a script file: stops at its first error, naming file and line.
    // Returns the exit status: quit's, else 1 after an error, a failed
    // expectation or a call the library refused, else 0.
    int run_script(const std::string& path);

    // Every command name, for completion.
    static std::vector<std::string> command_names();
    // What Tab completes: the commands, the sim commands, the help topics.
    static struct CompletionWords completion_words();
    static std::vector<std::string> sim_command_names();

    // Runs lines from `input` until its end or quit; an error is reported
    // and the session goes on. Returns the exit status: quit's, else 1 when
    // a command failed, else 0.
    int run_session(class LineInput& input, const char* prompt);

    // Before the console exits: axes that still drive get a decelerating
    // stop, said on the error output, unless the user chose to leave them
    // driving. Returns `status`, or 130 after an interrupt ended the run.
    int finish(int status);

    // Stops every axis of every card: decelerating, or at once.
    void stop_everything(bool sudden);

private:
    using Words = std::vector<std::string_view>;
    struct Builtin;
    static const Builtin BUILTINS[];
    static const Builtin* find_builtin(std::string_view name);

    // The commands.
    Outcome call(const Function& f, const Words& w, std::string& error);
    Outcome help(const Words& w, std::string& error);
    Outcome echo(std::string_view rest);
    Outcome quit(const Words& w, std::string& error);
    Outcome run(const Words& w, std::string& error);
    // The lines of a script until its end, quit or an error (reported);
    // false after an error.
    bool run_lines(const std::string& path);
    Outcome wait(const Words& w, std::string& error);
    Outcome plot(const Words& w, std::string& error);
    Outcome monitor(const Words& w, std::string& error);
    Outcome sim(const Words& w, std::string& error);

    // Commissioning (console_check.cpp).
    Outcome expect(const Words& w, std::string& error);
    Outcome sleep(const Words& w, std::string& error);
    Outcome io(const Words& w, std::string& error);
    // Reads what an operand of expect names; false with the reason.
    bool read_operand(const struct Operand& o, double& value, std::string& error);
    // The output table of a card: level[n] of output number n.
    void print_outputs(int card, const int32_t* level, const char* source);

    // sim subcommands (console_sim.cpp); their words start after "sim".
    struct SimCommand;
    static const SimCommand SIM_COMMANDS[];
    Outcome sim_help(const Words& w, std::string& error);
    Outcome sim_time(const Words& w, std::string& error);
    Outcome sim_advance(const Words& w, std::string& error);
    Outcome sim_run(const Words& w, std::string& error);
    Outcome sim_manual(const Words& w, std::string& error);
    Outcome sim_input(const Words& w, std::string& error);
    Outcome sim_encoder(const Words& w, std::string& error);
    Outcome sim_handwheel(const Words& w, std::string& error);
    Outcome sim_step(const Words& w, std::string& error);
    Outcome sim_axis(const Words& w, std::string& error);
    Outcome sim_outputs(const Words& w, std::string& error);
    Outcome sim_trace(const Words& w, std::string& error);
    Outcome sim_sample(const Words& w, std::string& error);
    Outcome sim_reset(const Words& w, std::string& error);
    Outcome sim_card(const Words& w, std::string& error);

    // Clock and motion (console_wait.cpp).
    double now() const;
    // Lets `seconds` of virtual time pass: on the manual clock by moving it
    // on, sampling as it goes; on the real clock by sleeping. False when
    // Ctrl-C ended it early.
    bool pass_time(double seconds);
    // One step of the manual clock towards `limit`: to the next event, or
    // a sample period while an axis drives, but never more than a bounded
    // number of steps between two events.
    void step_clock(double limit);
    // A duration or time argument the virtual clock can hold.
    static bool clock_seconds(std::string_view cmd, std::string_view what, std::string_view word,
                              double& out, std::string& error);
    bool read_axis(int card, int axis, AxisState& s) const;
    // Plans for the axes that a call set going, from where they stood.
    void note_motion(const Function& f, const Value* args, int card,
                     const std::array<AxisState, 4>& before, unsigned idle_before);
    void apply_clock();

    std::string unknown_command(std::string_view name) const;

    // Ctrl-C (console_safe.cpp). True when a press, or a request to leave,
    // arrived since the last look: the first press stops every axis with a
    // decelerating stop, another within a second stops them at once. A
    // command that sees true ends with `error` set.
    bool interrupted();
    bool interrupted(std::string& error);
    // A press, or a request to leave, that interrupted() has not seen yet.
    bool interrupt_pending() const;
    // A press at the prompt: it clears the line, and within a second of a
    // stop it makes the stop sudden.
    void prompt_interrupted();
    // The axes that drive now, as "card 0 axis 1, card 0 axis 3".
    std::string driving_axes() const;
    // Quit or the end of the input at a terminal with axes driving: asks
    // whether to stop them. False when the user stays.
    bool confirm_leave(LineInput& input);
    // Columns for a progress line: the terminal's less one, at least 20.
    int line_columns() const;

    Library& lib_;
    const SimApi* sim_;
    Options options_;
    std::FILE* out_;
    std::FILE* err_;
    std::unique_ptr<Recorder> recorder_;
    double sample_period_ = 0.001;  // virtual seconds between samples on the manual clock
    int exit_code_ = 0;
    bool quitting_ = false;
    bool status_given_ = false;
    bool failed_ = false;
    int script_depth_ = 0;
    unsigned presses_seen_ = 0;
    double last_stop_ = -1e9;  // machine seconds of the last stop by Ctrl-C
    bool was_interrupted_ = false;
    bool leave_decided_ = false;  // the user answered what to do with driving axes
    int64_t last_result_ = 0;     // of the last call, for expect
    bool has_result_ = false;
    double session_start_ = 0.0;  // now() when the console started

    // What the last call that started a motion said about each axis.
    struct Plan {
        bool valid = false;
        int32_t start = 0;
        int64_t travel = -1;
        unsigned group = 0;  // axes of the same call, bit axis-1
        std::optional<PlannedArc> arc;
    };
    std::array<std::array<Plan, 4>, MAX_CARDS> plans_{};
    // The function that last set each axis going, for the monitor.
    std::array<std::array<std::string_view, 4>, MAX_CARDS> started_by_{};
};

}  // namespace kmc::console
