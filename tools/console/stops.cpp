// Stopping safely: Ctrl-C stops every axis, and leaving the console with
// axes still driving asks first at a terminal and stops them otherwise.
#include <algorithm>
#include <chrono>
#include <string>

#include "context.h"
#include "interrupt.h"
#include "text.h"

namespace kmc::console {

// Steady, so setting the wall clock cannot stretch or shrink the one-second window of a second
// press. The origin is arbitrary: use differences.
double machine_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void stop_everything(Context& ctx, bool sudden) {
    // A library without stop_all leaves this a no-op, though callers still print their message.
    const auto stop_all = KMC_LIB(ctx.lib, stop_all);
    if (!stop_all) return;
    // stop_all refuses a card that the library did not find, touching nothing.
    for (int c = 0; c < MAX_CARDS; ++c) {
        // The watch hears of the stop before the card does.
        ctx.watch.stopping(c, 0xF, sudden ? "a sudden stop of every axis" : "a stop of every axis");
        stop_all(c, sudden ? 0 : 1);
    }
}

bool interrupted(Context& ctx) {
    Presses& p = ctx.presses;
    // A request to leave stops the axes once; p.interrupted keeps later calls from repeating it.
    if (leave_requested()) {
        if (!p.interrupted) {
            stop_everything(ctx, false);
            std::fprintf(ctx.err,
                         "kmc2615-console: asked to leave: decelerating stop of every axis\n");
        }
        p.interrupted = true;
        return true;
    }
    const unsigned n = interrupt_count();
    if (n == p.seen) return false;
    const double t = machine_seconds();
    // Two presses between looks (seen 3, count 5) count as a second press, as does one within a
    // second of the last stop.
    const bool again = n - p.seen > 1 || t - p.last_stop < 1.0;
    p.seen = n;
    p.last_stop = t;
    stop_everything(ctx, again);
    // At a terminal over the ^C it echoed.
    if (terminal_columns(ctx.err) > 0) std::fputs("\r\033[K", ctx.err);
    std::fprintf(ctx.err, again ? "^C: sudden stop of every axis\n"
                                : "^C: decelerating stop of every axis; again: sudden stop\n");
    std::fflush(ctx.err);
    p.interrupted = true;
    return true;
}

// Consumes nothing: interrupted() must still run to stop the axes.
bool interrupt_pending(const Context& ctx) {
    return (leave_requested() && !ctx.presses.interrupted) || interrupt_count() != ctx.presses.seen;
}

bool interrupted(Context& ctx, std::string& error) {
    if (!interrupted(ctx)) return false;
    error = "interrupted";
    return true;
}

// At the prompt a lone press just ends the line; it stops axes only within a second of the last
// stop.
void prompt_interrupted(Context& ctx) {
    Presses& p = ctx.presses;
    const unsigned n = interrupt_count();
    if (n == p.seen) return;
    p.seen = n;
    const double t = machine_seconds();
    std::fputc('\n', ctx.out);
    std::fflush(ctx.out);
    if (t - p.last_stop < 1.0) {
        stop_everything(ctx, true);
        std::fprintf(ctx.err, "^C: sudden stop of every axis\n");
    }
    // Far in the past, so the next press counts as a first one.
    p.last_stop = -1e9;
}

std::string driving_axes(const Context& ctx) {
    std::string text;
    for (int c = 0; c < MAX_CARDS; ++c) {
        std::string axes;
        for (int a = 1; a <= AXES; ++a) {
            if (!watch::read_axis(ctx.watch.api(), c, a, watch::Detail::Motion).driving) continue;
            if (!axes.empty()) axes += ", ";
            axes += std::to_string(a);
        }
        if (axes.empty()) continue;
        if (!text.empty()) text += "; ";
        // Tests text length: "3" gives "axis", "1, 3" gives "axes". This relies on one-digit axis
        // numbers.
        text += cat("card ", std::to_string(c), axes.size() > 1 ? " axes " : " axis ", axes);
    }
    return text;
}

int line_columns(const Context& ctx) {
    const int columns = terminal_columns(ctx.out);
    // 80 columns give 79, 15 give 20.
    return columns <= 0 ? 79 : std::max(20, columns - 1);
}

}  // namespace kmc::console
