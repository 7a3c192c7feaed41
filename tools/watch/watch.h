// The motion watch: what each axis of each card is doing, read through the
// library's own functions, and which moves are known and who started them.
// The console's wait, monitor and plot and the browser panel all read the
// axes through it, so that they agree on what an axis is doing.
//
// It reads through function pointers (an Api), so it works with whichever
// build of the library a program loaded or linked: the card's or the
// simulator's. On the simulator it adds what only the simulated card tells
// (the signed pulse rate, RR1 and RR2, the virtual time).
//
//   kmc::watch::Watch w(kmc::watch::resolve(lookup));   // lookup(name) -> void*
//   const auto before = w.before(card);                  // around a call that
//   pmove(card, 1, 30000);                               // may set axes going
//   w.started(before, {.who = "pmove", .kind = MoveKind::Drive,
//                      .travel = {30000, -1, -1, -1}});
//   const kmc::watch::CardView v = w.view(card);          // readings + words
//   v.axes[0].doing;   // "accelerating", ... "idle"
//
// Every member of Watch may be called from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "kmc2615.h"
#include "kmc2615const.h"
#include "kmc2615sim.h"

namespace kmc::watch {

inline constexpr int AXES = KMC_AXIS_COUNT;
inline constexpr int MAX_CARDS = KMC_MAX_CARDS;

// ---------------------------------------------------------------------------
// The functions the watch reads through
// ---------------------------------------------------------------------------

// The library's functions that the watch calls, and the simulator's.
#define KMC_WATCH_LIBRARY(X) \
    X(get_command_pos)       \
    X(get_actual_pos)        \
    X(get_speed)             \
    X(get_status)            \
    X(get_stopdata)          \
    X(get_home_status)       \
    X(get_home_error)        \
    X(get_lock_status)       \
    X(get_lock_position)     \
    X(get_inp_status)        \
    X(get_inp_status2)
#define KMC_WATCH_SIMULATOR(X) \
    X(kmcsim_get_axis)         \
    X(kmcsim_time)

// Pointers to them, each typed by its declaration; nullptr where the loaded
// library lacks one (the simulator's on the card's library).
struct Api {
#define KMC_WATCH_MEMBER(name) decltype(&::name) name = nullptr;
    KMC_WATCH_LIBRARY(KMC_WATCH_MEMBER)
    KMC_WATCH_SIMULATOR(KMC_WATCH_MEMBER)
#undef KMC_WATCH_MEMBER

    // Every library function is there.
    bool complete() const;
    // Both simulator functions are there: the simulated card.
    bool simulated() const {
        return kmcsim_get_axis != nullptr && kmcsim_time != nullptr;
    }
};

// An Api filled by name: `lookup(const char* name)` returns the entry point
// of the exported function `name`, or nullptr (dlsym, GetProcAddress, the
// console's Library::entry).
template <class Lookup>
Api resolve(Lookup&& lookup) {
    Api api;
    auto set = [&lookup](auto& member, const char* name) {
        void* p = lookup(name);
        static_assert(sizeof member == sizeof p);
        std::memcpy(&member, &p, sizeof member);
    };
#define KMC_WATCH_SET(name) set(api.name, #name);
    KMC_WATCH_LIBRARY(KMC_WATCH_SET)
    KMC_WATCH_SIMULATOR(KMC_WATCH_SET)
#undef KMC_WATCH_SET
    return api;
}

// ---------------------------------------------------------------------------
// Readings
// ---------------------------------------------------------------------------

enum class Detail : uint8_t {
    Motion,  // positions, speed, driving, status: what following a drive needs
    Full,    // also stop data, homing, latch (and on the card the library's speed)
};

// One axis as read now. `ok` is false when the library refused the card or
// axis; the rest is then zero.
struct AxisReading {
    bool ok = false;
    bool full = false;         // read with Detail::Full
    bool simulated = false;    // read from the simulated card: rr1, rr2 and a signed speed
    int32_t command_pos = 0;   // get_command_pos, pulses
    int32_t actual_pos = 0;    // get_actual_pos, pulses
    double speed = 0.0;        // simulator: pulses/s, negative moving minus; card: speed units
    bool driving = false;      // the axis drives (a drive, a path, homing)
    int32_t status = 0;        // get_status: 0 idle, else KMC_STATUS_* bits
    int32_t speed_units = 0;   // get_speed (Full)
    int32_t stopdata = 0;      // get_stopdata (Full)
    int32_t home_state = 0;    // get_home_status's home_state (Full)
    int32_t home_error = 0;    // get_home_error (Full)
    int32_t latched = 0;       // get_lock_status (Full)
    int32_t latch_pos = 0;     // get_lock_position (Full)
    int32_t rr1 = 0, rr2 = 0;  // the simulated card's registers (KMCSIM_RR1_*, KMCSIM_RR2_*)

    bool operator==(const AxisReading&) const = default;
};

// One card as read now.
struct CardReading {
    bool ok = false;  // the library knows the card
    int card = 0;
    bool interpolating = false;  // get_inp_status: a path runs
    bool step_waiting = false;   // get_inp_status2: a stepped path waits for a step
    std::array<AxisReading, AXES> axes{};
};

// "p/s" on the simulator, else "speed units": the unit of AxisReading::speed.
const char* speed_unit(const AxisReading& r);

// Reads one axis (1..4) of a card.
AxisReading read_axis(const Api& api, int card, int axis, Detail detail = Detail::Full);
// Reads a card and its four axes.
CardReading read_card(const Api& api, int card, Detail detail = Detail::Full);
// True when the library knows the card.
bool answers(const Api& api, int card);

// ---------------------------------------------------------------------------
// Moves and arcs
// ---------------------------------------------------------------------------

enum class MoveKind : uint8_t {
    Drive,       // a fixed drive of one axis
    Continuous,  // a continuous drive (a jog)
    Line,        // a path of the card's interpolation along a line
    Arc,         // a path of the card's interpolation along an arc
    Home,        // a homing sequence
    Other,       // anything else that set axes going
};
const char* kind_word(MoveKind k);  // "drive", "continuous drive", "line", "arc", "homing", "move"

// An arc that a call starts: its two axes (1..4), the start point, the
// centre and the end relative to the start, and its direction.
struct PlannedArc {
    int x_axis = 0, y_axis = 0;
    int32_t x0 = 0, y0 = 0;
    double cx = 0, cy = 0, ex = 0, ey = 0;
    bool clockwise = true;
};

// A move that the watch saw start: given by the caller in Watch::started()
// (who, kind, travel, arc), completed by the watch (the rest).
struct Move {
    std::string who;  // what started it: "pmove", "monitor jog"
    MoveKind kind = MoveKind::Other;
    std::array<int64_t, AXES> travel{-1, -1, -1, -1};  // pulses of axes 1..4; -1 not known
    std::optional<PlannedArc> arc;
    // Filled by the watch:
    int card = 0;
    unsigned axes = 0;                  // the axes it set going, bit axis-1
    std::array<int32_t, AXES> start{};  // their command positions before it
    double started_at = 0;              // Watch::now() when it started
    uint64_t id = 0;                    // 1, 2, ... in the order the watch saw them
    std::string stopped_by;             // a stop asked for while it ran, or ""
};

// The angle in radians an arc from the origin around (cx, cy) sweeps
// towards (ex, ey): in (0, 2 pi], 2 pi for an end at the origin.
double arc_sweep(double cx, double cy, double ex, double ey, bool clockwise);
// The pulses of x and y along `sweep` radians (>= 0) of a circle of radius
// r from the angle a0, clockwise or not.
std::array<int64_t, 2> arc_pulses(double r, double a0, double sweep, bool clockwise);
// The pulses axes x and y output along an arc from the origin around
// (cx, cy) towards (ex, ey); an end at the origin is a full circle.
std::array<int64_t, 2> arc_travel(double cx, double cy, double ex, double ey, bool clockwise);

// Pulses between two 32-bit positions, across a wrap-around.
int64_t distance(int32_t from, int32_t to);

// How far one axis of a move is: along an arc from the positions of both
// its axes (the angle swept followed from reading to reading, each less
// than half a turn from the last), on a straight move from its start, and
// where the move told no distance from the pulses seen between readings.
class Progress {
public:
    Progress(const Move& move, int axis, int32_t position_now);
    // A reading of the move's card: the command positions of axes 1..4.
    void see(const std::array<int32_t, AXES>& command_pos);
    int64_t done() const;
    int64_t travel() const { return travel_; }  // -1 when not known
    // done / travel in [0, 1], or -1 when the travel is not known.
    double fraction() const;

private:
    struct ArcState {
        PlannedArc arc;
        int index;
        double r, a0, sweep, angle, end_x, end_y, swept = 0;
        bool at_end = false;
    };
    int axis_;
    int32_t start_, last_;
    int64_t travel_;
    int64_t sampled_ = 0;  // pulses seen between readings (no travel known)
    std::optional<ArcState> arc_;
};

// ---------------------------------------------------------------------------
// What an axis does, in words
// ---------------------------------------------------------------------------

enum class Activity : uint8_t { Idle, Driving, Homing, Interpolating, Stopping };
const char* activity_word(Activity a);  // "idle", "driving", "homing", "interpolating", "stopping"

// One axis: the reading, and the watch's words for it.
struct AxisView {
    AxisReading reading;
    Activity activity = Activity::Idle;
    // "idle", "homing", "interpolating", "stopping", or the drive's phase:
    // "accelerating", "cruising", "decelerating", else "driving".
    std::string doing;
    // Why the last drive ended ("ended on LMT+", "ended on a stop command",
    // "homing ended on a limit"); "" while it drives or when nothing tells.
    std::string ended;
    std::optional<Move> move;  // the last move that set the axis going
    bool current = false;      // that move still runs on this axis
    int64_t done = 0;          // pulses of that move done on this axis
};

struct CardView {
    CardReading reading;
    double time = 0;  // Watch::now()
    std::array<AxisView, AXES> axes{};
};

// The words for a reading alone, without knowing a move: what
// AxisView::doing and ::ended say.
std::string doing_words(const AxisReading& r, Activity a);
std::string ended_words(const AxisReading& r);

// ---------------------------------------------------------------------------
// The watch
// ---------------------------------------------------------------------------

class Watch {
public:
    explicit Watch(const Api& api) : api_(api) {}
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    const Api& api() const { return api_; }
    // Virtual seconds on the simulator, else seconds of the machine's
    // monotonic clock.
    double now() const;

    // Around a call that may set axes going: before() takes which axes of
    // the card are idle and where they stand (a move of an idle axis is
    // over), started() then records `move` for the axes that drive now and
    // did not before, and returns them (bit axis-1; 0: none started).
    struct Before {
        int card = -1;
        unsigned idle = 0;
        std::array<int32_t, AXES> command_pos{};
    };
    Before before(int card);
    unsigned started(const Before& before, Move move);

    // A stop asked for on `axes` (bit axis-1) of a card: the moves that run
    // there are stopping, by `who`.
    void stopping(int card, unsigned axes, std::string_view who);
    // Forgets every move (the simulated bus was reset).
    void forget();

    // The last move that set the axis going, if any.
    std::optional<Move> last_move(int card, int axis) const;
    // The move that runs on the axis, for one follower: it is handed out
    // once, and a second take gets nothing until a new move starts.
    std::optional<Move> take(int card, int axis);

    // The card now, with the words for each axis.
    CardView view(int card);

private:
    struct Slot {
        std::optional<Move> move;
        bool current = false;   // the move still runs (not seen idle since)
        bool taken = false;     // handed out by take()
        bool finished = false;  // a view saw the move end
        std::optional<Progress> progress;
    };
    Slot& slot(int card, int axis) { return slots_[card][axis - 1]; }

    Api api_;
    mutable std::mutex mutex_;
    std::array<std::array<Slot, AXES>, MAX_CARDS> slots_{};
    uint64_t next_id_ = 1;
};

}  // namespace kmc::watch
