/*
 * Runs the card forward from event to event. advance carries out the planned event, then schedule
 * replans and next_event picks the following one, so each choice rests on the state the last event
 * left. card.next must be up to date before advance is called, since the loop takes its first
 * event straight from there.
 */
#include "sim/events.h"

#include "sim/compare.h"
#include "sim/counters.h"
#include "sim/drives.h"
#include "sim/path_control.h"

namespace kmc::sim {

// Carries out, in time order, every event up to and including time t.
void advance(CardState& card, double t) {
    // After the loop card.now stays at the time of the last event carried out, not at t.
    while (card.next.at <= t && card.next.kind != Event::none) {
        const Next e = card.next;
        card.now = e.at;
        apply(card, e);
        schedule(card);
    }
}

void apply(CardState& card, const Next& e) {
    const double te = e.at;
    Unit& u = card.units[e.axis];
    switch (e.kind) {
    case Event::raw_input: {
        // Popping takes the change off the schedule, or next_event would choose it again; the axis
        // comes from the change, as the event itself carries 0.
        const InputChange change = card.inputs.pop_scheduled();
        apply_raw(card, change.axis, static_cast<Input>(change.input), change.level, te);
        break;
    }
    case Event::filtered_input:
        take_filtered(card, u, static_cast<Input>(e.index), te);
        break;
    case Event::compare:
        compare_changed(card, u, e.index, te);
        break;
    case Event::path_stop:
        path_stop_due(card, te);
        break;
    case Event::path_end:
        path_ended(card, te);
        break;
    case Event::drive_end:
        drive_ended(card, u, te);
        break;
    case Event::soft_limit:
        soft_limit_due(u, e.index);
        break;
    case Event::none:
        break;
    }
}

// Plans what depends on the state now, then chooses the next event.
void schedule(CardState& card) {
    plan_path(card, card.now);
    for (Unit& u : card.units) plan_compare(card, u, card.now);
    card.next = next_event(card);
}

// The earliest planned event; at the same time the earlier kind goes first.
Next next_event(const CardState& card) {
    Next next;
    auto consider = [&next](double at, Event kind, int axis, int index) {
        // On equal time and kind the candidate considered first stays: of two drive ends at one
        // time, the unit earlier in card.units goes first.
        if (at < next.at || (at == next.at && at < INF && kind < next.kind))
            next = Next{at, kind, axis, index};
    };
    if (card.inputs.any_scheduled())
        consider(card.inputs.first_scheduled().at, Event::raw_input, 0, 0);
    for (const Unit& u : card.units) {
        for (int in = 0; in < INPUTS; ++in) {
            const double at = card.inputs.pending(u.index, in);
            if (at < INF) consider(at, Event::filtered_input, u.index, in);
        }
        // Without the flag, an end time already past could be chosen again and again.
        if (u.end_pending) consider(u.motion.end_time(), Event::drive_end, u.index, 0);
        consider(u.soft[0].t, Event::soft_limit, u.index, 0);
        consider(u.soft[1].t, Event::soft_limit, u.index, 1);
    }
    if (card.path.on) {
        consider(card.path.stop_t, Event::path_stop, card.path.stop_axis, 0);
        consider(card.path.run.end_time(), Event::path_end, 0, 0);
    }
    for (const Unit& u : card.units) {
        consider(u.cmp[0].t, Event::compare, u.index, 0);
        consider(u.cmp[1].t, Event::compare, u.index, 1);
    }
    return next;
}

}  // namespace kmc::sim
