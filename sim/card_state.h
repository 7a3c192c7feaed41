// The state of one simulated card, shared by its parts: the axes, the
// inputs, the interpolation, the sync unit, the registers of the window
// that are the card's rather than an axis's, and the next event.
//
// Each part is a set of functions over this state with a header of its
// own: the drives and stops of an axis (drives.h), its counters
// (counters.h), the path control (path_control.h), the comparators and
// triggers (compare.h), the events (events.h) and the command table
// (commands.h). All zeros is the state of a card not yet powered on.
#pragma once

#include <cstdint>

#include "sim/axis.h"
#include "sim/homing.h"
#include "sim/inputs.h"
#include "sim/interp.h"
#include "sim/sync.h"

namespace kmc::sim {

inline bool bit(uint32_t value, uint32_t mask) {
    return (value & mask) != 0;
}

// The registers and parameters of an axis, as loaded.
struct AxisRegisters {
    uint16_t wr1 = 0, wr2 = 0, wr3 = 0;
    uint32_t ext = 0;  // extended configuration
    int32_t range = 0;
    uint16_t acac = 0, acc = 0, dec = 0, start = 0, speed = 0, home_config = 0;
    uint32_t pulses = 0, dec_pos = 0;
    int32_t center = 0, comp1 = 0, comp2 = 0;
};

// A comparator of an axis: its output (compared position >= COMP1, or
// COMP2), and when an output watched by the sync word changes next.
struct Comparator {
    bool out = false;
    double t = 0;    // (INF: never)
    uint64_t n = 0;  // on which pulse or step
    // The pulse (or step) of the drive (or path) started at `since` on which
    // the output last changed: planning goes on from there.
    bool held = false;
    double since = 0;
};

// A soft limit's stop of the running drive: when (INF: none), on which pulse.
struct SoftStop {
    double t = 0;
    uint64_t n = 0;
};

// The homing sequence, while it runs, and the error bits it leaves.
struct HomeState {
    Homing seq;
    bool found = false;  // the current step has found its input
    bool error = false;  // RR0: the last homing ended in error
    bool limit = false;  // RR2: it stopped on a limit before it found its input
};

// One axis: its registers, its counters, its drive and its comparators.
struct Unit {
    int index = 0;
    AxisRegisters reg;
    Counters counters;        // command and actual position
    AxisMotion motion;        // the axis's own drive
    bool path_moves = false;  // the counters follow the path (see counters.h)
    bool in_path = false;     // one of the axes of the running interpolation

    bool active = false;       // driving: pulse output or the in-position wait
    bool end_pending = false;  // the end of the pulse output is still to come
    bool waiting = false;      // in-position wait
    bool sudden = false;       // the pulse output was cut by a sudden stop
    bool stopping = false;     // a decelerating stop is under way
    uint16_t causes = 0;       // RR1 end-cause bits
    SoftStop soft[2];          // soft limit +, -
    HomeState home;
    Comparator cmp[2];  // COMP1, COMP2
};

// What a planned path stop does, at the time of its step.
enum class PathStop : uint8_t { at_step, before_step, decelerate };

// The interpolation: its path, how it steps, and its next stop; reset
// replaces it whole.
struct PathControl {
    PathRun run;
    bool on = false;
    bool by_signal = false;
    bool stopping = false;  // a decelerating stop is under way
    double stop_t = 0;      // (INF: none)
    PathStop stop_kind = PathStop::at_step;
    uint64_t stop_step = 0;
    uint16_t stop_cause = 0;
    int stop_axis = 0;
};

// The registers of the window that belong to the card.
struct Window {
    uint16_t addressed = 0;  // axis bits of the last command word
    uint16_t wr4 = 0, wr5 = 0, wr6 = 0, wr7 = 0;
    uint16_t rr6 = 0, rr7 = 0;
    bool inp_dec = false;  // deceleration at the end of a path
    uint32_t data() const { return (uint32_t{wr7} << 16) | wr6; }
};

// Kinds of event; at the same time the earlier kind goes first.
enum class Event : uint8_t {
    none,
    raw_input,
    filtered_input,
    compare,
    drive_end,
    soft_limit,
    path_stop,
    path_end
};

struct Next {
    double at = INF;
    Event kind = Event::none;
    int axis = 0;
    int index = 0;  // the input, compare register or soft limit
};

struct CardState {
    Unit units[CARD_AXES];
    InputBank inputs;
    PathControl path;
    SyncUnit sync;
    Window window;
    double now = 0;                   // the time of the access or event being carried out
    Next next{0, Event::none, 0, 0};  // the earliest event; zero until power-on
};

// The lowest-numbered axis the last command word named, if any.
inline Unit* addressed(CardState& card) {
    for (Unit& u : card.units) {
        if (bit(card.window.addressed, 1u << u.index)) return &u;
    }
    return nullptr;
}

}  // namespace kmc::sim
