// What the console's commands share: the loaded library, the motion watch
// that follows its axes, the record behind plot, the clock, Ctrl-C, and
// the tally of a script. The session owns one; each command gets it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "library.h"
#include "recorder.h"
#include "watch.h"

namespace kmc::console {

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

enum class Outcome { Ok, Error, Quit };
using Words = std::vector<std::string_view>;

// The checks and refused calls of a script, for its closing line.
struct Tally {
    int passed = 0, failed = 0;
    std::vector<std::string> refused;  // "pmove (line 3)"
    std::string where;                 // "line 3", "inner.kmc:1": the line that runs
};

// Ctrl-C as the commands see it (stops.cpp).
struct Presses {
    unsigned seen = 0;
    double last_stop = -1e9;     // machine seconds of the last stop by Ctrl-C
    bool interrupted = false;    // a press or a request to leave ended a command
    bool leave_decided = false;  // the user answered what to do with driving axes
};

struct Context {
    Context(Library& library, const Options& opts, std::FILE* o, std::FILE* e);

    Library& lib;
    const SimApi* sim;  // the simulator's interface, or nullptr on a real card
    Options options;
    std::FILE* out;
    std::FILE* err;
    watch::Watch watch;
    std::unique_ptr<Recorder> recorder;  // on the simulator
    double sample_period = 0.001;        // virtual seconds between samples on the manual clock
    double session_start = 0.0;          // now() when the console started
    Presses presses;

    // What the last call returned, for expect.
    int64_t last_result = 0;
    bool has_result = false;
    // The session's state.
    bool failed = false;  // a command failed or a call was refused
    int exit_code = 0;
    bool quitting = false;
    bool status_given = false;
    int script_depth = 0;
    Tally tally;
    // Runs a script's lines: the session's, for `run`.
    std::function<bool(const std::string&)> run_lines;
};

// The library's functions as the watch reads them.
watch::Api watch_api(const Library& lib);

// ---------------------------------------------------------------------------
// The clock (clock.cpp)
// ---------------------------------------------------------------------------

// Virtual seconds on the simulator, else the machine's.
double now(const Context& ctx);
// Puts the simulator on the clock the options name.
void apply_clock(Context& ctx);
// Lets `seconds` of virtual time pass: on the manual clock by moving it on,
// sampling as it goes; on the real clock by sleeping. False when Ctrl-C
// ended it early.
bool pass_time(Context& ctx, double seconds);
// One step of the manual clock towards `limit`: to the next event, or a
// sample period while an axis drives, but never more than a bounded number
// of steps between two events.
void step_clock(Context& ctx, double limit);
// A duration or time argument the virtual clock can hold.
bool clock_seconds(std::string_view cmd, std::string_view what, std::string_view word, double& out,
                   std::string& error);

// ---------------------------------------------------------------------------
// Stopping and Ctrl-C (stops.cpp)
// ---------------------------------------------------------------------------

// Stops every axis of every card: decelerating, or at once.
void stop_everything(Context& ctx, bool sudden);
// True when a press, or a request to leave, arrived since the last look:
// the first press stops every axis with a decelerating stop, another
// within a second stops them at once. A command that sees true ends with
// `error` set.
bool interrupted(Context& ctx);
bool interrupted(Context& ctx, std::string& error);
// A press, or a request to leave, that interrupted() has not seen yet.
bool interrupt_pending(const Context& ctx);
// A press at the prompt: it clears the line, and within a second of a stop
// it makes the stop sudden.
void prompt_interrupted(Context& ctx);
// The axes that drive now, as "card 0 axis 1; card 1 axes 2, 3".
std::string driving_axes(const Context& ctx);
// Columns for a progress line: the terminal's less one, at least 20.
int line_columns(const Context& ctx);

}  // namespace kmc::console
