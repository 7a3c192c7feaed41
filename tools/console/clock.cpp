// The simulator's clock as the console runs it: the real clock at a rate,
// or the manual clock moved on from event to event.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "context.h"
#include "parse.h"
#include "text.h"

namespace kmc::console {
namespace {

// Steps of the manual clock between two events while an axis drives: a
// drive of any length costs a bounded number of steps.
constexpr double STEPS_PER_SPAN = 10000;

bool any_axis_drives(const Context& ctx) {
    for (int c = 0; c < ctx.recorder->cards(); ++c) {
        for (int a = 1; a <= AXES; ++a)
            if (watch::read_axis(ctx.watch.api(), c, a, watch::Detail::Motion).driving) return true;
    }
    return false;
}

}  // namespace

bool clock_seconds(std::string_view cmd, std::string_view what, std::string_view word, double& out,
                   std::string& error) {
    double v = 0;
    std::string why;
    if (auto e = parse_real(word, v)) {
        why = *e;
    } else if (std::isnan(v)) {
        why = cat("'", word, "' is not a number");
    } else if (v < 0) {
        why = cat("'", word, "' is negative");
    } else if (v > CLOCK_LIMIT) {
        why = cat("'", word, "' s is beyond what the virtual clock holds (",
                  std::to_string(static_cast<long long>(CLOCK_LIMIT)), " s)");
    } else {
        out = v;
        return true;
    }
    error = cat(cmd, ": ", what, ": ", why);
    return false;
}

void apply_clock(Context& ctx) {
    if (!ctx.sim) return;
    ctx.recorder->stop_sampling();
    if (ctx.options.manual_clock) {
        ctx.sim->use_manual_clock();
    } else {
        ctx.sim->use_real_clock(ctx.options.rate);
        // Samples about every sample period of virtual time, but not faster
        // than a thousand a second of machine time.
        ctx.recorder->start_sampling(std::clamp(ctx.sample_period / ctx.options.rate, 0.001, 1.0));
    }
}

double now(const Context& ctx) {
    if (!ctx.sim) return machine_seconds();
    double t = 0.0;
    ctx.sim->time(&t);
    return t;
}

void step_clock(Context& ctx, double limit) {
    const double t = now(ctx);
    if (!(limit > t)) return;
    double next = -1;
    ctx.sim->next_event(&next);
    double dt = (next > t && next < limit ? next : limit) - t;
    // While an axis drives the record takes a sample each sample period,
    // or each STEPS_PER_SPAN-th of the time to the next event.
    if (any_axis_drives(ctx)) dt = std::min(dt, std::max(ctx.sample_period, dt / STEPS_PER_SPAN));
    // Whole nanoseconds, rounded up so that an event at the end of the step
    // is carried out; at least one, and at least what the time still tells
    // apart from itself.
    const double ns = std::max({1.0, std::ceil(dt * 1e9 - 1e-6), std::ceil(t * 1e-6)});
    ctx.sim->advance(ns / 1e9);
    ctx.recorder->sample();
}

bool pass_time(Context& ctx, double seconds) {
    if (!(seconds > 0)) return !interrupted(ctx);
    if (ctx.sim && ctx.options.manual_clock) {
        const double target = now(ctx) + seconds;
        while (now(ctx) < target) {
            if (interrupted(ctx)) return false;
            step_clock(ctx, target);
        }
        return true;
    }
    // Slept in short slices, so that Ctrl-C ends it at once.
    const double rate = ctx.sim ? ctx.options.rate : 1.0;
    const double end = machine_seconds() + seconds / rate;
    for (;;) {
        if (interrupted(ctx)) return false;
        const double left = end - machine_seconds();
        if (left <= 0) return true;
        std::this_thread::sleep_for(std::chrono::duration<double>(std::min(left, 0.02)));
    }
}

}  // namespace kmc::console
