// `wait`: until an axis is idle, with a progress line at a terminal. The
// move the watch saw start tells the axes that drive together and the
// pulses each will travel.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <optional>
#include <string>
#include <thread>

#include "commands.h"
#include "interrupt.h"
#include "parse.h"
#include "text.h"

namespace kmc::console {
namespace {

using watch::AxisReading;
using watch::Detail;

// The progress line from its pieces, within `columns`: the bar narrows
// first, then the last pieces go.
std::string progress_line(int columns, double fraction, int spin, std::vector<std::string> pieces) {
    // The 4 columns are the two leading spaces and the brackets; each piece costs its length plus
    // a gap of 2. With pieces of 24, 9, 9 and 9 characters the tail is 59: at 80 columns the bar
    // gets 80 - 4 - 59 = 17, at 60 the last piece goes, the tail is 48 and the bar gets 8.
    constexpr int BAR = 30, MIN_BAR = 8;
    auto tail_size = [&] {
        std::size_t n = 0;
        for (const std::string& p : pieces) n += p.size() + 2;
        return static_cast<int>(n);
    };
    while (pieces.size() > 1 && columns - 4 - tail_size() < MIN_BAR) pieces.pop_back();
    // The first piece stays however narrow the terminal is, so the room can still be below MIN_BAR
    // or negative here; the clamp keeps the size of the string valid.
    const int width = std::clamp(columns - 4 - tail_size(), MIN_BAR, BAR);
    std::string bar(static_cast<std::size_t>(width), ' ');
    if (fraction >= 0) {
        // Capped at 1 so that an overshoot cannot write past the bar. The product is cut down to a
        // whole number: 0.5 of 17 fills 8.
        const int fill = static_cast<int>(std::min(1.0, fraction) * width);
        for (int i = 0; i < fill; ++i) bar[static_cast<std::size_t>(i)] = '#';
    } else {
        // A negative fraction means the length is not known. The modulus keeps the three
        // characters inside the bar: at width 8 they start at 0 to 5 and end at 7 at the latest.
        bar.replace(static_cast<std::size_t>(spin % (width - 2)), 3, "<=>");
    }
    std::string line = "  [" + bar + "]";
    for (const std::string& p : pieces) (line += "  ") += p;
    // A line wider than the terminal would wrap, and the next carriage return would go back to the
    // start of its last row only.
    if (line.size() > static_cast<std::size_t>(columns))
        line.resize(static_cast<std::size_t>(columns));
    return line;
}

// The axis a wait follows, with the axes of its move.
class Follow {
public:
    // start_of() runs while the object is still being built. It may use move_ and axis_, which are
    // declared ahead of progress_, but not group_, arc_ or axes_; keep the fields in that order.
    Follow(Context& ctx, int card, int axis, const AxisReading& first)
        : ctx_(ctx),
          card_(card),
          axis_(axis),
          move_(ctx.watch.take(card, axis)),
          progress_(start_of(first), axis, first.command_pos) {
        // Bit 0 stands for axis 1. Without a move the axis is a group of its own: axis 3 gives 1
        // << 2 = 4.
        group_ = move_ ? move_->axes : 1u << (axis - 1);
        axes_[index(axis)] = first;
        // Makes read() fetch the whole group on each pass when the followed axis lies in the plane
        // of an arc, so that progress_ sees both coordinates move together.
        arc_ = move_ && progress_.travel() >= 0 && move_->arc &&
               (axis == move_->arc->x_axis || axis == move_->arc->y_axis);
        read_group();
    }

    // Reads the axis (and along an arc its partner); false when it does
    // not answer.
    bool read() {
        AxisReading& r = axes_[index(axis_)];
        r = watch::read_axis(ctx_.watch.api(), card_, axis_, Detail::Motion);
        if (!r.ok) return false;
        if (arc_) read_group();
        progress_.see(positions());
        return true;
    }
    void read_group() {
        for (int g = 1; g <= AXES; ++g) {
            if (in_group(g))
                axes_[index(g)] = watch::read_axis(ctx_.watch.api(), card_, g, Detail::Motion);
        }
        progress_.see(positions());
    }
    bool driving() const { return axes_[index(axis_)].driving; }
    const watch::Progress& progress() const { return progress_; }

    // "pos 1200" for one axis, "pos 1:1200 2:-50" for a group.
    std::string position_text() const {
        std::string p = "pos";
        // Clearing the lowest set bit leaves something just when two or more are set: 5 & 4 is 4,
        // while 4 & 3 is 0.
        const bool many = (group_ & (group_ - 1)) != 0;
        for (int g = 1; g <= AXES; ++g) {
            if (!in_group(g)) continue;
            p += ' ';
            if (many) (p += std::to_string(g)) += ':';
            p += std::to_string(axes_[index(g)].command_pos);
        }
        return p;
    }
    std::string speed_text() const {
        // The speed along the path, from the squares of the axis speeds, so their signs do not
        // matter: 300 and -400 show as 500.
        double v2 = 0;
        for (int g = 1; g <= AXES; ++g) {
            if (in_group(g)) v2 += axes_[index(g)].speed * axes_[index(g)].speed;
        }
        char buf[48];
        std::snprintf(buf, sizeof buf, "%.0f %s", std::sqrt(v2), ctx_.sim ? "p/s" : "speed units");
        return buf;
    }

private:
    static std::size_t index(int axis) { return static_cast<std::size_t>(axis - 1); }
    bool in_group(int g) const { return (group_ >> (g - 1) & 1) != 0; }
    // Without a move the pulses count from where the axis stands now.
    watch::Move start_of(const AxisReading& first) const {
        if (move_) return *move_;
        watch::Move m;
        m.start[index(axis_)] = first.command_pos;
        return m;
    }
    std::array<int32_t, AXES> positions() const {
        std::array<int32_t, AXES> p{};
        for (int g = 1; g <= AXES; ++g) p[index(g)] = axes_[index(g)].command_pos;
        return p;
    }

    Context& ctx_;
    int card_, axis_;
    std::optional<watch::Move> move_;
    watch::Progress progress_;
    unsigned group_ = 0;
    bool arc_ = false;
    std::array<AxisReading, AXES> axes_{};
};

void clear_line(const Context& ctx) {
    if (!ctx.options.terminal) return;
    // Back to column 0, then erase to the end of the line. The text has no newline, so it needs
    // the flush to show at once.
    std::fprintf(ctx.out, "\r\033[K");
    std::fflush(ctx.out);
}

void draw_progress(Context& ctx, Follow& f, int spin) {
    // Outside an arc read() refreshes the followed axis alone; without this the others would be
    // drawn with old positions and speeds.
    f.read_group();
    const watch::Progress& p = f.progress();
    std::string amount;
    if (p.travel() > 0) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%3.0f%%  %" PRId64 "/%" PRId64 " pulses",
                      p.fraction() * 100, p.done(), p.travel());
        amount = buf;
    } else {
        amount = std::to_string(p.done()) + " pulses";
    }
    char t[32];
    std::snprintf(t, sizeof t, "t %.3f s", now(ctx));
    // A travel of 0 or less gives no percentage: the -1 makes progress_line show the wandering
    // marker instead of a filled bar.
    const double fraction = p.travel() > 0 ? p.fraction() : -1;
    // The order of the pieces is their rank: on a narrow terminal the time goes first, then the
    // speed, then the positions.
    const std::string line = progress_line(line_columns(ctx), fraction, spin,
                                           {amount, f.position_text(), f.speed_text(), t});
    std::fprintf(ctx.out, "\r\033[K%s", line.c_str());
    std::fflush(ctx.out);
}

// The arguments; false with the reason.
bool wait_args(const Words& w, int& card, int& axis, double& timeout, std::string& error) {
    // w[0] is the command's own name, so 2 or 3 arguments make 3 or 4 words.
    if (w.size() < 3 || w.size() > 4) {
        error = "wait: expects 2 or 3 arguments (CARD AXIS [TIMEOUT]), got " +
                std::to_string(w.size() - 1);
        return false;
    }
    int64_t c = 0, a = 0;
    if (auto e = parse_int(w[1], 0, MAX_CARDS - 1, c)) {
        error = "wait: CARD: " + *e;
        return false;
    }
    if (auto e = parse_int(w[2], 1, AXES, a)) {
        error = "wait: AXIS: " + *e;
        return false;
    }
    // Without the fourth word the timeout keeps the value the caller put in. The card and axis are
    // handed out after the last check.
    if (w.size() == 4 && !clock_seconds("wait", "TIMEOUT", w[3], timeout, error)) return false;
    card = static_cast<int>(c);
    axis = static_cast<int>(a);
    return true;
}

// Until the axis is idle; false with the reason when Ctrl-C or the
// timeout ended it first.
bool follow_to_rest(Context& ctx, Follow& f, int c, int a, double timeout, bool& drawn,
                    std::string& error) {
    const double deadline = now(ctx) + timeout;
    const bool stepped = ctx.sim != nullptr && ctx.options.manual_clock;
    double last_draw = 0.0;
    int spin = 0;
    // An axis at rest ends the loop before the interrupt and the deadline are looked at, so a
    // timeout of 0 succeeds on an idle axis and fails on a driving one.
    while (f.driving()) {
        if (interrupt_pending(ctx)) {
            clear_line(ctx);  // before the stop is said
            interrupted(ctx);
            error = "wait: interrupted";
            return false;
        }
        if (now(ctx) >= deadline) {
            clear_line(ctx);
            char t[32];
            std::snprintf(t, sizeof t, "%g", timeout);
            error = cat("wait: card ", std::to_string(c), " axis ", std::to_string(a),
                        " still drives after ", t, " s");
            return false;
        }
        // With the simulator on its manual clock the loop steps the time itself; otherwise a pause
        // of 10 ms sets the polling rate.
        if (stepped) {
            step_clock(ctx, deadline);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!f.read()) break;
        // At most one drawing per 50 ms, by the machine's time and not the card's: a stepped loop
        // does not sleep and can go round far more often.
        if (ctx.options.terminal && machine_seconds() - last_draw > 0.05) {
            last_draw = machine_seconds();
            drawn = true;
            draw_progress(ctx, f, spin++);
        }
    }
    return true;
}

}  // namespace

Outcome wait_command(Context& ctx, const Words& w, std::string& error) {
    int c = 0, a = 0;
    double timeout = 600.0;
    if (!wait_args(w, c, a, timeout, error)) return Outcome::Error;
    // Read before Follow is built, so a card that does not answer is refused before its move is
    // taken from the watch.
    const AxisReading first = watch::read_axis(ctx.watch.api(), c, a, Detail::Motion);
    if (!first.ok) {
        error = ctx.sim ? "wait: there is no card " + std::to_string(c) + " on the simulated bus"
                        : "wait: card " + std::to_string(c) +
                              " does not answer (kmc2615_initial found it?)";
        return Outcome::Error;
    }
    Follow f(ctx, c, a, first);
    bool drawn = false;
    if (!follow_to_rest(ctx, f, c, a, timeout, drawn, error)) return Outcome::Error;
    // Fresh positions for the whole group, since the loop may have read the followed axis alone.
    f.read_group();
    if (drawn) clear_line(ctx);
    // The pulses done only where the call that set the axis going said how
    // many it asked for; a count of its own would mislead after a homing
    // run clears the counters.
    std::string amount;
    // Here a travel of 0 counts as known, unlike in draw_progress. With it the line reads "done,
    // 20000/20000 pulses, pos 20000, ...", without it "done, pos 20000, ...".
    if (f.progress().travel() >= 0) {
        amount = cat(" ", std::to_string(f.progress().done()), "/",
                     std::to_string(f.progress().travel()), " pulses,");
    }
    std::fprintf(ctx.out, "wait %d %d: done,%s %s, t %.3f s\n", c, a, amount.c_str(),
                 f.position_text().c_str(), now(ctx));
    return Outcome::Ok;
}

}  // namespace kmc::console
