/*
 * Turns raw axis readings into progress and words, and remembers which move set each axis going.
 * The free functions read through the Api pointers and hold no state; Watch adds one slot per card
 * and axis, guarded by a mutex that is taken only after the library calls of an operation are
 * done. A caller brackets a motion call with before() and started(): the first retires the moves
 * of idle axes, the second files the new move with a Progress for each axis that began to drive.
 * Each view() then reads the card, feeds the positions to Progress and picks the activity from the
 * reading and the slot together.
 */
#include "watch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

namespace kmc::watch {
namespace {

constexpr double PI = std::numbers::pi;

std::size_t index(int n) {
    return static_cast<std::size_t>(n);
}

// Subtracts as unsigned so that a counter wrap gives the short way round: from 2147483647 to
// -2147483648 is +1. The sign is kept, unlike in distance().
double offset(int32_t from, int32_t to) {
    return static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
}

struct Cause {
    int32_t mask;
    const char* words;
};

// Why a drive ended, from the simulated card's RR1 end bits.
constexpr Cause RR1_CAUSES[] = {
    {KMCSIM_RR1_END_STOP0, "ended on STOP0"},   {KMCSIM_RR1_END_STOP1, "ended on STOP1"},
    {KMCSIM_RR1_END_STOP2, "ended on STOP2"},   {KMCSIM_RR1_END_COMMAND, "ended on a stop command"},
    {KMCSIM_RR1_END_LMT_PLUS, "ended on LMT+"}, {KMCSIM_RR1_END_LMT_MINUS, "ended on LMT-"},
    {KMCSIM_RR1_END_ALARM, "ended on ALARM"},   {KMCSIM_RR1_END_EMG, "ended on EMG"},
};

// The same from the end causes of get_stopdata, which has no bit for a
// stop command or the emergency input.
constexpr Cause STOPDATA_CAUSES[] = {
    {KMC_STOPDATA_STOP0, "STOP0"},    {KMC_STOPDATA_STOP1, "STOP1"},
    {KMC_STOPDATA_STOP2, "STOP2"},    {KMC_STOPDATA_LMT_PLUS, "LMT+"},
    {KMC_STOPDATA_LMT_MINUS, "LMT-"}, {KMC_STOPDATA_ALARM, "ALARM"},
};

// Joins the words of each set bit in table order, so the order of the table rows is the order in
// the text. No matching bit gives an empty string, which ended_words() relies on.
std::string joined(int32_t value, const Cause* first, const Cause* last) {
    std::string s;
    for (const Cause* c = first; c != last; ++c) {
        if ((value & c->mask) == 0) continue;
        if (!s.empty()) s += ", ";
        s += c->words;
    }
    return s;
}

// Sets `ok` last, so a refusal or a missing function leaves the reading marked as failed.
// read_axis() reads nothing further in that case.
void read_motion(const Api& api, int card, int axis, AxisReading& r) {
    // The simulated card tells its axis itself, without a port access.
    kmcsim_axis s{};
    if (api.simulated()) {
        if (api.kmcsim_get_axis(card, axis, &s) != 0) return;
        r.simulated = true;
        r.command_pos = s.command_pos;
        r.actual_pos = s.actual_pos;
        r.speed = s.speed;
        r.driving = s.driving != 0;
        // RR1 also holds the end causes, so the mask keeps just the status bits, and an idle axis
        // reports 0 as get_status would.
        r.status = r.driving ? (s.rr1 & KMCSIM_RR1_STATUS_BITS) : 0;
        r.rr1 = s.rr1;
        r.rr2 = s.rr2;
        r.ok = true;
        return;
    }
    if (!api.get_status || !api.get_command_pos || !api.get_actual_pos || !api.get_speed) return;
    // This result alone decides whether the axis was read; the position and speed calls after it
    // are not checked.
    if (api.get_status(card, axis, &r.status) != 0) return;
    api.get_command_pos(card, axis, &r.command_pos);
    api.get_actual_pos(card, axis, &r.actual_pos);
    api.get_speed(card, axis, &r.speed_units);
    r.speed = r.speed_units;
    r.driving = r.status != KMC_STATUS_IDLE;
    r.ok = true;
}

// Each function is optional here: where one is absent its field keeps its zero. Only get_stopdata,
// called earlier by read_axis(), can make a full reading fail.
void read_details(const Api& api, int card, int axis, AxisReading& r) {
    r.full = true;
    if (api.get_speed) api.get_speed(card, axis, &r.speed_units);
    int32_t driving = 0;
    if (api.get_home_status) api.get_home_status(card, axis, &driving, &r.home_state);
    if (api.get_home_error) api.get_home_error(card, axis, &r.home_error);
    if (api.get_lock_status) api.get_lock_status(card, axis, &r.latched);
    if (api.get_lock_position) api.get_lock_position(card, axis, &r.latch_pos);
}

}  // namespace

bool Api::complete() const {
    // The macro expands to one null test per library function, so a name added to the list is
    // tested here too. The simulator's functions do not count.
    bool all = true;
#define KMC_WATCH_PRESENT(name) all = all && (name) != nullptr;
    KMC_WATCH_LIBRARY(KMC_WATCH_PRESENT)
#undef KMC_WATCH_PRESENT
    return all;
}

const char* speed_unit(const AxisReading& r) {
    return r.simulated ? "p/s" : "speed units";
}

AxisReading read_axis(const Api& api, int card, int axis, Detail detail) {
    AxisReading r;
    read_motion(api, card, axis, r);
    if (!r.ok || detail == Detail::Motion) return r;
    // The full reading is the library's: the simulator also has cards
    // that kmc2615_initial has not found yet.
    if (!api.get_stopdata || api.get_stopdata(card, axis, &r.stopdata) != 0) return AxisReading{};
    read_details(api, card, axis, r);
    return r;
}

CardReading read_card(const Api& api, int card, Detail detail) {
    CardReading c;
    c.card = card;
    int32_t inp = 0, step = 0;
    // This call decides whether the card is known; on failure the axes stay at their defaults. An
    // axis can still fail on its own in a card that is ok.
    if (!api.get_inp_status || api.get_inp_status(card, &inp) != 0) return c;
    if (api.get_inp_status2) api.get_inp_status2(card, &step);
    c.ok = true;
    c.interpolating = inp != KMC_INP_IDLE;
    c.step_waiting = step != KMC_INP_IDLE;
    for (int a = 1; a <= AXES; ++a) c.axes[index(a - 1)] = read_axis(api, card, a, detail);
    return c;
}

bool answers(const Api& api, int card) {
    int32_t p = 0;
    return api.get_command_pos != nullptr && api.get_command_pos(card, 1, &p) == 0;
}

const char* kind_word(MoveKind k) {
    switch (k) {
    case MoveKind::Drive:
        return "drive";
    case MoveKind::Continuous:
        return "continuous drive";
    case MoveKind::Line:
        return "line";
    case MoveKind::Arc:
        return "arc";
    case MoveKind::Home:
        return "homing";
    case MoveKind::Other:
        // Leaves the switch to share the final return with values outside the enum.
        break;
    }
    return "move";
}

const char* activity_word(Activity a) {
    switch (a) {
    case Activity::Idle:
        return "idle";
    case Activity::Driving:
        return "driving";
    case Activity::Homing:
        return "homing";
    case Activity::Interpolating:
        return "interpolating";
    case Activity::Stopping:
        return "stopping";
    }
    return "idle";
}

// ---------------------------------------------------------------------------
// Arcs and progress
// ---------------------------------------------------------------------------

double arc_sweep(double cx, double cy, double ex, double ey, bool clockwise) {
    // Stays a full turn when the end is the start point, where the two angles would be equal and
    // tell nothing.
    double sweep = 2 * PI;
    if (ex != 0.0 || ey != 0.0) {
        // The start is the origin, so seen from the centre it lies at (-cx, -cy). With centre
        // (100, 0) and end (100, 100), a0 is -pi and a1 is pi/2: clockwise gives -3pi/2, which the
        // loop below lifts to pi/2, a quarter turn.
        const double a0 = std::atan2(-cy, -cx);
        const double a1 = std::atan2(ey - cy, ex - cx);
        sweep = clockwise ? a0 - a1 : a1 - a0;
        while (sweep <= 0) sweep += 2 * PI;
        while (sweep > 2 * PI) sweep -= 2 * PI;
    }
    return sweep;
}

std::array<int64_t, 2> arc_pulses(double r, double a0, double sweep, bool clockwise) {
    // Split the sweep at the quarter turns, where x or y turn back.
    const double dir = clockwise ? -1.0 : 1.0;
    double x = 0, y = 0, done = 0, a = a0;
    while (done < sweep) {
        // Picks the next quarter turn in the direction of travel. The 1e-12 makes an angle that
        // rounding left just short of a boundary count as on it; otherwise the step could be
        // vanishingly small or zero. At a = pi/2, counterclockwise picks pi and clockwise picks 0.
        const double k =
            dir > 0 ? std::floor(a / (PI / 2) + 1e-12) + 1 : std::ceil(a / (PI / 2) - 1e-12) - 1;
        const double step = std::min(std::fabs(k * (PI / 2) - a), sweep - done);
        const double b = a + dir * step;
        // Between two quarter turns x and y each run one way, so the end-to-end difference is the
        // whole path. Half a turn from the leftmost point at radius 100 adds 1 to both sums twice:
        // 200 pulses on each axis, although y ends where it began.
        x += std::fabs(std::cos(b) - std::cos(a));
        y += std::fabs(std::sin(b) - std::sin(a));
        done += step;
        a = b;
    }
    return {std::llround(x * r), std::llround(y * r)};
}

std::array<int64_t, 2> arc_travel(double cx, double cy, double ex, double ey, bool clockwise) {
    return arc_pulses(std::hypot(cx, cy), std::atan2(-cy, -cx),
                      arc_sweep(cx, cy, ex, ey, clockwise), clockwise);
}

int64_t distance(int32_t from, int32_t to) {
    const auto d = static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
    // Widens before negating, since the most negative 32-bit value has no positive 32-bit
    // counterpart.
    return d < 0 ? -static_cast<int64_t>(d) : d;
}

Progress::Progress(const Move& move, int axis, int32_t position_now)
    : axis_(axis),
      start_(move.start[index(axis - 1)]),
      last_(position_now),
      travel_(move.travel[index(axis - 1)]) {
    // What the axis did before the first reading counts from its start.
    sampled_ = distance(start_, position_now);
    // Arc tracking needs a known travel and an axis that belongs to the arc; any other axis is
    // measured by its own position alone.
    if (travel_ < 0 || !move.arc || (axis != move.arc->x_axis && axis != move.arc->y_axis)) return;
    const PlannedArc& a = *move.arc;
    ArcState s{a,
               axis == a.x_axis ? 0 : 1,
               std::hypot(a.cx, a.cy),
               std::atan2(-a.cy, -a.cx),
               arc_sweep(a.cx, a.cy, a.ex, a.ey, a.clockwise),
               0,
               0,
               0};
    s.angle = s.a0;
    const double a1 = a.clockwise ? s.a0 - s.sweep : s.a0 + s.sweep;
    // The end is taken on the circle at the swept angle, not from ex and ey, so it stays reachable
    // when the given end lies slightly off the circle.
    s.end_x = a.cx + s.r * std::cos(a1);
    s.end_y = a.cy + s.r * std::sin(a1);
    arc_ = s;
}

void Progress::see(const std::array<int32_t, AXES>& command_pos) {
    const int32_t now = command_pos[index(axis_ - 1)];
    // Adds up absolute steps, so a move that turns back still counts up: 0, 100, 40 gives 160.
    sampled_ += distance(last_, now);
    last_ = now;
    if (!arc_) return;
    ArcState& s = *arc_;
    const double dx = offset(s.arc.x0, command_pos[index(s.arc.x_axis - 1)]);
    const double dy = offset(s.arc.y0, command_pos[index(s.arc.y_axis - 1)]);
    // At the centre there is no angle, so the last one is kept.
    if (dx == s.arc.cx && dy == s.arc.cy) return;
    const double angle = std::atan2(dy - s.arc.cy, dx - s.arc.cx);
    // The loops bring the change into (-pi, pi], so crossing the atan2 seam stays a small step:
    // from 3.0 to -3.0 is -6.0, which becomes about +0.28.
    double d = angle - s.angle;
    while (d > PI) d -= 2 * PI;
    while (d <= -PI) d += 2 * PI;
    s.angle = angle;
    s.swept += s.arc.clockwise ? -d : d;
    // The second condition matters for a full circle, whose end is its start: without it the arc
    // would count as finished at the first reading.
    s.at_end =
        std::fabs(dx - s.end_x) <= 1.5 && std::fabs(dy - s.end_y) <= 1.5 && s.swept > s.sweep / 2;
}

int64_t Progress::done() const {
    if (arc_) {
        const ArcState& s = *arc_;
        // Reports the exact travel at the end, since an angle taken from whole-pulse positions may
        // come out slightly short.
        if (s.at_end) return travel_;
        const auto p = arc_pulses(s.r, s.a0, std::clamp(s.swept, 0.0, s.sweep), s.arc.clockwise);
        return std::min(p[index(s.index)], travel_);
    }
    // On a straight move the distance from the start needs no sum and does not depend on how often
    // see() was called.
    if (travel_ >= 0) return distance(start_, last_);
    return sampled_;
}

double Progress::fraction() const {
    if (travel_ < 0) return -1;
    // A known travel of zero counts as complete, which also avoids dividing by zero.
    if (travel_ == 0) return 1;
    return std::min(1.0, static_cast<double>(done()) / static_cast<double>(travel_));
}

// ---------------------------------------------------------------------------
// Words
// ---------------------------------------------------------------------------

std::string doing_words(const AxisReading& r, Activity a) {
    if (a != Activity::Driving) return activity_word(a);
    if ((r.status & KMC_STATUS_ACCEL) != 0) return "accelerating";
    if ((r.status & KMC_STATUS_CONSTANT) != 0) return "cruising";
    if ((r.status & KMC_STATUS_DECEL) != 0) return "decelerating";
    return "driving";
}

std::string ended_words(const AxisReading& r) {
    if (!r.ok || r.driving) return "";
    std::string s;
    if (r.simulated) {
        s = joined(r.rr1, std::begin(RR1_CAUSES), std::end(RR1_CAUSES));
    } else if (r.full) {
        // Only a full reading has stop data; in a Motion reading the field is zero and would say
        // nothing.
        s = joined(r.stopdata, std::begin(STOPDATA_CAUSES), std::end(STOPDATA_CAUSES));
        if (!s.empty()) s = "ended on " + s;
    }
    const bool limit = r.simulated ? (r.rr2 & KMCSIM_RR2_HOME_LIMIT_ERROR) != 0
                                   : r.full && (r.home_error & KMC_HOMEERR_LIMIT) != 0;
    // Either cause can stand alone or follow the other, as in "ended on LMT+; homing ended on a
    // limit".
    if (limit) s += s.empty() ? "homing ended on a limit" : "; homing ended on a limit";
    return s;
}

// ---------------------------------------------------------------------------
// The watch
// ---------------------------------------------------------------------------

double Watch::now() const {
    double t = 0;
    // If the simulator's clock call fails, the monotonic clock is used instead.
    if (api_.simulated() && api_.kmcsim_time(&t) == 0) return t;
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

Watch::Before Watch::before(int card) {
    Before b;
    // The returned card stays -1, which makes started() record nothing.
    if (card < 0 || card >= MAX_CARDS) return b;
    b.card = card;
    std::array<AxisReading, AXES> r;
    for (int a = 1; a <= AXES; ++a) r[index(a - 1)] = read_axis(api_, card, a, Detail::Motion);
    const std::lock_guard lock(mutex_);
    for (int a = 1; a <= AXES; ++a) {
        const AxisReading& x = r[index(a - 1)];
        b.command_pos[index(a - 1)] = x.command_pos;
        // An axis that could not be read is not marked idle, so started() will not credit it with
        // the move.
        if (!x.ok || x.driving) continue;
        // A move belongs to a motion under way; an idle axis has none.
        b.idle |= 1u << (a - 1);
        slot(card, a).current = false;
    }
    return b;
}

unsigned Watch::started(const Before& before, Move move) {
    if (before.card < 0) return 0;
    const int card = before.card;
    unsigned group = 0;
    for (int a = 1; a <= AXES; ++a) {
        if ((before.idle >> (a - 1) & 1) == 0) continue;
        // Counts an axis only if it went from idle to driving: with axes 1 to 3 idle before and 1
        // and 2 driving now, the group is 0b011.
        if (read_axis(api_, card, a, Detail::Motion).driving) group |= 1u << (a - 1);
    }
    if (group == 0) return 0;
    move.card = card;
    move.axes = group;
    // Uses the positions from before the call, as the axes have already moved by now. This must be
    // set before Progress is built below, which reads it.
    move.start = before.command_pos;
    move.started_at = now();
    const std::lock_guard lock(mutex_);
    move.id = next_id_++;
    for (int a = 1; a <= AXES; ++a) {
        if ((group >> (a - 1) & 1) == 0) continue;
        Slot& s = slot(card, a);
        // Each axis of the group gets its own copy under the same id, so a later stop on one axis
        // marks only that copy.
        s.move = move;
        s.current = true;
        s.taken = false;
        s.finished = false;
        s.progress.emplace(move, a, move.start[index(a - 1)]);
    }
    return group;
}

void Watch::stopping(int card, unsigned axes, std::string_view who) {
    if (card < 0 || card >= MAX_CARDS) return;
    const std::lock_guard lock(mutex_);
    for (int a = 1; a <= AXES; ++a) {
        Slot& s = slot(card, a);
        // The first stop asked for keeps the credit; later ones do not replace its name.
        if ((axes >> (a - 1) & 1) == 0 || !s.move || !s.current || !s.move->stopped_by.empty())
            continue;
        s.move->stopped_by = who;
    }
}

void Watch::forget() {
    const std::lock_guard lock(mutex_);
    // next_id_ is left alone, so ids are not reused after a reset.
    slots_ = {};
}

std::optional<Move> Watch::last_move(int card, int axis) const {
    if (card < 0 || card >= MAX_CARDS || axis < 1 || axis > AXES) return std::nullopt;
    const std::lock_guard lock(mutex_);
    return slots_[index(card)][index(axis - 1)].move;
}

std::optional<Move> Watch::take(int card, int axis) {
    if (card < 0 || card >= MAX_CARDS || axis < 1 || axis > AXES) return std::nullopt;
    const std::lock_guard lock(mutex_);
    Slot& s = slot(card, axis);
    // `current` is cleared by before(), not by view(), so a short move that has already ended can
    // still be handed to its follower.
    if (!s.move || !s.current || s.taken) return std::nullopt;
    s.taken = true;
    return s.move;
}

CardView Watch::view(int card) {
    CardView v;
    v.reading = read_card(api_, card, Detail::Full);
    v.time = now();
    if (!v.reading.ok) return v;
    std::array<int32_t, AXES> pos{};
    for (int a = 1; a <= AXES; ++a) pos[index(a - 1)] = v.reading.axes[index(a - 1)].command_pos;
    const std::lock_guard lock(mutex_);
    for (int a = 1; a <= AXES; ++a) {
        AxisView& x = v.axes[index(a - 1)];
        x.reading = v.reading.axes[index(a - 1)];
        Slot& s = slot(card, a);
        // The progress follows the move to its last position, then stays.
        if (s.progress && s.current && !s.finished) {
            // The reading that first shows the axis idle is still fed in, so the final position
            // counts. After that `finished` blocks updates, and a later drive that was not
            // recorded cannot change the result.
            s.progress->see(pos);
            s.finished = !x.reading.driving;
        }
        x.move = s.move;
        x.current = s.current && x.reading.driving;
        x.done = s.progress ? s.progress->done() : 0;
        // The order ranks the words: a stop asked for hides homing and interpolating. A driving
        // axis without a current move falls through to Driving, as does a line or arc while the
        // card reports no path running.
        if (!x.reading.driving) {
            x.activity = Activity::Idle;
        } else if (x.current && !s.move->stopped_by.empty()) {
            x.activity = Activity::Stopping;
        } else if (x.current && s.move->kind == MoveKind::Home) {
            x.activity = Activity::Homing;
        } else if (x.current && v.reading.interpolating &&
                   (s.move->kind == MoveKind::Line || s.move->kind == MoveKind::Arc)) {
            x.activity = Activity::Interpolating;
        } else {
            x.activity = Activity::Driving;
        }
        x.doing = doing_words(x.reading, x.activity);
        x.ended = ended_words(x.reading);
    }
    return v;
}

}  // namespace kmc::watch
