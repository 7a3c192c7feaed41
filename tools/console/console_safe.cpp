// Stopping safely: Ctrl-C stops every axis, leaving the console with axes
// still driving asks first at a terminal and stops them otherwise.
#include <chrono>
#include <string>

#include "console.h"
#include "interrupt.h"
#include "lineinput.h"
#include "text.h"

namespace kmc::console {

// Real time even where the console's clock is virtual, and steady, so that a change of the system
// clock cannot upset the one-second test between presses.
double machine_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The second argument of stop_all is 0 for a sudden stop and 1 for a decelerating one.
void Console::stop_everything(bool sudden) {
    const auto stop_all = KMC_LIB(lib_, stop_all);
    if (!stop_all) return;
    // stop_all refuses a card that the library did not find, touching nothing.
    for (int c = 0; c < MAX_CARDS; ++c) stop_all(c, sudden ? 0 : 1);
}

// Acts on what came in since the last look; true tells the caller to end what is under way. A
// request to leave stays true on later calls, while key presses count once, through presses_seen_.
bool Console::interrupted() {
    if (leave_requested()) {
        if (!was_interrupted_) {
            stop_everything(false);
            std::fprintf(err_,
                         "kmc2615-console: asked to leave: decelerating stop of every axis\n");
        }
        was_interrupted_ = true;
        return true;
    }
    const unsigned n = interrupt_count();
    if (n == presses_seen_) return false;
    const double t = machine_seconds();
    // Two unseen presses, or one within a second of the last stop, ask for the sudden stop: with 2
    // seen, a count of 4 is sudden at once, a count of 3 only if last_stop_ is under 1.0 s ago.
    const bool again = n - presses_seen_ > 1 || t - last_stop_ < 1.0;
    presses_seen_ = n;
    last_stop_ = t;
    stop_everything(again);
    // At a terminal over the ^C it echoed.
    if (terminal_columns(err_) > 0) std::fputs("\r\033[K", err_);
    std::fprintf(err_, again ? "^C: sudden stop of every axis\n"
                             : "^C: decelerating stop of every axis; again: sudden stop\n");
    std::fflush(err_);
    was_interrupted_ = true;
    return true;
}

// Only looks: it stops nothing and marks nothing as seen, so the press is still there for
// interrupted() to handle.
bool Console::interrupt_pending() const {
    return (leave_requested() && !was_interrupted_) || interrupt_count() != presses_seen_;
}

bool Console::interrupted(std::string& error) {
    if (!interrupted()) return false;
    error = "interrupted";
    return true;
}

// A press at the prompt just drops the line, unless a stop was made less than a second before:
// then it is the second of a pair and stops the axes suddenly.
void Console::prompt_interrupted() {
    const unsigned n = interrupt_count();
    if (n == presses_seen_) return;
    presses_seen_ = n;
    const double t = machine_seconds();
    std::fputc('\n', out_);
    std::fflush(out_);
    if (t - last_stop_ < 1.0) {
        stop_everything(true);
        std::fprintf(err_, "^C: sudden stop of every axis\n");
    }
    // Far in the past, so that the next press is not taken as the second of a pair.
    last_stop_ = -1e9;
}

// Gives text such as "card 0 axes 1, 3; card 1 axis 2", or an empty string when no axis that can
// be read is driving.
std::string Console::driving_axes() const {
    std::string text;
    int count = 0;
    for (int c = 0; c < MAX_CARDS; ++c) {
        std::string axes;
        for (int a = 1; a <= AXES; ++a) {
            AxisState s;
            if (!read_axis(c, a, s) || !s.driving) continue;
            if (!axes.empty()) axes += ", ";
            axes += std::to_string(a);
            ++count;
        }
        if (axes.empty()) continue;
        if (!text.empty()) text += "; ";
        text += cat("card ", std::to_string(c), axes.size() > 1 ? " axes " : " axis ", axes);
    }
    return text;
}

bool Console::confirm_leave(LineInput& input) {
    const std::string axes = driving_axes();
    if (axes.empty()) return true;
    for (;;) {
        std::fprintf(out_, "Still driving: %s.\n", axes.c_str());
        std::fflush(out_);
        const unsigned before = interrupt_count();
        const auto answer =
            input.read("Stop them and leave (s), leave them driving (k), or stay (Enter)? ", false);
        if (!answer && interrupt_count() != before) {
            // Marks the press as seen; otherwise the session loop would take it as new and stop
            // the axes although the user stays.
            presses_seen_ = interrupt_count();
            std::fputc('\n', out_);
            return false;
        }
        const std::string a = answer ? *answer : "s";  // the input ended: stop them
        if (a == "s" || a == "stop" || a == "y" || a == "yes") {
            stop_everything(false);
            std::fprintf(out_, "Decelerating stop of every axis.\n");
            leave_decided_ = true;
            return true;
        }
        if (a == "k" || a == "keep") {
            // This keeps finish() from stopping the axes that the user wants to leave driving.
            leave_decided_ = true;
            return true;
        }
        if (a.find_first_not_of(" \t") == std::string::npos || a == "n" || a == "no") return false;
    }
}

int Console::finish(int status) {
    if (!leave_decided_) {
        const std::string axes = driving_axes();
        if (!axes.empty()) {
            std::fprintf(err_, "kmc2615-console: still driving (%s): decelerating stop\n",
                         axes.c_str());
            stop_everything(false);
        }
    }
    std::fflush(out_);
    std::fflush(err_);
    // 130 is the shell convention for a run ended by SIGINT, 128 + 2. At a terminal the session
    // outlives a Ctrl-C, so the status stands.
    return was_interrupted_ && !options_.interactive ? 130 : status;
}

// One column is kept free so that a full line does not wrap: 80 gives 79. A very narrow terminal
// still counts as 20, and output without a terminal width as 79.
int Console::line_columns() const {
    const int columns = terminal_columns(out_);
    return columns <= 0 ? 79 : std::max(20, columns - 1);
}

}  // namespace kmc::console
