#include "sim/compare.h"

#include <algorithm>

#include "sim/counters.h"
#include "sim/drives.h"

namespace kmc::sim {

// When each comparator output that the axis's sync word watches changes
// next. An output not watched just follows the position.
void plan_compare(CardState& card, Unit& u, double t) {
    const Counter c = compared(u);
    const uint32_t watched = card.sync.listens(u.index + 1);
    const uint32_t events[2] = {SYNC_EV_C1_0 | SYNC_EV_C1_1, SYNC_EV_C2_0 | SYNC_EV_C2_1};
    const int32_t value[2] = {u.reg.comp1, u.reg.comp2};
    for (int reg = 0; reg < 2; ++reg) {
        u.cmp[reg].t = INF;
        if ((watched & events[reg]) == 0) {
            u.cmp[reg].out = position(card, u, c, t) >= value[reg];
            u.cmp[reg].held = false;
            continue;
        }
        const bool want = !u.cmp[reg].out;
        if (!moving(card, u, t)) continue;
        uint64_t from = done(card, u, t);
        if (u.cmp[reg].held && u.cmp[reg].since == motion_start(card, u))
            from = std::max(from, u.cmp[reg].n);
        u.cmp[reg].t = crossing(card, u, c, value[reg], want, from, t, &u.cmp[reg].n);
    }
}

// After a counter, a compare register or the compared counter changed at
// once: a comparator output that changes is an event like any other.
void check_compare(CardState& card, Unit& u, double t) {
    const int32_t pos = position(card, u, compared(u), t);
    const bool now[2] = {pos >= u.reg.comp1, pos >= u.reg.comp2};
    for (int reg = 0; reg < 2; ++reg) {
        u.cmp[reg].held = false;
        if (now[reg] == u.cmp[reg].out) continue;
        u.cmp[reg].out = now[reg];
        fire(card, u, compare_event(reg + 1, now[reg]), t, false, 0);
    }
}

void compare_changed(CardState& card, Unit& u, int reg, double t) {
    // The output changes on pulse (or step) n: planning goes on from there,
    // even where the time of that pulse rounds to the one before it.
    Comparator& k = u.cmp[reg];
    k.t = INF;
    k.out = !k.out;
    k.held = true;
    k.since = motion_start(card, u);
    fire(card, u, compare_event(reg + 1, k.out), t, true, k.n);
}

// An event of an axis: the sync unit's actions at time t. With `exact`, the
// event is the axis's own pulse or step `at`, and a stop of the axis itself
// ends it there.
void fire(CardState& card, Unit& src, uint32_t events, double t, bool exact, uint64_t at) {
    if ((card.sync.listens(src.index + 1) & events) == 0) return;
    int32_t cmd[CARD_AXES] = {}, act[CARD_AXES] = {};
    for (const Unit& v : card.units) {
        cmd[v.index] = position(card, v, Counter::command, t);
        act[v.index] = position(card, v, Counter::actual, t);
    }
    if (exact) {  // the source's counters on the pulse or step of its event
        cmd[src.index] = position_at(card, src, Counter::command, at);
        act[src.index] = position_at(card, src, Counter::actual, at);
    }
    const SyncActions a = card.sync.fire(src.index + 1, events, cmd, act);
    for (Unit& v : card.units) {
        if (!bit(a.stop, 1u << v.index)) continue;
        if (exact && &v == &src) stop_at(card, v, at);
        stop(card, v, RR1_END_COMMAND, true, t);
    }
    for (Unit& v : card.units) {
        if (bit(a.start_plus, 1u << v.index)) start(card, v, true, +1, t);
        if (bit(a.start_minus, 1u << v.index)) start(card, v, true, -1, t);
    }
}

// An axis has taken a new level of an input: an edge of TRIG is an event.
void took_level(CardState& card, Unit& u, Input in, bool before, double t) {
    if (in != Input::trig || card.inputs.level(u.index, in) == before) return;
    fire(card, u, input_event(card.inputs.level(u.index, in)), t, false, 0);
}

}  // namespace kmc::sim
