// The card's events: which one falls next, and carrying it out. The choice
// looks at what is planned and changes nothing; planning (the paths' stops
// on limits, the comparators) happens after every change, before the choice.
#include <cmath>

#include "sim/card.h"

namespace kmc::sim {

// Carries out, in time order, every event up to and including time t.
void Card::advance(double t) {
    while (next_.at <= t && next_.kind != Event::none) {
        now_ = next_.at;
        apply(next_);
        schedule();
    }
}

void Card::apply(const Next& e) {
    const double te = e.at;
    Unit& u = units_[e.axis];
    switch (e.kind) {
    case Event::raw_input: {
        const InputChange change = inputs_.pop_scheduled();
        apply_raw(change.axis, static_cast<Input>(change.input), change.level, te);
        break;
    }
    case Event::filtered_input: {
        const bool before = inputs_.level(u.index, static_cast<Input>(e.index));
        inputs_.take(u.index, e.index);
        update(u, te);
        took_level(u, static_cast<Input>(e.index), before, te);
        break;
    }
    case Event::compare: {
        const int reg = e.index;
        // The output changes on pulse (or step) cmp_n: planning goes
        // on from there, even where the time of that pulse rounds to
        // the one before it.
        u.cmp_t[reg] = INF;
        u.cmp[reg] = !u.cmp[reg];
        u.cmp_held[reg] = true;
        u.cmp_since[reg] = u.in_path ? path_.run.start_time() : u.motion.start_time();
        fire(u, compare_event(reg + 1, u.cmp[reg]), te, true, u.cmp_n[reg]);
        break;
    }
    case Event::path_stop:
        path_.stop_t = INF;
        units_[path_.stop_axis].causes |= path_.stop_cause;
        if (path_.stop_kind == PathStop::at_step) {
            path_.run.stop_at_step(path_.stop_step);
        } else if (path_.stop_kind == PathStop::before_step) {
            path_.run.stop_before_step(path_.stop_step);
        } else {
            stop_path(units_[path_.stop_axis], 0, false, te);
        }
        break;
    case Event::path_end:
        path_ended(te);
        break;
    case Event::drive_end:
        drive_ended(u, te);
        break;
    case Event::soft_limit: {
        u.soft_t[e.index] = INF;
        const double end = u.motion.end_time();
        u.motion.stop_at_pulse(u.soft_n[e.index]);
        if (u.motion.end_time() < end) u.sudden = true;
        break;
    }
    case Event::none:
        break;
    }
}

// Plans what depends on the state now, then chooses the next event.
void Card::schedule() {
    plan_path(now_);
    for (Unit& u : units_) plan_compare(u, now_);
    next_ = next_event();
}

// The earliest planned event; at the same time the earlier kind goes first.
Card::Next Card::next_event() const {
    Next next;
    auto consider = [&next](double at, Event kind, int axis, int index) {
        if (at < next.at || (at == next.at && at < INF && kind < next.kind))
            next = Next{at, kind, axis, index};
    };
    if (inputs_.any_scheduled()) consider(inputs_.first_scheduled().at, Event::raw_input, 0, 0);
    for (const Unit& u : units_) {
        for (int in = 0; in < INPUTS; ++in) {
            const double at = inputs_.pending(u.index, in);
            if (at < INF) consider(at, Event::filtered_input, u.index, in);
        }
        if (u.end_pending) consider(u.motion.end_time(), Event::drive_end, u.index, 0);
        consider(u.soft_t[0], Event::soft_limit, u.index, 0);
        consider(u.soft_t[1], Event::soft_limit, u.index, 1);
    }
    if (path_.on) {
        consider(path_.stop_t, Event::path_stop, path_.stop_axis, 0);
        consider(path_.run.end_time(), Event::path_end, 0, 0);
    }
    for (const Unit& u : units_) {
        consider(u.cmp_t[0], Event::compare, u.index, 0);
        consider(u.cmp_t[1], Event::compare, u.index, 1);
    }
    return next;
}

// When a card's next event falls: what a host that moves the manual clock
// on needs to step from event to event instead of sampling its way there.
double Card::next_event(Time now) {
    const double t = time_to_seconds(now);
    advance(t);
    now_ = t;
    return std::isfinite(next_.at) ? next_.at : -1.0;
}

}  // namespace kmc::sim
